// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/settings.h"
#include "lab/game_options.h"

// The game options that play and arena share, checked against the ranges
// the program's own options dialog keeps.
struct GameSettingsArgs : GameOptions {
    GameSettingsArgs() = default;
    // Options read elsewhere (a checkpoint's), for a command without --evaluator.
    explicit GameSettingsArgs(const GameOptions& options) : GameOptions(options), hasEvaluator(false) {}

    bool requirePlugin = false;
    // Without --evaluator of its own (arena): the kinds the caller plays that
    // need a plug-in; empty for the slots the folder's files would fill.
    std::vector<int> pluginKinds;
    bool hasEvaluator = true;

    void Register(CLI::App& sub, bool withEvaluator = true);
    // Validates, loads the plug-ins when asked, and gives the settings of a game.
    Settings ToSettings() const;
};
