// SPDX-License-Identifier: GPL-3.0-or-later
// The program in the language of the user's locale (this test runs once in
// Chinese and once in English): the texts it shows, Qt's own dialogs, and
// every dialog's texts fitting their controls.
#include <cstring>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QtCharts/QChart>

#include "ai/plugins.h"
#include "app/about_dlg.h"
#include "app/candidates_panel.h"
#include "app/commands.h"
#include "app/game_painter.h"
#include "app/key_settings_dlg.h"
#include "app/kravona_view.h"
#include "app/main_frame.h"
#include "app/message_box.h"
#include "app/options_dlg.h"
#include "app/progress_dlg.h"
#include "app/results_window.h"
#include "app/watch_dlg.h"
#include "app/watch_session.h"
#include "shell_fixture.h"

namespace {

// Compares the texts of live windows with fixed literals and measures them in pixels with each
// widget's own font. KRAVONA_TEST_EXPECT only picks the expected literals: "en" means English, any
// other value or none means Chinese, so the locale of the process has to agree with it. Each test
// builds its own Shell, which brings up the program and its translations. Modal dialogs go through
// OpenAndCheck or WhenModal, whose handler is set before the command that opens the dialog;
// CheckFits then measures the controls with the help of Ink.
bool English() { return qEnvironmentVariable("KRAVONA_TEST_EXPECT") == QLatin1String("en"); }

// Where a control shows something: a label's text as aligned in it, a
// check box's indicator and text, any other control whole.
QRect Ink(QWidget* w)
{
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
        const QSize text(fm.horizontalAdvance(l->text()), fm.height());
        // alignedRect works in the label's own coordinates, so the result is moved by the label's
        // position to be comparable with its siblings. A 40x14 text centred in a frameless 100x20
        // label at (10, 5) lands at (30, 3) inside it, hence at (40, 8) in the dialog.
        return QStyle::alignedRect(l->layoutDirection(), l->alignment(), text, l->contentsRect())
            .translated(l->pos());
    }
    if (auto* c = qobject_cast<QCheckBox*>(w)) {
        const QSize hint = c->sizeHint();
        // The hint's width spans indicator, gap and text, so a check box stretched across a dialog
        // does not count as covering what stands in its blank right part.
        return QRect(c->x(), c->y() + (c->height() - fm.height()) / 2, hint.width(), fm.height());
    }
    return w->geometry();
}

// Every text of the dialog's own controls within its control, and nothing
// shown over another control or outside the dialog.
void CheckFits(QWidget* dlg)
{
    // Direct children only, because Ink gives positions relative to the parent; the inner parts of
    // a compound control, such as a spin box's line edit, would be in other coordinates.
    const QList<QWidget*> controls = dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // With no controls the loop would pass without having checked anything.
    QVERIFY(!controls.isEmpty());
    for (QWidget* w : controls) {
        if (!w->isVisible())
            continue;
        const QFontMetrics fm(w->font());
        // A control of none of the kinds below keeps an empty text and no room, which passes the
        // width check; its place and overlaps are still checked.
        QString text;
        int room = 0;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            text = l->text();
            room = l->contentsRect().width();
        } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
            text = c->text();
            // Hint minus text is what indicator and gap take. With a width of 120, a hint of 90
            // and a text of 70 the room is 100; the check thus amounts to the box being at least
            // as wide as its hint.
            room = c->width() - (c->sizeHint().width() - fm.horizontalAdvance(text));
        } else if (auto* b = qobject_cast<QPushButton*>(w)) {
            text = b->text();
            // A fixed allowance for the borders: a 75 px button may hold 69 px of text. The
            // ampersand of a mnemonic is measured too, which makes the check slightly stricter.
            room = b->width() - 6;
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            text = g->title();
            room = g->width() - 16;
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            text = e->text();
            room = e->width() - 8;
        }
        const QString what = QStringLiteral("%1 \"%2\"").arg(dlg->windowTitle(), text);
        QVERIFY2(fm.horizontalAdvance(text) <= room, qPrintable(what + QStringLiteral(" is wider than its control")));
        QVERIFY2(dlg->rect().contains(Ink(w)), qPrintable(what + QStringLiteral(" lies outside the dialog")));
        if (qobject_cast<QGroupBox*>(w))
            continue;  // it frames the check boxes
        // Group boxes are left out on this side as well, since a control inside a frame always
        // intersects it. Controls without a text property appear in the message with an empty
        // text.
        for (QWidget* other : controls)
            if (other != w && other->isVisible() && !qobject_cast<QGroupBox*>(other))
                QVERIFY2(!Ink(w).intersects(Ink(other)),
                         qPrintable(what + QStringLiteral(" overlaps ") + other->metaObject()->className() +
                                    QStringLiteral(" \"") + other->property("text").toString() + QStringLiteral("\"")));
    }
}

