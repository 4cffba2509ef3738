// SPDX-License-Identifier: GPL-3.0-or-later
// The options, key, about and progress dialogs, driven as a user would.
#include <cstring>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "app/about_dlg.h"
#include "app/key_capture.h"
#include "app/key_codes.h"
#include "app/key_settings_dlg.h"
#include "app/kravona_view.h"
#include "app/main_frame.h"
#include "app/options_dlg.h"
#include "app/progress_dlg.h"
#include "engine/settings.h"
#include "shell_fixture.h"

namespace {

// Indexes for COptionsDlg::Edit(). The order matters: the tests that read 0 to 6 in a loop compare
// against lists such as 20, 10, 8, 5, 0, 1, 1, where the third entry is the helper speed and the
// fourth the game speed.
enum Edit { kHeight, kWidth, kHelperSpeed, kGameSpeed, kKeepHeight, kEmptyPerLine, kShowInterval };

// Searches the dialog's children at any depth and compares the whole label, so a label with an
// ampersand for its mnemonic would not match the plain word. Gives null when no button carries the
// text.
QPushButton* Button(QWidget* dlg, const QString& text)
{
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Compares the raw bytes, so a field added to Settings is covered without a change here.
bool SameSettings(const Settings& a, const Settings& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Opens dialogs through a Shell from the fixture and works them with simulated clicks and keys. A
// modal dialog blocks the command that opens it, so a test first hands WhenModal a callback, then
// runs the command; the callback operates the dialog, copies what it sees into locals and closes
// it, and the checks follow once the command has returned. Message boxes raised from inside a
// dialog need a second, nested WhenModal before the click that raises them. The results are read
// from theSettings, the application's key bindings and the document.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void optionsRefuseBadFields_data();
    void optionsRefuseBadFields();
    void optionsCrossFieldChecks_data();
    void optionsCrossFieldChecks();
    void optionsAcceptStoresAndRefits();
    void optionsDefaultsThenCancel();
    void keyDialogRoundTrip();
    void keyNamesFitTheirFields();
    void keyProblems();
    void keyDialogWarnsThenOffersTheDefaults();
    void progressDialogAbortsFourWays();
    void progressDialogSpeedKeys();
    void aboutBox();
};

// The numeric rows sit one step outside the range that their message names: 41 against 4 to 40, 3
// against 4 to 20, 100000 against 0 to 99999. An empty field gets a message of its own that names
// no range.
void DialogsTest::optionsRefuseBadFields_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("height 41") << int(kHeight) << "41" << "“请填入一个在4和40之间的整数。”";
    QTest::newRow("width 3") << int(kWidth) << "3" << "“请填入一个在4和20之间的整数。”";
    QTest::newRow("empty game speed") << int(kGameSpeed) << "" << "请键入一个整数。";
    QTest::newRow("interval too long") << int(kShowInterval) << "100000" << "“请填入一个在0和99999之间的整数。”";
}

// Puts one bad value into the dialog, presses OK, and checks the warning, the focus and that no
// setting was stored.
void DialogsTest::optionsRefuseBadFields()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    Shell shell;
    // Taken before the dialog opens, as the reference for the byte comparison at the end.
    const Settings before = theSettings;
    QString shown, caption, button;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool stayedOpen = false;
    QWidget* focused = nullptr;
    // The field that should hold the focus after the refusal; it has to be noted while the dialog
    // still exists.
    QWidget* wanted = nullptr;
    WhenModal<COptionsDlg>([&](COptionsDlg* dlg) {
        wanted = dlg->Edit(field);
        dlg->Edit(field)->setText(text);
        // A later field that is wrong as well is not looked at yet.
        if (field != kShowInterval)
            dlg->Edit(kShowInterval)->setText(QString());
        // Set up before the click on OK, because that click does not return until the warning has
        // been closed.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                button = ok->text();
            // Closes the warning, which lets the click on OK return.
            box->accept();
        });
        // Moves the focus away from the bad field first, so finding it there afterwards shows that
        // the refusal put it back.
        dlg->DefaultsButton()->setFocus();
        QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
        // Read after the warning is gone and before reject(), the one moment that tells whether OK
        // left the dialog open.
        stayedOpen = dlg->isVisible();
        focused = dlg->focusWidget();
        // The refused dialog is still running, so it must be closed here for OnGameOptions() to
        // return.
        dlg->reject();
    });
    shell.app->Shell().OnGameOptions();
    QCOMPARE(shown, message);
    QCOMPARE(caption, QStringLiteral("Kravona"));
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(button, QStringLiteral("确定"));  // Qt's own texts in Chinese
    QVERIFY(stayedOpen);
    // For the empty game speed the emptied interval field would give the same message, so it is
    // the focus that tells which of the two was reported.
    QCOMPARE(focused, wanted);
    QVERIFY(SameSettings(theSettings, before));
}

