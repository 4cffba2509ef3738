// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include "ai/linear_evaluator.h"

// The log tune --log appends to, one JSON line per finished generation:
//   {"generation", "seeds": [first, last], "best", "mean", "meanWeightsScore",
//    "seconds", "bestWeights", "weights", "sigma"}
// where the weights are objects of every feature's name. A log may hold
// more than one run: a fresh run appends to the log it is given.

struct TuneGeneration {
    int run = 0;         // 0 for the log's first run; one more each time the generations start again
    int generation = 0;  // 1-based, within its run
    long long firstSeed = 0, lastSeed = 0;  // of its games
    double best = 0;              // the best candidate's mean lines per game
    double mean = 0;              // the mean of every candidate's
    double meanWeightsScore = 0;  // that of the distribution's mean, the first candidate
    double seconds = 0;
    LinearWeights bestWeights{};  // the best candidate's
    LinearWeights weights{};      // the distribution's mean after the generation: what the run hands out
    LinearWeights sigma{};        // its spread after the generation
};

struct TuneLogRead {
    std::vector<TuneGeneration> generations;  // in file order
    bool tornTail = false;                    // a last line cut short (a run killed while writing it), left out
    std::string error;                        // one line; empty when the log was read
    bool Ok() const { return error.empty(); }
};

// Lines of a log are far below this; longer ones are refused.
inline constexpr size_t kTuneLogLineLimit = 1 << 16;

// Reads a log, which must be a regular file. Anything but a torn last line
// that is no generation is refused, naming the file and line; a file whose
// first line is none is "not a tune log".
TuneLogRead ReadTuneLog(const std::string& path);
