// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: menu, command states, accelerators, window fitting,
// caption, status bar and the texts that plug-ins take over.
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "ai/plugins.h"
#include "app/kravona_view.h"
#include "app/main_frame.h"
#include "app/progress_dlg.h"
#include "engine/settings.h"
#include "shell_fixture.h"

// Drives the main window of a Shell with real key presses, direct calls and prepared files, then
// reads the outcome from the actions, the view, the document and theSettings. The size checks rest
// on one rule: the view is 20 pixels per column plus 150 wide, and 20 pixels per row plus 80 high.
// Tests that change theSettings, the document or PluginSlots directly must then call Reset(),
// FitWindow(), RefreshCommandStates() or ApplyPluginNames(), because the window does not follow
// such changes by itself.
class FrameTest : public QObject {
    Q_OBJECT
private slots:
    void menuTreeAndCaption();
    void commandStatesFollowTheGame_data();
    void commandStatesFollowTheGame();
    void acceleratorsRunCommandsNotGameKeys();
    void clientAreaFitsTheBoard_data();
    void clientAreaFitsTheBoard();
    void newDocumentEndsGameAndRefits();
    void drivingCommandRefitsWithoutReset();
    void openAndSaveTouchOnlyNames();
    void fileOfTheCommandLineNamesTheDocument();
    void pluginNamesReplaceTexts();
    void hostReadsTheSettingsFileAfresh();
};

// Compares the whole menu as one flat list, so a moved, missing or renamed entry fails, as does a
// changed shortcut text.
void FrameTest::menuTreeAndCaption()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    QCOMPARE(frame->windowTitle(), QStringLiteral("Kravona - 无标题"));
    // The window can be neither maximized nor dragged to another size; its size comes from the
    // board.
    QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(frame->minimumSize(), frame->maximumSize());

    // Top menus are listed as they are, their entries indented by two spaces, and separators as
    // "-".
    QStringList seen;
    for (QAction* top : frame->menuBar()->actions()) {
        seen << top->text();
        for (QAction* item : top->menu()->actions())
            seen << (item->isSeparator() ? QStringLiteral("-") : QStringLiteral("  ") + item->text());
    }
    const QStringList expected = {
        "游戏(&G)",
        "  新游戏(&N)\tF2", "  暂停/继续游戏(&P)\tPause", "  结束游戏(&E)", "-", "  增加一行\t1", "  消去一行\t2", "-",
        "  退出(&X)",
        "自动操作(&A)",
        "  自动操作生效(&O)\tF5", "-", "  模拟手工\tF6", "  总能到位\tF7", "  无比快速\tF8", "-", "  标准算法\tF9",
        "  Orvane算法\tF10", "  Orvane攻击算法\tF11", "-", "  候选走法(&C)\tCtrl+K", "  复制局面(&Y)\tCtrl+Shift+C", "-", "  运行结果(&R)...", "-",
        "  观看一局(&W)...\tCtrl+W",
        "选项(&O)",
        "  设定按键(&K)", "  游戏选项(&O)",
        "帮助(&H)",
        "  关于 Kravona(&A)...",
    };
    QCOMPARE(seen, expected);

    // Thirteen toolbar entries: nine buttons and four separators.
    const QList<QAction*> bar = frame->ToolBar()->actions();
    QCOMPARE(bar.size(), 13);
    QStringList tips;
    for (QAction* a : bar)
        tips << (a->isSeparator() ? QStringLiteral("-") : a->toolTip());
    QCOMPARE(tips, QStringList({"新游戏", "-", "自动操作开关", "-", "模拟手工", "总能到位", "无比快速", "-", "标准算法",
                                "Orvane算法", "Orvane攻击算法", "-", "关于"}));
    QCOMPARE(frame->Action(ID_GAME_OPTIONS)->statusTip(), QStringLiteral("设定宽度,高度,方块"));
}

// The flags stand in the same order as the ids array of the test: a paused game, for example, can
// be resumed or ended, but takes no rows and no new options.
void FrameTest::commandStatesFollowTheGame_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("enabled");  // pause, end, add row, remove row, options
    QTest::newRow("running") << int(GameState::kRunning) << QList<int>{1, 1, 1, 1, 0};
    QTest::newRow("paused") << int(GameState::kPaused) << QList<int>{1, 1, 0, 0, 0};
    QTest::newRow("over") << int(GameState::kOver) << QList<int>{0, 0, 0, 0, 1};
}

