// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/column_grid.h"

#include <cstring>

ColumnsTable::ColumnsTable()
{
    for (int t = 0; t < kPieceTypeCount; ++t) {
        for (int r = 0; r < 4; ++r) {
            const uint8_t* mask = ShapeTable[t][r];
            PieceColumns& p = entry[t][r];
            p = PieceColumns{{0, 0, 0, 0}, {0, 0, 0, 0}, 4, -1, {4, 4, 4, 4}, {-1, -1, -1, -1}, 4, -1, r};
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    if (!mask[i * 4 + j])
                        continue;
                    p.bits[j] |= uint64_t{1} << (3 - i);
                    p.rowBits[i] |= 1u << j;
                    if (i < p.top[j])
                        p.top[j] = i;
                    if (i < p.highest)
                        p.highest = i;
                    if (j < p.first)
                        p.first = j;
                    if (j > p.last)
                        p.last = j;
                    if (i > p.bottom[j])
                        p.bottom[j] = i;
                    if (i > p.lowest)
                        p.lowest = i;
                }
            }
            for (int earlier = 0; earlier < r; ++earlier) {
                if (std::memcmp(ShapeTable[t][earlier], mask, 16) == 0) {
                    p.cells = earlier;
                    break;
                }
            }
        }
    }
}

// ShapeTable is constant-initialised, so it is ready before this runs.
const ColumnsTable kColumnsTable;

GridShape ShapeOf(const CBoard& board, int32_t width)
{
    const int32_t lastRow = board.lastRow;
    const uint64_t rows = (uint64_t{2} << lastRow) - 1;
    return GridShape{width, lastRow, rows, rows & ~((uint64_t{1} << (lastRow - 3)) - 1)};
}

namespace {

// Where eight cells from column `from` on are read: reads stay inside the
// row, a read that would pass its end starts earlier, and the cells of
// column `from` are byte `lane` of it.
inline int32_t EightCellsStart(int32_t from, int32_t& lane)
{
    const int32_t start = from < kGridCols - 8 ? from : kGridCols - 8;
    lane = from - start;
    return start;
}

// Eight cells as bytes, 1 in those filled (any byte but 0).
inline uint64_t FilledBytes(const uint8_t* cells)
{
    uint64_t x;
    std::memcpy(&x, cells, sizeof x);
    constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;
    return ((((x & kLow7) + kLow7) | x) & ~kLow7) >> 7;
}

}  // namespace

void ToColumns(const CBoard& board, const GridShape& shape, ColumnGrid& out)
{
    std::memset(&out, 0, sizeof out);
    const int32_t rows = shape.lastRow + 1;
    // Eight columns at a time, one byte each: up to eight rows gather in the
    // bytes' bits, row 0 highest, and then join their columns' masks below
    // the rows before.
    for (int32_t c = 0; c < shape.width; c += 8) {
        const int32_t columns = shape.width - c < 8 ? shape.width - c : 8;
        int32_t lane = 0;
        const uint8_t* cells = &board.grid[0][EightCellsStart(c, lane)];
        for (int32_t r = 0; r < rows; r += 8) {
            const int32_t n = rows - r < 8 ? rows - r : 8;
            uint64_t bits = 0;
            for (int32_t i = 0; i < n; ++i, cells += kGridCols)
                bits = (bits << 1) | FilledBytes(cells);
            bits >>= 8 * lane;
            for (int32_t k = 0; k < columns; ++k, bits >>= 8)
                out.column[c + k] = (out.column[c + k] << n) | (bits & 0xff);
        }
    }
}

bool AnyFilledAbove(const CBoard& board, int32_t width, int32_t rows)
{
    for (int32_t c = 0; c < width; c += 8) {
        const int32_t columns = width - c < 8 ? width - c : 8;
        int32_t lane = 0;
        const uint8_t* cells = &board.grid[0][EightCellsStart(c, lane)];
        const uint64_t lanes = (columns == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * columns)) - 1) << (8 * lane);
        // Any byte but 0 is a filled cell: the raw bytes are ORed and looked at once.
        uint64_t any = 0;
        for (int32_t r = 0; r < rows; ++r, cells += kGridCols) {
            uint64_t x;
            std::memcpy(&x, cells, sizeof x);
            any |= x;
        }
        if (any & lanes)
            return true;
    }
    return false;
}

void ToCells(const ColumnGrid& grid, const GridShape& shape, CBoard& board)
{
    for (int32_t r = 0; r <= shape.lastRow; ++r) {
        const int32_t b = shape.lastRow - r;
        for (int32_t c = 0; c < shape.width; ++c)
            board.grid[r][c] = static_cast<uint8_t>((grid.column[c] >> b) & 1);
    }
}

