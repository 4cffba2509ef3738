// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <type_traits>

#include "engine/piece.h"

inline constexpr int kGridRows = 44;  // 40 rows of playing field + 4 of spawn zone
inline constexpr int kGridCols = 20;
inline constexpr int kSpawnRows = 4;

// A one-cell move: 0 down (row + 1), 1 left (column - 1), 2 right (column + 1).
using Direction = int32_t;
inline constexpr Direction kDirDown = 0;
inline constexpr Direction kDirLeft = 1;
inline constexpr Direction kDirRight = 2;

// The playfield. Rows count from the top; rows 0 to 3 are the spawn zone and
// rows 4 to lastRow the playing field. Width is read from the settings at
// every call; Height only enters through lastRow when the board is
// dimensioned. A board is a plain value: copying it is one block copy.
class CBoard {
public:
    uint8_t grid[kGridRows][kGridCols];
    int32_t spawnColumn;
    int32_t spawnRow;
    int32_t lastRow;
    CPiece current;
    CPiece next;

    void ClearGrid();
    void SetDimensions();
    void Reset();

    bool Fits(CPiece piece, Direction direction) const;
    bool CanMove(Direction direction) const;
    bool RotationFits(CPiece piece, bool clockwise) const;
    bool CanRotate(bool clockwise) const;
    int32_t TopFilledRow() const;

    // Inline: a played placement makes about twenty of these one-cell moves.
    void Move(Direction direction)
    {
        switch (direction) {
        case kDirDown: ++current.row; break;
        case kDirLeft: --current.column; break;
        case kDirRight: ++current.column; break;
        default: break;
        }
    }
    void Rotate(bool clockwise) { current.rotation = NextRotation(current.rotation, clockwise); }
    bool ApplyRotationCode(int32_t code);
    int32_t Step();
    bool Advance(int32_t& rowsCleared);
    void AddGarbageRow();
    void RemoveBottomRow();

private:
    bool CellsFree(const CPiece& piece, int32_t dRow, int32_t dColumn) const;
    void Lock();
    int32_t ClearFullRows();
};
static_assert(std::is_trivially_copyable_v<CBoard>);