// Sets the state and the helper settings directly, refreshes, and compares which actions are
// enabled and checked.
void FrameTest::commandStatesFollowTheGame()
{
    QFETCH(int, state);
    QFETCH(QList<int>, enabled);
    Shell shell;
    shell.Doc().state = static_cast<GameState>(state);
    theSettings.HelperOn = true;
    // Type 1 and evaluator 2 are not the first entries of their groups, so a check mark left on
    // the first entry would be noticed.
    theSettings.HelperType = 1;
    theSettings.EvalueateType = 2;
    CMainFrame* frame = shell.app->Frame();
    // The fields were written behind the window's back, so the actions have to be brought up to
    // date by hand.
    frame->RefreshCommandStates();
    const int ids[] = {ID_GAME_PAUSE, ID_GAME_END, ID_ADD_ROW, ID_REMOVE_ROW, ID_GAME_OPTIONS};
    for (int i = 0; i < 5; ++i)
        QVERIFY2(frame->Action(ids[i])->isEnabled() == (enabled[i] != 0), qPrintable(QString::number(ids[i])));
    // These commands stay available in all three states.
    for (int id : {ID_GAME_NEW, ID_APP_EXIT, ID_KEY_SETTINGS, ID_APP_ABOUT, ID_HELPER_ON})
        QVERIFY(frame->Action(id)->isEnabled());
    const int checked[] = {ID_HELPER_ON, ID_HELPER_ALWAYS_REACH, ID_EVALUATOR_ORVANE_ATTACK};
    const int unchecked[] = {ID_HELPER_SIMULATE, ID_HELPER_EXTREMELY_FAST, ID_EVALUATOR_STANDARD, ID_EVALUATOR_ORVANE};
    for (int id : checked)
        QVERIFY(frame->Action(id)->isChecked());
    for (int id : unchecked)
        QVERIFY(!frame->Action(id)->isChecked());
    // A disabled command does not run from its key either.
    const int raised = shell.Doc().lineStats.rowsRaised;
    QTest::keyClick(frame, Qt::Key_1);
    QCOMPARE(shell.Doc().lineStats.rowsRaised, raised + (state == int(GameState::kRunning) ? 1 : 0));
}

// Binds game keys to codes that are also shortcuts and checks that the command runs while the
// piece stays put.
void FrameTest::acceleratorsRunCommandsNotGameKeys()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    CKravonaView* view = shell.app->View();
    // Game keys on the accelerator keys: the accelerators win.
    shell.app->keys.KeyLeft = 0x31;           // '1'
    shell.app->keys.KeyRight = 0x79;          // F10
    shell.app->keys.KeyDrop = 0x2E;           // Delete, reached by Shift+Delete
    QTest::keyClick(view, Qt::Key_F2);
    QCOMPARE(shell.Doc().state, GameState::kRunning);
    // Replaces the game that F2 started with one whose current piece is known to be an O.
    StartGameWithO(shell.Doc());
    // The column and row are compared with this copy after the keys that must not move the piece.
    const CPiece before = shell.Doc().board.current;

    QTest::keyClick(view, Qt::Key_F10);
    QCOMPARE(theSettings.EvalueateType, 1);
    // F10 commonly opens the menu bar; here it must select the evaluator and open no menu.
    QVERIFY(!QApplication::activePopupWidget());
    QTest::keyClick(view, Qt::Key_1);
    QCOMPARE(shell.Doc().lineStats.rowsRaised, 1);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(shell.Doc().board.current.column, before.column);
    QCOMPARE(shell.Doc().board.current.row, before.row);
    // No O has been placed, so Delete did not reach the game as the drop key.
    QCOMPARE(shell.Doc().lineStats.placements[0], 0);

    // The keypad's 1 is another key than the 1 above the letters.
    shell.app->keys.KeyDown = 0x61;  // VK_NUMPAD1
    QTest::keyClick(view, Qt::Key_1, Qt::KeypadModifier);
    QCOMPARE(shell.Doc().lineStats.rowsRaised, 1);
    // The keypad key reached the game and moved the piece down one row, while the count of raised
    // rows stayed at 1.
    QCOMPARE(shell.Doc().board.current.row, before.row + 1);

    QTest::keyClick(view, Qt::Key_2);
    QCOMPARE(shell.Doc().lineStats.rowsRaised, 1);  // removing a row counts nothing
    QTest::keyClick(view, Qt::Key_F5);
    QVERIFY(theSettings.HelperOn);
    QTest::keyClick(view, Qt::Key_F7);
    QCOMPARE(theSettings.HelperType, 1);
    QTest::keyClick(view, Qt::Key_Pause);
    QCOMPARE(shell.Doc().state, GameState::kPaused);
    // The game is paused at this point, and the evaluator can still be changed.
    QTest::keyClick(view, Qt::Key_F11);
    QCOMPARE(theSettings.EvalueateType, 2);
    QTest::keyClick(view, Qt::Key_F9);
    QCOMPARE(theSettings.EvalueateType, 0);
    // The menu entry shows the state that F5 set, without a refresh call from the test.
    QVERIFY(frame->Action(ID_HELPER_ON)->isChecked());
}