// Both rows use values that pass the checks of the single fields, so the message has to come from
// a check that looks at several controls together.
void DialogsTest::optionsCrossFieldChecks_data()
{
    QTest::addColumn<bool>("noShapes");
    QTest::addColumn<QString>("message");
    QTest::newRow("bottom rows above height") << false << "保持底部高度不能大于总高度！";
    QTest::newRow("no shape allowed") << true << "不能禁止所有的方块形状！";
}

// Fills in a combination that is refused as a whole and checks that settings, board and window
// stay as they were.
void DialogsTest::optionsCrossFieldChecks()
{
    QFETCH(bool, noShapes);
    QFETCH(QString, message);
    Shell shell;
    const Settings before = theSettings;
    // A full copy of the board, since accepting the options would reset it to the new size.
    const CBoard board = shell.Doc().board;
    QString shown;
    WhenModal<COptionsDlg>([&](COptionsDlg* dlg) {
        dlg->Edit(kWidth)->setText("15");  // dropped along with the rest
        dlg->Edit(kHeight)->setText("40");
        // 100 bottom rows exceed the height of 40 and trigger the first message. With 0 that check
        // passes, which leaves the missing shapes as the reason for the refusal.
        dlg->Edit(kKeepHeight)->setText(noShapes ? "0" : "100");
        if (noShapes)
            for (int t = 0; t < 7; ++t)
                dlg->ShapeBox(t)->setChecked(false);
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            shown = box->text();
            box->accept();
        });
        QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
    });
    shell.app->Shell().OnGameOptions();
    QCOMPARE(shown, message);
    QVERIFY(SameSettings(theSettings, before));
    QCOMPARE(std::memcmp(&shell.Doc().board, &board, sizeof board), 0);
    // Still the size for 10 by 20. Had 15 by 40 been taken, the view would measure 15 * 20 + 150 =
    // 450 by (40 + 4) * 20 = 880.
    QCOMPARE(shell.app->View()->size(), QSize(350, 480));
}

// Follows accepted values from the fields into theSettings, then into the board and the size of
// the view.
void DialogsTest::optionsAcceptStoresAndRefits()
{
    Shell shell;
    CKravonaDoc& doc = shell.Doc();
    doc.lineStats.placements[1] = 5;
    // Row 23 is the bottom row of a board 20 high, as lastRow is the height plus 3. The mark shows
    // later whether the board was emptied.
    doc.board.grid[23][0] = 1;
    QStringList firstShown;
    // Reads the fields before changing them, so the same run also checks what a first run shows.
    WhenModal<COptionsDlg>([&](COptionsDlg* dlg) {
        for (int e = 0; e < 7; ++e)
            firstShown << dlg->Edit(e)->text();
        for (int t = 0; t < 7; ++t)
            firstShown << (dlg->ShapeBox(t)->isChecked() ? "on" : "off");
        dlg->Edit(kWidth)->setText("12");
        dlg->Edit(kHeight)->setText("30");
        dlg->Edit(kKeepHeight)->setText("30");  // equal to the height is allowed
        // The speeds are stored the other way round, as 10 minus the number shown: 9 becomes 1
        // here, and the 1 for the helper becomes 9.
        dlg->Edit(kGameSpeed)->setText("9");
        dlg->Edit(kHelperSpeed)->setText("1");
        dlg->ShapeBox(3)->setChecked(false);  // I
        QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
    });
    shell.app->Shell().OnGameOptions();
    // A first run shows width 10, height 20, speeds 5 and 8, bottom rows 0,
    // holes 1, interval 1 and every shape on.
    QCOMPARE(firstShown, QStringList({"20", "10", "8", "5", "0", "1", "1", "on", "on", "on", "on", "on", "on", "on"}));
    QCOMPARE(theSettings.Width, 12);
    QCOMPARE(theSettings.Height, 30);
    QCOMPARE(theSettings.KeepHeight, 30);
    QCOMPARE(theSettings.GameSpeed, 1);
    QCOMPARE(theSettings.HelperSpeed, 9);
    QCOMPARE(theSettings.ShapeDisable[3], 1);
    // The neighbour of the shape that was switched off stays allowed, so the box index and the
    // array index agree.
    QCOMPARE(theSettings.ShapeDisable[2], 0);
    // 30 + 3 = 33: the board itself took the new height, not just the settings.
    QCOMPARE(doc.board.lastRow, 33);
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(doc.board.grid[23][0], uint8_t(0));
    // The new size empties the board but keeps the statistics.
    QCOMPARE(doc.lineStats.placements[1], 5);
    // 12 * 20 + 150 = 390 wide and (30 + 4) * 20 = 680 high.
    QCOMPARE(shell.app->View()->size(), QSize(390, 680));
}