// T is the dialog class to wait for. The title is written only inside the handler, so if no such
// dialog comes up the caller's string keeps its old value.
template <typename T>
void OpenAndCheck(const std::function<void()>& open, QString* title)
{
    WhenModal<T>([title](T* dlg) {
        *title = dlg->windowTitle();
        // A failed check returns from CheckFits only, so the reject below still runs and the
        // dialog does not stay open.
        CheckFits(dlg);
        dlg->reject();
    });
    open();
}

}  // namespace

class I18nTest : public QObject {
    Q_OBJECT
private slots:
    void textsAreInTheChosenLanguage();
    void pluginNamesInTheChosenLanguage();
    void promptsAndCountersFitAtTheDefaultSize();
    void everyDialogFits();
    void candidatesPanelInTheChosenLanguage();
    void resultsWindowInTheChosenLanguage();
    void watchStatusIsReadableWhole();
};

void I18nTest::textsAreInTheChosenLanguage()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    const bool en = English();
    QCOMPARE(frame->windowTitle(), en ? QStringLiteral("Kravona - Untitled") : QStringLiteral("Kravona - 无标题"));
    QStringList titles;
    for (QAction* a : frame->menuBar()->actions())
        titles << a->text();
    QCOMPARE(titles, en ? QStringList({"&Game", "&Automatic", "&Options", "&Help"})
                        : QStringList({"游戏(&G)", "自动操作(&A)", "选项(&O)", "帮助(&H)"}));
    QCOMPARE(frame->Action(ID_HELPER_ON)->text(), en ? QStringLiteral("Aut&omatic Play\tF5")
                                                     : QStringLiteral("自动操作生效(&O)\tF5"));
    QCOMPARE(frame->Action(ID_GAME_NEW)->toolTip(), en ? QStringLiteral("New Game") : QStringLiteral("新游戏"));
    // findChild returns the first label it meets, so the message pane has to come before the lock
    // indicators among the status bar's children.
    QCOMPARE(frame->statusBar()->findChild<QLabel*>()->text(), en ? QStringLiteral("Ready") : QStringLiteral("就绪"));
    // The window's context menu names the toolbar it shows and hides.
    std::unique_ptr<QMenu> context(frame->createPopupMenu());
    // The caller owns the menu that createPopupMenu returns, and it may be null when the window
    // has nothing to list.
    QVERIFY(context);
    QStringList entries;
    for (QAction* a : context->actions())
        entries << a->text();
    QCOMPARE(entries, QStringList{en ? QStringLiteral("Toolbar") : QStringLiteral("工具栏")});

    // Qt's own buttons and dialogs speak the same language.
    QString ok;
    // Set up before KravonaMessageBox is called, as the box has to be answered while that call is
    // running. Without a box, ok stays empty and the comparison fails.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        ok = box->button(QMessageBox::Ok)->text();
        box->accept();
    });
    KravonaMessageBox(QStringLiteral("?"));
    QCOMPARE(ok, en ? QStringLiteral("OK") : QStringLiteral("确定"));
    QString open, cancel;
    WhenModal<QFileDialog>([&](QFileDialog* dlg) {
        open = dlg->windowTitle();
        // If the dialog has no button box of Qt's own, cancel stays empty and the comparison below
        // reports it.
        if (auto* box = dlg->findChild<QDialogButtonBox*>())
            cancel = box->button(QDialogButtonBox::Cancel)->text();
        dlg->reject();
    });
    frame->RunCommand(ID_FILE_OPEN);
    QCOMPARE(open, en ? QStringLiteral("Open") : QStringLiteral("打开"));
    QCOMPARE(cancel, en ? QStringLiteral("Cancel") : QStringLiteral("取消"));
}

