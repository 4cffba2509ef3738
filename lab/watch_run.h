// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "lab/run_reader.h"
#include "lab/watched_game.h"

// An arena run to pick a game from: one --jsonl file, or the shard files of
// one run, read with the run files' own reader.
struct WatchRun {
    std::vector<std::string> files;
    ArenaRun run;  // with every game line in full
};

// Refusals of a run or of a game in it: one line, naming the file.
struct WatchRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws WatchRefused for a file that is not a run file, for files that are
// not parts of one run, and for a run without games.
WatchRun ReadWatchRun(const std::vector<std::string>& files);

// The contestant of the header with this label ("0", "L1", ...); -1 when none.
int ContestantOf(const WatchRun& run, const std::string& label);

// The game of `seed` played by the contestant labelled `label`, as the run
// played it: its rules from the header, the seed and the evaluator. A
// plug-in contestant must be the plug-in in its slot now (the same SHA-256);
// a built-in one needs its slot empty; a linear one reads its weights file,
// which must still hold the weights the run played. Throws WatchRefused.
struct WatchedRunGame {
    WatchSpec spec;
    Json line;          // the run's game line
    std::string label;  // as the header names the contestant
    std::string evaluator;  // its name
};
WatchedRunGame GameOfRun(const WatchRun& run, long long seed, const std::string& label);
