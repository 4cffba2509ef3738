// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "autoplay/placement_step.h"
#include "engine/settings.h"

class CKravonaDoc;
class LinearEvaluator;

// One seeded game played by the automatic player in the extremely fast mode,
// exactly as the program plays it: the real new game and fast-play run.
struct PlayOptions {
    uint32_t seed = 0;
    int32_t pieces = 1000;  // stop after this many placements
    Settings settings;      // board size, rules, evaluator kind, shape switches, display interval
    std::atomic<long long>* progress = nullptr;  // placements are added here as the game goes
    const LinearEvaluator* linear = nullptr;     // when set, plays with it instead of the evaluator kind
    const PlacementObserver* placed = nullptr;   // when set, told of every placement as it is made
};

struct PlayResult {
    uint32_t seed = 0;
    int32_t placements = 0;
    int32_t cleared[5] = {};
    int32_t rowsRaised = 0;
    int32_t lines = 0;
    bool gameOver = false;
    uint64_t randCalls = 0;
    std::vector<std::string> board;
    char currentType = '?';
    int32_t currentRotation = 0, currentColumn = 0, currentRow = 0;
    char nextType = '?';
    double seconds = 0;
    double placementsPerSecond = 0;
};

// The settings a seeded game is played with: these, with the automatic
// player on in the extremely fast mode.
Settings FastPlaySettings(Settings settings);

// A seeded game's new game: the document's own, with the clock reading
// `seed`. With the automatic player on, it plays the fast-play run.
void NewSeededGame(CKravonaDoc& doc, uint32_t seed);

// Plays on the calling thread, which gets its own settings, clock and
// generator for the game. Stops early when `stop` becomes true (checked at
// the run's display points).
PlayResult PlayGame(const PlayOptions& options, const std::atomic<bool>* stop);

nlohmann::ordered_json ToJson(const PlayResult& result);
