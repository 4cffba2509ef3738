// SPDX-License-Identifier: GPL-3.0-or-later
// The menus as drawn: check and radio marks, and the keyboard after a menu
// closes.
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/kravona_view.h"
#include "app/main_frame.h"
#include "engine/settings.h"
#include "shell_fixture.h"

namespace {

// Pixels of the row's check column that a mark changed in contrast: much
// darker or much lighter in `marked` than in `plain` (two grabs of the menu).
int MarkPixels(const QImage& marked, const QImage& plain, QRect column)
{
    int n = 0;
    for (int y = column.top(); y <= column.bottom(); ++y)
        for (int x = column.left(); x <= column.right(); ++x)
            if (std::abs(qGray(marked.pixel(x, y)) - qGray(plain.pixel(x, y))) > 100)
                ++n;
    return n;
}

}  // namespace

class MenusTest : public QObject {
    Q_OBJECT
private slots:
    void checkAndRadioMarksAreDrawn();
    void escapeGivesTheKeysBackToTheGame();
};

void MenusTest::checkAndRadioMarksAreDrawn()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    QMenu* menu = frame->menuBar()->actions().at(1)->menu();
    menu->popup(frame->mapToGlobal(QPoint(0, 0)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    struct Case {
        const char* name;
        int id;
        void (*mark)(bool on);
    };
    const Case cases[] = {
        {"automatic player on", ID_HELPER_ON, [](bool on) { theSettings.HelperOn = on; }},
        {"pace always reach", ID_HELPER_ALWAYS_REACH, [](bool on) { theSettings.HelperType = on ? 1 : 0; }},
        {"evaluator Orvane", ID_EVALUATOR_ORVANE, [](bool on) { theSettings.EvalueateType = on ? 1 : 0; }},
    };
    for (const Case& c : cases)
        for (bool highlighted : {false, true}) {
            QAction* action = frame->Action(c.id);
            if (highlighted)
                QTest::mouseMove(menu, menu->actionGeometry(action).center());
            else
                menu->setActiveAction(nullptr);
            auto grabRow = [&](bool on) {
                c.mark(on);
                frame->RefreshCommandStates();
                return menu->grab().toImage();
            };
            const QImage plain = grabRow(false);
            const QImage marked = grabRow(true);
            QVERIFY(action->isChecked());
            QRect row = menu->actionGeometry(action);
            // The mark's column: left of the text, as wide as the row is high.
            const QRect column(row.left(), row.top(), row.height(), row.height());
            const int pixels = MarkPixels(marked, plain, column);
            QVERIFY2(pixels >= 8, qPrintable(QStringLiteral("%1%2: %3 mark pixels")
                                                 .arg(c.name, highlighted ? " (highlighted)" : "")
                                                 .arg(pixels)));
        }
    menu->close();
}

void MenusTest::escapeGivesTheKeysBackToTheGame()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    CKravonaDoc& doc = shell.Doc();
    StartGameWithO(doc);
    const int column = doc.board.current.column;
    QTest::keyClick(shell.app->View(), Qt::Key_G, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QTest::keyClick(popup, Qt::Key_Escape);
    QVERIFY(!QApplication::activePopupWidget());
    // Keys go to the window's focus widget; the offscreen platform does
    // not hand the active window back from the closed menu by itself.
    QTRY_COMPARE(frame->focusWidget(), static_cast<QWidget*>(shell.app->View()));
    QTest::keyClick(frame->windowHandle(), Qt::Key_Left);
    QCOMPARE(doc.board.current.column, column - 1);
    QVERIFY(!frame->menuBar()->activeAction());
    // Alt alone does not take the keys either.
    QTest::keyClick(frame->windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(frame->windowHandle(), Qt::Key_Right);
    QCOMPARE(doc.board.current.column, column);
}

QTEST_MAIN(MenusTest)
#include "menus_test.moc"
