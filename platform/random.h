// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

// The C run-time generator the game has always used: the same numbers for the
// same seed on every machine. One sequence per thread, so searches and games
// on other threads never disturb each other.
namespace krv {

constexpr int kRandMax = 32767;

void Srand(uint32_t seed);
int Rand();

// Draws n numbers and discards them, in O(log n) steps.
void SkipRand(uint64_t n);

// Numbers drawn on this thread since it started (never reset by Srand).
uint64_t RandCalls();

// The generator's raw state, to compare two stretches of draws.
uint32_t RandState();

}  // namespace krv
