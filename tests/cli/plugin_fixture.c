/* Plug-ins for the kravona-cli tests. Compile definitions choose what each does:
 * FIXTURE_COUNTER   its scores depend on a static count of its calls, as a
 *                   plug-in written to the one-caller promise may do;
 * FIXTURE_SLEEP_MS  writes "evaluating" on standard error at its first call
 *                   and then takes this long over every call;
 * FIXTURE_SEGV, FIXTURE_ABORT  crash in their first call. */
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "kravona/plugin.h"

KRAVONA_EXPORT const char* GetName(void) { return FIXTURE_NAME; }

/* Rows above the highest filled cell: lower stacks score higher. */
static int32_t EmptyRowsOnTop(const uint8_t* cells, int32_t width, int32_t height)
{
    int32_t top = 0;
    for (; top < height; ++top) {
        int32_t x = 0;
        while (x < width && !cells[20 * top + x])
            ++x;
        if (x < width)
            break;
    }
    return top;
}

KRAVONA_EXPORT int32_t Evaluate(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                                int32_t secondCleared, int32_t lowestHeight)
{
    (void)lowestHeight;
    int32_t score = 16 * EmptyRowsOnTop(cells, width, height) + 4 * (firstCleared + secondCleared);
#if defined(FIXTURE_COUNTER)
    static uint32_t calls;
    score += (int32_t)(++calls % 13);
#elif defined(FIXTURE_SLEEP_MS)
    static int announced;
    if (!announced) {
        announced = 1;
        write(2, "evaluating\n", 11);
    }
    const struct timespec pause = {FIXTURE_SLEEP_MS / 1000, (FIXTURE_SLEEP_MS % 1000) * 1000000L};
    nanosleep(&pause, 0);
#elif defined(FIXTURE_SEGV)
    score += *(volatile const int32_t*)(cells - (1 << 30)) + *(volatile const int32_t*)0;
#elif defined(FIXTURE_ABORT)
    abort();
#endif
    return score;
}
