// SPDX-License-Identifier: GPL-3.0-or-later
// The candidates panel over the paused game, and the position copied as a
// kravona-cli command line.
#include <cstdio>
#include <fstream>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "ai/candidate_pairs.h"
#include "ai/linear_evaluator.h"
#include "ai/plugins.h"
#include "app/candidates_panel.h"
#include "app/commands.h"
#include "app/game_painter.h"
#include "app/kravona_view.h"
#include "app/main_frame.h"
#include "app/watch_session.h"
#include "engine/settings.h"
#include "platform/random.h"
#include "shell_fixture.h"

namespace {

// A paused game with a stack worth planning on: a T falling over a few rows
// with gaps, an L next.
void PauseOnAStack(CKravonaDoc& doc)
{
    // The game has to be running before its board is overwritten, and the pause comes last so that
    // it finds the finished position.
    StartGameWithO(doc);
    const char* rows[] = {"####.#####", "###..#####", "#.########"};
    // Row r goes to lastRow - 2 + r, so the three strings fill the bottom three rows, the last
    // string lowest.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 10; ++c)
            doc.board.grid[doc.board.lastRow - 2 + r][c] = rows[r][c] == '#';
    doc.board.current = CPiece{5, 1, doc.board.spawnColumn + 1, 1};
    doc.board.next = CPiece{4, 0, 0, 0};
    // This call toggles: on a game that is already paused it would let play go on.
    doc.OnPauseGame();
}

MovePlan ProgramPlan(const CBoard& board)
{
    // The random state is put back after the search, so that working out the expected plan does
    // not change what the program draws next.
    const uint32_t state = krv::RandState();
    const MovePlan plan = PlacementSearch(board);
    krv::Srand(state);
    return plan;
}

QString FirstText(const CandidatePair& p)
{
    // Uses the panel's own translation context and format, so the comparison holds in whatever
    // language is active. A change to the panel's wording has to be repeated here.
    return CandidatesPanel::tr("转 %1，移 %2").arg(p.first.rotationCode).arg(p.first.columnOffset);
}

}  // namespace

// Each test builds its own Shell. What the panel picks up by itself, such as a pause or a new
// position, is awaited with the QTRY macros. What follows directly from a choice made in the panel
// is checked at once.
class CandidatesTest : public QObject {
    Q_OBJECT
private slots:
    void panelListsThePausedPositionsPairsWithThePlanMarked();
    void otherEvaluatorsAndWeightsFiles();
    void copiedCommandPlansAsTheProgram();
    void plugInScoresInAnInstanceOfItsOwn();
    void watchedGamesShowTheirPositionWithTheirEvaluator();
};

