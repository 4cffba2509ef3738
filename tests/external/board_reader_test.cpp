// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "client_picture.h"
#include "engine/settings.h"
#include "external/board_reader.h"

namespace {

// Gives each test default settings and a fresh board. The settings are reset before SetDimensions
// so that the board is not sized by what an earlier test left behind.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theSettings = Settings{};
        board = CBoard{};
        board.SetDimensions();
    }

    // Reads into the fixture's board, so after the call a test finds the result in board.current,
    // board.next and board.grid. A second Read in the same test works on that same board.
    int Read(const ClientPicture& picture) { return ExternalBoardReader(board, picture.image); }

    CBoard board;
};

// O has one mask; S, Z and I repeat rotations 0 and 1 as 2 and 3.
int RotationRead(PieceType type, int drawn) { return type == 0 ? 0 : type <= 3 ? drawn % 2 : drawn; }

// A floor-connected stack whose overhang comes down again without reaching
// the floor, above the piece in row order: the flood must climb and descend
// to keep it out of the floating cells.
const std::vector<std::string> kOverhangStack = [] {
    // The top three rows form the overhang: column 2 hangs from the first row and stops after two
    // more cells. resize then extends column 0 downwards, and the last row brings the total to
    // kClientRows - 2, so the stack starts at client row 2, well above the piece drawn at row 8.
    std::vector<std::string> rows = {"###.......", "#.#.......", "#.#......."};
    rows.resize(kClientRows - 3, "#.........");
    rows.push_back("#.......##");
    return rows;
}();

TEST_F(ReaderTest, ReadsEveryTypeAndRotationOverAStack)
{
    for (PieceType type = 0; type < kPieceTypeCount; ++type) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(testing::Message() << "type " << kPieceLetters[type] << " rotation " << rotation);
            // The next type always differs from the falling one, for example 5 gives 1, so mixing
            // up the two cannot pass.
            const PieceType nextType = (type + 3) % kPieceTypeCount;
            ClientPicture picture;
            picture.Stack(kOverhangStack).Piece(type, rotation, 3, 8).Preview(nextType);

            ASSERT_EQ(Read(picture), kReadComplete);
            EXPECT_EQ(board.current.type, type);
            // A drawing with the same cells as a lower rotation is read as the lower one: type 1
            // drawn in rotation 3 comes back as 3 % 2 = 1.
            EXPECT_EQ(board.current.rotation, RotationRead(type, rotation));
            EXPECT_EQ(board.current.column, 3);
            // The picture has no spawn zone, so a client row r is board row r + kSpawnRows, while
            // columns are the same in both.
            EXPECT_EQ(board.current.row, 8 + kSpawnRows);
            EXPECT_EQ(board.next.type, nextType);
            EXPECT_EQ(board.next.rotation, 0);

            for (int r = 0; r < kSpawnRows + kClientRows; ++r) {
                for (int k = 0; k < kClientColumns; ++k) {
                    // The stack is aligned to the bottom of the field. The index is negative for
                    // the spawn rows and for the client rows above the stack; client row 2 gives
                    // 0.
                    const int stackRow = r - kSpawnRows - (kClientRows - static_cast<int>(kOverhangStack.size()));
                    const bool settled = stackRow >= 0 && kOverhangStack[stackRow][k] == '#';
                    // The cells of the falling piece are expected to be 0 as well: it is reported
                    // in board.current and must not remain in the grid.
                    ASSERT_EQ(board.grid[r][k], settled ? 1 : 0) << "row " << r << " column " << k;
                }
            }
        }
    }
}

TEST_F(ReaderTest, VerticalIInTheLeftmostColumnHasColumnMinusTwo)
{
    ClientPicture picture;
    picture.Piece(3, 1, -2, 10).Preview(5);
    ASSERT_EQ(Read(picture), kReadComplete);
    EXPECT_EQ(board.current.column, -2);
    EXPECT_EQ(board.current.rotation, 1);
    EXPECT_EQ(board.current.row, 10 + kSpawnRows);
}

