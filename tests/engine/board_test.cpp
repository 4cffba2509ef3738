// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/board_text.h"
#include "engine/settings.h"
#include "platform/random.h"

namespace {

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { theSettings = Settings{}; }
    void TearDown() override { theSettings = Settings{}; }

    static CPiece Piece(int type, int rotation, int column, int row) { return CPiece{type, rotation, column, row}; }
    static int Filled(const CBoard& b, int row)
    {
        int n = 0;
        for (int c = 0; c < theSettings.Width; ++c)
            n += b.grid[row][c];
        return n;
    }
};

TEST_F(BoardTest, SpawnPointAndLastRowFollowTheSettings)
{
    const struct {
        int width, height, spawnColumn, lastRow;
    } cases[] = {{4, 4, 0, 7}, {5, 20, 0, 23}, {10, 20, 3, 23}, {11, 30, 3, 33}, {20, 40, 8, 43}};
    for (const auto& c : cases) {
        theSettings.Width = c.width;
        theSettings.Height = c.height;
        CBoard b{};
        b.Reset();
        EXPECT_EQ(b.spawnColumn, c.spawnColumn) << c.width;
        EXPECT_EQ(b.spawnRow, 0);
        EXPECT_EQ(b.lastRow, c.lastRow);
        EXPECT_EQ(b.TopFilledRow(), c.height + 4);
        EXPECT_EQ(b.current.column, c.spawnColumn);
        EXPECT_EQ(b.current.rotation, 0);
        // Every piece fits at the spawn point of every width.
        for (int t = 0; t < 7; ++t) {
            CPiece p = Piece(t, 0, c.spawnColumn, 0);
            p.row = -1;  // tested one row down from here: the spawn point itself
            EXPECT_TRUE(b.Fits(p, kDirDown)) << kPieceLetters[t] << " width " << c.width;
        }
    }
}

TEST_F(BoardTest, ResetDrawsCurrentBeforeNext)
{
    krv::Srand(5);
    const int first = krv::Rand() % 7, second = krv::Rand() % 7;
    krv::Srand(5);
    CBoard b{};
    b.Reset();
    EXPECT_EQ(b.current.type, first);
    EXPECT_EQ(b.next.type, second);
}

TEST_F(BoardTest, FitsAtWallsAndOnTheStack)
{
    CBoard b = BoardFromRows(std::vector<std::string>(20, ".........."));
    b.grid[23][5] = 1;
    EXPECT_FALSE(b.Fits(Piece(0, 0, -1, 10), kDirLeft));   // O's cells in column 0
    EXPECT_TRUE(b.Fits(Piece(0, 0, 0, 10), kDirLeft));
    EXPECT_TRUE(b.Fits(Piece(3, 1, -1, 10), kDirLeft));    // vertical I may stand at column -2
    EXPECT_FALSE(b.Fits(Piece(3, 1, -2, 10), kDirLeft));
    EXPECT_FALSE(b.Fits(Piece(3, 1, 7, 10), kDirRight));   // its cells in column 9
    EXPECT_FALSE(b.Fits(Piece(0, 0, 0, 21), kDirDown));    // bottom row below
    EXPECT_FALSE(b.Fits(Piece(0, 0, 3, 20), kDirDown));    // resting on the cell at (23, 5)
    EXPECT_TRUE(b.Fits(Piece(0, 0, 3, 20), kDirLeft));
    EXPECT_FALSE(b.Fits(Piece(0, 0, 0, 10), 3));           // only three directions exist
}

