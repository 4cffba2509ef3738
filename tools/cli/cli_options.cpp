// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/cli_options.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

#include "ai/plugins.h"
#include "engine/piece.h"
#include "lab/safe_files.h"

// Turns command-line text, standard input and files into checked values for the commands. Nearly
// everything refuses bad input by throwing UsageError with a one-line reason that names the option
// or source; IntegerIn instead returns its reason to the option parser. Values are checked here so
// that callers can use them as indices or counts directly. LoadPluginFolder also changes shared
// state, the global plug-in slots, and so has to run before anything reads those slots.
int ParsePieceLetter(const std::string& option, const std::string& letter)
{
    if (letter.size() == 1)
        for (int t = 0; t < kPieceTypeCount; ++t)
            if (kPieceLetters[t] == letter[0])
                return t;
    // Shown escaped where it is not printable, so that the refusal stays one line.
    std::string shown;
    // The bytes are taken as unsigned, as a negative char would print as a long run of f digits. A
    // two-byte UTF-8 letter shows as \xc3\xa9, for example.
    for (const unsigned char ch : letter) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, ch >= 0x20 && ch < 0x7f ? "%c" : "\\x%02x", ch);
        shown += escaped;
    }
    throw UsageError(option + ": unknown piece '" + shown + "'; use one of O S Z I L T J");
}

// Starts from all shapes enabled, so earlier values do not survive and an empty string disables
// none. A repeated letter changes nothing. The array may be partly filled when this throws.
void ApplyDisabledShapes(const std::string& letters, int32_t (&shapeDisable)[7])
{
    for (int32_t& v : shapeDisable)
        v = 0;
    for (char c : letters)
        shapeDisable[ParsePieceLetter("--disable", std::string(1, c))] = 1;
    int enabled = 0;
    for (int32_t v : shapeDisable)
        enabled += v == 0;
    if (enabled == 0)
        throw UsageError("--disable: at least one of the seven shapes must stay enabled");
}

// An empty return string means accepted. The text is passed by reference and rewritten in plain
// decimal, so "010" reaches the parser as "10" and is read as ten. Both bounds are allowed values.
CLI::Validator IntegerIn(long long lo, long long hi)
{
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            long long value = 0;
            // from_chars does not accept a leading plus sign, so it is stepped over. A lone "+" is
            // left in place and fails as no number.
            const char* begin = text.data() + (text.size() > 1 && text[0] == '+');
            const char* end = text.data() + text.size();
            const auto [stop, error] = std::from_chars(begin, end, value);
            // On overflow from_chars still consumes all digits, so a number too long for long long
            // gets past this test and is reported as outside the range. "12x" stops at the x and
            // is refused here.
            if (begin == end || stop != end || (error != std::errc() && error != std::errc::result_out_of_range))
                return text + " is not a whole number";
            if (error == std::errc::result_out_of_range || value < lo || value > hi)
                return text + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
            // The parser would read a leading 0 as octal.
            text = std::to_string(value);
            return {};
        },
        "");
}

ShardSpec ParseShard(const std::string& text)
{
    const size_t slash = text.find('/');
    auto number = [&](size_t from, size_t to, long long& value) {
        // Digits only, since from_chars alone would take "-1". In "2/8" the first non-digit is the
        // slash at position 1, which is not below the end of the first number.
        if (from == to || text.find_first_not_of("0123456789", from) < to)
            return false;
        const auto [stop, error] = std::from_chars(text.data() + from, text.data() + to, value);
        return error == std::errc() && stop == text.data() + to && value <= std::numeric_limits<int>::max();
    };
    long long index = 0, count = 0;
    // index >= count also refuses a count of 0, since the index is never negative. "0/1" and "7/8"
    // pass, "8/8" does not.
    if (slash == std::string::npos || !number(0, slash, index) || !number(slash + 1, text.size(), count) ||
        index >= count)
        throw UsageError("--shard: \"" + text + "\" is not I/N with 0 <= I < N");
    return {static_cast<int>(index), static_cast<int>(count)};
}

