// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// The game options a run is played with, as given: the front ends check
// them against the options dialog's ranges and turn them into Settings.
struct GameOptions {
    int width = 10, height = 20, evaluator = 0, keepHeight = 0, emptyPerLine = 1, showInterval = 1;
    std::string disable, plugins;
};