TEST_F(BoardTest, RotationCodesAreTestedTurnByTurn)
{
    const std::vector<std::string> empty(20, "..........");
    // An L in rotation 0 at column 6, row 10: cells (11, 7..9) and (12, 7).
    // Rotation 1 needs (10..12, 8) and (12, 9); rotation 2 needs (10, 9) and (11, 7..9).
    CBoard once = BoardFromRows(empty);
    once.current = Piece(4, 0, 6, 10);
    once.grid[10][9] = 1;
    EXPECT_FALSE(once.ApplyRotationCode(2));
    EXPECT_EQ(once.current.rotation, 1);  // the first turn stays

    CBoard blocked = BoardFromRows(empty);
    blocked.current = Piece(4, 0, 6, 10);
    blocked.grid[10][9] = 1;
    blocked.grid[12][9] = 1;
    EXPECT_FALSE(blocked.ApplyRotationCode(2));
    EXPECT_EQ(blocked.current.rotation, 0);
    EXPECT_FALSE(blocked.ApplyRotationCode(1));
    EXPECT_EQ(blocked.current.rotation, 0);
    EXPECT_FALSE(blocked.ApplyRotationCode(4));
    EXPECT_TRUE(blocked.ApplyRotationCode(0));
    EXPECT_TRUE(blocked.ApplyRotationCode(3));  // clockwise: (10, 7..8), (11..12, 8)
    EXPECT_EQ(blocked.current.rotation, 3);

    CBoard free = BoardFromRows(empty);
    free.current = Piece(6, 1, 3, 10);
    EXPECT_TRUE(free.ApplyRotationCode(3));
    EXPECT_EQ(free.current.rotation, 0);
    EXPECT_TRUE(free.ApplyRotationCode(2));
    EXPECT_EQ(free.current.rotation, 2);
    EXPECT_EQ(free.current.column, 3);
    EXPECT_EQ(free.current.row, 10);
}

TEST_F(BoardTest, StepMovesDownOrLocksAndClearsAnyFullRows)
{
    // Rows 22 and 20 complete when a vertical I fills column 9 of rows 20..23;
    // row 21 keeps a hole and row 23 too.
    std::vector<std::string> rows(20, "..........");
    rows[16] = "#########.";
    rows[17] = "####.####.";
    rows[18] = "#########.";
    rows[19] = "###.#####.";
    CBoard b = BoardFromRows(rows);
    b.grid[19][0] = 1;  // a cell above the cleared rows: moves down by two
    b.current = Piece(3, 1, 7, 19);  // cells in column 9, rows 19..22: one row above the bottom
    EXPECT_EQ(b.Step(), -1);
    EXPECT_EQ(b.current.row, 20);
    EXPECT_EQ(b.Step(), 2);
    EXPECT_EQ(PlayingFieldRows(b)[19], "###.######");
    EXPECT_EQ(PlayingFieldRows(b)[18], "####.#####");
    EXPECT_EQ(PlayingFieldRows(b)[17], "#.........");
    EXPECT_EQ(Filled(b, 20), 0);

    std::vector<std::string> four(20, "..........");
    for (int r = 16; r < 20; ++r)
        four[r] = ".#########";
    CBoard t = BoardFromRows(four);
    t.current = Piece(3, 1, -2, 20);
    EXPECT_EQ(t.Step(), 4);
    EXPECT_EQ(t.TopFilledRow(), 24);
}

TEST_F(BoardTest, AdvanceEndsTheGameOnlyWhenTheSpawnZoneStaysFilled)
{
    std::vector<std::string> rows(20, "..........");
    rows[0] = "....#.....";
    CBoard b = BoardFromRows(rows);
    b.current = Piece(0, 0, 3, 1);  // an O resting on (4, 4) with its cells in rows 2 and 3
    b.next = Piece(6, 0, 0, 0);
    int32_t cleared = -2;
    EXPECT_FALSE(b.Advance(cleared));
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(b.current.type, 0);
    EXPECT_EQ(b.current.row, 1);
    EXPECT_EQ(b.current.column, 3);
    EXPECT_EQ(b.next.type, 6);
    EXPECT_EQ(b.grid[2][4], 1);

    // A vertical I whose lock completes rows 4 and 5: its upper cells move
    // down out of the spawn zone and the game goes on.
    std::vector<std::string> full(20, "..........");
    full[0] = full[1] = "#########.";
    full[2] = ".........#";
    CBoard c = BoardFromRows(full);
    c.current = Piece(3, 1, 7, 2);
    c.next = Piece(2, 0, 0, 0);
    EXPECT_TRUE(c.Advance(cleared));
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(c.grid[4][9], 1);
    EXPECT_EQ(c.grid[5][9], 1);
    EXPECT_EQ(c.TopFilledRow(), 4);
    EXPECT_EQ(c.current.type, 2);
    EXPECT_EQ(c.current.column, 3);
    EXPECT_EQ(c.current.row, 0);
    EXPECT_EQ(c.next.rotation, 0);
}

