// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/linear_evaluator.h"
#include "lab/game_options.h"

struct TuneConfig {
    int population = 50;
    int generations = 40;
    int games = 20;
    int pieces = 1000000;
    long long seed = 1;
    double eliteShare = 0.2;
    double sigma = 1.0;
    double noise = 0.04;
    std::string start = "zeros";
    std::string out = "tuned.weights";
    std::string log = "tune.jsonl";
    std::string checkpoint = "tune-checkpoint.json";
    GameOptions game;
};

// Where a run stands after its last finished generation, plus the games of
// the generation in progress that already finished (-1: not played yet).
struct TuneState {
    int generation = 0;
    LinearWeights mean{}, sigma{};
    std::vector<std::vector<long long>> lines;
    double seconds = 0;
};

// A generation's games are held as one table (and written to every
// checkpoint); past this many it would not fit in a sound share of memory.
inline constexpr long long kMaxTuneGamesPerGeneration = 1000000;

// Weights and spreads stay within this, so that the elite mean and variance
// of any population cannot overflow and every candidate stays finite.
inline constexpr double kTuneWeightLimit = 1e150;

// Larger than the checkpoint of the largest generation, written as tune writes it.
inline constexpr size_t kTuneCheckpointLimit = size_t{32} << 20;

// Tuning game seeds from here on; see GameSeed.
inline constexpr unsigned long long kFirstTuneSeed = 3000000000ULL;

// Empty when every weight is finite and within kTuneWeightLimit; else
// "WHAT: feature is not a number within ...".
std::string TuneWeightsProblem(const std::string& what, const LinearWeights& w);

nlohmann::ordered_json WeightsJson(const LinearWeights& w);

std::string TuneCheckpointText(const TuneConfig& c, const TuneState& s);

// Reads a checkpoint whole: its options, passed to checkConfig (which
// throws std::runtime_error to refuse them) before anything depends on
// them, the generation within the run, the weights finite, the table of
// games exactly population x games of -1 or possible line counts. False
// with a one-line error otherwise; c and s are then left as they may be.
using TuneConfigCheck = std::function<void(const TuneConfig&)>;
bool ParseTuneCheckpoint(std::string_view text, TuneConfig& c, TuneState& s, std::string& error,
                         const TuneConfigCheck& checkConfig = {});