void CandidatesTest::panelListsThePausedPositionsPairsWithThePlanMarked()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    CKravonaDoc& doc = shell.Doc();
    const QString settingsFile =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Halverd Software/Kravona.conf");
    // Noted before the panel is first opened and compared at the end, so that using the panel
    // neither creates nor removes the settings file.
    const bool settingsExisted = QFile::exists(settingsFile);
    const Settings settingsBefore = theSettings;

    StartGameWithO(doc);
    QTest::keyClick(frame, Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(frame->CandidatesShown());
    CandidatesPanel* panel = frame->Candidates();
    // Brings the menu action's check mark up to date before it is read.
    frame->RefreshCommandStates();
    QVERIFY(frame->Action(ID_CANDIDATES)->isChecked());
    // While the game runs there is nothing to list.
    QTest::qWait(100);
    QCOMPARE(panel->Table()->rowCount(), 0);

    PauseOnAStack(doc);
    // Read before the list is awaited: ranking the pairs must leave the game's random sequence
    // where it was.
    const uint32_t state = krv::RandState();
    QTRY_COMPARE(panel->Table()->rowCount(), 10);
    QCOMPARE(krv::RandState(), state);
    const MovePlan plan = ProgramPlan(doc.board);
    // The best-ranked pair has to be the move that the program itself would play, and only that
    // row carries the mark.
    const CandidatePair& best = panel->Model().Pairs()[0];
    QCOMPARE(best.first.columnOffset, plan.columnOffset);
    QCOMPARE(best.first.rotationCode, plan.rotationCode);
    QVERIFY(panel->Table()->item(0, 0)->text().contains(QStringLiteral("所走")));
    QVERIFY(!panel->Table()->item(1, 0)->text().contains(QStringLiteral("所走")));
    QCOMPARE(panel->Table()->item(0, 1)->text(), FirstText(best));
    QCOMPARE(panel->Table()->item(0, 3)->text(), QString::number(best.score));

    // A row selected: both placements outlined in their colours, on cells the pieces would take.
    panel->Table()->selectRow(1);
    const CandidatesModel::Cells cells = panel->Model().CellsOf(1);
    QCOMPARE(cells.first.size(), size_t{4});
    QCOMPARE(cells.second.size(), size_t{4});
    CKravonaView* view = shell.app->View();
    const int cell = view->CellSize();
    // The left edge of a first cell, the top edge of a second one.
    const auto firstEdge = [&](const QImage& image) {
        // Cells are stored as row, then column, so the column gives x. With cells of 20 pixels,
        // row 22 and column 3 give the pixel (60, 450), halfway down the cell's left edge.
        return QColor(image.pixel(cells.first[0][1] * cell, cells.first[0][0] * cell + cell / 2));
    };
    QImage picture;
    // The comma expression grabs a new picture on each retry, because the repaint may come later
    // than the selection.
    QTRY_VERIFY((picture = view->grab().toImage(), firstEdge(picture) == kFirstOutline));
    QCOMPARE(QColor(picture.pixel(cells.second[0][1] * cell + cell / 2, cells.second[0][0] * cell)), kSecondOutline);
    // The first piece may cover only cells that are still empty on the board.
    for (const auto& [r, c] : cells.first)
        QVERIFY(!doc.board.grid[r][c]);

    // Going on clears the list and the outlines; closing leaves the game and the settings as they were.
    doc.OnPauseGame();
    QTRY_COMPARE(panel->Table()->rowCount(), 0);
    QTRY_VERIFY(firstEdge(view->grab().toImage()) != kFirstOutline);
    QTest::keyClick(frame, Qt::Key_K, Qt::ControlModifier);
    QTRY_VERIFY(!frame->CandidatesShown());
    // Comparing the whole struct also covers settings that are added later.
    QVERIFY(std::memcmp(&theSettings, &settingsBefore, sizeof theSettings) == 0);
    QCOMPARE(QFile::exists(settingsFile), settingsExisted);
}

void CandidatesTest::otherEvaluatorsAndWeightsFiles()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    CKravonaDoc& doc = shell.Doc();
    PauseOnAStack(doc);
    frame->RunCommand(ID_CANDIDATES);
    CandidatesPanel* panel = frame->Candidates();
    QTRY_VERIFY(panel->Table()->rowCount() > 0);
    // The same count is passed to BestPairs in the lambda below, and the two have to agree.
    panel->CountBox()->setValue(25);

    // Recomputes the list for the given evaluator and compares it row by row. A failing QCOMPARE
    // returns only from the lambda: the failure is recorded, but the test goes on to its next
    // step.
    const auto expect = [&](const CandidateEvaluator& e) {
        const std::vector<CandidatePair> pairs = BestPairs(doc.board, e, 25);
        QCOMPARE(panel->Table()->rowCount(), static_cast<int>(pairs.size()));
        for (size_t r = 0; r < pairs.size(); ++r) {
            QCOMPARE(panel->Table()->item(static_cast<int>(r), 1)->text(), FirstText(pairs[r]));
            QCOMPARE(panel->Table()->item(static_cast<int>(r), 3)->text(), QString::number(pairs[r].score));
        }
    };
    // The built-in Orvane evaluator (the box's third entry), picked in the box and by a caller;
    // and the game's own after the game's kind changes.
    QComboBox* box = panel->EvaluatorBox();
    box->setCurrentIndex(2);
    // Setting the index from code does not emit activated, which Qt sends only for a user's
    // choice, so the test emits it itself.
    emit box->activated(2);
    // The flag is true for an evaluator picked as built-in and false where the game's own kind or
    // a plug-in is meant.
    expect({EvaluatorKind::kOrvane, true, nullptr});
    QVERIFY(panel->ChooseEvaluator({CandidatesModel::Evaluator::Source::kBuiltIn, EvaluatorKind::kStandard, {}}));
    // A choice made by a caller has to move the box along with it.
    QCOMPARE(box->currentIndex(), 1);
    expect({EvaluatorKind::kStandard, true, nullptr});
    // No plug-in is loaded in this test, so the choice must be refused.
    QVERIFY(!panel->ChooseEvaluator({CandidatesModel::Evaluator::Source::kPlugin, EvaluatorKind::kOrvane, {}}));
    box->setCurrentIndex(0);
    emit box->activated(0);
    doc.OnEvaluatorOrvaneAttack();
    // Waits until the model has taken over the game's new kind, since comparing earlier could meet
    // the old list.
    QTRY_COMPARE(panel->Model().Rules().EvalueateType, 2);
    expect({EvaluatorKind::kOrvaneAttack, false, nullptr});

    QTemporaryDir dir;
    const QString weights = dir.filePath(QStringLiteral("heights.weights"));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the panel reads it.
    std::ofstream(weights.toStdString()) << "aggregate_height -1\nholes -3\n";
    panel->WeightsEdit()->setText(weights);
    QTest::keyClick(panel->WeightsEdit(), Qt::Key_Return);
    // Features that the file does not mention are expected to weigh zero, as they do here.
    LinearWeights w{};
    w[static_cast<int>(LinearFeature::AggregateHeight)] = -1;
    w[static_cast<int>(LinearFeature::Holes)] = -3;
    const LinearEvaluator linear(w);
    expect({EvaluatorKind::kStandard, false, &linear});

    // The same file chosen in the file dialog.
    panel->WeightsEdit()->clear();
    box->setCurrentIndex(0);
    emit box->activated(0);
    // Has to be set up before the click, because the modal dialog is open while the click is being
    // handled.
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        ChooseFileAndAccept(d, weights);
    });
    panel->BrowseButton()->click();
    QCOMPARE(panel->WeightsEdit()->text(), weights);
    expect({EvaluatorKind::kStandard, false, &linear});

    panel->WeightsEdit()->setText(dir.filePath(QStringLiteral("missing.weights")));
    QTest::keyClick(panel->WeightsEdit(), Qt::Key_Return);
    // A file that cannot be read empties the list, so no scores of the earlier weights remain on
    // show, and the status names the file.
    QCOMPARE(panel->Table()->rowCount(), 0);
    QVERIFY(panel->Status()->text().contains(QStringLiteral("missing.weights")));
}

