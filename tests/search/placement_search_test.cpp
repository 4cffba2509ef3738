// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/evaluator.h"
#include "ai/placement_search.h"
#include "ai/plugins.h"
#include "engine/board_text.h"
#include "engine/settings.h"
#include "literal_search.h"
#include "platform/random.h"

static bool operator==(const MovePlan& a, const MovePlan& b)
{
    return a.columnOffset == b.columnOffset && a.rotationCode == b.rotationCode;
}

static std::ostream& operator<<(std::ostream& os, const MovePlan& p)
{
    return os << "(" << p.columnOffset << ", " << p.rotationCode << ")";
}

namespace {

enum : int { O = 0, S = 1, Z = 2, I = 3, L = 4, T = 5, J = 6 };

MovePlan LiteralPlan(const CBoard& board)
{
    MovePlan p;
    LiteralPlacementSearch(board, p.columnOffset, p.rotationCode);
    return p;
}

// Rows of the playing field, the falling piece at (column, grid row) in rotation 0.
CBoard Position(const std::vector<std::string>& rows, int current, int next, int column = -1, int row = 0)
{
    CBoard b = BoardFromRows(rows);
    b.current = CPiece{current, 0, column < 0 ? b.spawnColumn : column, row};
    b.next = CPiece{next, 0, 0, 0};
    return b;
}

std::vector<std::string> Empty(int width, int height)
{
    return std::vector<std::string>(height, std::string(width, '.'));
}

int evaluations = 0;
int32_t CountingEvaluator(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    ++evaluations;
    return 0;
}

// The attack evaluator behind a plug-in slot, where the search never replaces it.
int32_t AttackPlugIn(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared, int32_t secondCleared,
                     int32_t lowestHeight)
{
    CBoard b{};
    b.ClearGrid();
    b.lastRow = height + 3;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            b.grid[r + kSpawnRows][c] = cells[20 * r + c];
    return EvaluateOrvaneAttack(b, firstCleared, secondCleared, lowestHeight);
}

class PlacementSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theSettings = Settings{};
        ClearPluginSlots();
        krv::Srand(12345);
    }
    void TearDown() override
    {
        theSettings = Settings{};
        ClearPluginSlots();
    }
};

TEST_F(PlacementSearchTest, EmptyBoardPlansWithEveryBuiltInEvaluator)
{
    const struct {
        int current, next;
        MovePlan plan;
    } cases[] = {{O, O, {-4, 0}}, {I, I, {-3, 0}}, {T, O, {-2, 2}}, {Z, I, {-4, 0}}};
    for (int kind = 0; kind < 3; ++kind) {
        theSettings.EvalueateType = kind;
        for (const auto& c : cases) {
            const CBoard board = Position(Empty(10, 20), c.current, c.next);
            EXPECT_EQ(PlacementSearch(board), c.plan)
                << kPieceLetters[c.current] << " then " << kPieceLetters[c.next] << ", kind " << kind;
        }
    }
}

TEST_F(PlacementSearchTest, EmptyBoardOThenODraws1332Pieces)
{
    // 36 first placements and 36 x 36 second ones, each drawing one piece.
    const CBoard board = Position(Empty(10, 20), O, O);
    for (int kind = 0; kind < 3; ++kind) {
        theSettings.EvalueateType = kind;
        const uint64_t before = krv::RandCalls();
        PlacementSearch(board);
        EXPECT_EQ(krv::RandCalls() - before, 1332u) << "kind " << kind;
    }
}

TEST_F(PlacementSearchTest, KindTwoWithoutPlugInGivesWayToKindOneWhileTheStackReachesAboveRow10)
{
    // A tower in column 0 whose top cell is in grid row `top`.
    for (const int top : {9, 10}) {
        std::vector<std::string> rows = Empty(10, 20);
        rows[14] = "..#.......";
        rows[15] = "#######...";
        for (int r = 16; r < 20; ++r)
            rows[r] = "#########.";
        for (int r = top - kSpawnRows; r < 14; ++r)
            rows[r][0] = '#';
        const CBoard board = Position(rows, T, S);
        ASSERT_EQ(board.TopFilledRow(), top);

        theSettings.EvalueateType = 1;
        const MovePlan plain = PlacementSearch(board);
        PluginSlots[2] = PluginSlot{true, "attack", &AttackPlugIn};
        theSettings.EvalueateType = 2;
        const MovePlan attack = PlacementSearch(board);  // a plug-in in slot 2 serves however high the stack
        ClearPluginSlots();
        ASSERT_NE(plain, attack) << "the position must tell the evaluators apart";

        EXPECT_EQ(PlacementSearch(board), top == 9 ? plain : attack) << "top row " << top;
        EXPECT_EQ(theSettings.EvalueateType, 2);
    }
}

