#include "ai/column_grid.h"

#include <cstring>

namespace {

struct ColumnsTable {
    PieceColumns entry[kPieceTypeCount][4];

    ColumnsTable()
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
};

}  // namespace

const PieceColumns& ColumnsOf(int32_t type, int32_t rotation)
{
    static const ColumnsTable table;
    return table.entry[type][rotation];
}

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

bool PieceFits(const ColumnGrid& grid, const GridShape& shape, const PieceColumns& piece, int32_t column, int32_t row)
{
    if (column + piece.first < 0 || column + piece.last >= shape.width || row + piece.lowest > shape.lastRow)
        return false;
    const int32_t shift = shape.lastRow - 3 - row;
    for (int32_t j = piece.first; j <= piece.last; ++j)
        if (grid.column[column + j] & ShiftedBits(piece.bits[j], shift))
            return false;
    return true;
}

int32_t DropRow(const ColumnGrid& grid, const GridShape& shape, const PieceColumns& piece, int32_t column, int32_t row)
{
    // A piece wholly above the stacks of its columns falls until one of its
    // columns meets its stack; anything else (under an overhang, off the
    // board) falls row by row as the board would let it.
    if (column + piece.first >= 0 && column + piece.last < shape.width) {
        int32_t rest = shape.lastRow;
        for (int32_t j = piece.first; j <= piece.last; ++j) {
            const int32_t r = shape.lastRow - ColumnHeight(grid.column[column + j]) - piece.bottom[j];
            if (r < rest)
                rest = r;
        }
        if (rest >= row)
            return rest;
    }
    while (PieceFits(grid, shape, piece, column, row + 1))
        ++row;
    return row;
}

uint64_t LockPiece(ColumnGrid& grid, const GridShape& shape, const PieceColumns& piece, int32_t column, int32_t row)
{
    const int32_t shift = shape.lastRow - 3 - row;
    uint64_t touched = 0;
    for (int32_t j = piece.first; j <= piece.last; ++j) {
        const int32_t c = column + j;
        if (c < 0 || c >= shape.width)
            continue;
        const uint64_t bits = ShiftedBits(piece.bits[j], shift) & shape.rows;
        grid.column[c] |= bits;
        touched |= bits;
    }
    return touched;
}

int32_t ClearFullRows(ColumnGrid& grid, const GridShape& shape, uint64_t candidates)
{
    uint64_t full = candidates & shape.rows;
    for (int32_t c = 0; c < shape.width && full; ++c)
        full &= grid.column[c];
    if (!full)
        return 0;
    const int32_t count = std::popcount(full);
    for (int32_t c = 0; c < shape.width; ++c) {
        uint64_t x = grid.column[c];
        // Highest row bit first, so the lower ones keep their places.
        for (uint64_t f = full; f;) {
            const int32_t b = std::bit_width(f) - 1;
            const uint64_t below = (uint64_t{1} << b) - 1;
            x = (x & below) | ((x >> 1) & ~below);
            f &= below;
        }
        grid.column[c] = x;
    }
    return count;
}

bool ApplyRotationCode(const ColumnGrid& grid, const GridShape& shape, int32_t type, int32_t& rotation,
                       int32_t column, int32_t row, int32_t code)
{
    const auto turn = [&](bool clockwise) {
        const int32_t next = NextRotation(rotation, clockwise);
        if (!PieceFits(grid, shape, ColumnsOf(type, next), column, row))
            return false;
        rotation = next;
        return true;
    };
    switch (code) {
    case 0: return true;
    case 1: return turn(false);
    case 2: return turn(false) && turn(false);
    case 3: return turn(true);
    default: return false;
    }
}