void I18nTest::candidatesPanelInTheChosenLanguage()
{
    const bool en = English();
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    StartGameWithO(shell.Doc());
    shell.Doc().OnPauseGame();
    frame->RunCommand(ID_CANDIDATES);
    CandidatesPanel* panel = frame->Candidates();
    // Waits with the event loop running until the table is filled; the loop over the columns reads
    // row 0, whose items must exist by then.
    QTRY_VERIFY(panel->Table()->rowCount() > 0);
    QStringList texts = {panel->windowTitle()};
    for (QLabel* l : panel->findChildren<QLabel*>())
        texts << l->text();
    for (QPushButton* b : panel->findChildren<QPushButton*>())
        texts << b->text();
    for (int i = 0; i < panel->EvaluatorBox()->count(); ++i)
        texts << panel->EvaluatorBox()->itemText(i);
    for (int c = 0; c < panel->Table()->columnCount(); ++c) {
        texts << panel->Table()->horizontalHeaderItem(c)->text();
        texts << panel->Table()->item(0, c)->text();
    }
    // In the Chinese run this is the only check of the wording, because the loop below passes
    // whatever it finds there.
    QCOMPARE(panel->Table()->horizontalHeaderItem(0)->text(), en ? QStringLiteral("Rank") : QStringLiteral("名次"));
    // In English no text of it is left in Chinese.
    const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    for (const QString& t : texts)
        QVERIFY2(!en || !t.contains(chinese), qPrintable(t));
}

void I18nTest::pluginNamesInTheChosenLanguage()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    const bool en = English();
    // name bytes as the plug-in gives them, its file, the menu text in Chinese, in English
    const struct {
        const char* name;
        const char* file;
        const char* zh;
        const char* en;
    } cases[] = {
        // the samples keep their code page 936 bytes
        {"\xC4\xDC\xCF\xFB\xBE\xCD\xCF\xFB", "Probelet-clear.dll", "能消就消", "Clear When Possible"},
        {"\xD1\xCF\xC3\xDC\xCC\xEE\xB3\xE4", "Probelet-fill.dll", "严密填充", "Fill Tightly"},
        {"\xCB\xE6\xCA\xB1\xB1\xA3\xB3\xD6\xD7\xEE\xB5\xCD", "Probelet-low.dll", "随时保持最低",
         "Keep Lowest at All Times"},
        {"线性评估", "Linear.dll", "线性评估", "Linear Evaluator"},
        {"线性评估 (no weights)", "Linear.dll", "线性评估 (无权重)", "Linear Evaluator (no weights)"},
        {"线性评估 Tuned 2 (bad weights)", "Tuned 2.dll", "线性评估 Tuned 2 (权重有误)",
         "Linear Evaluator Tuned 2 (bad weights)"},
        // someone else's plug-in, in its one language
        {"低洼优先", "Hollows.dll", "低洼优先", "低洼优先 (Hollows.dll)"},
        {"线性评估器", "Other.dll", "线性评估器", "线性评估器 (Other.dll)"},
    };
    QAction* action = frame->Action(ID_EVALUATOR_ORVANE);
    // In English another's plug-in gets its file name added, without the directory. The last row's
    // name begins with the own name 线性评估 yet must count as another's, so matching the beginning
    // alone would not do.
    for (const auto& c : cases) {
        PluginSlot& slot = PluginSlots[1];
        // Clears what a longer name from the previous case would leave behind the new terminator.
        std::memset(slot.name, 0, sizeof slot.name);
        std::strcpy(slot.name, c.name);
        std::strcpy(slot.path, (QStringLiteral("/opt/plugins/") + QString::fromUtf8(c.file)).toUtf8().constData());
        slot.loaded = true;
        frame->ApplyPluginNames();
        const QString name = QString::fromUtf8(en ? c.en : c.zh);
        QCOMPARE(action->text(), name + QStringLiteral("\tF10"));
        QCOMPARE(action->statusTip(), name);
    }
    // The narrow tool-tip keeps another's name as given; an own plug-in's is
    // its name in the UI language.
    QCOMPARE(action->toolTip(), QStringLiteral("线性评估器"));
    // The path still ends in Other.dll, so the name alone must mark the plug-in as an own one.
    // Here it is in UTF-8, while the table has the same name in code page 936.
    std::strcpy(PluginSlots[1].name, "严密填充");
    frame->ApplyPluginNames();
    QCOMPARE(action->toolTip(), en ? QStringLiteral("Fill Tightly") : QStringLiteral("严密填充"));
}

