// SPDX-License-Identifier: GPL-3.0-or-later
#include "literal_search.h"

#include "ai/placement_search.h"
#include "ai/plugins.h"

namespace {

// Calls `pair` (first placement, plan, rows cleared by each, board) for every
// pair that keeps the game going, in the search's order.
template <typename Pair, typename First>
void EveryPair(const CBoard& live, First first, Pair pair)
{
    // Each drop runs on a fresh copy, so copy1 and copy3 keep their starting height and can still
    // take the next step right. copy2 is the board after the first piece locks, and each second
    // placement starts from it.
    CBoard copy1, copy2, copy3, copy4;
    int32_t firsts = 0;
    for (int32_t j = 0; j < 4; ++j) {
        copy1 = live;
        if (!copy1.ApplyRotationCode(j))
            continue;
        // Columns are counted from where the live piece stands: three free steps left start the
        // sweep at -3, each step right adds one, and 0 means no slide.
        int32_t offset = 0;
        while (copy1.CanMove(kDirLeft)) {
            copy1.Move(kDirLeft);
            --offset;
        }
        for (;;) {
            copy2 = copy1;
            while (copy2.CanMove(kDirDown))
                copy2.Move(kDirDown);
            int32_t firstCleared = 0;
            // When Advance returns false the placement gets no callback and no number. firsts
            // grows after the inner loops, so each pair carries the index of the latest call to
            // first.
            if (copy2.Advance(firstCleared)) {
                first(copy2);
                for (int32_t i = 0; i < 4; ++i) {
                    copy3 = copy2;
                    if (!copy3.ApplyRotationCode(i))
                        continue;
                    while (copy3.CanMove(kDirLeft))
                        copy3.Move(kDirLeft);
                    for (;;) {
                        copy4 = copy3;
                        while (copy4.CanMove(kDirDown))
                            copy4.Move(kDirDown);
                        int32_t secondCleared = 0;
                        if (copy4.Advance(secondCleared))
                            pair(firsts, MovePlan{offset, j}, firstCleared, secondCleared, copy4);
                        if (!copy3.CanMove(kDirRight))
                            break;
                        copy3.Move(kDirRight);
                    }
                }
                ++firsts;
            }
            if (!copy1.CanMove(kDirRight))
                break;
            copy1.Move(kDirRight);
            ++offset;
        }
    }
}

}  // namespace

// The strict comparison keeps the earliest of equal scores: with 5, 9, 9 the second pair's plan
// stands. The plan stays (0, 0) when no pair beats the starting score.
void LiteralPlacementSearch(const CBoard& live, int32_t& columnOffset, int32_t& rotationCode)
{
    // Both are read once from the live board, so every pair is scored by the same evaluator
    // against the same height.
    const EvaluatorKind kind = SearchEvaluatorKind(live);
    const int32_t lowestHeight = LowestHeight(live);
    int32_t bestScore = -100000;
    MovePlan plan{0, 0};
    EveryPair(live, [](const CBoard&) {},
              [&](int32_t, MovePlan p, int32_t firstCleared, int32_t secondCleared, const CBoard& board) {
                  const int32_t score = EvaluateSelected(kind, board, firstCleared, secondCleared, lowestHeight);
                  if (score > bestScore) {
                      bestScore = score;
                      plan = p;
                  }
              });
    columnOffset = plan.columnOffset;
    rotationCode = plan.rotationCode;
}

LiteralPairs LiteralPairsOf(const CBoard& live)
{
    const EvaluatorKind kind = SearchEvaluatorKind(live);
    const int32_t lowestHeight = LowestHeight(live);
    LiteralPairs out;
    EveryPair(
        live,
        [&](const CBoard& board) {
            ++out.firsts;
            uint64_t digest = 1469598103934665603u;
            // The multiplication wraps at 64 bits and makes cell order count. Equal grids give
            // equal digests; the pieces are left out.
            for (const auto& row : board.grid)
                for (uint8_t cell : row)
                    digest = (digest ^ cell) * 1099511628211u;
            out.boards.push_back(digest);
        },
              [&](int32_t first, MovePlan, int32_t firstCleared, int32_t secondCleared, const CBoard& board) {
                  out.pairs.push_back({first, firstCleared, secondCleared,
                                       EvaluateSelected(kind, board, firstCleared, secondCleared, lowestHeight)});
              });
    return out;
}