TEST_F(PlacementSearchTest, NothingIsEvaluatedWhenEveryFirstPlacementEndsTheGame)
{
    // Every row has one hole, and an O fills none of them.
    std::vector<std::string> rows = Empty(10, 20);
    for (int r = 0; r < 20; ++r) {
        rows[r] = std::string(10, '#');
        rows[r][(r * 3) % 10] = '.';
    }
    const CBoard board = Position(rows, O, T);
    PluginSlots[0] = PluginSlot{true, "count", &CountingEvaluator};
    evaluations = 0;
    const uint64_t before = krv::RandCalls();
    EXPECT_EQ(PlacementSearch(board), (MovePlan{0, 0}));
    EXPECT_EQ(evaluations, 0);
    EXPECT_EQ(krv::RandCalls() - before, 0u);
}

TEST_F(PlacementSearchTest, HemmedInPieceIsOnlyTurnedInPlace)
{
    // A T deep in a T-shaped pocket: every turn fits, no slide does.
    std::vector<std::string> rows = Empty(10, 20);
    rows[10] = "###...####";
    rows[11] = "#####.####";
    const char* below[] = {"####.#####", "#########.", ".#########", "###.######",
                           "######.###", "##.#######", "#######.##", "#.########"};
    for (int i = 0; i < 8; ++i)
        rows[12 + i] = below[i];
    const CBoard board = Position(rows, T, Z, 3, 13);
    for (int kind = 0; kind < 3; ++kind) {
        theSettings.EvalueateType = kind;
        const MovePlan plan = PlacementSearch(board);
        EXPECT_EQ(plan.columnOffset, 0) << "kind " << kind;
        EXPECT_NE(plan.rotationCode, 0) << "kind " << kind << ": the turns were searched too";
        EXPECT_EQ(plan, LiteralPlan(board)) << "kind " << kind;
    }
}

TEST_F(PlacementSearchTest, CodeTwoIsNeverPlannedWhenItsSecondTurnIsBlocked)
{
    // A ledge on the falling L's top row lets it turn once but not twice; a
    // search that took the first turn as enough would plan (-1, 2) here.
    std::vector<std::string> rows = Empty(10, 20);
    rows[2] = ".......###";
    for (int r = 3; r < 20; ++r)
        rows[r] = ".........#";
    const CBoard board = Position(rows, L, S, 4, 6);
    for (int kind = 0; kind < 3; ++kind) {
        theSettings.EvalueateType = kind;
        const MovePlan plan = PlacementSearch(board);
        EXPECT_NE(plan.rotationCode, 2) << "kind " << kind;
        EXPECT_EQ(plan, LiteralPlan(board)) << "kind " << kind;
        CBoard turned = board;
        EXPECT_TRUE(turned.ApplyRotationCode(plan.rotationCode));
    }
}

}  // namespace

namespace {

// A board that already holds full rows (read from another program's window)
// lets one placement clear more than four; the plan is still the literal
// search's and nothing reads past the clear-bonus table.
TEST_F(PlacementSearchTest, BoardsWithFullRowsAlreadyInThemArePlannedAlike)
{
    std::vector<std::string> rows = Empty(10, 20);
    for (int r = 14; r < 20; ++r)
        rows[static_cast<size_t>(r)] = "##########";
    rows[13] = "#########.";
    for (int kind = 0; kind < 3; ++kind) {
        theSettings.EvalueateType = kind;
        const CBoard board = Position(rows, I, I);
        uint64_t before = krv::RandCalls();
        const MovePlan fast = PlacementSearch(board);
        const uint64_t fastDraws = krv::RandCalls() - before;
        before = krv::RandCalls();
        const MovePlan literal = LiteralPlan(board);
        EXPECT_EQ(fast, literal) << "kind " << kind;
        EXPECT_EQ(fastDraws, krv::RandCalls() - before) << "kind " << kind;
    }
    EXPECT_EQ(EvaluateStandard(BoardFromRows(Empty(10, 20)), 7, 1, 0), 2400 + 10000 - 300);
}

}  // namespace
