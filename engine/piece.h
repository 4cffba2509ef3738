// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <type_traits>

// 0 O, 1 S, 2 Z, 3 I, 4 L, 5 T, 6 J.
using PieceType = int32_t;
inline constexpr int kPieceTypeCount = 7;
inline constexpr char kPieceLetters[kPieceTypeCount + 1] = "OSZILTJ";

// 7 types x 4 rotations x a 4 x 4 mask stored row by row (cell = row * 4 + column).
// Rotation r + 1 is a quarter turn counterclockwise of rotation r.
extern const uint8_t ShapeTable[kPieceTypeCount][4][16];

// One mask placed on the board: mask cell (i, j) stands on board row
// row + i, column column + j. A plain value, copied freely.
class CPiece {
public:
    int32_t type;
    int32_t rotation;
    int32_t column;
    int32_t row;
};
static_assert(std::is_trivially_copyable_v<CPiece>);

// The rotation after a quarter turn: counterclockwise adds 1, clockwise adds 3.
constexpr int32_t NextRotation(int32_t rotation, bool clockwise)
{
    return (rotation + (clockwise ? 3 : 1)) % 4;
}

// A piece of a random enabled type (ShapeDisable of the settings) with
// rotation 0; column and row are left to the caller. Draws from the run-time
// generator until an enabled type comes up.
CPiece NewRandomPiece();

// Draws `count` pieces as NewRandomPiece would and forgets them: the
// generator ends where it would after as many calls.
void DrawRandomPieces(uint64_t count);
