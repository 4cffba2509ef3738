// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/placement_step.h"
#include "engine/game.h"
#include "engine/settings.h"

class FreshPluginInstances;
class LinearEvaluator;

// The game to watch: what kravona-cli play (or one game of an arena) is given.
struct WatchSpec {
    Settings settings;     // rules, evaluator kind (EvalueateType), display interval
    uint32_t seed = 0;
    int32_t pieces = 1000;  // the run stops at the first display point at or past this many placements
    std::shared_ptr<const LinearEvaluator> linear;  // plays instead of the kind when set
    std::string linearFile;                          // the weights file `linear` was read from
};

// A seeded game of the automatic player shown placement by placement. It is
// the game kravona-cli play and arena play: the same new game, the same
// placement step (autoplay::PlaceOnce) and the same rule for where the run
// stops, so every position is the one they pass through.
//
// Positions are kept every kKeepEvery placements: stepping back restores
// the nearest one before and plays on from there. A plug-in may keep state
// that no position holds, so a game it plays has a fresh instance of its
// own (as each arena game does), and stepping back starts that instance
// afresh and replays from the first placement.
//
// Every call plays on the calling thread with the game's own settings,
// generator and evaluator, and gives the thread its own back before
// returning. The plug-in instance belongs to the thread that made the
// object: use it on that thread only.
class WatchedGame {
public:
    static constexpr int32_t kKeepEvery = 32;

    // At the new game, before the first placement. Throws PluginCopyError
    // when the plug-in's instance cannot be made.
    explicit WatchedGame(WatchSpec spec);
    ~WatchedGame();
    WatchedGame(const WatchedGame&) = delete;
    WatchedGame& operator=(const WatchedGame&) = delete;

    const WatchSpec& Spec() const { return spec_; }
    // Whether a plug-in plays (rather than a built-in or linear evaluator).
    bool PlugInPlays() const { return pluginKind_ >= 0; }

    // The position shown: after Placement() placements.
    int32_t Placement() const { return shown_.placements; }
    const LiveGame& Game() const { return shown_.game; }
    // The playing field's rows as kravona-cli prints them, '#' and '.'.
    std::vector<std::string> PlayingField() const;
    // Numbers the game drew from its generator since the new game.
    uint64_t RandCalls() const { return shown_.draws; }
    // The placement that led here; number 0 before the first.
    const PlacementRecord& LastPlacement() const { return shown_.last; }
    // No placement follows: the game is over or the run stops here.
    bool AtEnd() const;
    // The placements of the whole game, once the end was reached.
    std::optional<int32_t> End() const { return end_; }

    // One placement on; false at the end.
    bool Forward();
    // One placement back; nothing at the start.
    void Back();
    // The position after `placement` placements, or the end when the game
    // has fewer.
    void GoTo(int32_t placement);
    void GoToEnd();

private:
    struct Position {
        LiveGame game;
        uint32_t rand = 0;
        uint64_t draws = 0;
        int32_t placements = 0;
        PlacementRecord last;
    };
    void PlayOn(int32_t target);  // forward from shown_ until target or the end
    void FreshInstance();

    WatchSpec spec_;
    int pluginKind_ = -1;
    Position shown_;
    std::vector<Position> kept_;  // kept_[i]: after i * kKeepEvery placements
    std::unique_ptr<FreshPluginInstances> instances_;
    std::optional<int32_t> end_;
};
