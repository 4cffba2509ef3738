// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <set>
#include <utility>
#include <vector>

#include "lab/arena_log.h"

// The arena's games in the order its threads take them: one queue for all
// threads, seed by seed, every contestant on each seed, so no thread waits
// for the others between contestants and a stopped run leaves the
// contestants with nearly the same seeds. Games in `done` (contestant,
// seed), those of a run being resumed, are left out.
struct QueuedGame {
    int contestant;
    long long seed;
};

inline std::vector<QueuedGame> GameQueue(SeedRange seeds, int contestants,
                                         const std::set<std::pair<int, long long>>& done)
{
    std::vector<QueuedGame> queue;
    for (long long s = seeds.first; s <= seeds.last; ++s)
        for (int c = 0; c < contestants; ++c)
            if (!done.count({c, s}))
                queue.push_back({c, s});
    return queue;
}
