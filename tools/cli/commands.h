// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <CLI/CLI.hpp>
#include <atomic>
#include <functional>

#include "tools/cli/stop_signals.h"

// Each subcommand registers its options and returns what runs it.
using CommandRun = std::function<int()>;

CommandRun AddPlanCommand(CLI::App& app);
CommandRun AddEvaluateCommand(CLI::App& app);
CommandRun AddPlayCommand(CLI::App& app);
CommandRun AddArenaCommand(CLI::App& app);
CommandRun AddPluginsCommand(CLI::App& app);
CommandRun AddMergeCommand(CLI::App& app);
CommandRun AddTuneCommand(CLI::App& app);