TEST_F(BoardTest, GarbageRowsHaveTheirHolesAndRowsLeaveAtTheEdges)
{
    for (const auto& [holes, filled] : std::vector<std::pair<int, int>>{{1, 9}, {3, 7}, {9, 1}, {100, 1}}) {
        theSettings.EmptyPerLine = holes;
        CBoard b = BoardFromRows(std::vector<std::string>(20, ".........."));
        b.AddGarbageRow();
        EXPECT_EQ(Filled(b, 23), filled) << holes << " holes";
    }
    theSettings.EmptyPerLine = 1;
    CBoard b = BoardFromRows(std::vector<std::string>(20, ".........."));
    b.grid[0][4] = 1;
    b.grid[10][2] = 1;
    const CPiece before = b.current;
    b.AddGarbageRow();
    EXPECT_EQ(Filled(b, 0), 0);       // row 0's cell left the board
    EXPECT_EQ(b.grid[9][2], 1);
    EXPECT_EQ(b.current.row, before.row);
    b.RemoveBottomRow();
    EXPECT_EQ(b.grid[10][2], 1);
    EXPECT_EQ(Filled(b, 0), 0);
    EXPECT_EQ(Filled(b, 23), 0);
}

// Full rows and the spawn zone are read several cells at a time: on every
// width, with any byte marking a filled cell and cells beyond the width left
// from a wider board, a lock clears exactly the rows full within the width,
// moves only their cells, and ends the game exactly when the spawn zone holds
// a cell within the width.
TEST_F(BoardTest, LocksClearAndEndGamesOnExactlyTheCellsOfTheWidth)
{
    std::mt19937 rng(3);
    const uint8_t* mask = ShapeTable[0][0];
    int lowest = 0, leftmost = 3;
    for (int cell = 0; cell < 16; ++cell) {
        if (mask[cell]) {
            lowest = std::max(lowest, cell / 4);
            leftmost = std::min(leftmost, cell % 4);
        }
    }
    for (int n = 0; n < 3000; ++n) {
        theSettings.Width = 4 + static_cast<int>(rng() % 17);
        theSettings.Height = 4 + static_cast<int>(rng() % 37);
        const int width = theSettings.Width;
        CBoard b{};
        b.SetDimensions();
        for (int r = 0; r < kGridRows; ++r) {
            const unsigned kind = rng() % 4;  // empty, full, full but one hole, random
            const int hole = static_cast<int>(rng() % width);
            for (int c = 0; c < kGridCols; ++c) {
                const bool filled = c >= width ? rng() % 2 == 0
                                    : kind == 0 ? false
                                    : kind == 1 ? true
                                    : kind == 2 ? c != hole
                                                : rng() % 2 == 0;
                b.grid[r][c] = filled && (r >= kSpawnRows || rng() % 8 == 0) ? static_cast<uint8_t>(1 + rng() % 255) : 0;
            }
        }
        b.current = Piece(0, 0, -leftmost, b.lastRow - lowest);
        for (int cell = 0; cell < 16; ++cell)
            if (mask[cell])
                b.grid[b.current.row + cell / 4][b.current.column + cell % 4] = 1;

        CBoard expected = b;
        int full = 0;
        for (int r = expected.lastRow; r >= 0;) {
            bool rowFull = true;
            for (int c = 0; c < width; ++c)
                rowFull = rowFull && expected.grid[r][c] != 0;
            if (!rowFull) {
                --r;
                continue;
            }
            ++full;
            for (int k = r; k >= 1; --k)
                std::memcpy(expected.grid[k], expected.grid[k - 1], static_cast<size_t>(width));
            std::memset(expected.grid[0], 0, static_cast<size_t>(width));
        }
        bool spawnFilled = false;
        for (int r = 0; r < kSpawnRows; ++r)
            for (int c = 0; c < width; ++c)
                spawnFilled = spawnFilled || expected.grid[r][c] != 0;

        int32_t cleared = -2;
        ASSERT_EQ(b.Advance(cleared), !spawnFilled) << "case " << n << " width " << width;
        ASSERT_EQ(cleared, full) << "case " << n << " width " << width;
        ASSERT_EQ(std::memcmp(b.grid, expected.grid, sizeof b.grid), 0) << "case " << n << " width " << width;
    }
}

TEST_F(BoardTest, CopiesAreIndependent)
{
    krv::Srand(11);
    CBoard live{};
    live.Reset();
    live.grid[23][0] = 1;
    const CBoard snapshot = live;
    CBoard copy = live;
    copy.Rotate(false);
    copy.AddGarbageRow();
    int32_t rows;
    while (copy.Advance(rows) && rows == -1) {
    }
    EXPECT_EQ(0, std::memcmp(&live, &snapshot, sizeof live));
}

}  // namespace
