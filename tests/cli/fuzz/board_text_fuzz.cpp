// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary standard input for the board text of kravona-cli plan and
// evaluate: a refusal names its problem; an accepted board loads as read,
// is scored by every built-in evaluator and planned for as plan does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ai/placement_search.h"
#include "ai/plugins.h"
#include "engine/board_text.h"
#include "engine/settings.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    theSettings = Settings{};
    const std::string text(reinterpret_cast<const char*>(data), size);
    BoardText read;
    std::string error;
    if (!ParseBoardText(text, read, error)) {
        Check(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    Check(read.width >= 4 && read.width <= 20 && read.height >= 4 && read.height <= 40);
    Check(read.rows.size() == static_cast<size_t>(read.height));
    for (const std::string& row : read.rows)
        Check(row.size() == static_cast<size_t>(read.width) && row.find_first_not_of("#.") == std::string::npos);

    CBoard board{};
    board.current = CPiece{static_cast<int32_t>(size % kPieceTypeCount), 0, 0, 0};
    board.next = CPiece{static_cast<int32_t>(size / kPieceTypeCount % kPieceTypeCount), 0, 0, 0};
    LoadBoardText(read, board);
    Check(theSettings.Width == read.width && theSettings.Height == read.height);
    Check(PlayingFieldRows(board) == read.rows);
    for (int kind = 0; kind < 3; ++kind)
        EvaluateSelected(kind, board, 0, 0, LowestHeight(board));

    CPiece above = board.current;
    --above.row;
    if (board.Fits(above, kDirDown)) {
        const MovePlan plan = PlacementSearch(board);
        Check(plan.rotationCode >= 0 && plan.rotationCode <= 3);
        Check(board.current.column + plan.columnOffset >= -3 && board.current.column + plan.columnOffset < read.width);
    }
    return 0;
}
