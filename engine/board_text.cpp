// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/board_text.h"

#include <cstring>
#include <sstream>

#include "engine/settings.h"

bool ParseBoardText(const std::string& text, BoardText& out, std::string& error)
{
    // Cleared first and filled only at the end, so a failed parse leaves `out` empty.
    out = BoardText{};
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(in, line)) {
        // getline removes only the newline; text with CRLF line ends would otherwise fail the
        // character check.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        rows.push_back(line);
    }
    // Only blank lines at the end go. One at the start or in the middle stays in `rows` and is
    // reported as not rectangular.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    if (rows.empty()) {
        error = "the board is empty: give Height lines of Width characters, '#' filled and '.' empty";
        return false;
    }
    const size_t width = rows.front().size();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != width) {
            error = "the board is not rectangular: line " + std::to_string(r + 1) + " has " +
                    std::to_string(rows[r].size()) + " characters, line 1 has " + std::to_string(width);
            return false;
        }
        const size_t bad = rows[r].find_first_not_of("#.");
        if (bad != std::string::npos) {
            error = "line " + std::to_string(r + 1) + " of the board has '" + rows[r][bad] +
                    "'; only '#' (filled) and '.' (empty) are allowed";
            return false;
        }
    }
    // These limits keep the text inside the grid: 20 columns, and 40 rows plus the 4 spawn rows
    // make kGridRows. LoadBoardText does not check them again.
    if (width < 4 || width > 20) {
        error = "the board is " + std::to_string(width) + " columns wide; the width must be 4 to 20";
        return false;
    }
    if (rows.size() < 4 || rows.size() > 40) {
        error = "the board has " + std::to_string(rows.size()) + " rows; the height must be 4 to 40";
        return false;
    }
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(rows.size());
    out.rows = std::move(rows);
    return true;
}

void LoadBoardText(const BoardText& text, CBoard& board)
{
    // Set before SetDimensions, which derives lastRow and the spawn column from them. The change
    // is to the global settings and outlasts the call.
    theSettings.Width = text.width;
    theSettings.Height = text.height;
    board.SetDimensions();
    board.ClearGrid();
    // Text row 0 lands in grid row 4; with 20 rows the last one lands in row 23, which is lastRow.
    for (int r = 0; r < text.height; ++r)
        for (int c = 0; c < text.width; ++c)
            board.grid[r + kSpawnRows][c] = text.rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#';
}

CBoard BoardFromRows(const std::vector<std::string>& rows)
{
    // Nothing is checked here: the rows must be as long as the first and fit the grid. Like
    // LoadBoardText, this changes the global Width and Height.
    BoardText text;
    text.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    text.height = static_cast<int>(rows.size());
    text.rows = rows;
    CBoard board{};
    board.current = CPiece{0, 0, 0, 0};
    board.next = CPiece{0, 0, 0, 0};
    LoadBoardText(text, board);
    return board;
}

std::vector<std::string> PlayingFieldRows(const CBoard& board)
{
    std::vector<std::string> rows;
    // The height comes from the board but the width from the current settings, so
    // theSettings.Width must be the one the board was filled with.
    for (int r = kSpawnRows; r <= board.lastRow; ++r) {
        std::string line(static_cast<size_t>(theSettings.Width), '.');
        for (int c = 0; c < theSettings.Width; ++c)
            if (board.grid[r][c])
                line[static_cast<size_t>(c)] = '#';
        rows.push_back(line);
    }
    return rows;
}
