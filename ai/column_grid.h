// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <bit>
#include <cassert>
#include <cstdint>

#include "engine/board.h"

// The grid as one bit mask per column, bit b standing for row lastRow - b, so
// bit 0 is the bottom row. A column's height is then its bit length, a drop
// needs no row loop and clearing a row is one shift per column. Columns past
// the board's width and bits above its top row stay 0.
struct ColumnGrid {
    uint64_t column[kGridCols];
};

// What every operation on a column grid needs of the board's dimensions.
struct GridShape {
    int32_t width;
    int32_t lastRow;
    uint64_t rows;   // bits of rows 0 to lastRow
    uint64_t spawn;  // bits of rows 0 to 3
};

GridShape ShapeOf(const CBoard& board, int32_t width);

// Whether any cell of the four spawn rows is filled: the game is over.
inline bool SpawnZoneFilled(const ColumnGrid& grid, const GridShape& shape)
{
    uint64_t any = 0;
    for (int32_t c = 0; c < shape.width; ++c)
        any |= grid.column[c];
    return (any & shape.spawn) != 0;
}

// One piece orientation by columns. bits[j] holds mask column j with mask row
// i at bit 3 - i; a piece at board row `row` covers bits[j] << (lastRow - 3 - row).
struct PieceColumns {
    uint64_t bits[4];
    uint32_t rowBits[4];  // mask row i, bit j for mask column j
    int32_t first, last;  // mask columns in use
    int32_t top[4];       // highest mask row in use, per mask column
    int32_t bottom[4];    // lowest mask row in use, per mask column
    int32_t highest;      // highest mask row in use
    int32_t lowest;       // lowest mask row in use
    int32_t cells;        // index of the first orientation of this type with the same cells
};

// Every orientation of every type, filled from ShapeTable before main runs.
struct ColumnsTable {
    PieceColumns entry[kPieceTypeCount][4];
    ColumnsTable();
};
extern const ColumnsTable kColumnsTable;

inline const PieceColumns& ColumnsOf(int32_t type, int32_t rotation)
{
    assert(type >= 0 && type < kPieceTypeCount && rotation >= 0 && rotation < 4);
    return kColumnsTable.entry[type][rotation];
}

// Mask row i of a piece whose mask column 0 stands at board column `column`, as column bits.
inline uint32_t RowCells(const PieceColumns& piece, int32_t i, int32_t column)
{
    // A piece's mask column 0 stands at -3 at the least: two shifts, no branch on the side.
    assert(column >= -3 && column + 3 < 29);
    return (piece.rowBits[i] << (column + 3)) >> 3;
}

// Whether a cell of the four spawn rows is filled in columns first to last.
inline bool SpawnCellsIn(const ColumnGrid& grid, const GridShape& shape, int32_t first, int32_t last)
{
    uint64_t any = 0;
    for (int32_t c = first; c <= last; ++c)
        any |= grid.column[c];
    return (any & shape.spawn) != 0;
}

inline int32_t ColumnHeight(uint64_t column) { return static_cast<int32_t>(std::bit_width(column)); }

inline uint64_t ShiftedBits(uint64_t bits, int32_t shift) { return shift >= 0 ? bits << shift : bits >> -shift; }

void ToColumns(const CBoard& board, const GridShape& shape, ColumnGrid& out);
// Whether any cell of rows 0 to rows - 1, columns 0 to width - 1, is filled.
bool AnyFilledAbove(const CBoard& board, int32_t width, int32_t rows);
// Writes rows 0 to lastRow, columns 0 to width - 1, of the board's grid.
void ToCells(const ColumnGrid& grid, const GridShape& shape, CBoard& board);

// The operations below are inline so that each CPU variant of the search
// compiles them with its own instructions.

// The board's fit test for a piece standing at (column, row).
inline bool PieceFits(const ColumnGrid& grid, const GridShape& shape, const PieceColumns& piece, int32_t column,
                      int32_t row)
{
    // Pieces never stand above the grid's top row, and the shift below must
    // stay within a column word.
    assert(row >= 0 && shape.lastRow < kGridRows && shape.width <= kGridCols);
    if (column + piece.first < 0 || column + piece.last >= shape.width || row + piece.lowest > shape.lastRow)
        return false;
    const int32_t shift = shape.lastRow - 3 - row;
    for (int32_t j = piece.first; j <= piece.last; ++j)
        if (grid.column[column + j] & ShiftedBits(piece.bits[j], shift))
            return false;
    return true;
}

// The row at which a piece dropped from `row` comes to rest.
inline int32_t DropRow(const ColumnGrid& grid, const GridShape& shape, const PieceColumns& piece, int32_t column,
                       int32_t row)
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

// Sets the piece's cells that lie on the board; returns the bits of the rows it touched.
inline uint64_t LockPiece(ColumnGrid& grid, const GridShape& shape, const PieceColumns& piece, int32_t column,
                          int32_t row)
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

// Removes the rows `full`, all of them full; rows above move down. Returns how many.
inline int32_t RemoveRows(ColumnGrid& grid, uint64_t full)
{
    const int32_t count = std::popcount(full);
    // Highest row bit first, so the lower ones keep their places; one pass
    // over the columns per row, mostly just one.
    for (uint64_t f = full; f;) {
        const int32_t b = std::bit_width(f) - 1;
        const uint64_t below = (uint64_t{1} << b) - 1;
        // Every column, the empty ones past the width too: a fixed count
        // that compiles to vector operations.
        for (int32_t c = 0; c < kGridCols; ++c) {
            const uint64_t x = grid.column[c];
            grid.column[c] = (x & below) | ((x >> 1) & ~below);
        }
        f &= below;
    }
    return count;
}

// Removes the full rows among `candidates`; rows above move down. Returns how many.
inline int32_t ClearFullRows(ColumnGrid& grid, const GridShape& shape, uint64_t candidates)
{
    uint64_t full = candidates & shape.rows;
    for (int32_t c = 0; c < shape.width && full; ++c)
        full &= grid.column[c];
    return full ? RemoveRows(grid, full) : 0;
}

// Applies a rotation code the way the board does (each quarter turn tested at
// the piece's place); false when a turn is refused. `rotation` is updated.
inline bool ApplyRotationCode(const ColumnGrid& grid, const GridShape& shape, int32_t type, int32_t& rotation,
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
