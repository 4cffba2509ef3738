#pragma once
#include <QColor>
#include <QPoint>

class QPainter;
class CBoard;
class CPiece;
class CKravonaDoc;

// The picture of the game, in pixels of the view: 20-pixel cells, the board
// at the left edge and the side panel one cell to its right.
inline constexpr int kCellSize = 20;
// Room for the side panel beyond the board.
inline constexpr int kPanelWidth = 150;
// What the view shows around the board and the panel's texts.
inline const QColor kBackground(0, 128, 96);

void DrawGame(QPainter& p, const CKravonaDoc& doc);
void DrawBoard(QPainter& p, const CBoard& board, QPoint boardAt, QPoint nextAt);
void DrawPiece(QPainter& p, const CPiece& piece, QPoint at);
