// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/placement_search.h"
#include "tests/autoplay/autoplay_fixture.h"

namespace {

enum class Action { TurnCC, TurnC, Left, Right, Down, None };

Action Observed(const CPiece& before, const CPiece& after)
{
    if (after.rotation == NextRotation(before.rotation, false) && after.rotation != before.rotation)
        return Action::TurnCC;
    if (after.rotation == NextRotation(before.rotation, true) && after.rotation != before.rotation)
        return Action::TurnC;
    if (after.column == before.column - 1)
        return Action::Left;
    if (after.column == before.column + 1)
        return Action::Right;
    if (after.row == before.row + 1)
        return Action::Down;
    return Action::None;
}

Action Expected(const MovePlan& p, bool canFall)
{
    if (p.rotationCode == 1 || p.rotationCode == 2)
        return Action::TurnCC;
    if (p.rotationCode == 3)
        return Action::TurnC;
    if (p.columnOffset < 0)
        return Action::Left;
    if (p.columnOffset > 0)
        return Action::Right;
    return canFall ? Action::Down : Action::None;
}

// Every steering step makes exactly the one action its fresh plan calls for,
// in the order turn, shift, fall, until the piece rests.
TEST_F(AutoplayTest, SteeringMakesOneActionOfAFreshPlanPerStep)
{
    Start(5, 0);  // T then O: planned two turns and two columns left
    std::vector<Action> actions;
    for (int step = 0; step < 40; ++step) {
        const CBoard before = doc.board;
        const MovePlan plan = PlacementSearch(before);
        const bool result = doc.SteeringStep();
        const Action a = Observed(before.current, doc.board.current);
        EXPECT_EQ(a, Expected(plan, before.CanMove(kDirDown))) << "step " << step;
        EXPECT_EQ(result, a != Action::Down && a != Action::None);
        actions.push_back(a);
        if (a == Action::None)
            break;
    }
    ASSERT_GE(actions.size(), 5u);
    EXPECT_EQ(actions[0], Action::TurnCC);
    EXPECT_EQ(actions[1], Action::TurnCC);
    EXPECT_EQ(actions[2], Action::Left);
    EXPECT_EQ(actions[3], Action::Left);
    EXPECT_EQ(actions.back(), Action::None);  // resting: the step leaves locking to gravity
    EXPECT_EQ(doc.board.current.row, 22);
    EXPECT_EQ(Placements(), 0);
}

// A clockwise plan with a shift turns first, alone.
TEST_F(AutoplayTest, ClockwisePlanTurnsBeforeItShifts)
{
    krv::Srand(4);
    bool found = false;
    for (int attempt = 0; attempt < 400 && !found; ++attempt) {
        std::vector<std::string> rows(20, "..........");
        for (int r = 14; r < 20; ++r)
            for (int c = 0; c < 10; ++c)
                rows[static_cast<size_t>(r)][static_cast<size_t>(c)] = krv::Rand() % 3 ? '#' : '.';
        Start(krv::Rand() % 7, krv::Rand() % 7);
        const CPiece current = doc.board.current, next = doc.board.next;
        doc.board = BoardFromRows(rows);
        doc.board.current = current;
        doc.board.next = next;
        const MovePlan plan = PlacementSearch(doc.board);
        if (plan.rotationCode != 3 || plan.columnOffset == 0)
            continue;
        found = true;
        const CPiece before = doc.board.current;
        EXPECT_TRUE(doc.SteeringStep());
        EXPECT_EQ(doc.board.current.rotation, NextRotation(before.rotation, true));
        EXPECT_EQ(doc.board.current.column, before.column);
    }
    EXPECT_TRUE(found);
}

// Mode 1 holds gravity back only on ticks that are steering and gravity
// ticks at once and whose step turned or shifted; mode 0 never does.
TEST_F(AutoplayTest, AlwaysReachHoldsGravityOnlyOnSharedTicks)
{
    for (int mode : {0, 1}) {
        theSettings.HelperOn = true;
        theSettings.HelperType = mode;
        theSettings.HelperSpeed = 2;
        theSettings.GameSpeed = 5;
        Start(0, 0, 20, 40);  // O then O on a wide board: eight columns to the left wall
        tickCount = 0;
        std::vector<int> falls;
        while (tickCount < 15) {
            const int row = doc.board.current.row;
            doc.Tick();
            if (doc.board.current.row != row)
                falls.push_back(tickCount);
        }
        // Shifting lasts through tick 16: tick 10 shares both schedules.
        EXPECT_EQ(falls, mode == 0 ? std::vector<int>({5, 10, 15}) : std::vector<int>({5, 15})) << "mode " << mode;
    }
}

TEST_F(AutoplayTest, ArriveAtOnceCompletesThePieceVisiblyMoveByMove)
{
    theSettings.HelperOn = true;
    Start(5, 0);  // plan: two turns, two columns left, then 22 rows down
    doc.ArriveAtOnce();
    const size_t moves = 2 + 2 + 22;
    EXPECT_EQ(static_cast<size_t>(host.paints), moves);
    EXPECT_EQ(host.sleeps, std::vector<int>(moves, 10));
    EXPECT_EQ(Placements(), 1);
    EXPECT_EQ(doc.board.grid[23][2] + doc.board.grid[23][3] + doc.board.grid[23][4] + doc.board.grid[22][3], 4);
    EXPECT_EQ(doc.board.current.type, 0);  // the next piece came in
    EXPECT_EQ(doc.board.current.row, 0);
}

TEST_F(AutoplayTest, ArriveAtOnceNeedsARunningGameAndThePlayerOn)
{
    const struct {
        bool helperOn;
        GameState state;
        int helperType;
        bool acts;
    } cases[] = {{false, GameState::kRunning, 0, false}, {true, GameState::kPaused, 0, false}, {true, GameState::kOver, 0, false},
                 {true, GameState::kRunning, 1, true},   {true, GameState::kRunning, 5, true}};
    for (const auto& c : cases) {
        Start(3, 3);
        theSettings.HelperOn = c.helperOn;
        theSettings.HelperType = c.helperType;
        doc.state = c.state;
        const CPiece before = doc.board.current;
        doc.ArriveAtOnce();
        EXPECT_EQ(Placements() == 1, c.acts);
        if (!c.acts) {
            EXPECT_EQ(doc.board.current.row, before.row);
        }
        doc.lineStats = LineStats{};
    }
}

// With a mode outside 0..2 the tick plays gravity only, and no mode is marked.
TEST_F(AutoplayTest, UnknownModeTicksAsWithThePlayerOff)
{
    theSettings.HelperOn = true;
    theSettings.HelperType = 5;
    theSettings.GameSpeed = 1;
    Start(0, 0);
    const int column = doc.board.current.column;
    for (int i = 0; i < 6; ++i)
        doc.Tick();
    EXPECT_EQ(doc.board.current.column, column);
    EXPECT_EQ(doc.board.current.row, 6);
    CCmdUI m0, m1, m2, on;
    doc.OnUpdateHelperSimulate(m0);
    doc.OnUpdateHelperAlwaysReach(m1);
    doc.OnUpdateHelperExtremelyFast(m2);
    doc.OnUpdateHelperOn(on);
    EXPECT_FALSE(m0.radio || m1.radio || m2.radio);
    EXPECT_TRUE(on.checked);
    EXPECT_TRUE(m0.enabled && m1.enabled && m2.enabled && on.enabled);
}

}  // namespace
