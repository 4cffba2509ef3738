// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/game_painter.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "document/kravona_doc.h"
#include "engine/settings.h"

namespace {

// Paints the game from filled rectangles and text. DrawGame puts the board at the view's origin,
// with the next piece and the counts of cleared rows one column to its right. DrawBoard works from
// back to front: the empty area, the filled cells, the red line, then the pieces on top. The cell
// size is handed down through the calls, so the board and the panel shrink together; the width
// comes from theSettings, the number of rows from the board.
const QColor kEmptyCell(0, 128, 128);
const QColor kFilledCell(128, 255, 128);
const QColor kPieceCell(255, 255, 0);
const QColor kCellFrame(200, 200, 200);
const QColor kSpawnLine(255, 0, 0);
const QColor kText(255, 255, 255);

// A cell filled in its colour inside a one-pixel grey frame.
void FramedCell(QPainter& p, int x, int y, int cell, const QColor& fill)
{
    p.fillRect(x, y, cell, cell, kCellFrame);
    p.fillRect(x + 1, y + 1, cell - 2, cell - 2, fill);
}

}  // namespace

int CellSizeToFit(int rows, int room)
{
    constexpr int kSmallestCell = 4;  // a frame and two pixels of colour
    // The test for no rows also guards the division below.
    if (rows <= 0 || rows * kCellSize <= room)
        return kCellSize;
    // 30 rows in 500 pixels get cells of 16. 200 rows would get 2, are raised to 4, and so need
    // more than the room.
    return std::max(kSmallestCell, room / rows);
}

void DrawPiece(QPainter& p, const CPiece& piece, QPoint at, int cell)
{
    // Four rows of four cells in one run: row 1, column 2 is mask[6].
    const uint8_t* mask = ShapeTable[piece.type][piece.rotation];
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 4; ++j)
            if (mask[r * 4 + j])
                FramedCell(p, at.x() + cell * j, at.y() + cell * r, cell, kPieceCell);
}

void DrawBoard(QPainter& p, const CBoard& board, QPoint boardAt, QPoint nextAt, int cell)
{
    const int width = theSettings.Width;
    const int rows = board.lastRow + 1;
    // Empty cells have no frame, so the empty board is one teal area.
    p.fillRect(boardAt.x(), boardAt.y(), width * cell, rows * cell, kEmptyCell);
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < width; ++j)
            if (board.grid[r][j])
                FramedCell(p, boardAt.x() + cell * j, boardAt.y() + cell * r, cell, kFilledCell);
    // The line's end point is not part of it, as with a drawn line.
    p.fillRect(boardAt.x(), boardAt.y() + kSpawnRows * cell, cell * width, 1, kSpawnLine);
    DrawPiece(p, board.current, QPoint(boardAt.x() + cell * board.current.column, boardAt.y() + cell * board.current.row),
              cell);
    DrawPiece(p, board.next, nextAt, cell);
}

void DrawOutline(QPainter& p, const std::vector<std::array<int32_t, 2>>& cells, const QColor& color, QPoint boardAt,
                 int cell)
{
    // On cells of 4 pixels, two-pixel edges from both sides would cover the whole cell.
    const int line = cell >= 10 ? 2 : 1;
    for (const auto& [r, c] : cells) {
        const int x = boardAt.x() + cell * c, y = boardAt.y() + cell * r;
        p.fillRect(x, y, cell, line, color);
        p.fillRect(x, y + cell - line, cell, line, color);
        p.fillRect(x, y, line, cell, color);
        p.fillRect(x + cell - line, y, line, cell, color);
    }
}

std::vector<PanelLine> PanelLines(const LineStats& st, int cell)
{
    std::vector<PanelLine> lines;
    // The texts start below the four-cell box of the next piece and stand 30 pixels apart: with
    // 20-pixel cells at 110, then 140 to 230 for one to four rows, then 260.
    lines.push_back({4 * cell + 30, QCoreApplication::translate("CKravonaView", "总行消除: %1").arg(TotalRowsCleared(st))});
    for (int k = 1; k <= 4; ++k)
        lines.push_back({60 + 30 * (k - 1) + 4 * cell,
                         QCoreApplication::translate("CKravonaView", "%1行消除: %2").arg(k).arg(st.placements[k])});
    lines.push_back({4 * cell + 180, QCoreApplication::translate("CKravonaView", "上升行数: %1").arg(st.rowsRaised)});
    return lines;
}

void DrawGame(QPainter& p, const CKravonaDoc& doc, int cell)
{
    const int sideX = (theSettings.Width + 1) * cell;
    DrawBoard(p, doc.board, QPoint(0, 0), QPoint(sideX, 0), cell);

    p.setPen(kText);
    p.setBackground(kBackground);
    p.setBackgroundMode(Qt::OpaqueMode);
    // drawText takes the baseline while PanelLine gives the top edge, hence the ascent is added.
    const int ascent = QFontMetrics(p.font()).ascent();
    for (const PanelLine& line : PanelLines(doc.lineStats, cell))
        p.drawText(sideX, line.y + ascent, line.text);
    // Only the mode is put back; the pen and the background colour stay as set above.
    p.setBackgroundMode(Qt::TransparentMode);
}
