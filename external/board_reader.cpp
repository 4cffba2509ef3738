// SPDX-License-Identifier: GPL-3.0-or-later
#include "external/board_reader.h"

#include <cstring>

namespace {

constexpr int kFieldLeft = 320;
constexpr int kFieldTop = 183;
constexpr int kCellPitch = 11;
constexpr int kPreviewLeft = 349;
constexpr int kPreviewRight = 416;
constexpr int kPreviewTop = 110;
constexpr int kPreviewBottom = 139;

COLORREF SampleColour(const IPixelSource& capture, int r, int k)
{
    return capture.GetPixel(kFieldLeft + kCellPitch * k, kFieldTop + kCellPitch * r);
}

bool LookUp(const COLORREF (&table)[kPieceTypeCount], COLORREF colour, PieceType& type)
{
    for (PieceType t = 0; t < kPieceTypeCount; ++t) {
        if (table[t] == colour) {
            type = t;
            return true;
        }
    }
    return false;
}

bool MaskAgrees(PieceType type, int32_t rotation, int originColumn, int originRow, const ReadingMarks& floating)
{
    const uint8_t* mask = ShapeTable[type][rotation];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const int r = originRow + i;
            const int k = originColumn + j;
            const bool set = mask[i * 4 + j] != 0;
            const bool onField = r >= 0 && r < kClientRows && k >= 0 && k < kClientColumns;
            if (onField ? set != (floating[r][k] != 0) : set)
                return false;
        }
    }
    return true;
}

}  // namespace

const COLORREF kFillColours[kPieceTypeCount] = {
    0x0000C0C0, 0x0000C000, 0x00C000C0, 0x000000C0, 0x00C00000, 0x00C0C000, 0x000064C0,
};
const COLORREF kBorderColours[kPieceTypeCount] = {
    0x0000FFFF, 0x0000FF00, 0x00FF00FF, 0x000000FF, 0x00FF0000, 0x00FFFF00, 0x000080FF,
};

bool TypeFromFillColour(COLORREF colour, PieceType& type) { return LookUp(kFillColours, colour, type); }

bool TypeFromBorderColour(COLORREF colour, PieceType& type) { return LookUp(kBorderColours, colour, type); }

CellOffset FirstCellOffset(PieceType type, int32_t rotation)
{
    const uint8_t* mask = ShapeTable[type][rotation];
    for (int cell = 0; cell < 16; ++cell)
        if (mask[cell])
            return {static_cast<int8_t>(-(cell % 4)), static_cast<int8_t>(-(cell / 4))};
    return {0, 0};
}

void MarkFloorConnected(const CBoard& board, ReadingMarks& marks, int r, int k)
{
    for (;;) {
        marks[r][k] = 1;
        if (k > 0 && board.grid[r][k - 1] && !marks[r][k - 1])
            MarkFloorConnected(board, marks, r, k - 1);
        if (k < kClientColumns - 1 && board.grid[r][k + 1] && !marks[r][k + 1])
            MarkFloorConnected(board, marks, r, k + 1);
        if (r > 0 && board.grid[r - 1][k] && !marks[r - 1][k])
            MarkFloorConnected(board, marks, r - 1, k);
        if (r < kClientRows - 1 && board.grid[r + 1][k] && !marks[r + 1][k])
            ++r;
        else
            return;
    }
}

int ExternalBoardReader(CBoard& board, const IPixelSource& capture)
{
    for (int r = 0; r < kClientRows; ++r)
        for (int k = 0; k < kClientColumns; ++k)
            board.grid[r][k] = SampleColour(capture, r, k) != 0 ? 1 : 0;

    ReadingMarks marks;
    std::memset(marks, 0, sizeof marks);
    for (int k = 0; k < kClientColumns; ++k)
        if (board.grid[kClientRows - 1][k] && !marks[kClientRows - 1][k])
            MarkFloorConnected(board, marks, kClientRows - 1, k);

    // From here on the marks hold the floating cells: the first four are the
    // falling piece, later ones are settled cells of an island.
    int floatingSeen = 0;
    int r0 = 0, k0 = 0;
    for (int r = 0; r < kClientRows; ++r) {
        for (int k = 0; k < kClientColumns; ++k) {
            const bool floating = board.grid[r][k] && !marks[r][k];
            marks[r][k] = 0;
            if (!floating)
                continue;
            if (floatingSeen == 0)
                r0 = r, k0 = k;
            if (floatingSeen < 4) {
                board.grid[r][k] = 0;
                marks[r][k] = 1;
            }
            ++floatingSeen;
        }
    }
    if (floatingSeen < 4)
        return kReadNoFallingPiece;

    PieceType type;
    if (!TypeFromFillColour(SampleColour(capture, r0, k0), type))
        return kReadUnknownFill;
    board.current.type = type;

    bool matched = false;
    for (int32_t q = 0; q < 4 && !matched; ++q) {
        const CellOffset offset = FirstCellOffset(type, q);
        board.current.column = k0 + offset.dx;
        board.current.row = r0 + offset.dy;
        if (MaskAgrees(type, q, board.current.column, board.current.row, marks)) {
            board.current.rotation = q;
            matched = true;
        }
    }
    if (!matched)
        return kReadNoRotation;

    bool previewSeen = false;
    COLORREF previewColour = 0;
    for (int y = kPreviewTop; y <= kPreviewBottom && !previewSeen; ++y) {
        for (int x = kPreviewLeft; x <= kPreviewRight; ++x) {
            previewColour = capture.GetPixel(x, y);
            if (previewColour != 0) {
                previewSeen = true;
                break;
            }
        }
    }
    if (!previewSeen)
        return kReadPreviewBlack;
    if (!TypeFromBorderColour(previewColour, board.next.type))
        return kReadUnknownPreview;
    board.next.rotation = 0;

    std::memmove(board.grid[kSpawnRows], board.grid[0], sizeof board.grid[0] * kClientRows);
    std::memset(board.grid[0], 0, sizeof board.grid[0] * kSpawnRows);
    board.current.row += kSpawnRows;
    return kReadComplete;
}

bool SamePieceReading(const CBoard& a, const CBoard& b)
{
    return a.current.type == b.current.type && a.current.rotation == b.current.rotation &&
           a.current.column == b.current.column && a.current.row == b.current.row;
}
