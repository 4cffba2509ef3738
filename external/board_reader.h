// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "engine/board.h"
#include "external/capture_image.h"

// Reading the other program's board from a 640 x 480 capture of its client
// area: a 10 x 20 playfield of 11-pixel cells sampled at (320 + 11k, 183 + 11r),
// falling cells and the next piece told apart by their exact colours.

inline constexpr int kClientColumns = 10;
inline constexpr int kClientRows = 20;

// Results of ExternalBoardReader, in the order they are tested.
inline constexpr int kReadComplete = 0;
inline constexpr int kReadNoFallingPiece = 1;  // fewer than four cells float free of the floor
inline constexpr int kReadNoRotation = 2;      // the floating cells match no rotation of their type
inline constexpr int kReadPreviewBlack = 3;
inline constexpr int kReadUnknownFill = 4;     // the first floating cell has no falling-cell colour
// The first non-black preview pixel has no known colour. The client shows
// something we do not understand; the caller ends its run.
inline constexpr int kReadUnknownPreview = 5;

inline constexpr const char* kUnknownPreviewMessage = "Get Block type from it's border color failed!";

// Falling-cell and preview colours of each piece type (0x00BBGGRR).
extern const COLORREF kFillColours[kPieceTypeCount];
extern const COLORREF kBorderColours[kPieceTypeCount];

bool TypeFromFillColour(COLORREF colour, PieceType& type);
// False for a colour outside the table.
bool TypeFromBorderColour(COLORREF colour, PieceType& type);

// The mask's origin relative to its first set cell in row order.
struct CellOffset {
    int8_t dx;
    int8_t dy;
};
CellOffset FirstCellOffset(PieceType type, int32_t rotation);

using ReadingMarks = uint8_t[kClientRows][kClientColumns];

// Marks (r, k) and every filled cell of grid rows 0 to 19 joined to it
// through left, right, up and down steps.
void MarkFloorConnected(const CBoard& board, ReadingMarks& marks, int r, int k);

// Reads the capture into a board dimensioned for 10 x 20: settled cells in
// rows 4 to 23, the falling piece in `current`, the next type in `next`.
// Anything but kReadComplete leaves the board partly rewritten.
int ExternalBoardReader(CBoard& board, const IPixelSource& capture);

// The falling pieces agree in type, rotation, column and row.
bool SamePieceReading(const CBoard& a, const CBoard& b);