TEST_F(ReaderTest, ResultsOfIncompleteReadings)
{
    const std::vector<std::string> floor = {"##########", "#####.####"};
    const struct {
        const char* what;
        std::vector<std::string> stack;
        PieceType type;
        int rotation, column, row;
        int expected;
    } cases[] = {
        {"empty field", floor, -1, 0, 0, 0, kReadNoFallingPiece},
        {"piece resting on the stack", floor, 0, 0, 3, 15, kReadNoFallingPiece},
        {"piece touching the stack sideways", {"#.........", "#.........", "#........."}, 3, 1, -1, 15,
         kReadNoFallingPiece},
        {"two cells of a vertical I entered", floor, 3, 1, 4, -2, kReadNoFallingPiece},
        {"diagonal neighbour does not connect", {"##........", "##........"}, 0, 0, 1, 15, kReadComplete},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientPicture picture;
        picture.Stack(c.stack).Preview(2);
        if (c.type >= 0)
            picture.Piece(c.type, c.rotation, c.column, c.row);
        EXPECT_EQ(Read(picture), c.expected);
    }
}

TEST_F(ReaderTest, IslandOfSettledCells)
{
    const std::vector<std::string> floor = {"####.#####"};
    {
        SCOPED_TRACE("island before the piece, in the settled colour");
        ClientPicture picture;
        // Cell takes row before column, while Piece takes column before row. The island in row 5
        // comes before the O, whose cells start in row 11, so it is taken for the piece, and the
        // settled colour belongs to no type.
        picture.Stack(floor).Cell(5, 0, kSettledColour).Cell(5, 1, kSettledColour).Piece(0, 0, 3, 10).Preview(1);
        EXPECT_EQ(Read(picture), kReadUnknownFill);
    }
    {
        SCOPED_TRACE("island before the piece, in a falling-cell colour");
        ClientPicture picture;
        // This colour does name a type, but a single cell matches none of that type's masks, so
        // the reading fails one step later than above.
        picture.Stack(floor).Cell(5, 0, kFillColours[5]).Piece(0, 0, 3, 10).Preview(1);
        EXPECT_EQ(Read(picture), kReadNoRotation);
    }
    {
        SCOPED_TRACE("island after the piece stays settled");
        ClientPicture picture;
        // Here the piece comes first, with its cells in rows 3 and 4. It is found before the
        // island in row 12, which then counts as settled although nothing connects it to the
        // floor.
        picture.Stack(floor).Cell(12, 0, kSettledColour).Cell(12, 1, kSettledColour).Piece(5, 0, 3, 2).Preview(1);
        ASSERT_EQ(Read(picture), kReadComplete);
        EXPECT_EQ(board.current.type, 5);
        EXPECT_EQ(board.current.row, 2 + kSpawnRows);
        EXPECT_EQ(board.grid[12 + kSpawnRows][0], 1);
        EXPECT_EQ(board.grid[12 + kSpawnRows][1], 1);
        EXPECT_EQ(board.grid[3 + kSpawnRows][4], 0);  // the piece is not left in the grid
    }
}