// The Defaults button fills in the controls and nothing else; Cancel then leaves the changed
// settings in force.
void DialogsTest::optionsDefaultsThenCancel()
{
    Shell shell;
    // Width, helper speed and one shape are moved off their defaults, so the click on Defaults has
    // something to change.
    theSettings.Width = 7;
    theSettings.HelperSpeed = 4;
    theSettings.ShapeDisable[0] = 1;
    const Settings before = theSettings;
    QStringList shown;
    bool allShapes = true;
    WhenModal<COptionsDlg>([&](COptionsDlg* dlg) {
        QTest::mouseClick(dlg->DefaultsButton(), Qt::LeftButton);
        for (int e = 0; e < 7; ++e)
            shown << dlg->Edit(e)->text();
        for (int t = 0; t < 7; ++t)
            allShapes = allShapes && dlg->ShapeBox(t)->isChecked();
        QTest::mouseClick(Button(dlg, "Cancel"), Qt::LeftButton);
    });
    shell.app->Shell().OnGameOptions();
    // The default helper speed shown is 5, not the 8 that a first run shows.
    QCOMPARE(shown, QStringList({"20", "10", "5", "5", "0", "1", "1"}));
    QVERIFY(allShapes);
    QVERIFY(SameSettings(theSettings, before));
}