// The clipboard's command line run as it stands (with the tool's path) plans what the program plans.
void CandidatesTest::copiedCommandPlansAsTheProgram()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    CKravonaDoc& doc = shell.Doc();
    struct {
        int evaluator;
        bool disableS;
    } cases[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        // Both settings are written for each case before its game starts, so nothing carries over
        // from the case before.
        theSettings.EvalueateType = c.evaluator;
        theSettings.ShapeDisable[1] = c.disableS;
        PauseOnAStack(doc);
        QTest::keyClick(frame, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QString line = QApplication::clipboard()->text();
        QVERIFY(line.contains(QStringLiteral("| kravona-cli plan ")));
        QCOMPARE(line.contains(QStringLiteral("--disable S")), c.disableS);
        // Only the tool's name behind the pipe is replaced by the path of the built one. The input
        // and the options run exactly as copied.
        line.replace(QStringLiteral("| kravona-cli "), QStringLiteral("| ") + QStringLiteral(KRAVONA_CLI) + ' ');
        FILE* out = popen(line.toStdString().c_str(), "r");
        QVERIFY(out);
        QByteArray json;
        char buffer[4096];
        // The output is read to its end before pclose, which waits for the command and returns its
        // exit status.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;)
            json.append(buffer, static_cast<qsizetype>(n));
        QCOMPARE(pclose(out), 0);
        const QJsonObject result = QJsonDocument::fromJson(json).object();
        const MovePlan plan = ProgramPlan(doc.board);
        // The default of -99 makes a missing key fail the comparison, where 0 could pass for a
        // real offset.
        QCOMPARE(result.value(QStringLiteral("columnOffset")).toInt(-99), plan.columnOffset);
        QCOMPARE(result.value(QStringLiteral("rotationCode")).toInt(-99), plan.rotationCode);
        // Ends the paused game so that the next case starts a new one.
        doc.OnEndGame();
    }
}

