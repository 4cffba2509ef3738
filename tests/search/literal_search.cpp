#include "literal_search.h"

#include "ai/placement_search.h"
#include "ai/plugins.h"

void LiteralPlacementSearch(const CBoard& live, int32_t& columnOffset, int32_t& rotationCode)
{
    const int32_t kind = SearchEvaluatorKind(live);
    const int32_t lowestHeight = LowestHeight(live);
    int32_t bestScore = -100000;
    MovePlan plan{0, 0};
    CBoard copy1, copy2, copy3, copy4;
    for (int32_t j = 0; j < 4; ++j) {
        copy1 = live;
        if (!copy1.ApplyRotationCode(j))
            continue;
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
            if (copy2.Advance(firstCleared)) {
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
                        if (copy4.Advance(secondCleared)) {
                            const int32_t score =
                                EvaluateSelected(kind, copy4, firstCleared, secondCleared, lowestHeight);
                            if (score > bestScore) {
                                bestScore = score;
                                plan = {offset, j};
                            }
                        }
                        if (!copy3.CanMove(kDirRight))
                            break;
                        copy3.Move(kDirRight);
                    }
                }
            }
            if (!copy1.CanMove(kDirRight))
                break;
            copy1.Move(kDirRight);
            ++offset;
        }
    }
    columnOffset = plan.columnOffset;
    rotationCode = plan.rotationCode;
}
