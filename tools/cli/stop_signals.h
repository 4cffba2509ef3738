// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <atomic>

// How every kravona-cli command answers SIGINT, SIGTERM and SIGHUP. The first one
// asks the run to stop at its next chance (for a game: its next display
// point) and still report what finished; a second one ends the process at
// once with that signal's default action, however long the current step
// (a slow plug-in call, say) would take.
//
// main() calls InstallStopSignals() once before the command runs; a command
// tests StopRequested() between its steps, or hands &stopRequested to
// PlayGame, and reports what it has when it sees it set.
extern std::atomic<bool> stopRequested;

void InstallStopSignals();

inline bool StopRequested() { return stopRequested.load(std::memory_order_relaxed); }

// The exit status of a result that is incomplete but written as far as it
// goes: a run stopped by a signal before its last game or generation, a
// merge whose files lack seeds. Distinct from 1 (a failure while running)
// and 2 (a refused request), so that a batch system can retry just this.
inline constexpr int kExitIncomplete = 3;
