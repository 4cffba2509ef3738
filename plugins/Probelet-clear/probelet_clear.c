/* SPDX-License-Identifier: MIT */
/* Probelet-clear: clearing rows, then a low stack. */
#include "kravona/plugin.h"

/* "能消就消" in code page 936. */
static const char name[] = "\xC4\xDC\xCF\xFB\xBE\xCD\xCF\xFB";

KRAVONA_EXPORT const char* GetName(void) { return name; }

/* Counts the empty rows above the first row holding a block, then adds 4 per firstCleared and 2
   per secondCleared. Rows lie 20 cells apart whatever the width. With 6 empty rows and one first
   clear the score is 10; an empty field gives t equal to height. */
KRAVONA_EXPORT int32_t Evaluate(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                                int32_t secondCleared, int32_t lowestHeight)
{
    (void)lowestHeight;
    int32_t t = 0;
    for (; t < height; ++t) {
        int32_t x = 0;
        while (x < width && !cells[20 * t + x])
            ++x;
        if (x < width)
            break;
    }
    return t + 4 * firstCleared + 2 * secondCleared;
}

/* The selection yields 1 only for the exact function pointer type, so a signature that differs
   from the header stops the build. */
_Static_assert(_Generic(&GetName, KravonaGetNameFn: 1, default: 0), "GetName has the wrong type");
_Static_assert(_Generic(&Evaluate, KravonaEvaluateFn: 1, default: 0), "Evaluate has the wrong type");
