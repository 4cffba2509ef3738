// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/random.h"

namespace krv {
namespace {
thread_local uint32_t state = 1;
thread_local uint64_t calls = 0;
}  // namespace

void Srand(uint32_t seed) { state = seed; }

int Rand()
{
    state = state * 214013u + 2531011u;
    ++calls;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void SkipRand(uint64_t n)
{
    // The step x -> a x + c applied n times is again such a map; compose by squaring.
    uint32_t a = 214013u, c = 2531011u;
    uint32_t mulTotal = 1u, addTotal = 0u;
    for (uint64_t k = n; k; k >>= 1) {
        if (k & 1) {
            mulTotal *= a;
            addTotal = addTotal * a + c;
        }
        c = c * a + c;
        a *= a;
    }
    state = state * mulTotal + addTotal;
    calls += n;
}

uint64_t RandCalls() { return calls; }
uint32_t RandState() { return state; }

}  // namespace krv
