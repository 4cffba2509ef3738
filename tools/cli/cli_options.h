// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "ai/linear_evaluator.h"
#include "engine/board_text.h"

// A problem with what the user asked for: reported as one line on standard
// error, with a non-zero exit.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "O S Z I L T J" -> PieceType; throws UsageError naming the option.
int ParsePieceLetter(const std::string& option, const std::string& letter);

// Letters whose ShapeDisable is set; refuses unknown letters and all seven.
void ApplyDisabledShapes(const std::string& letters, int32_t (&shapeDisable)[7]);

// A failure while running (a plug-in copy that cannot be made, say):
// reported as one line on standard error, exit status 1.
struct RunFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The exit status of a refused request: options the parser or a range check
// refuses, a board that cannot be read. Failures while running (RunFailure,
// a result that cannot be written) exit with 1.
inline constexpr int kExitRefused = 2;

// An integer option's text: decimal, within lo..hi. A refusal names the text
// as given, however large. Ranges that depend on other options are checked
// again with RequireRange when the command runs.
CLI::Validator IntegerIn(long long lo, long long hi);

// The I and N of --shard "I/N": each decimal digits only (no sign, no
// space), 0 <= I < N, N within an int; else UsageError.
struct ShardSpec {
    int index = 0, count = 1;
};
ShardSpec ParseShard(const std::string& text);

// Standard input holds more than this: not a board (at most 40 lines of 20
// cells with their line ends, and blank lines after them).
inline constexpr size_t kBoardInputLimit = 4096;

// The board text on standard input, refused past kBoardInputLimit bytes.
BoardText ReadBoardFromStdin();

// Throws UsageError unless lo <= value <= hi.
void RequireRange(const std::string& option, long long value, long long lo, long long hi);

// Loads plug-ins from a folder as the program does from its own; refuses a
// folder that does not exist or cannot be read. Every evaluator kind of
// `kinds` (when empty: each slot one of the folder's files would fill) that
// gets no plug-in is named on standard error with the files that were
// skipped and the built-in evaluator that plays instead; with `required`
// that is a refusal.
void LoadPluginFolder(const std::string& folder, std::vector<int> kinds, bool required);

// The weights of a .weights file; throws UsageError naming the option, the
// file and the line at fault.
LinearWeights ReadLinearWeightsFile(const std::string& option, const std::string& path);
