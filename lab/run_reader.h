// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lab/arena_log.h"
#include "lab/run_summary.h"

// A run of the arena as every front end reads it: one run file, or the
// shard files of one run, checked as merge and arena --resume check them
// (one run, parts that do not overlap, no seed played twice, every game
// within its part). Nothing here prints or exits: a refusal is one line.

struct RunRules {
    int width = 10, height = 20, keepHeight = 0, emptyPerLine = 1, showInterval = 1;
    int pieces = 0;       // placements after which a game stops
    std::string disable;  // letters of the shapes never drawn, in the order O S Z I L T J
};

struct RunContestant {
    std::string label;      // as the header names it: "0", "L1", ...
    std::string source;     // "built-in", "plug-in" or "linear"
    std::string evaluator;  // its name
    int kind = -1;          // the evaluator kind 0..2; -1 for a linear contestant
    std::string file;       // a plug-in's or weights file's path as written; empty for a built-in kind
    std::string sha256;     // of that file, as the header gives it
};

// One file of a run.
struct RunPart {
    std::string path;
    int index = 0, count = 1;  // part I of N
    SeedRange seeds;           // the seeds of this part
    std::string startTime;     // empty when the header has none
    std::string endTime;       // of its last summary line, empty without one
    double seconds = 0;        // of its last summary line, 0 without one
    int threads = 0;           // of its last summary line, 0 without one
    uint64_t completeBytes = 0;  // up to the end of its last whole line
    bool tornTail = false;       // a last line cut short, left out
    bool headerUnended = false;  // the header alone without its '\n'
};

struct ArenaRun {
    Json header;  // the first file's, as written
    RunRules rules;
    std::vector<RunContestant> contestants;  // in the header's order: a game's `contestant` indexes it
    SeedRange seeds;                         // all the run's seeds, whatever part of them the files hold
    std::vector<RunPart> parts;              // one per file, in the order given
    std::vector<GameLine> games;             // every file's games, file after file, in file order
    std::vector<int> gamePart;               // the part each game came from
    std::vector<Json> lines;                 // each game's line in full, with GameLines::Json
    std::vector<std::string> texts;          // each game's line as written, with GameLines::Text
    RunFigures figures;                      // over all the run's seeds: missing seeds make it incomplete

    bool Complete() const { return figures.complete; }
    const std::vector<SeedRange>& MissingSeeds() const { return figures.missingSeeds; }
};

struct RunOpened {
    ArenaRun run;
    std::string error;  // one line; empty when the run was read
    bool Ok() const { return error.empty(); }
};

// Reads one run file or the shard files of one run. A file that is not a
// run file is refused with its name, the line and why.
RunOpened OpenRun(const std::vector<std::string>& paths, GameLines keep = GameLines::Values);

// One run file from an open descriptor's current offset (arena --resume
// reads and appends through one descriptor); name is for messages.
RunOpened ReadRun(int fd, const std::string& name, GameLines keep = GameLines::Values);
