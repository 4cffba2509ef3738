// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include <QColor>
#include <QPoint>
#include <QString>

class QPainter;
class CBoard;
class CPiece;
class CKravonaDoc;
struct LineStats;

// The picture of the game, in pixels of the view: 20-pixel cells (smaller
// ones only when the board would not fit the screen), the board at the left
// edge and the side panel one cell to its right.
inline constexpr int kCellSize = 20;
// The cell size that lets `rows` rows fit in `room` pixels of height: 20
// when they fit, else the largest that does, but never below 4.
int CellSizeToFit(int rows, int room);
// Room for the side panel beyond the board.
inline constexpr int kPanelWidth = 150;
// What the view shows around the board and the panel's texts.
inline const QColor kBackground(0, 128, 96);

// One text of the side panel: its top edge below the panel's top, and the text.
struct PanelLine {
    int y;
    QString text;
};
std::vector<PanelLine> PanelLines(const LineStats& stats, int cell = kCellSize);

void DrawGame(QPainter& p, const CKravonaDoc& doc, int cell = kCellSize);
void DrawBoard(QPainter& p, const CBoard& board, QPoint boardAt, QPoint nextAt, int cell = kCellSize);
void DrawPiece(QPainter& p, const CPiece& piece, QPoint at, int cell = kCellSize);
// Outlines of board cells (grid row, column) over a board drawn at `boardAt`.
void DrawOutline(QPainter& p, const std::vector<std::array<int32_t, 2>>& cells, const QColor& color, QPoint boardAt,
                 int cell = kCellSize);
// The colours of a candidate pair's outlines: its first placement's, its second's.
inline const QColor kFirstOutline(255, 255, 0);
inline const QColor kSecondOutline(255, 64, 255);
