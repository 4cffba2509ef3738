// SPDX-License-Identifier: GPL-3.0-or-later
// Watching a game in the window: the dialog, the keys, the status bar, the
// way back to a normal game, and the picture --snapshot writes.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

#include "app/kravona_view.h"
#include "app/main_frame.h"
#include "app/results_window.h"
#include "app/watch_dlg.h"
#include "app/watch_session.h"
#include "engine/board_text.h"
#include "lab/game_run.h"
#include "shell_fixture.h"

namespace {

// An arena run of two evaluators on a small board, made by kravona-cli.
QString MakeRun(const QTemporaryDir& dir)
{
    const QString file = dir.filePath(QStringLiteral("run.jsonl"));
    QProcess cli;
    // Two games for each of two evaluators make four games in the file. Seeds count up from 17, so
    // each evaluator plays seeds 17 and 18. The file lies in dir and disappears with it, so dir
    // must outlive its use.
    cli.start(QStringLiteral(KRAVONA_CLI), {"arena", "--games", "2", "--seed", "17", "--pieces", "150", "--width", "7",
                                             "--height", "12", "--evaluator", "0", "--evaluator", "2", "--threads",
                                             "1", "--jsonl", file});
    // The path is returned even after a failure; the warning gives the cause when a later check
    // fails.
    if (!cli.waitForFinished(60000) || cli.exitCode() != 0)
        qWarning("kravona-cli: %s", cli.readAllStandardError().constData());
    return file;
}

// What kravona-cli play gives after `pieces` placements on that run's board.
PlayResult Played(uint32_t seed, int kind, int pieces)
{
    PlayOptions o;
    o.seed = seed;
    o.pieces = pieces;
    o.settings.Width = 7;
    o.settings.Height = 12;
    o.settings.EvalueateType = kind;
    // Saved and put back around PlayGame, so that a comparison in the middle of a watch leaves the
    // settings of the shown game as they were.
    const Settings mine = theSettings;
    PlayResult r = PlayGame(o, nullptr);
    theSettings = mine;
    return r;
}

// What a shell command line writes on standard output; it must succeed.
QByteArray Output(const QString& command)
{
    // popen hands the command to a shell, so pipes and quotes in it work. Standard error is not
    // captured.
    FILE* out = popen(command.toStdString().c_str(), "r");
    if (!out)
        return {};
    QByteArray text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;)
        text.append(buffer, static_cast<qsizetype>(n));
    // For a pipeline this is the status of its last command. After a failure the text is dropped,
    // so callers see empty output, not half an answer.
    return pclose(out) == 0 ? text : QByteArray();
}

QString IdleText(CMainFrame* frame)
{
    // Takes the first label that has any text, and gives an empty string when none has.
    for (QLabel* l : frame->statusBar()->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            return l->text();
    return QString();
}

}  // namespace

// Expected positions come from playing the same game again, through PlayGame or kravona-cli, so
// these tests rely on a game being fixed by its seed, evaluator, board size and number of pieces.
// Slots that look at a window build their own Shell and so begin with first-run settings; the
// snapshot test runs the program as a child process instead.
class WatchTest : public QObject {
    Q_OBJECT
private slots:
    void watchesARunGameWithTheKeysAndLeaves();
    void watchesAGameOfTheCurrentOptions();
    void copiedPositionPlansTheWatchedGamesNextPlacement();
    void exitWhileWatchingStoresTheProgramsSettings();
    void theResultsWindowOpensAGameOfItsTable();
    void refusesWhatIsNoRunFile();
    void snapshotIsTheBoardOfPlay();
};

