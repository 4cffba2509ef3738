// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/kravona_doc.h"
#include "engine/board_text.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace {

// Checks how CKravonaDoc runs a game: its states, seeding, gravity, statistics, raised rows and
// the updates it sends to views. The fixture gives each test default settings, a zero tick count,
// a fixed clock and a new document, because the first three are globals that outlive a test. Some
// tests drive Tick, where GameSpeed decides when the piece falls; others set up a board by hand
// and call GravityStep for a single fall or lock. CountingView only counts the calls it receives.
class CountingView : public IDocView {
public:
    void OnUpdate() override { ++updates; }
    void PaintNow() override { ++paints; }
    int updates = 0, paints = 0;
};

class DocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theSettings = Settings{};
        tickCount = 0;
        // OnNewGame takes its seed from this clock, so a test can seed with 1000 itself and draw
        // the same pieces again.
        krv::SetFixedClock(1000);
        doc.AddView(&view);
        doc.OnNewDocument();
    }
    void TearDown() override
    {
        krv::SetFixedClock(std::nullopt);
        theSettings = Settings{};
    }

    // Ticks until tickCount reaches `last`, recording on which ticks the piece fell.
    std::vector<int> FallTicks(int last)
    {
        std::vector<int> ticks;
        while (tickCount < last) {
            // A fall is seen as a changed row. A lock that brings in a new piece would count too,
            // so runs must stay shorter than a full drop.
            const int row = doc.board.current.row;
            doc.Tick();
            if (doc.board.current.row != row)
                ticks.push_back(tickCount);
        }
        return ticks;
    }

    CountingView view;
    CKravonaDoc doc;
};

TEST_F(DocTest, NewDocumentIsOverWithAFreshBoard)
{
    EXPECT_EQ(doc.state, GameState::kOver);
    EXPECT_EQ(doc.board.TopFilledRow(), 24);
    doc.Tick();
    EXPECT_EQ(tickCount, 1);
    EXPECT_EQ(view.updates, 0);  // an idle tick asks for no repaint
}

TEST_F(DocTest, NewGameSeedsFromTheClockAndClearsTheStatistics)
{
    doc.lineStats.placements[2] = 5;
    doc.lineStats.rowsRaised = 3;
    doc.OnNewGame();
    const CPiece current = doc.board.current, next = doc.board.next;
    EXPECT_EQ(doc.state, GameState::kRunning);
    EXPECT_EQ(doc.lineStats.placements[2], 0);
    EXPECT_EQ(doc.lineStats.rowsRaised, 0);

    krv::Srand(1000);
    CBoard same{};
    same.Reset();
    EXPECT_EQ(current.type, same.current.type);
    EXPECT_EQ(next.type, same.next.type);
}

TEST_F(DocTest, GravityFollowsGameSpeedAndKeepsCountingWhilePaused)
{
    theSettings.GameSpeed = 1;
    doc.OnNewGame();
    EXPECT_EQ(FallTicks(5), (std::vector<int>{1, 2, 3, 4, 5}));

    theSettings.GameSpeed = 9;
    doc.OnNewGame();
    tickCount = 0;
    EXPECT_EQ(FallTicks(18), (std::vector<int>{9, 18}));

    theSettings.GameSpeed = 5;
    doc.OnNewGame();
    // From 18, where the last run ended, FallTicks(3) would return at once without a tick.
    tickCount = 0;
    FallTicks(3);
    doc.OnPauseGame();
    EXPECT_EQ(doc.state, GameState::kPaused);
    EXPECT_TRUE(FallTicks(7).empty());  // tick 5 passes while paused
    // Play resumes at tick 7 with speed 5: the fall comes at 10, where a fresh interval would give
    // 12.
    doc.OnPauseGame();
    EXPECT_EQ(FallTicks(10), (std::vector<int>{10}));  // the next multiple, not a full interval later
}

