#include "app/game_painter.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "document/kravona_doc.h"
#include "engine/settings.h"

namespace {

const QColor kEmptyCell(0, 128, 128);
const QColor kFilledCell(128, 255, 128);
const QColor kPieceCell(255, 255, 0);
const QColor kCellFrame(200, 200, 200);
const QColor kSpawnLine(255, 0, 0);
const QColor kText(255, 255, 255);

// A cell filled in its colour inside a one-pixel grey frame.
void FramedCell(QPainter& p, int x, int y, const QColor& fill)
{
    p.fillRect(x, y, kCellSize, kCellSize, kCellFrame);
    p.fillRect(x + 1, y + 1, kCellSize - 2, kCellSize - 2, fill);
}

}  // namespace

void DrawPiece(QPainter& p, const CPiece& piece, QPoint at)
{
    const uint8_t* mask = ShapeTable[piece.type][piece.rotation];
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 4; ++j)
            if (mask[r * 4 + j])
                FramedCell(p, at.x() + kCellSize * j, at.y() + kCellSize * r, kPieceCell);
}

void DrawBoard(QPainter& p, const CBoard& board, QPoint boardAt, QPoint nextAt)
{
    const int width = theSettings.Width;
    const int rows = board.lastRow + 1;
    // Empty cells have no frame, so the empty board is one teal area.
    p.fillRect(boardAt.x(), boardAt.y(), width * kCellSize, rows * kCellSize, kEmptyCell);
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j < width; ++j)
            if (board.grid[r][j])
                FramedCell(p, boardAt.x() + kCellSize * j, boardAt.y() + kCellSize * r, kFilledCell);
    // The line's end point is not part of it, as with a drawn line.
    p.fillRect(boardAt.x(), boardAt.y() + kSpawnRows * kCellSize, kCellSize * width, 1, kSpawnLine);
    DrawPiece(p, board.current,
              QPoint(boardAt.x() + kCellSize * board.current.column, boardAt.y() + kCellSize * board.current.row));
    DrawPiece(p, board.next, nextAt);
}

void DrawGame(QPainter& p, const CKravonaDoc& doc)
{
    const int sideX = (theSettings.Width + 1) * kCellSize;
    DrawBoard(p, doc.board, QPoint(0, 0), QPoint(sideX, 0));

    p.setPen(kText);
    p.setBackground(kBackground);
    p.setBackgroundMode(Qt::OpaqueMode);
    const int ascent = QFontMetrics(p.font()).ascent();
    auto text = [&](int y, const QString& s) { p.drawText(sideX, y + ascent, s); };

    const LineStats& st = doc.lineStats;
    text(4 * kCellSize + 30, QCoreApplication::translate("CKravonaView", "总行消除: %1").arg(TotalRowsCleared(st)));
    for (int k = 1; k <= 4; ++k)
        text(60 + 30 * (k - 1) + 4 * kCellSize, QCoreApplication::translate("CKravonaView", "%1行消除: %2").arg(k).arg(st.placements[k]));
    text(4 * kCellSize + 180, QCoreApplication::translate("CKravonaView", "上升行数: %1").arg(st.rowsRaised));
    p.setBackgroundMode(Qt::TransparentMode);
}