void WatchTest::watchesARunGameWithTheKeysAndLeaves()
{
    QTemporaryDir dir;
    const QString run = MakeRun(dir);
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    Settings before = theSettings;

    // Set up before the key press below, which returns only once the dialog has closed. That is
    // also why the lambda may capture local variables by reference.
    WhenModal<WatchDialog>([&](WatchDialog* d) {
        d->runFilesEdit->setText(run);
        d->ReadRun();
        QVERIFY(d->runChoice->isChecked());
        QCOMPARE(d->gameCombo->count(), 4);
        // The game is found by its text, so the order of the list does not matter. The space after
        // the 2 keeps a label such as 20 from matching.
        for (int i = 0; i < d->gameCombo->count(); ++i)
            if (d->gameCombo->itemText(i).startsWith(QStringLiteral("算法 2 ")) &&
                d->gameCombo->itemText(i).contains(QStringLiteral("种子 18")))
                d->gameCombo->setCurrentIndex(i);
        QCOMPARE(d->RunLabel(), QStringLiteral("2"));
        d->accept();
    });
    QTest::keyClick(frame, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(shell.app->Watch());
    // The window system gives activation back some time after the dialog closes, and shortcuts
    // need an active window.
    QTRY_VERIFY(frame->isActiveWindow());
    WatchSession& watch = *shell.app->Watch();
    QCOMPARE(watch.Game().Placement(), 0);
    QVERIFY2(IdleText(frame).contains(QStringLiteral("0/150 步")), qPrintable(IdleText(frame)));
    QVERIFY(IdleText(frame).contains(QStringLiteral("种子 18")));

    // Plays the game afresh for n pieces and compares board, next piece and cleared rows with the
    // window. A step back is thus checked against a forward run: after Right, Right, Left the
    // window must match a game of one placement.
    auto expectPlay = [&](int n) {
        const PlayResult p = Played(18, 2, n);
        QCOMPARE(watch.Game().Placement(), p.placements);
        QCOMPARE(PlayingFieldRows(shell.Doc().board), p.board);  // what the view draws
        QCOMPARE(kPieceLetters[shell.Doc().board.next.type], p.nextType);
        QCOMPARE(TotalRowsCleared(shell.Doc().lineStats), p.lines);
    };
    QTest::keyClick(frame, Qt::Key_Right);
    QTest::keyClick(frame, Qt::Key_Right);
    expectPlay(2);
    QTest::keyClick(frame, Qt::Key_Left);
    expectPlay(1);
    QTest::keyClick(frame, Qt::Key_End);
    expectPlay(150);
    QVERIFY(IdleText(frame).contains(QStringLiteral("150/150 步")));
    WhenModal<QInputDialog>([](QInputDialog* d) {
        d->setIntValue(77);
        d->accept();
    });
    QTest::keyClick(frame, Qt::Key_G);
    expectPlay(77);
    QTRY_VERIFY(frame->isActiveWindow());
    QTest::keyClick(frame, Qt::Key_Home);
    QCOMPARE(watch.Game().Placement(), 0);

    // Speeds are compared only with each other, so the test does not depend on their values.
    const int slow = watch.Speed();
    QTest::keyClick(frame, Qt::Key_Plus);
    QVERIFY(watch.Speed() > slow);
    QTest::keyClick(frame, Qt::Key_Minus);
    QCOMPARE(watch.Speed(), slow);
    QTest::keyClick(frame, Qt::Key_Space);
    QVERIFY(watch.Playing());
    // Playing moves on while the event loop runs, so this waits for three placements with a limit
    // wide enough for a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(watch.Game().Placement() >= 3, 60000);
    QTest::keyClick(frame, Qt::Key_Space);
    QVERIFY(!watch.Playing());
    const int stopped = watch.Game().Placement();
    QTest::qWait(200);  // a paused watch does not move on
    QCOMPARE(watch.Game().Placement(), stopped);

    // The game keys do nothing to a watched game.
    shell.Doc().board.current.column = 3;
    // A copy of the whole board, so that a change in any field shows, not just a moved piece.
    const CBoard shown = shell.Doc().board;
    QTest::keyClick(shell.app->View(), Qt::Key_Down);
    QCOMPARE(std::memcmp(&shell.Doc().board, &shown, sizeof shown), 0);

    QTest::keyClick(frame, Qt::Key_Escape);
    // Polled, unlike the check after ID_GAME_NEW, so the watch may end once the event loop runs
    // again.
    QTRY_VERIFY(!shell.app->Watch());
    // While watching, theSettings holds the run's 7 x 12 board; leaving must bring back every
    // field the program had before.
    QCOMPARE(std::memcmp(&theSettings, &before, sizeof before), 0);
    QCOMPARE(shell.Doc().state, GameState::kOver);
    QCOMPARE(IdleText(frame), QStringLiteral("就绪"));
    // Rows count from 0 with the spawn rows on top: 4 + 20 - 1 = 23 for the program's board. Had
    // the watched height of 12 stayed, this would be 15.
    QCOMPARE(shell.Doc().board.lastRow, kSpawnRows + before.Height - 1);
}

void WatchTest::watchesAGameOfTheCurrentOptions()
{
    Shell shell;
    theSettings.Width = 7;
    theSettings.Height = 12;
    WhenModal<WatchDialog>([](WatchDialog* d) {
        d->optionsChoice->setChecked(true);
        d->seedSpin->setValue(5);
        d->piecesSpin->setValue(60);
        d->evaluatorCombo->setCurrentIndex(1);
        d->accept();
    });
    shell.app->Frame()->RunCommand(ID_WATCH_GAME);
    QVERIFY(shell.app->Watch());
    WatchSession& watch = *shell.app->Watch();
    QCOMPARE(watch.Game().End(), std::optional<int32_t>(60));  // known at once for a built-in
    watch.GoTo(40);
    // Played always uses a 7 x 12 board, which is why the settings above are set to that size.
    const PlayResult p = Played(5, 1, 40);
    QCOMPARE(PlayingFieldRows(shell.Doc().board), p.board);
    QCOMPARE(TotalRowsCleared(shell.Doc().lineStats), p.lines);
    // A new game leaves the watch for a normal game with the program's settings.
    shell.app->Frame()->RunCommand(ID_GAME_NEW);
    QVERIFY(!shell.app->Watch());
    QCOMPARE(shell.Doc().state, GameState::kRunning);
    QCOMPARE(theSettings.Width, 7);
}

// Copy the position while watching: the command line plans with the watched
// game's evaluator (a kind other than the program's, and a weights file), and
// its plan is the placement the game makes next.
void WatchTest::copiedPositionPlansTheWatchedGamesNextPlacement()
{
    Shell shell;
    theSettings.Width = 7;
    theSettings.Height = 12;
    // The program's own kind is 0 and the watched games use kind 1 or a weights file, so a copied
    // line that named the program's evaluator would fail below.
    theSettings.EvalueateType = 0;
    const QString weights = QStringLiteral(KRAVONA_LINEAR_WEIGHTS);
    for (const bool linear : {false, true}) {
        WhenModal<WatchDialog>([&](WatchDialog* d) {
            d->optionsChoice->setChecked(true);
            d->seedSpin->setValue(5);
            d->piecesSpin->setValue(60);
            if (linear) {
                // Entries are found by their data and not by position; -1 belongs to the entry
                // that takes a weights file.
                d->evaluatorCombo->setCurrentIndex(d->evaluatorCombo->findData(-1));
                d->weightsEdit->setText(weights);
            } else {
                d->evaluatorCombo->setCurrentIndex(d->evaluatorCombo->findData(1));
            }
            d->accept();
        });
        shell.app->Frame()->RunCommand(ID_WATCH_GAME);
        QVERIFY(shell.app->Watch());
        shell.app->Watch()->GoTo(20);
        shell.app->Frame()->RunCommand(ID_COPY_POSITION);
        QString line = QApplication::clipboard()->text();
        QVERIFY2(line.contains(linear ? QStringLiteral("--linear ") : QStringLiteral("--evaluator 1")), qPrintable(line));
        // The copied line calls kravona-cli by its bare name. The path of the built one is put in,
        // so the result does not depend on PATH.
        line.replace(QStringLiteral("| kravona-cli "), QStringLiteral("| ") + QStringLiteral(KRAVONA_CLI) + ' ');
        const QJsonObject plan = QJsonDocument::fromJson(Output(line)).object();

        // The watch stands at 20 placements, so the plan is for placement 21 and the game is
        // played just that far.
        const QString play = QStringLiteral(KRAVONA_CLI) +
                             QStringLiteral(" play --seed 5 --width 7 --height 12 --pieces 21 --trace - ") +
                             (linear ? QStringLiteral("--linear '") + weights + '\'' : QStringLiteral("--evaluator 1"));
        const QList<QByteArray> trace = Output(play).split('\n');
        // Placements count from 1 and list items from 0, so placement 21 is item 20. Splitting 21
        // lines that each end in a newline gives at least 22 items.
        QVERIFY(trace.size() > 21);
        const QJsonObject next = QJsonDocument::fromJson(trace[20]).object();
        QCOMPARE(next.value(QStringLiteral("placement")).toInt(), 21);
        // A value missing from the plan reads as -99, not as 0, which could be a real rotation or
        // column. If it were missing on both sides, -99 against 0 would still fail.
        QCOMPARE(plan.value(QStringLiteral("rotationCode")).toInt(-99), next.value(QStringLiteral("rotationCode")).toInt());
        QCOMPARE(plan.value(QStringLiteral("columnOffset")).toInt(-99), next.value(QStringLiteral("columnOffset")).toInt());
        // Ends the watch, so that the second round starts from the program's own settings again.
        shell.app->Frame()->RunCommand(ID_GAME_NEW);
        QVERIFY(!shell.app->Watch());
    }
}

void WatchTest::exitWhileWatchingStoresTheProgramsSettings()
{
    QTemporaryDir dir;
    const QString run = MakeRun(dir);  // 7 x 12, where the program has 10 x 20
    Shell shell;
    QVERIFY(shell.app->WatchRunGame({run}, 17, QStringLiteral("0")));
    QCOMPARE(theSettings.Width, 7);  // borrowed for drawing the watched board
    // Called directly with the watch still open, so the settings are stored at the moment
    // theSettings holds the borrowed board size.
    shell.app->ExitInstance(0);
    QSettings conf(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Halverd Software/Kravona.conf"),
                   QSettings::IniFormat);
    // A key that was never written reads as 0 and fails as well, since the defaults are 10 x 20.
    QCOMPARE(conf.value(QStringLiteral("Options/Width")).toInt(), Settings{}.Width);
    QCOMPARE(conf.value(QStringLiteral("Options/Height")).toInt(), Settings{}.Height);
}

void WatchTest::theResultsWindowOpensAGameOfItsTable()
{
    QTemporaryDir dir;
    const QString run = MakeRun(dir);
    Shell shell;
    ResultsWindow* results = shell.app->OpenRunResults({run});
    QVERIFY(results && results->watch);
    // Calls the window's callback directly with a file, a seed and an evaluator label, so no click
    // on the table is needed. The label "2" must arrive as evaluator kind 2.
    results->watch(run.toStdString(), 18, "2");
    QVERIFY(shell.app->Watch());
    QCOMPARE(shell.app->Watch()->Game().Spec().seed, 18u);
    QCOMPARE(shell.app->Watch()->Game().Spec().settings.EvalueateType, 2);
    QVERIFY(IdleText(shell.app->Frame()).contains(QStringLiteral("0/150 步")));
    results->close();
}

void WatchTest::refusesWhatIsNoRunFile()
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("board.txt"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("....\n#..#\n");
    // Writes are buffered; closing puts the text on disk before the program reads it.
    f.close();
    Shell shell;
    QString whyNot;
    QVERIFY(!shell.app->WatchRunGame({junk}, 1, QStringLiteral("0"), &whyNot));
    QVERIFY(!whyNot.contains(QLatin1Char('\n')));
    QVERIFY2(whyNot.contains(QStringLiteral("board.txt")), qPrintable(whyNot));
    QVERIFY(!shell.app->Watch());

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets a settings folder of its own, apart from the one this process uses.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    program.setProcessEnvironment(env);
    // The request is complete, with --seed, --evaluator and --at all given, so only the file
    // itself can be the reason for the refusal.
    program.start(QStringLiteral(KRAVONA_PROGRAM), {"--watch", junk, "--seed", "1", "--evaluator", "0", "--at", "3",
                                                    "--snapshot", dir.filePath(QStringLiteral("x.png"))});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 2);
    // One line of its own (Qt may add warnings of its own about the environment).
    QList<QByteArray> ours;
    for (const QByteArray& line : program.readAllStandardError().split('\n'))
        if (line.startsWith("kravona: "))
            ours.append(line);
    QCOMPARE(ours.size(), 1);
    QVERIFY2(ours[0].contains("board.txt"), ours[0].constData());
}

