// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/settings.h"

// The game options that play and arena share, checked against the ranges
// the program's own options dialog keeps.
struct GameSettingsArgs {
    int width = 10, height = 20, evaluator = 0, keepHeight = 0, emptyPerLine = 1, showInterval = 1;
    std::string disable, plugins;
    bool requirePlugin = false;
    // Without --evaluator of its own (arena): the kinds the caller plays that
    // need a plug-in; empty for the slots the folder's files would fill.
    std::vector<int> pluginKinds;
    bool hasEvaluator = true;

    void Register(CLI::App& sub, bool withEvaluator = true);
    // Validates, loads the plug-ins when asked, and gives the settings of a game.
    Settings ToSettings() const;
};