void I18nTest::promptsAndCountersFitAtTheDefaultSize()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    QStatusBar* bar = frame->statusBar();
    // A prompt is drawn from 6 px in to 2 px before the first lock indicator.
    const QList<QLabel*> labels = bar->findChildren<QLabel*>();
    // Starts from a limit for a bar without indicators, then moves left to the first visible label
    // without text. With a 500 px bar and an indicator at x = 400, right drops from 488 to 398 and
    // the room is 392.
    int right = bar->width() - 12;
    for (QLabel* l : labels)
        if (l->text().isEmpty() && l->isVisible())
            right = std::min(right, l->x() - 2);
    const int room = right - 6;
    // Stops here if the bar has no sensible width yet, instead of blaming the first prompt.
    QVERIFY(room > 100);
    const QFontMetrics barFont(bar->font());
    int prompts = 0;
    // Tries each 16-bit command id; ids without an action give null and are skipped.
    for (int id = 0; id < 65536; ++id) {
        QAction* a = frame->Action(id);
        if (!a || a->statusTip().isEmpty())
            continue;
        ++prompts;
        QVERIFY2(barFont.horizontalAdvance(a->statusTip()) <= room,
                 qPrintable(QStringLiteral("\"%1\" is wider than the status bar's %2 px").arg(a->statusTip()).arg(room)));
    }
    // Shows that the loop really measured the prompts. Adding or removing a command with a status
    // tip means changing this number.
    QCOMPARE(prompts, 20);

    // The panel's counters with nine digits stay inside the view.
    CKravonaView* view = shell.app->View();
    // Left edge of the counters: the board plus one cell, at 20 px a cell, so 220 for a board ten
    // columns wide.
    const int sideX = (theSettings.Width + 1) * 20;
    const QFontMetrics viewFont(view->font());
    LineStats nines{{0, 999999999, 0, 0, 0}, 999999999};
    // placements[n] counts the placements that cleared n rows, so these make (2 + 3 + 4) *
    // 100000000 = 900000000 rows, still nine digits. Nines in all three places would make ten.
    LineStats hundreds{{0, 0, 100000000, 100000000, 100000000}, 0};
    for (const LineStats& stats : {nines, hundreds})
        for (const PanelLine& line : PanelLines(stats)) {
            QVERIFY2(sideX + viewFont.horizontalAdvance(line.text) <= view->width(),
                     qPrintable(QStringLiteral("\"%1\" reaches past the panel's edge").arg(line.text)));
        }
}

void I18nTest::everyDialogFits()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    // Shared by the three modal dialogs. Their expected titles differ, so a dialog that did not
    // open leaves the previous title and fails its comparison.
    QString title;
    OpenAndCheck<COptionsDlg>([&] { frame->RunCommand(ID_GAME_OPTIONS); }, &title);
    QCOMPARE(title, English() ? QStringLiteral("Options") : QStringLiteral("选项"));
    OpenAndCheck<CKeySettingsDlg>([&] { frame->RunCommand(ID_KEY_SETTINGS); }, &title);
    QCOMPARE(title, English() ? QStringLiteral("Keys") : QStringLiteral("键盘设定"));
    OpenAndCheck<CAboutDlg>([&] { frame->RunCommand(ID_APP_ABOUT); }, &title);
    QCOMPARE(title, English() ? QStringLiteral("About Kravona") : QStringLiteral("关于 Kravona"));
    // The progress dialog is modeless.
    CProgressDlg progress;
    QVERIFY(progress.CreateModeless());
    // CheckFits skips invisible controls, and children are invisible until their window is shown;
    // before that it would pass without measuring one.
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    CheckFits(&progress);
}

void I18nTest::resultsWindowInTheChosenLanguage()
{
    const bool en = English();
    // Declared before the results window, so it is in place when that window makes its texts and,
    // locals being destroyed in reverse order, outlives it.
    Shell shell;  // the program's translations
    ResultsWindow w;
    w.Open({QStringLiteral(KRAVONA_TEST_DATA "/arena-run.jsonl")});
    // Loading goes on while the event loop runs. Results() is asked separately, because the end of
    // loading alone does not show that there is something to display.
    QVERIFY(QTest::qWaitFor([&] { return !w.Loading(); }, 60000) && w.Results());
    QStringList tabs;
    for (int i = 0; i < w.Tabs()->count(); ++i)
        tabs << w.Tabs()->tabText(i);
    QCOMPARE(tabs, en ? QStringList({"Lines per Game", "Cumulative Distribution", "How Games Ended",
                                     "Paired Differences", "Games by Seed"})
                      : QStringList({"每局行数", "累积分布", "结束方式", "配对差", "按种子的对局"}));
    QCOMPARE(w.Chart("cdf")->title(), en ? QStringLiteral("Share of games with at most so many lines")
                                         : QStringLiteral("最多消去这么多行的对局所占的比例"));
    QCOMPARE(w.SeedTable()->model()->headerData(0, Qt::Horizontal).toString(),
             en ? QStringLiteral("Seed") : QStringLiteral("种子"));
    QVERIFY(w.windowTitle().startsWith(en ? QStringLiteral("Run Results - ") : QStringLiteral("运行结果 - ")));
}

