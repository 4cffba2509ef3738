// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_icon.h"

#include <QPainter>

namespace {

// Eight by eight cells; each letter a piece.
const char* const kLayout[8] = {
    "IIII.OO.",
    ".....OO.",
    ".SS.TTT.",
    "SS...T..",
    "........",
    "L..ZZ.JJ",
    "L...ZZJ.",
    "LL....J.",
};

// Draws one layout of letters in two forms, a raster image and SVG text, both coloured by the same
// letter lookup, so a change to the layout or to a colour reaches both. The multi-size icon is put
// together from the raster form. J has no case of its own and gets the default blue, as would any
// new letter.
QColor PieceColour(char c)
{
    switch (c) {
    case 'I': return QColor(0, 255, 255);
    case 'O': return QColor(255, 255, 0);
    case 'S': return QColor(0, 255, 0);
    case 'T': return QColor(128, 0, 128);
    case 'L': return QColor(255, 128, 0);
    case 'Z': return QColor(255, 0, 0);
    default: return QColor(0, 0, 255);
    }
}

}  // namespace

QImage AppIconImage(int size)
{
    // Whole pixels at every size, so that no edge is blurred: a cell of
    // size / 8 with a gap of a quarter cell (none at 16 pixels).
    const int cell = size / 8;
    // Both divisions drop the remainder: at 48 pixels the cell is 6 and the gap 1, leaving squares
    // of 5; at 16 the cell is 2 and the gap 0, so neighbours touch.
    const int gap = cell / 4;
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (kLayout[r][c] != '.')
                p.fillRect(c * cell, r * cell, cell - gap, cell - gap, PieceColour(kLayout[r][c]));
    return image;
}

QByteArray AppIconSvg()
{
    QByteArray svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 32 32\">\n"
                     "  <rect width=\"32\" height=\"32\" fill=\"#000000\"/>\n";
    // The view box is 32 units wide, so a cell takes 4 and its square 3, as in the 32-pixel image;
    // column 5 starts at x = 20.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (kLayout[r][c] != '.')
                svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"3\" height=\"3\" fill=\"%3\"/>\n")
                           .arg(c * 4)
                           .arg(r * 4)
                           .arg(PieceColour(kLayout[r][c]).name())
                           .toUtf8();
    svg += "</svg>\n";
    return svg;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : kAppIconSizes)
        icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}
