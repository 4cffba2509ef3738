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

void ToColumns(const CBoard& board, const GridShape& shape, ColumnGrid& out)
{
    std::memset(&out, 0, sizeof out);
    for (int32_t r = 0; r <= shape.lastRow; ++r) {
        const uint64_t bit = uint64_t{1} << (shape.lastRow - r);
        for (int32_t c = 0; c < shape.width; ++c)
            if (board.grid[r][c])
                out.column[c] |= bit;
    }
}

void ToCells(const ColumnGrid& grid, const GridShape& shape, CBoard& board)
{
    for (int32_t r = 0; r <= shape.lastRow; ++r) {
        const int32_t b = shape.lastRow - r;
        for (int32_t c = 0; c < shape.width; ++c)
            board.grid[r][c] = static_cast<uint8_t>((grid.column[c] >> b) & 1);
    }
}

