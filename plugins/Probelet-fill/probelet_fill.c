/* SPDX-License-Identifier: MIT */
/* Probelet-fill: a low stack without holes. */
#include "kravona/plugin.h"

/* "严密填充" in code page 936. */
static const char name[] = "\xD1\xCF\xC3\xDC\xCC\xEE\xB3\xE4";

KRAVONA_EXPORT const char* GetName(void) { return name; }

/* For each column, t is the number of empty cells above its topmost block, and every empty cell
   below that block is a hole. The column with the least room sets clearance. If that is 6 and
   there is one hole, the score is 25 * 6 - 5 = 145 before clears. An empty column has t equal to
   height and adds no holes. */
KRAVONA_EXPORT int32_t Evaluate(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                                int32_t secondCleared, int32_t lowestHeight)
{
    (void)lowestHeight;
    int32_t clearance = 999;
    int32_t holes = 0;
    for (int32_t x = 0; x < width; ++x) {
        int32_t t = 0;
        while (t < height && !cells[20 * t + x])
            ++t;
        for (int32_t r = t + 1; r < height; ++r)
            holes += !cells[20 * r + x];
        if (t < clearance)
            clearance = t;
    }
    return 25 * clearance - 5 * holes + secondCleared + 2 * firstCleared;
}

_Static_assert(_Generic(&GetName, KravonaGetNameFn: 1, default: 0), "GetName has the wrong type");
_Static_assert(_Generic(&Evaluate, KravonaEvaluateFn: 1, default: 0), "Evaluate has the wrong type");