void WatchTest::snapshotIsTheBoardOfPlay()
{
    QTemporaryDir dir;
    const QString run = MakeRun(dir);
    const QString picture = dir.filePath(QStringLiteral("at60.png"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // With these two removed, the child has neither an X display nor a chosen platform and must
    // still write the picture.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KRAVONA_PROGRAM),
                  {"--watch", run, "--seed", "17", "--evaluator", "0", "--at", "60", "--snapshot", picture});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    // Looks in the folder given to the child above: making a snapshot must not store any settings.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("config/Halverd Software/Kravona.conf"))));
    const QImage image(picture);
    QVERIFY(!image.isNull());
    const PlayResult p = Played(17, 0, 60);
    const int cell = 20;
    // The picture includes the spawn rows: (4 + 12) * 20 = 320 pixels. This also confirms the cell
    // size that the loop relies on.
    QCOMPARE(image.height(), (kSpawnRows + 12) * cell);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 7; ++c) {
            // The centre keeps clear of a cell's one-pixel frame and of the red line on the
            // field's top edge. Column 2 of field row 3 is read at x = 2 * 20 + 10 = 50 and y = (4
            // + 3) * 20 + 10 = 150.
            const QColor centre = image.pixelColor(c * cell + cell / 2, (kSpawnRows + r) * cell + cell / 2);
            // Compares two yes-or-no answers, so a filled cell where the board has none fails just
            // like a missing one.
            QCOMPARE(centre == QColor(128, 255, 128), p.board[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#');
        }
}

QTEST_MAIN(WatchTest)
#include "watch_test.moc"
