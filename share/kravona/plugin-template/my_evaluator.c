/* SPDX-License-Identifier: MIT
 *
 * A starting point for a Kravona evaluator: fewer holes, a lower and
 * flatter stack, and cleared rows are better. Change the weights, or the
 * whole function, and compare it with the built-in evaluators:
 *   kravona-cli arena --plugins build --width 6 --height 10 --games 100
 * A loaded plug-in is never called from two threads at once, and the arena
 * loads a fresh copy for every game, so static variables are safe. Only a
 * score above -100000 can be chosen. Helper functions stay static: the
 * header declares the two exports, and any other function without a
 * declaration is refused as a likely misspelling. */
#include <kravona/plugin.h>

KRAVONA_EXPORT const char* GetName(void)
{
    return "My evaluator";
}

KRAVONA_EXPORT int32_t Evaluate(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                                int32_t secondCleared, int32_t lowestHeight)
{
    (void)lowestHeight;
    int32_t holes = 0, aggregate = 0, bumpiness = 0, previous = -1;
    for (int32_t x = 0; x < width; ++x) {
        int32_t top = 0; /* first filled row from the top, height when empty */
        while (top < height && !cells[20 * top + x])
            ++top;
        for (int32_t r = top; r < height; ++r)
            holes += !cells[20 * r + x];
        const int32_t columnHeight = height - top;
        aggregate += columnHeight;
        if (previous >= 0)
            bumpiness += columnHeight > previous ? columnHeight - previous : previous - columnHeight;
        previous = columnHeight;
    }
    return 100 * (firstCleared + secondCleared) - 50 * holes - 5 * aggregate - 3 * bumpiness;
}
