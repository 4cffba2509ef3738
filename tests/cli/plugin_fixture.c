/* SPDX-License-Identifier: GPL-3.0-or-later */
/* Plug-ins for the kravona-cli tests. Compile definitions choose what each does:
 * FIXTURE_COUNTER   its scores depend on a static count of its calls, as a
 *                   plug-in written to the one-caller promise may do;
 * FIXTURE_SLEEP_MS  writes "evaluating" on standard error at its first call
 *                   and then takes this long over every call;
 * FIXTURE_SEGV, FIXTURE_ABORT  crash in their first call;
 * FIXTURE_OVERFLOW  recurses in its first call until the stack runs out;
 * FIXTURE_GETNAME_SEGV, FIXTURE_CONSTRUCTOR_SEGV  crash in GetName, or in
 *                   the library's constructor while the loader opens it;
 * FIXTURE_THREAD_SEGV  its first call starts a thread that crashes, and
 *                   waits for it;
 * FIXTURE_KEEPS_THREAD  its first call starts a thread that runs on;
 * FIXTURE_JOINS_THREAD  its first call runs a thread and waits for it to end;
 * FIXTURE_PRINTS    writes to its standard output when loaded and in calls;
 * FIXTURE_EXIT      calls exit(0) in its first call;
 * FIXTURE_TRUNCATES_ITSELF  empties the file named by $FIXTURE_ORIGINAL as
 *                   its constructor runs (the file rewritten while it loads)
 *                   and then reads data that lies late in the file. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "kravona/plugin.h"

/* Unmapped, read at run time: the compiler cannot drop the faulting access,
 * and, not being null, the sanitizers do not stop the access before it faults. */
static int* volatile nowhere = (int*)64;

KRAVONA_EXPORT const char* GetName(void)
{
#if defined(FIXTURE_GETNAME_SEGV)
    return (const char*)(long)*nowhere;
#else
    return FIXTURE_NAME;
#endif
}

#if defined(FIXTURE_CONSTRUCTOR_SEGV)
__attribute__((constructor)) static void Crash(void) { *nowhere = 1; }
#endif

#if defined(FIXTURE_PRINTS)
__attribute__((constructor)) static void Hello(void) { printf("loaded {\"not\": json}\n"); }
#endif

#if defined(FIXTURE_TRUNCATES_ITSELF)
/* Pages of the file the loader maps but nothing reads before Evaluate. */
static const volatile unsigned char lateData[1 << 16] = {[(1 << 16) - 1] = 7};
__attribute__((constructor)) static void Truncate(void)
{
    const char* original = getenv("FIXTURE_ORIGINAL");
    if (original)
        truncate(original, 0);
}
#endif

#if defined(FIXTURE_OVERFLOW)
static volatile int bottom; /* never set: the recursion has no end */
static int32_t Deeper(volatile const char* above)
{
    if (bottom)
        return 0;
    volatile char frame[256];
    frame[0] = above ? above[0] : 1;
    return Deeper(frame) + frame[1];
}
#endif

#if defined(FIXTURE_THREAD_SEGV) || defined(FIXTURE_KEEPS_THREAD) || defined(FIXTURE_JOINS_THREAD)
static volatile int spins;
static void* Work(void* arg)
{
    (void)arg;
#if defined(FIXTURE_THREAD_SEGV)
    *nowhere = 1;
#elif defined(FIXTURE_KEEPS_THREAD)
    for (;;) {
        const struct timespec pause = {0, 1000000L};
        nanosleep(&pause, 0);
        ++spins;
    }
#else
    ++spins;
#endif
    return 0;
}
#endif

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
#elif defined(FIXTURE_OVERFLOW)
    score += Deeper(0);
#elif defined(FIXTURE_THREAD_SEGV)
    pthread_t thread;
    pthread_create(&thread, 0, Work, 0);
    pthread_join(thread, 0);
#elif defined(FIXTURE_KEEPS_THREAD)
    static int started;
    if (!started) {
        started = 1;
        pthread_t thread;
        pthread_create(&thread, 0, Work, 0);
        pthread_detach(thread);
    }
#elif defined(FIXTURE_JOINS_THREAD)
    static int started;
    if (!started) {
        started = 1;
        pthread_t thread;
        pthread_create(&thread, 0, Work, 0);
        pthread_join(thread, 0);
    }
#elif defined(FIXTURE_PRINTS)
    static int calls;
    if (calls++ % 100 == 0) {
        printf("evaluating {\"a\": 1}\n");
        fflush(stdout);
        write(1, "raw\n", 4);
    }
#elif defined(FIXTURE_EXIT)
    exit(0);
#elif defined(FIXTURE_TRUNCATES_ITSELF)
    score += lateData[sizeof lateData - 1];
#endif
    return score;
}
