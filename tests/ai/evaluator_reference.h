// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "engine/board.h"

namespace reference {

// All three share one signature, so tests can call them just like the built-in evaluators;
// Standard ignores lowestHeight, the other two use it.
int32_t Standard(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);
int32_t Orvane(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);
int32_t OrvaneAttack(const CBoard& board, int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);

}  // namespace reference