// The watch's status bar on the default board, with numbers as wide as a
// long game's: every line whole inside the bar, the evaluator named in the
// program's language.
void I18nTest::watchStatusIsReadableWhole()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    WatchSpec spec;
    QString label;
    QString whyNot;
    {
        // The dialog is never shown: its controls are set directly and OptionsGame turns them into
        // the spec and label. The block destroys it before the watch starts.
        WatchDialog dialog(frame);
        // The largest seed the control accepts gives the status text its widest seed.
        dialog.seedSpin->setValue(dialog.seedSpin->maximum());
        dialog.piecesSpin->setValue(300);
        dialog.evaluatorCombo->setCurrentIndex(0);
        QVERIFY(dialog.OptionsGame(spec, label, whyNot));
    }
    QCOMPARE(label, English() ? QStringLiteral("Standard Evaluator") : QStringLiteral("标准算法"));
    // 123456 is both a wide number and the mark by which the status label is found below.
    QVERIFY(shell.app->WatchGame(spec, QStringLiteral("10 ") + label, 123456, &whyNot));
    shell.app->Watch()->GoToEnd();
    shell.app->Watch()->Faster();
    QTRY_VERIFY(frame->isActiveWindow());

    QStatusBar* bar = frame->statusBar();
    QLabel* shown = nullptr;
    for (QLabel* l : bar->findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains(QStringLiteral("123456")))
            shown = l;
    QVERIFY(shown);
    const QString text = shown->text();
    QVERIFY2(text.contains(QString::number(spec.seed)) && text.contains(label), qPrintable(text));
    const QFontMetrics fm(shown->font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY(shown->contentsRect().height() >= lines.size() * fm.height());
    // The label's own edge or 4 px before the bar's end, whichever comes first: a 600 px bar with
    // a label ending at 590 gives 590.
    const int right = std::min(shown->geometry().right(), bar->width() - 4);
    // Lines are measured one by one, since horizontalAdvance on the whole text would not give the
    // width of the longest line.
    for (const QString& line : lines)
        QVERIFY2(shown->x() + fm.horizontalAdvance(line) <= right,
                 qPrintable(QStringLiteral("\"%1\" is cut off at %2 px").arg(line).arg(right - shown->x())));
    // Other visible labels have to begin after the end of the first line. value(0) yields an empty
    // string if there are no lines.
    for (QLabel* l : bar->findChildren<QLabel*>())
        QVERIFY2(l == shown || !l->isVisible() || l->x() > shown->x() + fm.horizontalAdvance(lines.value(0)),
                 "a lock-key pane covers the watch's text");

    // The view keeps the board's size: the window fits the two lines.
    QCOMPARE(shell.app->View()->height(), (shell.Doc().board.lastRow + 1) * 20);

    // One line is not said as many: seed 2 clears one row at its fourth placement.
    spec.seed = 2;
    QVERIFY(shell.app->WatchGame(spec, label, std::nullopt, &whyNot));
    shell.app->Watch()->GoTo(4);
    // Confirms what the wording check relies on: if seed 2 played out differently, the failure
    // would show here and not as a wrong text.
    QCOMPARE(TotalRowsCleared(shell.Doc().lineStats), 1);
    // The comma and the line break pin the whole phrase, so neither "1 lines" nor "11 line" would
    // match.
    const QString one = English() ? QStringLiteral(", 1 line\n") : QStringLiteral(", 1 行\n");
    // The pointer found during the first watch is used again, so the second WatchGame has to reuse
    // the same label.
    QVERIFY2(shown->text().contains(one), qPrintable(shown->text()));
}
// Supplies main() with a QApplication and runs the private slots. The moc include after it is
// needed because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(I18nTest)
#include "i18n_test.moc"
