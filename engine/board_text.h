// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "engine/board.h"

// The playing field as text: one line per row, top row first, '#' filled and
// '.' empty. Used by the headless tool and by tests.

struct BoardText {
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;
};

// Reads the text; on a problem returns false with a message naming it.
// Widths 4 to 20 and heights 4 to 40 only; blank lines at the end are ignored.
bool ParseBoardText(const std::string& text, BoardText& out, std::string& error);

// Sets Width and Height of the settings from the text, dimensions the board
// and fills its playing field (grid rows 4 to lastRow); the spawn zone is
// left empty. The pieces stay as they are except that `current` is moved to
// the spawn point.
void LoadBoardText(const BoardText& text, CBoard& board);

// The same for tests: rows as given, widths and heights as the rows say.
CBoard BoardFromRows(const std::vector<std::string>& rows);

// The playing field of a board (grid rows 4 to lastRow) as text rows.
std::vector<std::string> PlayingFieldRows(const CBoard& board);
