#pragma once
#include <stdexcept>
#include <string>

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

// The board text on standard input.
BoardText ReadBoardFromStdin();

// Throws UsageError unless lo <= value <= hi.
void RequireRange(const std::string& option, long long value, long long lo, long long hi);

// Loads plug-ins from a folder as the program does from its own; refuses a
// folder that does not exist.
void LoadPluginFolder(const std::string& folder);
