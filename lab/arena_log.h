// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lab/json_text.h"

// The arena's record of a run, one JSON object per line:
//   {"type":"header", version, rules, seeds, shard, contestants}
//     a contestant: {"label", "source", "evaluator": its name, ...}; a kind
//     adds "kind", a plug-in "plugin": {"file", "sha256"}
//   {"type":"game", "contestant":i, "seed":s, every key of play, "cpuSeconds"}
//   {"type":"summary", "complete", "missingSeeds", statistics}
// Runs are resumed and shards merged from the game lines alone; summaries
// are always recomputed from them, in (contestant, seed) order, so that one
// run and the merge of its parts give the same figures.

using Json = nlohmann::ordered_json;

// The seeds a header's run covers: its shard of the whole seed range.
struct SeedRange {
    long long first = 0, last = -1;  // inclusive; empty when last < first
    long long Count() const { return last - first + 1; }
};

// The I-th (0-based) of N contiguous parts of `games` seeds from `first`.
SeedRange ShardOf(long long first, long long games, int index, int count);

SeedRange WholeRange(const Json& header);
SeedRange ShardRange(const Json& header);

// Header keys that say where and when a run was played, not which games it
// holds: the commit (a rebuild plays the same games), the threads, the start
// time, the search's CPU variant (every variant plays the same games).
// HeaderMismatch passes over them.
inline constexpr const char* kInformationalHeaderKeys[] = {"commit", "threads", "startTime", "searchCpu"};
bool IsInformationalHeaderKey(const std::string& key);

// Empty when a and b describe the same run; else the one field that differs
// first, as "rules.width: 6 (aName) against 7 (bName)". Plug-ins and weights
// files are the same when their SHA-256 and file name are, wherever they
// lie. The shard is compared only when compareShard.
std::string HeaderMismatch(const Json& a, const Json& b, bool compareShard, const std::string& aName = "one",
                           const std::string& bName = "the other");

// The time now as the run files write it: UTC, ISO 8601, to the millisecond.
std::string TimestampNow();
// Seconds since the epoch of such a time; NaN when it is not one.
double TimestampSeconds(const std::string& text);

struct GameLine {
    int contestant = 0;
    long long seed = 0;
    int lines = 0;
    int placements = 0;
    bool gameOver = false;
    double cpuSeconds = 0;
};

// A game line's values, checked for type and range against a run of
// `contestants` contestants; throws std::runtime_error saying which is wrong.
GameLine ParseGameLine(const Json& line, int contestants);

// What a reader keeps of each game line besides its GameLine.
enum class GameLines { Values, Json, Text };

struct RunLog {
    Json header;
    std::vector<GameLine> games;  // in file order
    std::vector<Json> lines;      // the game lines in full, with GameLines::Json
    std::vector<std::string> texts;  // the game lines as written, with GameLines::Text
    double seconds = 0;           // of the last summary line, 0 without one
    int threads = 0;
    std::string endTime;          // of the last summary line, empty without one
    uint64_t completeBytes = 0;   // up to the end of the last whole line
    bool tornTail = false;        // a last line without its end, ignored
    bool headerUnended = false;   // the header alone, without its '\n': kept
};

// The games of a run per contestant (the arena's --games range), so that a
// header's seed range stays within what a run can hold.
inline constexpr int kMaxArenaGames = 1000000;

// A run-file line is a header or a game: far below this. Longer lines are refused.
inline constexpr size_t kRunLineLimit = 1 << 20;

// Reads a run file, which must be a regular file; throws std::runtime_error
// naming the file and line for anything but a torn last line: a value of
// the wrong type or out of its range, a line past kRunLineLimit. A long
// run's lines are parsed on several threads.
RunLog ReadRunLog(const std::string& path, GameLines keep = GameLines::Values);
// The same from an open descriptor's current offset; name is for messages.
RunLog ReadRunLog(int fd, const std::string& name, GameLines keep = GameLines::Values,
                  size_t lineLimit = kRunLineLimit);

// The summary as the arena's table.
std::string FormatTable(const Json& header, const Json& summary);

// Writes all of text with one write() call where the system allows it (a
// line then reaches the file whole or, if the process dies, torn at most at
// its end); false on failure.
bool WriteWhole(int fd, const std::string& text);

// Lowercase hex SHA-256 of a file's bytes; empty when it cannot be read.
std::string FileSha256(const std::string& path);