// Worked out from the board: 4 by 4 gives 4 * 20 + 150 = 230 by (4 + 4) * 20 = 160, and 20 by 30
// gives 550 by 680.
void FrameTest::clientAreaFitsTheBoard_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("client");
    QTest::newRow("10 x 20") << 10 << 20 << QSize(350, 480);
    QTest::newRow("4 x 4") << 4 << 4 << QSize(230, 160);
    QTest::newRow("20 x 30") << 20 << 30 << QSize(550, 680);
}

// Resizes the board through the settings and checks that the view takes exactly the size it needs.
void FrameTest::clientAreaFitsTheBoard()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QSize, client);
    Shell shell;
    QCOMPARE(shell.app->View()->size(), QSize(350, 480));
    theSettings.Width = width;
    theSettings.Height = height;
    // Reset() gives the board the new dimensions, and the window is fitted after that.
    shell.Doc().board.Reset();
    shell.app->Shell().FitWindow();
    QCOMPARE(shell.app->View()->size(), client);
    // grab() also draws the view, so painting is exercised at each of these board sizes.
    QCOMPARE(shell.app->View()->grab().size(), client);
}

// Ctrl+N differs from F2: it clears the document and leaves the game over instead of starting one.
void FrameTest::newDocumentEndsGameAndRefits()
{
    Shell shell;
    QTest::keyClick(shell.app->View(), Qt::Key_F2);
    // Raises a row, so that the count has something to be reset from.
    QTest::keyClick(shell.app->View(), Qt::Key_1);
    // Changed in the middle of a game; the new document is what picks the size up.
    theSettings.Width = 4;
    theSettings.Height = 4;
    QTest::keyClick(shell.app->View(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(shell.Doc().state, GameState::kOver);
    QCOMPARE(shell.Doc().lineStats.rowsRaised, 0);
    // 4 * 20 + 150 = 230 by (4 + 4) * 20 = 160, the size of the changed settings.
    QCOMPARE(shell.app->View()->size(), QSize(230, 160));
    QCOMPARE(shell.app->Frame()->windowTitle(), QStringLiteral("Kravona - 无标题"));
}

// Runs the driving command during a game of 7 by 13. The command changes the width and height
// settings and the window, and must leave the board, the statistics and the state alone.
void FrameTest::drivingCommandRefitsWithoutReset()
{
    Shell shell;
    CKravonaDoc& doc = shell.Doc();
    CKravonaView* view = shell.app->View();
    theSettings.Width = 7;
    theSettings.Height = 13;
    doc.board.Reset();
    shell.app->Shell().FitWindow();
    // 7 * 20 + 150 = 290 and (13 + 4) * 20 = 340.
    QCOMPARE(view->size(), QSize(290, 340));
    StartGameWithO(doc);
    // Puts a raised row on the board and in the statistics, so an unwanted reset would show in
    // both comparisons below.
    QTest::keyClick(view, Qt::Key_1);
    const CBoard board = doc.board;
    const LineStats stats = doc.lineStats;

    // The command runs (CheatOn set) but finds no X server to drive.
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Halverd Software");
    QVERIFY(QDir().mkpath(dir));
    QFile conf(dir + QStringLiteral("/Kravona.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write("[Options]\nCheatOn=1\n");
    conf.close();
    // Stands in for the real connection: it returns no backend and a reason, so the command stops
    // at the message box whatever display the test runs on.
    doc.openClientBackend = [](std::string& problem) -> std::unique_ptr<IClientWindowBackend> {
        problem = "no X server";
        return nullptr;
    };
    // The game drawn from here on is 10 columns of the client by the 17 rows
    // of the game in progress: the window fits it already while the box is
    // up, so the board never reaches under the panel.
    const QSize drawn(10 * 20 + 150, 17 * 20);
    QString shown;
    QSize whileShown;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        // Measured while the box is still open, to show that the fitting happens before the
        // message and not after it.
        whileShown = view->size();
        box->accept();
    });
    // Alt sets this apart from Ctrl+Shift+C, which copies the position.
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QCOMPARE(shown, QStringLiteral("no X server"));
    // The settings have become 10 by 20 although the connection failed, while the board in memory
    // keeps its own size.
    QCOMPARE(theSettings.Width, 10);
    QCOMPARE(theSettings.Height, 20);
    QCOMPARE(whileShown, drawn);
    QCOMPARE(view->size(), drawn);
    // Only the window changed: the game goes on where it was.
    QCOMPARE(doc.state, GameState::kRunning);
    QVERIFY(std::memcmp(&doc.board, &board, sizeof board) == 0);
    QVERIFY(std::memcmp(&doc.lineStats, &stats, sizeof stats) == 0);
    // Left behind, the file would keep CheatOn at 1, and hostReadsTheSettingsFileAfresh() expects
    // the entry to be absent at first.
    QVERIFY(conf.remove());
}

// An existing file gives the document its name and a place among the recent files, but its
// contents are left alone.
void FrameTest::fileOfTheCommandLineNamesTheDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.krv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    {
        // The scope ends this first program before the file is measured and before the second one
        // is started.
        Shell shell(path);
        QCOMPARE(shell.app->Frame()->windowTitle(), QStringLiteral("Kravona - level.krv"));
        QCOMPARE(shell.app->recentFiles, QStringList{path});
    }
    // "kept" is four bytes; an emptied or overwritten file would differ in size.
    QCOMPARE(QFileInfo(path).size(), qint64(4));  // read and written by nobody
    // A name that is no file leaves the document untitled.
    Shell shell(dir.filePath(QStringLiteral("missing.krv")));
    QCOMPARE(shell.app->Frame()->windowTitle(), QStringLiteral("Kravona - 无标题"));
    QVERIFY(shell.app->recentFiles.isEmpty());
}

// Opening and saving change the title and the list of recent files, while the running game goes
// on.
void FrameTest::openAndSaveTouchOnlyNames()
{
    Shell shell;
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("notes"));  // no dot: "*.*" still lists it
    {
        QFile f(opened);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // Prepares the answer to the next file dialog: it notes the title, enters the path and
    // accepts. It must be called before the key that opens the dialog.
    auto choose = [](const QString& path, QString* title) {
        WhenModal<QFileDialog>([path, title](QFileDialog* dlg) {
            *title = dlg->windowTitle();
            // Typed as a user would: the dialog's own selection is filled in
            // by a background thread and may still be arriving.
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Leaves the callback alone when it fails, not the whole test function.
            QVERIFY(name);
            name->setText(path);
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(dlg, "accept");
        });
    };
    QWidget* view = shell.app->View();
    // Starts a game, so that the later checks of the state can show it was not interrupted.
    QTest::keyClick(view, Qt::Key_F2);
    QString title;
    choose(opened, &title);
    QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(title, QStringLiteral("打开"));
    QCOMPARE(shell.app->Frame()->windowTitle(), QStringLiteral("Kravona - notes"));
    QCOMPARE(shell.app->recentFiles.value(0), opened);
    QCOMPARE(shell.Doc().state, GameState::kRunning);

    // The opened file is not emptied: a save asks for a name first.
    const QString saved = dir.filePath(QStringLiteral("game.krv"));
    title.clear();
    choose(saved, &title);
    // The shortcut needs the main window to be active, which it may not be yet just after a dialog
    // has closed.
    shell.app->Frame()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shell.app->Frame()));
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(title, QStringLiteral("保存为"));
    // "keep me" is seven bytes, so saving under another name did not touch the opened file.
    QCOMPARE(QFileInfo(opened).size(), qint64(7));
    QVERIFY(QFileInfo::exists(saved));
    // Saving creates the file but writes nothing into it.
    QCOMPARE(QFileInfo(saved).size(), qint64(0));
    QCOMPARE(shell.app->Frame()->windowTitle(), QStringLiteral("Kravona - game.krv"));
    // The newest name comes first.
    QCOMPARE(shell.app->recentFiles, QStringList({saved, opened}));
    QCOMPARE(shell.Doc().state, GameState::kRunning);
}