// A loaded plug-in is one of the panel's choices, scored in a fresh instance
// on a thread of its own; a thread the toolkit starts meanwhile and keeps
// (a worker of its own) does not stop that.
void CandidatesTest::plugInScoresInAnInstanceOfItsOwn()
{
    Shell shell;
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QStringLiteral(KRAVONA_PROBELET_LOW), dir.filePath(QStringLiteral("Probelet-low.dll"))));
    LoadPluginsFrom(dir.path().toStdString());
    QVERIFY(PluginSlots[2].loaded);
    CMainFrame* frame = shell.app->Frame();
    CKravonaDoc& doc = shell.Doc();
    PauseOnAStack(doc);
    frame->RunCommand(ID_CANDIDATES);
    CandidatesPanel* panel = frame->Candidates();
    // The kind selects the slot: kOrvaneAttack is kind 2, and slot 2 is where a lone library
    // lands.
    const CandidatesModel::Evaluator plugin{CandidatesModel::Evaluator::Source::kPlugin, EvaluatorKind::kOrvaneAttack, {}};
    QThread worker;
    // The worker starts at the end of the first round, so that round runs without it and the other
    // two run beside it. Starting a thread that is already running does nothing.
    for (int round = 0; round < 3; ++round) {
        QVERIFY2(panel->ChooseEvaluator(plugin), qPrintable(panel->Status()->text()));
        const std::vector<CandidatePair> pairs = BestPairs(doc.board, {EvaluatorKind::kOrvaneAttack, false, nullptr}, 10);
        QCOMPARE(panel->Table()->rowCount(), static_cast<int>(pairs.size()));
        QCOMPARE(panel->Table()->item(0, 3)->text(), QString::number(pairs[0].score));
        QCOMPARE(panel->Table()->item(9, 3)->text(), QString::number(pairs[9].score));
        worker.start();
    }
    // A QThread runs an event loop by default. quit ends it, and wait is needed because a QThread
    // must not be destroyed while it is running.
    worker.quit();
    worker.wait();
}

// A watched game standing still shows its position with its own rules and
// evaluator (here linear weights), none while it plays.
void CandidatesTest::watchedGamesShowTheirPositionWithTheirEvaluator()
{
    Shell shell;
    WatchSpec spec;
    spec.settings = theSettings;
    // Size and evaluator kind are set for the watched game alone, so a panel that used the
    // program's settings would not list the same pairs.
    spec.settings.Width = 8;
    spec.settings.Height = 14;
    spec.settings.EvalueateType = 1;
    spec.seed = 5;
    LinearWeights w{};
    w[static_cast<int>(LinearFeature::Holes)] = -2;
    w[static_cast<int>(LinearFeature::MaxHeight)] = -1;
    spec.linear = std::make_shared<const LinearEvaluator>(w);
    QString whyNot;
    QVERIFY2(shell.app->WatchGame(spec, QStringLiteral("linear"), std::nullopt, &whyNot), qPrintable(whyNot));
    WatchSession& watch = *shell.app->Watch();
    watch.GoTo(12);
    CMainFrame* frame = shell.app->Frame();
    frame->RunCommand(ID_CANDIDATES);
    CandidatesPanel* panel = frame->Candidates();
    // Waits for the panel to take over the watched board before its list is looked at.
    QTRY_COMPARE(panel->Model().Board().next.type, watch.Game().Game().board.next.type);
    QTRY_VERIFY(panel->Table()->rowCount() > 0);
    QCOMPARE(panel->Model().Rules().Width, 8);
    const Settings saved = theSettings;
    // BestPairs gets no rules as an argument, so the watched game's settings are put in the global
    // for this one call. They are swapped back before the next QCOMPARE, which could leave the
    // function early.
    theSettings = spec.settings;
    const std::vector<CandidatePair> pairs =
        BestPairs(watch.Game().Game().board, {EvaluatorKind::kStandard, false, spec.linear.get()}, 10);
    theSettings = saved;
    QCOMPARE(panel->Table()->rowCount(), static_cast<int>(pairs.size()));
    for (size_t r = 0; r < pairs.size(); ++r)
        QCOMPARE(panel->Table()->item(static_cast<int>(r), 3)->text(), QString::number(pairs[r].score));
    // Played on, it lists nothing until it stands still again (at its end, say).
    watch.TogglePlay();
    // A short game may reach its end before an empty list is seen, so having stopped counts as
    // well.
    QTRY_VERIFY(panel->Table()->rowCount() == 0 || !watch.Playing());
    // TogglePlay would start a game that stands still, so it is called only while the game is
    // playing.
    if (watch.Playing())
        watch.TogglePlay();
    QTRY_VERIFY(panel->Table()->rowCount() > 0);
    shell.app->EndWatch();
}

QTEST_MAIN(CandidatesTest)
#include "candidates_test.moc"