// Makes the same key presses under different ways of closing: the close box and Escape drop them,
// OK stores them.
void DialogsTest::keyDialogRoundTrip()
{
    Shell shell;
    KeyBindings& keys = shell.app->keys;
    // The low byte 0x25 is the Left arrow and 0x0800 is the extended-key flag. The name shown must
    // ignore the flag, and a cancelled dialog must leave the flag in place.
    keys.KeyLeft = 0x0825;
    QString leftShown;
    // Opens the dialog, presses the keys and closes it with OK or the close box. It returns after
    // the dialog has closed, so the bindings can be checked straight away.
    auto edit = [&](bool accept) {
        WhenModal<CKeySettingsDlg>([&, accept](CKeySettingsDlg* dlg) {
            leftShown = dlg->Control(CKeySettingsDlg::kLeft)->text();
            // Shift and Ctrl are not recorded: the stored value is plain 0x41, the code of A.
            QTest::keyClick(dlg->Control(CKeySettingsDlg::kLeft), Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
            // The keypad's 5 has its own code, 0x65, apart from the 5 above the letters.
            QTest::keyClick(dlg->Control(CKeySettingsDlg::kDrop), Qt::Key_5, Qt::KeypadModifier);
            QTest::keyClick(dlg->Control(CKeySettingsDlg::kRotateC), Qt::Key_Shift);  // a modifier alone is no key
            if (accept)
                QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
            else
                dlg->close();  // the close box
        });
        shell.app->Shell().OnKeySettings();
    };
    edit(false);
    QCOMPARE(leftShown, QStringLiteral("Left"));
    QCOMPARE(keys.KeyLeft, 0x0825);
    QCOMPARE(keys.KeyDrop, 96);

    WhenModal<CKeySettingsDlg>([&](CKeySettingsDlg* dlg) {
        QTest::keyClick(dlg->Control(CKeySettingsDlg::kDown), Qt::Key_S);
        // Sent to the dialog and not to a capture field, so it cancels and does not become a key.
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    shell.app->Shell().OnKeySettings();
    QCOMPARE(keys.KeyDown, 40);

    edit(true);
    QCOMPARE(keys.KeyLeft, 0x41);
    QCOMPARE(keys.KeyDrop, 0x65);
    // The clockwise key keeps its first value, because pressing Shift alone was ignored.
    QCOMPARE(keys.KeyRotateC, 35);
    QCOMPARE(keys.KeyRight, 39);
    // The new key plays at once.
    StartGameWithO(shell.Doc());
    // The starting column depends on the board, so the move is checked as a difference of one.
    const int column = shell.Doc().board.current.column;
    QTest::keyClick(shell.app->View(), Qt::Key_A);
    QCOMPARE(shell.Doc().board.current.column, column - 1);
}

// Calls KeyProblem() without a dialog. It takes the seven codes and returns an empty string when
// nothing clashes, or else a text naming the key and the actions that share it.
void DialogsTest::keyProblems()
{
    using D = CKeySettingsDlg;
    // A default-constructed KeyBindings holds the keys of a first run.
    const KeyBindings first;
    const struct {
        const char* what;
        int index;  // the key changed from the first run's
        int value;
        QStringList said;  // empty: no problem
    } cases[] = {
        {"the first run's keys", D::kLeft, first.KeyLeft, {}},
        {"a letter", D::kRotateC, 0x41, {}},
        {"a key not set", D::kDrop, 0, {}},
        {"Left twice", D::kRight, 0x25, {"Left", "“左”", "“右”"}},
        // only the low byte names the key
        {"Left with a flag", D::kArriveAtOnce, 0x0825, {"Left", "“左”", "“自动操作时立刻到位”"}},
        {"the add-a-row shortcut", D::kDrop, 0x31, {"1 键", "“增加一行”", "“下落到底”"}},
        {"the automatic play shortcut", D::kDown, 0x74, {"F5", "“自动操作生效”"}},
        {"the pause shortcut", D::kRotateCC, 0x13, {"Pause", "“暂停/继续游戏”"}},
        // Shortcuts held with Ctrl (Ctrl+K, Ctrl+Shift+C, Ctrl+W ...) never take
        // the plain key the game matches.
        {"K of Ctrl+K", D::kRotateC, 0x4B, {}},
        {"C of Ctrl+C and Ctrl+Shift+C", D::kRotateCC, 0x43, {}},
        {"W of Ctrl+W", D::kDown, 0x57, {}},
    };
    for (const auto& c : cases) {
        // Listed in the order of the KeyIndex constants, because c.index picks the entry to
        // replace by its position. For "Left twice" the entry for Right becomes 0x25, which Left
        // already holds.
        int values[D::kKeyCount] = {first.KeyLeft,    first.KeyRight,    first.KeyDown,        first.KeyDrop,
                                    first.KeyRotateC, first.KeyRotateCC, first.KeyArriveAtOnce};
        values[c.index] = c.value;
        const QString problem = D::KeyProblem(values);
        // Fails both when a clash goes unreported and when a harmless key is reported; the text of
        // the problem goes into the failure message.
        QVERIFY2(problem.isEmpty() == c.said.isEmpty(), qPrintable(QLatin1String(c.what) + QStringLiteral(": ") + problem));
        // Looks for the names alone, so the sentence around them may change.
        for (const QString& part : c.said)
            QVERIFY2(problem.contains(part), qPrintable(QLatin1String(c.what) + QStringLiteral(": ") + problem));
    }
}

// Walks through both answers to the warning: "No" returns to the dialog with nothing stored, "Yes"
// stores the keys in spite of the clash.
void DialogsTest::keyDialogWarnsThenOffersTheDefaults()
{
    Shell shell;
    KeyBindings& keys = shell.app->keys;
    // Differs from the default, so that the Defaults button visibly brings Right back.
    keys.KeyRight = 0x44;  // D
    QString warning;
    bool openAfterNo = false;
    QString rightAfterDefaults;
    WhenModal<CKeySettingsDlg>([&](CKeySettingsDlg* dlg) {
        QTest::keyClick(dlg->Control(CKeySettingsDlg::kDrop), Qt::Key_Left);
        // OK warns about Left being set twice; "No" goes back to the dialog.
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            warning = box->text();
            // Clicks the real button, since accept() would not tell the dialog which answer was
            // chosen.
            box->button(QMessageBox::No)->click();
        });
        QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
        openAfterNo = dlg->isVisible();
        // The default keys come back into the controls, and OK takes them
        // without a word.
        QTest::mouseClick(dlg->DefaultsButton(), Qt::LeftButton);
        rightAfterDefaults = dlg->Control(CKeySettingsDlg::kRight)->text();
        QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
    });
    shell.app->Shell().OnKeySettings();
    QVERIFY2(warning.contains(QStringLiteral("“左”")) && warning.contains(QStringLiteral("“下落到底”")), qPrintable(warning));
    QVERIFY(openAfterNo);
    QCOMPARE(rightAfterDefaults, QStringLiteral("Right"));
    const KeyBindings first;
    // The whole struct equals the first run's keys, so both the D for Right and the Left arrow
    // tried for the drop are gone.
    QVERIFY(std::memcmp(&keys, &first, sizeof keys) == 0);

    // "Yes" keeps the keys as they are.
    WhenModal<CKeySettingsDlg>([&](CKeySettingsDlg* dlg) {
        // 1 is the shortcut that adds a row, so this key clashes with a command and not with
        // another game key.
        QTest::keyClick(dlg->Control(CKeySettingsDlg::kDrop), Qt::Key_1);
        WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QTest::mouseClick(Button(dlg, "OK"), Qt::LeftButton);
    });
    shell.app->Shell().OnKeySettings();
    QCOMPARE(keys.KeyDrop, 0x31);
}

// Measures each nameable key in each field and fails if a name would have to scroll.
void DialogsTest::keyNamesFitTheirFields()
{
    Shell shell;
    CKeySettingsDlg dlg(shell.app->Frame());
    dlg.show();
    // The fields get their final widths from the layout when the window is shown, so measuring has
    // to wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Every key the controls can name, also with the extended-key flag, in
    // every field.
    QList<int> values;
    // A code without a name of its own is shown as a number beginning with 0x; those are left out.
    for (int vk = 1; vk < 256; ++vk)
        if (!HotKeyText(vk).startsWith(QStringLiteral("0x")))
            values << vk << (vk | 0x0800);
    // Guards the filter above: a key that users can press must be among the values measured.
    QVERIFY(values.contains(0x08));  // Backspace
    for (int i = 0; i < CKeySettingsDlg::kKeyCount; ++i) {
        KeyCaptureEdit* field = dlg.Control(CKeySettingsDlg::KeyIndex(i));
        for (int value : values) {
            field->SetHotKey(value);
            // A text wider than its field scrolls: its start and its end
            // then never show in the same picture.
            field->setCursorPosition(0);
            // The cursor rectangle gives the position of the text inside the field. If 120 pixels
            // of text had to scroll, the start and end positions would lie less than 120 apart,
            // and the comparison with the text's width would fail.
            const QRect start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            field->setCursorPosition(int(field->text().size()));
            const QRect end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            const int width = QFontMetrics(field->font()).horizontalAdvance(field->text());
            QVERIFY2(end.left() - start.left() == width && end.center().x() < field->width(),
                     qPrintable(QStringLiteral("field %1: \"%2\"").arg(i).arg(field->text())));
        }
    }
}

// Checks that a click, Return, Escape and the close box all ask for an abort without hiding the
// dialog, and that the main window is locked for as long as the dialog exists.
void DialogsTest::progressDialogAbortsFourWays()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    // Held by pointer, so the test can destroy the dialog at a chosen moment and look at the main
    // window afterwards.
    auto dlg = std::make_unique<CProgressDlg>();
    QVERIFY(dlg->CreateModeless());
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->windowTitle(), QStringLiteral("正在自动操作"));
    QCOMPARE(dlg->AbortButton()->text(), QStringLiteral("中止"));
    QVERIFY(!frame->isEnabled());
    QVERIFY(!dlg->PollAbort());

    // The four ways run on the same dialog one after another, which works because none of them
    // closes it.
    const std::function<void()> ways[] = {
        [&] { QTest::mouseClick(dlg->AbortButton(), Qt::LeftButton); },
        [&] { QTest::keyClick(dlg.get(), Qt::Key_Return); },
        [&] { QTest::keyClick(dlg.get(), Qt::Key_Escape); },
        [&] { dlg->close(); },
    };
    for (const auto& way : ways) {
        way();
        // Reading the request clears it, so the second poll gives false and the next way starts
        // afresh.
        QVERIFY(dlg->PollAbort());
        QVERIFY(!dlg->PollAbort());  // reported once
        QVERIFY(dlg->isVisible());
    }
    // The window cannot be closed while the loop holds it.
    frame->close();
    QVERIFY(frame->isVisible());
    // Destroying the dialog is what enables the main window again.
    dlg.reset();
    QVERIFY(frame->isEnabled());
}