// Fills the plug-in slots by hand and checks the three texts of each evaluator command: menu
// entry, prompt and tool-tip.
void FrameTest::pluginNamesReplaceTexts()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    QAction* slot0 = frame->Action(ID_EVALUATOR_STANDARD);
    QAction* slot1 = frame->Action(ID_EVALUATOR_ORVANE);
    QAction* slot2 = frame->Action(ID_EVALUATOR_ORVANE_ATTACK);
    // The slot number matches the evaluator's place in the menu, so slot 1 renames the F10
    // command.
    std::strcpy(PluginSlots[1].name, "严密填充");
    PluginSlots[1].loaded = true;
    // The names are carried over by this call, so it has to follow the changes to the slots.
    frame->ApplyPluginNames();
    // The plug-in's name replaces the part before the tab; the shortcut text stays.
    QCOMPARE(slot1->text(), QStringLiteral("严密填充\tF10"));
    QCOMPARE(slot1->statusTip(), QStringLiteral("严密填充"));
    QCOMPARE(slot1->toolTip(), QStringLiteral("严密填充"));
    // Slots without a plug-in keep their own texts.
    QCOMPARE(slot0->text(), QStringLiteral("标准算法\tF9"));
    QCOMPARE(slot0->statusTip(), QStringLiteral("使用标准算法进行自动操作"));
    QCOMPARE(slot0->toolTip(), QStringLiteral("标准算法"));
    QCOMPARE(slot2->text(), QStringLiteral("Orvane攻击算法\tF11"));

    // Long names: whole in the menu and the prompt, at most 79 bytes of the
    // plug-in's own encoding in the tool-tip, cut between characters.
    // Code page 936, two bytes a character: 100 bytes cut to 39 characters.
    const QString gbkName = QString(50, QChar(0x957F));
    // The loop below writes 100 bytes without an ending null, so the zeros put here are what ends
    // the name.
    std::memset(PluginSlots[0].name, 0, sizeof PluginSlots[0].name);
    for (int i = 0; i < 50; ++i) {
        // 0xB3 0xA4 is the code page 936 form of U+957F, the character that gbkName repeats.
        PluginSlots[0].name[2 * i] = static_cast<char>(0xB3);
        PluginSlots[0].name[2 * i + 1] = static_cast<char>(0xA4);
    }
    PluginSlots[0].loaded = true;
    // UTF-8, three bytes a character: 90 bytes cut to 26 characters.
    const QString utf8Name = QString(30, QChar(0x957F));
    std::strcpy(PluginSlots[2].name, utf8Name.toUtf8().constData());
    PluginSlots[2].loaded = true;
    // The second call must also work on a window whose texts were already replaced.
    frame->ApplyPluginNames();
    QCOMPARE(slot0->text(), gbkName + QStringLiteral("\tF9"));
    QCOMPARE(slot0->statusTip(), gbkName);
    // 79 bytes hold 39 characters of two bytes, 78 in all; the odd byte left over must not become
    // half a character.
    QCOMPARE(slot0->toolTip(), gbkName.left(39));
    QCOMPARE(slot2->text(), utf8Name + QStringLiteral("\tF11"));
    QCOMPARE(slot2->statusTip(), utf8Name);
    // 79 / 3 gives 26 characters, again 78 bytes. Cutting at byte 79 would split the 27th.
    QCOMPARE(slot2->toolTip(), utf8Name.left(26));

    // The prompt reaches the status bar when the pointer rests on the button.
    auto* button = qobject_cast<QToolButton*>(frame->ToolBar()->widgetForAction(slot1));
    QVERIFY(button);
    QTest::mouseMove(button);
    // The pointer event arrives through the event loop, so the text is polled for and not read
    // once.
    QTRY_COMPARE(frame->statusBar()->currentMessage(), QStringLiteral("严密填充"));
    // Away from the buttons the idle text shows again.
    QTest::mouseMove(shell.app->View());
    QTRY_COMPARE(frame->statusBar()->currentMessage(), QString());
    // The idle text is a label inside the status bar and not a message, which is why
    // currentMessage() is empty while it shows.
    QLabel* idle = frame->statusBar()->findChild<QLabel*>();
    QVERIFY(idle && idle->isVisible());
    QCOMPARE(idle->text(), QStringLiteral("就绪"));
}

// Goes through the interface that the document uses and checks that a value written to the file
// while the program runs is found by the next read.
void FrameTest::hostReadsTheSettingsFileAfresh()
{
    Shell shell;
    IDocHost& host = shell.Doc().Host();
    // The document sees a general interface; the cast confirms that the application supplies its
    // real progress dialog.
    QVERIFY(dynamic_cast<CProgressDlg*>(host.CreateProgressDialog().get()));
    QCOMPARE(host.GetProfileInt("CheatOn", 0), 0);
    // A second default shows that an absent entry returns the caller's value and not a fixed 0.
    QCOMPARE(host.GetProfileInt("CheatOn", 5), 5);
    // Written by someone else while the program runs.
    const QString dir = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Halverd Software");
    QVERIFY(QDir().mkpath(dir));
    QFile conf(dir + QStringLiteral("/Kravona.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write("[Options]\nCheatOn=3\n");
    conf.close();
    // The same call gave 0 before the file was written, so the earlier answer was not kept.
    QCOMPARE(host.GetProfileInt("CheatOn", 0), 3);
    QVERIFY(conf.remove());
}

// Expands to the program's main(), which creates the application object and runs the slots in the
// order they are declared.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