TEST_F(ReaderTest, Preview)
{
    {
        SCOPED_TRACE("all black");
        ClientPicture picture;
        picture.Piece(4, 0, 3, 3);
        EXPECT_EQ(Read(picture), kReadPreviewBlack);
    }
    {
        SCOPED_TRACE("first non-black pixel of an unknown colour");
        ClientPicture picture;
        // A valid preview is drawn too, yet the unknown colour must decide: the reader goes by the
        // first non-black pixel and does not search on for a colour it knows.
        picture.Piece(4, 0, 3, 3).PreviewColour(0x00123456).Preview(6);
        EXPECT_EQ(Read(picture), kReadUnknownPreview);
    }
    {
        SCOPED_TRACE("the corners of the preview rectangle are inside it");
        ClientPicture picture;
        picture.Piece(4, 0, 3, 3);
        // The one coloured pixel is the bottom right corner, so it is found only if the scan
        // covers the rectangle to its last pixel.
        picture.image.SetPixel(416, 139, kBorderColours[6]);
        ASSERT_EQ(Read(picture), kReadComplete);
        EXPECT_EQ(board.next.type, 6);
        // The pixel of type 6 is still there. Type 2 must win because the top left corner comes
        // first in the scan.
        picture.image.SetPixel(349, 110, kBorderColours[2]);
        ASSERT_EQ(Read(picture), kReadComplete);
        EXPECT_EQ(board.next.type, 2);
    }
    {
        SCOPED_TRACE("pixels just outside the preview are not read");
        ClientPicture picture;
        picture.Piece(4, 0, 3, 3);
        // One pixel beyond each side of the rectangle, which spans x 349 to 416 and y 110 to 139.
        // Any of them being read would give type 1 instead of black.
        picture.image.SetPixel(348, 120, kBorderColours[1]);
        picture.image.SetPixel(417, 120, kBorderColours[1]);
        picture.image.SetPixel(380, 109, kBorderColours[1]);
        picture.image.SetPixel(380, 140, kBorderColours[1]);
        EXPECT_EQ(Read(picture), kReadPreviewBlack);
    }
}

TEST(ColourTables, LookUpExactColoursOnly)
{
    // The colours are written out instead of taken from the tables under test, so a changed table
    // entry fails here. A COLORREF is 0x00BBGGRR: 0x000000C0 is a dark red.
    const COLORREF fill[kPieceTypeCount] = {0x0000C0C0, 0x0000C000, 0x00C000C0, 0x000000C0,
                                            0x00C00000, 0x00C0C000, 0x000064C0};
    const COLORREF border[kPieceTypeCount] = {0x0000FFFF, 0x0000FF00, 0x00FF00FF, 0x000000FF,
                                              0x00FF0000, 0x00FFFF00, 0x000080FF};
    for (PieceType type = 0; type < kPieceTypeCount; ++type) {
        SCOPED_TRACE(kPieceLetters[type]);
        // Starting from -1, a lookup that returns true without setting the type is noticed.
        PieceType fillType = -1, borderType = -1;
        EXPECT_TRUE(TypeFromFillColour(fill[type], fillType));
        EXPECT_TRUE(TypeFromBorderColour(border[type], borderType));
        EXPECT_EQ(fillType, type);
        EXPECT_EQ(borderType, type);
        // The two tables must not overlap: the fill shade of a type is no border colour, nor the
        // reverse.
        EXPECT_FALSE(TypeFromFillColour(border[type], fillType));
        EXPECT_FALSE(TypeFromBorderColour(fill[type], borderType));
        EXPECT_FALSE(TypeFromFillColour(fill[type] ^ 0x01000000, fillType));  // a stray high byte is no match
    }
}

TEST(FirstCellOffsetTable, AgreesWithThePublishedTable)
{
    const int expected[kPieceTypeCount][4][2] = {
        {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}},
        {{-2, -1}, {-1, -1}, {-2, -1}, {-1, -1}},
        {{-1, -1}, {-2, -1}, {-1, -1}, {-2, -1}},
        {{0, -1}, {-2, 0}, {0, -1}, {-2, 0}},
        {{-1, -1}, {-2, 0}, {-3, 0}, {-1, 0}},
        {{-1, -1}, {-2, 0}, {-2, 0}, {-2, 0}},
        {{-1, -1}, {-2, 0}, {-1, 0}, {-2, 0}},
    };
    for (PieceType type = 0; type < kPieceTypeCount; ++type) {
        for (int rotation = 0; rotation < 4; ++rotation) {
            const CellOffset offset = FirstCellOffset(type, rotation);
            EXPECT_EQ(offset.dx, expected[type][rotation][0]) << kPieceLetters[type] << rotation;
            EXPECT_EQ(offset.dy, expected[type][rotation][1]) << kPieceLetters[type] << rotation;
        }
    }
}

}  // namespace
