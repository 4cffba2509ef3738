// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

// What the results window and `kravona --chart` draw of one run: an arena
// run (one file or the parts of one run) or a tuning log. Plain data, so that
// the charts know nothing of files and a test can compare every figure with
// the arena's own summary.
struct RunResults {
    enum class Kind { Arena, Tune };
    Kind kind = Kind::Arena;
    std::string title;  // the file's name, or the first part's and how many there are

    // An arena run.
    struct Contestant {
        std::string label, evaluator;
        int games = 0;
        double mean = 0, ciLow = 0, ciHigh = 0;  // bounds NaN below two games
        double median = 0, lowerQuartile = 0, upperQuartile = 0;
        int min = 0, max = 0;
        double gameOverShare = 0, limitShare = 0;
        std::vector<int> sortedLines;  // every game's lines, ascending
    };
    struct Pair {
        int a = 0, b = 0;  // contestants; the difference is a minus b
        int pairs = 0;
        double meanDifference = 0, ciLow = 0, ciHigh = 0;
        int wins = 0, losses = 0, ties = 0;
    };
    std::vector<Contestant> contestants;
    std::vector<Pair> pairs;
    std::vector<long long> seeds;            // every seed some contestant played, ascending
    std::vector<std::vector<int>> linesBySeed;  // [contestant][index into seeds]; -1 when not played
    std::vector<std::pair<long long, long long>> missingSeeds;  // inclusive ranges
    long long expectedSeeds = 0;
    // The files the games came from and the seeds each one holds, to find a game's file again.
    struct Part {
        std::string file;
        long long first = 0, last = -1;
    };
    std::vector<Part> parts;
    // The file that holds a seed's games; empty when none does.
    std::string FileOf(long long seed) const;

    // A tuning log: one entry per finished generation.
    struct Generation {
        int generation = 0;
        double best = 0, mean = 0;
        std::vector<double> weights;  // the mean weights after it, in weightNames order
    };
    std::vector<std::string> weightNames;
    std::vector<Generation> generations;  // of the log's last run
    int tuneRuns = 0;                     // fresh runs appended to the log; the last is shown

    // The display name of a contestant: its label and its evaluator.
    std::string Name(int contestant) const;
    // The contestant with the most lines on seed index i; -1 for a tie or a seed not played by all.
    int Winner(size_t seedIndex) const;
};

// The p-quantile (0..1) of ascending values, interpolated between the two
// nearest ranks, so that p = 0.5 is the median as the arena reports it.
double Quantile(const std::vector<int>& sorted, double p);