// While the progress dialog is up, X raises SpeedIndex and Z lowers it, within 0 to 8, and the new
// value appears in the status bar.
void DialogsTest::progressDialogSpeedKeys()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    auto dlg = std::make_unique<CProgressDlg>();
    dlg->CreateModeless();
    theSettings.SpeedIndex = 4;
    // Sent to the button that sits in the dialog, so the keys must work while a child control
    // receives them.
    QTest::keyClick(dlg->AbortButton(), Qt::Key_X);
    QCOMPARE(theSettings.SpeedIndex, 5);
    QCOMPARE(frame->statusBar()->currentMessage(), QStringLiteral("神秘的信息种类1: 5\n"));
    QTest::keyClick(dlg->AbortButton(), Qt::Key_Z);
    QTest::keyClick(dlg->AbortButton(), Qt::Key_Z);
    QCOMPARE(theSettings.SpeedIndex, 3);
    QCOMPARE(frame->statusBar()->currentMessage(), QStringLiteral("神秘的信息种类1: 3\n"));
    // At the ends nothing changes and nothing is shown.
    frame->statusBar()->clearMessage();
    // 8 is the upper end. That X was ignored here shows in the status bar, which is still empty at
    // the end.
    theSettings.SpeedIndex = 8;
    QTest::keyClick(dlg->AbortButton(), Qt::Key_X);
    theSettings.SpeedIndex = 0;
    QTest::keyClick(dlg->AbortButton(), Qt::Key_Z);
    QCOMPARE(theSettings.SpeedIndex, 0);
    QCOMPARE(frame->statusBar()->currentMessage(), QString());
    // The speed keys must not count as a request to abort.
    QVERIFY(!dlg->PollAbort());
    dlg.reset();
    // Without the dialog the keys are nobody's.
    QTest::keyClick(shell.app->View(), Qt::Key_X);
    QCOMPARE(theSettings.SpeedIndex, 0);
}

void DialogsTest::aboutBox()
{
    Shell shell;
    QString title, version;
    WhenModal<CAboutDlg>([&](CAboutDlg* dlg) {
        title = dlg->windowTitle();
        // Found by its object name; without such a label the version stays empty and the
        // comparison below fails.
        if (auto* l = dlg->findChild<QLabel*>(QStringLiteral("versionLabel")))
            version = l->text();
        // This dialog labels its button in Chinese, unlike the "OK" of the options and key
        // dialogs.
        QTest::mouseClick(Button(dlg, "确定"), Qt::LeftButton);
    });
    shell.app->Frame()->RunCommand(ID_APP_ABOUT);
    QCOMPARE(title, QStringLiteral("关于 Kravona"));
    QCOMPARE(version, QStringLiteral("Kravona 2.0 版"));
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
