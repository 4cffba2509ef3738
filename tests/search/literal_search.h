#pragma once
#include <cstdint>

#include "engine/board.h"

// The search exactly as first written: four board copies, the board's own
// operations for every turn, slide, drop and lock, and EvaluateSelected for
// every pair. Slow and obviously right; the fast search must agree with it on
// the plan, on the number of numbers drawn and on the generator state.
void LiteralPlacementSearch(const CBoard& live, int32_t& columnOffset, int32_t& rotationCode);
