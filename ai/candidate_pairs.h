// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ai/placement_search.h"
#include "engine/board.h"
#include "engine/settings.h"

class LinearEvaluator;

// The pairs of placements the search weighs, best first, for showing why an
// evaluator plays what it plays. Every pair is scored in the board's order,
// as the search without bounds scores them, and the list is that order sorted
// by score, stable: equal scores keep the order in which the search met them,
// so the first entry is the pair whose first placement the search plans.

// What scores the pairs: an evaluator kind as the search uses it (the kind's
// plug-in when its slot is loaded, the Orvane attack giving way to Orvane on a
// low stack without one), its built-in evaluator only, or a linear evaluator.
struct CandidateEvaluator {
    EvaluatorKind kind = EvaluatorKind::kStandard;
    bool builtIn = false;                     // the kind's built-in evaluator even when a plug-in fills its slot
    const LinearEvaluator* linear = nullptr;  // when set, scores instead of the kind
};

struct CandidatePair {
    MovePlan first;   // the falling piece, as PlacementSearch plans it
    MovePlan second;  // the next piece from its spawn point: column minus the spawn column, and its turns
    int32_t score;    // of the board after both placements and their clearing
    int32_t firstCleared;   // rows the first placement cleared (with any full rows the board came with)
    int32_t secondCleared;  // rows the second placement cleared
};

// The score the search starts from: it plans a pair only when its score is
// above this, and plans {0, 0} when no pair is.
inline constexpr int32_t kSearchStartScore = -100000;

// The `count` best pairs of `live` (all when fewer keep the game going). A
// pair given by rotation codes whose cells equal those of a pair listed
// before it is the same move and is listed once. Draws no random number and
// calls the plug-ins of the calling thread (see FreshPluginInstances).
std::vector<CandidatePair> BestPairs(const CBoard& live, const CandidateEvaluator& evaluator, size_t count);

// The same on a thread of its own, with the calling thread's settings and a
// fresh instance of the plug-in it scores with (loaded from the slot's
// private copy), so that neither the random sequence nor a plug-in instance
// of a game in progress sees anything of it. Throws PluginCopyError when the
// instance cannot be made.
std::vector<CandidatePair> BestPairsApart(const CBoard& live, const CandidateEvaluator& evaluator, size_t count);

// Whether `evaluator` scores `live` with a plug-in, and with which kind it
// scores (the search's rule for the Orvane attack applied).
EvaluatorKind CandidateKind(const CBoard& live, const CandidateEvaluator& evaluator);
bool CandidateUsesPlugin(const CBoard& live, const CandidateEvaluator& evaluator);
