// SPDX-License-Identifier: GPL-3.0-or-later
#include "client_picture.h"

#include "external/board_reader.h"

ClientPicture& ClientPicture::Stack(const std::vector<std::string>& rows, COLORREF colour)
{
    const int top = kClientRows - static_cast<int>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t k = 0; k < rows[i].size(); ++k)
            if (rows[i][k] == '#')
                Cell(top + static_cast<int>(i), static_cast<int>(k), colour);
    return *this;
}

ClientPicture& ClientPicture::Cell(int r, int k, COLORREF colour)
{
    // A 10 x 10 square around the sample point, as the client draws it.
    if (r >= 0 && r < kClientRows && k >= 0 && k < kClientColumns)
        image.FillRect(315 + 11 * k, 178 + 11 * r, 10, 10, colour);
    return *this;
}

ClientPicture& ClientPicture::Piece(PieceType type, int rotation, int column, int row)
{
    for (int cell = 0; cell < 16; ++cell)
        if (ShapeTable[type][rotation][cell])
            Cell(row + cell / 4, column + cell % 4, kFillColours[type]);
    return *this;
}

ClientPicture& ClientPicture::Preview(PieceType type)
{
    for (int cell = 0; cell < 16; ++cell)
        if (ShapeTable[type][0][cell])
            image.FillRect(360 + 11 * (cell % 4), 105 + 11 * (cell / 4), 10, 10, kBorderColours[type]);
    return *this;
}

ClientPicture& ClientPicture::PreviewColour(COLORREF colour)
{
    image.FillRect(350, 111, 3, 3, colour);
    return *this;
}
