// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <random>

#include "engine/board.h"

// Random positions for the differential tests: stacks with holes and
// overhangs, sometimes a full row or a cell in the spawn zone, a falling piece
// somewhere it fits, a random next piece. Sets Width, Height and ShapeDisable
// of the settings (at least one shape stays enabled) and returns the board.
// NearlyFullRows stacks rows that lack one cell each; Tall stacks reach the
// top of the playing field.
enum class Stack { Any, NearlyFullRows, Tall };
CBoard RandomPosition(std::mt19937& rng, Stack kind = Stack::Any);

// True when every cell of the piece lies on an empty cell of the board.
bool PieceFree(const CBoard& board, const CPiece& piece);
