// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "engine/piece.h"
#include "external/capture_image.h"

// Paints pictures of the other program's window for the reader: cells of the
// 10 x 20 playfield (row 0 at the top), the falling piece and the preview.
inline constexpr COLORREF kSettledColour = 0x00808080;

class ClientPicture {
public:
    // Cells of rows given as text, '#' settled, '.' empty, the last row at
    // the bottom of the playfield.
    ClientPicture& Stack(const std::vector<std::string>& rows, COLORREF colour = kSettledColour);
    ClientPicture& Cell(int r, int k, COLORREF colour);
    // Cells off the playfield are left out.
    ClientPicture& Piece(PieceType type, int rotation, int column, int row);
    ClientPicture& Preview(PieceType type);
    ClientPicture& PreviewColour(COLORREF colour);

    CaptureImage image;
};