BoardText ReadBoardFromStdin()
{
    // Asks for one byte more than the limit: getting it proves the input too long without reading
    // the rest.
    std::string text(kBoardInputLimit + 1, '\0');
    std::cin.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(std::cin.gcount()));
    if (text.size() > kBoardInputLimit)
        throw UsageError("board on standard input: more than " + std::to_string(kBoardInputLimit) +
                         " bytes; a board is at most 40 lines of 20 characters");
    BoardText board;
    std::string error;
    if (!ParseBoardText(text, board, error))
        throw UsageError("board on standard input: " + error);
    return board;
}

// For values that did not come through IntegerIn, such as a computed default. Both ends are
// allowed.
void RequireRange(const std::string& option, long long value, long long lo, long long hi)
{
    if (value < lo || value > hi)
        throw UsageError(option + ": " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                         std::to_string(hi));
}

namespace {

std::string FileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why slot `kind` stayed empty, from what became of the folder's files.
std::string WhySlotEmpty(const std::vector<PluginFileOutcome>& outcomes)
{
    // Skipped files take precedence in the answer, as they say most about an empty slot; the
    // number of usable ones matters only when no file was skipped.
    std::string skipped;
    int usable = 0;
    for (const PluginFileOutcome& o : outcomes) {
        if (o.slot >= 0)
            ++usable;
        else
            skipped += (skipped.empty() ? "" : ", ") + FileName(o.path) + " skipped (" + o.skipped + ")";
    }
    if (!skipped.empty())
        return skipped;
    if (outcomes.empty())
        return "the folder holds no *.dll file";
    return "the folder's " + std::to_string(usable) + " plug-in" + (usable == 1 ? "" : "s") +
           " filled the slots from F11 down";
}

}  // namespace

// With required set, the first empty slot ends the run; without it, each empty slot gets a warning
// and the built-in evaluator stays in use. Kinds index PluginSlots and must lie in 0..2.
void LoadPluginFolder(const std::string& folder, std::vector<int> kinds, bool required)
{
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw UsageError("--plugins: no such folder: " + folder);
    std::string folderError;
    const std::vector<PluginFileOutcome> outcomes = LoadPluginsFrom(folder, &folderError);
    if (!folderError.empty())
        throw UsageError("--plugins: the folder " + folder + " cannot be read: " + folderError);
    // Slots fill from the top: two files give kinds 2 and 1, and more than three files still stop
    // at 0.
    if (kinds.empty())  // the slots the folder's files fill when all of them load
        for (int k = 2; k >= 0 && 2 - k < static_cast<int>(outcomes.size()); --k)
            kinds.push_back(k);
    for (int kind : kinds) {
        if (PluginSlots[kind].loaded)
            continue;
        const std::string what = "--plugins " + folder + ": no plug-in for evaluator " + std::to_string(kind) +
                                 " (F" + std::to_string(9 + kind) + "): " + WhySlotEmpty(outcomes);
        if (required)
            throw UsageError(what + "; refused (--require-plugin)");
        // Goes to standard error so that results on standard output stay parseable.
        std::cerr << "kravona-cli: " << what << "; the built-in evaluator \""
                  << EvaluatorName(static_cast<EvaluatorKind>(kind)) << "\" plays instead\n";
    }
}

LinearWeights ReadLinearWeightsFile(const std::string& option, const std::string& path)
{
    // A weights file is a few hundred bytes; a megabyte is room for comments.
    std::string text;
    // Gives a refused file the same form as other bad options, with the option's name in front.
    try {
        text = ReadRegularFile(path, size_t{1} << 20);
    } catch (const FileRefused& e) {
        throw UsageError(option + ": " + e.what());
    }
    LinearWeights weights{};
    std::string error;
    if (!ParseLinearWeights(text, weights, error))
        throw UsageError(option + ": " + path + ": " + error);
    return weights;
}
