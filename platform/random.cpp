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

uint64_t RandCalls() { return calls; }
uint32_t RandState() { return state; }

void SetRandState(uint32_t s, uint64_t c)
{
    state = s;
    calls = c;
}

}  // namespace krv