TEST_F(DocTest, EndAndPauseStates)
{
    CCmdUI started, rows;
    doc.OnUpdateGameStarted(started);
    doc.OnUpdateRowCommands(rows);
    EXPECT_FALSE(started.enabled);
    EXPECT_FALSE(rows.enabled);

    doc.OnNewGame();
    doc.OnPauseGame();
    CCmdUI pausedStarted, pausedRows;
    doc.OnUpdateGameStarted(pausedStarted);
    doc.OnUpdateRowCommands(pausedRows);
    EXPECT_TRUE(pausedStarted.enabled);
    EXPECT_FALSE(pausedRows.enabled);

    doc.OnEndGame();
    doc.OnPauseGame();
    EXPECT_EQ(doc.state, GameState::kOver);
}

TEST_F(DocTest, RowCommandsRaiseAndRemoveWithoutRepainting)
{
    doc.OnNewGame();
    view.updates = 0;
    doc.OnAddRow();
    doc.OnAddRow();
    EXPECT_EQ(doc.lineStats.rowsRaised, 2);
    EXPECT_EQ(doc.board.TopFilledRow(), 22);
    doc.OnRemoveRow();
    EXPECT_EQ(doc.board.TopFilledRow(), 23);
    // Removing a row does not lower this count of rows added.
    EXPECT_EQ(doc.lineStats.rowsRaised, 2);
    EXPECT_EQ(view.updates, 0);
}

TEST_F(DocTest, BottomRowsRuleTopsUpOneRowPerGravityStep)
{
    theSettings.KeepHeight = 3;  // examines row 21 of a 20-high board
    doc.OnNewGame();
    for (int step = 1; step <= 4; ++step) {
        doc.GravityStep();
        // The examined row is 24 - 3 = 21. It is filled only by the third raise, so step 4 adds
        // nothing.
        EXPECT_EQ(doc.lineStats.rowsRaised, step <= 3 ? step : 3) << "step " << step;
    }
    EXPECT_EQ(doc.board.TopFilledRow(), 21);
}

TEST_F(DocTest, ClearedBottomRowIsReplacedOnTheSameStep)
{
    theSettings.KeepHeight = 1;
    std::vector<std::string> rows(20, "..........");
    rows[19] = "######....";
    doc.board = BoardFromRows(rows);
    doc.state = GameState::kRunning;
    // From row 22 the cells lie in row 23, columns 6 to 9, so the piece cannot fall and locks on
    // the first step.
    doc.board.current = CPiece{3, 0, 6, 22};  // a flat I completing the bottom row
    doc.board.next = CPiece{0, 0, 0, 0};
    doc.GravityStep();
    EXPECT_EQ(doc.lineStats.placements[1], 1);
    EXPECT_EQ(doc.lineStats.rowsRaised, 1);
    int filled = 0;
    for (int c = 0; c < 10; ++c)
        filled += doc.board.grid[23][c];
    // Nine cells are the raised row with its one hole, so the rule looked at the bottom row after
    // the full one was cleared.
    EXPECT_EQ(filled, 9);
}

TEST_F(DocTest, TheLockThatEndsTheGameIsCountedAndStillTopsUp)
{
    theSettings.KeepHeight = 1;
    std::vector<std::string> rows(20, ".........#");
    doc.board = BoardFromRows(rows);
    doc.board.grid[23][9] = 0;  // the bottom row is empty: the rule raises a row
    doc.board.grid[22][9] = 0;
    doc.board.grid[4][4] = 1;
    // The O's cells in rows 2 and 3 rest on the one at (4, 4), so it locks inside the spawn rows
    // and clears nothing.
    doc.board.current = CPiece{0, 0, 3, 1};
    doc.state = GameState::kRunning;
    view.updates = 0;
    doc.GravityStep();
    EXPECT_EQ(doc.state, GameState::kOver);
    EXPECT_EQ(doc.lineStats.placements[0], 1);
    EXPECT_EQ(doc.lineStats.rowsRaised, 1);
    EXPECT_EQ(view.updates, 1);
}

TEST_F(DocTest, EveryViewIsUpdatedOnARunningTick)
{
    CountingView second;
    doc.AddView(&second);
    doc.OnNewGame();
    doc.Tick();
    doc.Tick();
    EXPECT_EQ(view.updates, 2);
    EXPECT_EQ(second.updates, 2);
    // The local view is destroyed before the fixture's doc, so its pointer must be taken out
    // first.
    doc.RemoveView(&second);
    doc.Tick();
    EXPECT_EQ(second.updates, 2);
}

}  // namespace
