#include "ai/evaluator.h"

#include "engine/settings.h"

namespace {

constexpr int32_t ClearBonus[5] = {0, -300, 5000, 7500, 10000};
constexpr int32_t RowHolePenalty[5] = {0, -200, -400, -1000, -6000};

int32_t Positive(int32_t v) { return v > 0 ? v : 0; }
int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

int32_t EvaluateStandard(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t /*lowestHeight*/)
{
    const int32_t W = theSettings.Width;
    const int32_t L = board.lastRow;

    // colTop is a row index from the top: smaller means taller.
    int32_t colTop[kGridCols] = {};
    int32_t topHoleRow[kGridCols] = {};
    int32_t rowHoles[kGridRows] = {};
    int32_t stackTop = L + 1;
    for (int32_t x = 0; x < W; ++x) {
        colTop[x] = L + 1;
        topHoleRow[x] = -1;
        for (int32_t r = 0; r <= L; ++r) {
            if (board.grid[r][x]) {
                if (colTop[x] > L)
                    colTop[x] = r;
            } else if (r > colTop[x]) {
                ++rowHoles[r];
                if (topHoleRow[x] < 0)
                    topHoleRow[x] = r;
            }
        }
        if (colTop[x] < stackTop)
            stackTop = colTop[x];
    }

    int32_t score = 100 * stackTop;

    for (int32_t r = 0; r <= L; ++r)
        score += RowHolePenalty[rowHoles[r] < 4 ? rowHoles[r] : 4];

    for (int32_t x = 0; x < W; ++x)
        if (topHoleRow[x] >= 0)
            score -= 20 * (topHoleRow[x] - colTop[x]);

    // The wall pairs only cost when the wall column is the lower one.
    score -= 20 * Positive(colTop[0] - colTop[1]);
    for (int32_t x = 2; x <= W - 2; ++x)
        score -= 20 * Abs(colTop[x] - colTop[x - 1]);
    score -= 20 * Positive(colTop[W - 1] - colTop[W - 2]);

    for (int32_t x = 1; x <= W - 2; ++x) {
        const int32_t a = colTop[x - 1] - colTop[x];
        const int32_t b = colTop[x + 1] - colTop[x];
        if (a > 2 && b > 2)
            score -= 25 * (a - 2) * (b - 2);
        else if (a < -2 && b < -2)
            score -= 50 * (-a - 2) * (-b - 2);
    }

    if (colTop[0] - colTop[1] > 1)
        score -= 50 * (colTop[0] - colTop[1]);
    if (colTop[W - 1] - colTop[W - 2] > 1)
        score -= 50 * (colTop[W - 1] - colTop[W - 2]);

    return score + ClearBonus[firstCleared] + ClearBonus[secondCleared];
}
