/* SPDX-License-Identifier: GPL-3.0-or-later */
/* A plug-in for the loading tests. Compile definitions choose what it gets
 * wrong: FIXTURE_NO_GETNAME, FIXTURE_NO_EVALUATE, FIXTURE_NULL_NAME, or a
 * name of FIXTURE_NAME_LENGTH bytes instead of FIXTURE_NAME. */
#include <string.h>

#include "kravona/plugin.h"

#ifndef FIXTURE_SCORE
#define FIXTURE_SCORE 0
#endif

/* What the last Evaluate call received, for the test to read back. */
struct FixtureCall {
    const uint8_t* cells;
    int32_t width, height, firstCleared, secondCleared, lowestHeight;
    uint8_t bottomLeft;
};
KRAVONA_EXPORT struct FixtureCall FixtureLastCall;

#ifndef FIXTURE_NO_GETNAME
KRAVONA_EXPORT const char* GetName(void)
{
#if defined(FIXTURE_NULL_NAME)
    return 0;
#elif defined(FIXTURE_NAME_LENGTH)
    static char name[FIXTURE_NAME_LENGTH + 1];
    memset(name, 'n', FIXTURE_NAME_LENGTH);
    name[0] = 'L';
    name[FIXTURE_NAME_LENGTH - 1] = 'z';
    return name;
#else
    return FIXTURE_NAME;
#endif
}
#endif

#ifndef FIXTURE_NO_EVALUATE
KRAVONA_EXPORT int32_t Evaluate(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                                int32_t secondCleared, int32_t lowestHeight)
{
    struct FixtureCall call = {cells, width, height, firstCleared, secondCleared, lowestHeight,
                               cells[20 * (height - 1)]};
    FixtureLastCall = call;
    return FIXTURE_SCORE;
}
#endif
