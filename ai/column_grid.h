#pragma once
#include <bit>
#include <cstdint>

#include "engine/board.h"

// The grid as one bit mask per column, bit b standing for row lastRow - b, so
// bit 0 is the bottom row. A column's height is then its bit length, a drop
// needs no row loop and clearing a row is one shift per column.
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

const PieceColumns& ColumnsOf(int32_t type, int32_t rotation);

inline int32_t ColumnHeight(uint64_t column) { return static_cast<int32_t>(std::bit_width(column)); }

inline uint64_t ShiftedBits(uint64_t bits, int32_t shift) { return shift >= 0 ? bits << shift : bits >> -shift; }

void ToColumns(const CBoard& board, const GridShape& shape, ColumnGrid& out);
// Writes rows 0 to lastRow, columns 0 to width - 1, of the board's grid.
void ToCells(const ColumnGrid& grid, const GridShape& shape, CBoard& board);

// The board's fit test for a piece standing at (column, row).
bool PieceFits(const ColumnGrid& grid, const GridShape& shape, const PieceColumns& piece, int32_t column, int32_t row);

// The row at which a piece dropped from `row` comes to rest.
int32_t DropRow(const ColumnGrid& grid, const GridShape& shape, const PieceColumns& piece, int32_t column, int32_t row);

// Sets the piece's cells that lie on the board; returns the bits of the rows it touched.
uint64_t LockPiece(ColumnGrid& grid, const GridShape& shape, const PieceColumns& piece, int32_t column, int32_t row);

// Removes the full rows among `candidates`; rows above move down. Returns how many.
int32_t ClearFullRows(ColumnGrid& grid, const GridShape& shape, uint64_t candidates);

// Applies a rotation code the way the board does (each quarter turn tested at
// the piece's place); false when a turn is refused. `rotation` is updated.
bool ApplyRotationCode(const ColumnGrid& grid, const GridShape& shape, int32_t type, int32_t& rotation,
                       int32_t column, int32_t row, int32_t code);
