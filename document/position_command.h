// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "engine/board.h"
#include "engine/settings.h"

// A position as a ready kravona-cli command line: the playing field in the
// tool's board text on its standard input, the falling piece where it
// stands, the next piece, and the rules that enter a plan (the evaluator
// kind, the shapes the generator never draws; width and height come with
// the board). `pluginFolder`, when not empty, is the folder the plug-ins were
// loaded from; `weightsFile`, when not empty, plans with those weights instead.
std::string PlanCommandLine(const CBoard& board, const Settings& rules, const std::string& pluginFolder,
                            const std::string& weightsFile = {});

// The folder the program's loaded plug-ins came from, empty when none is loaded.
std::string LoadedPluginFolder();
