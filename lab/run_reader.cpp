// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/run_reader.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace {

// Header values the reader has checked (CheckHeader) are read as they
// stand; the others only when they have the expected type.
int IntOr(const Json& object, const char* key, int fallback)
{
    // A missing key and a wrong type look the same to the caller. A value written as 2.0 counts as
    // floating point and also gives the fallback.
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

std::string TextOr(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The at() and get() calls throw on a missing key or wrong type, and this runs outside the try
// blocks of OpenRun and ReadRun, so the header must already have been checked.
void DescribeRun(ArenaRun& run)
{
    const Json& h = run.header;
    const Json& rules = h.at("rules");
    run.rules.width = rules.at("width").get<int>();
    run.rules.height = rules.at("height").get<int>();
    run.rules.keepHeight = rules.at("keepHeight").get<int>();
    run.rules.emptyPerLine = rules.at("emptyPerLine").get<int>();
    run.rules.pieces = rules.at("pieces").get<int>();
    run.rules.disable = rules.at("disable").get<std::string>();
    run.rules.showInterval = IntOr(rules, "showInterval", 1);
    run.seeds = WholeRange(h);
    for (const Json& c : h.at("contestants")) {
        RunContestant r;
        r.label = c.at("label").get<std::string>();
        r.evaluator = c.at("evaluator").get<std::string>();
        r.source = TextOr(c, "source");
        r.kind = IntOr(c, "kind", -1);
        // The contains test must come first, since [] on a const object needs an existing key.
        // With neither key, file and sha256 stay empty; if both are present, weights wins.
        for (const char* file : {"plugin", "weights"})
            if (c.contains(file) && c[file].is_object()) {
                r.file = TextOr(c[file], "file");
                r.sha256 = TextOr(c[file], "sha256");
            }
        run.contestants.push_back(std::move(r));
    }
}

RunPart PartOf(const std::string& path, const RunLog& log)
{
    RunPart p;
    p.path = path;
    const Json& shard = log.header.at("shard");
    p.index = shard.at("index").get<int>();
    p.count = shard.at("count").get<int>();
    p.seeds = ShardRange(log.header);
    p.startTime = TextOr(log.header, "startTime");
    p.endTime = log.endTime;
    p.seconds = log.seconds;
    p.threads = log.threads;
    p.completeBytes = log.completeBytes;
    p.tornTail = log.tornTail;
    p.headerUnended = log.headerUnended;
    return p;
}

// Adds the files' runs as the parts of one; empty, or why they are not.
std::string Assemble(ArenaRun& run, const std::vector<std::string>& paths, std::vector<RunLog>& logs)
{
    // Copied before the loop, which empties each log once it is used. logs must not be empty. The
    // first file is then compared with its own header, which keeps the loop uniform.
    run.header = logs.front().header;
    std::map<std::pair<int, long long>, size_t> seen;  // (contestant, seed) -> file
    for (size_t i = 0; i < logs.size(); ++i) {
        RunLog& log = logs[i];
        // The shard is left out of the comparison because parts of one run differ in exactly that.
        const std::string why = HeaderMismatch(run.header, log.header, false, paths[0], paths[i]);
        if (!why.empty())
            return paths[i] + " is not part of the run of " + paths[0] + ": " + why;
        const SeedRange shard = ShardRange(log.header);
        for (size_t j = 0; j < i; ++j) {
            const SeedRange other = run.parts[j].seeds;
            // Both ends are inclusive: 1..50 and 50..99 share seed 50 and are refused, while 1..50
            // and 51..100 pass because 51 <= 50 is false.
            if (shard.first <= other.last && other.first <= shard.last)
                return paths[i] + " and " + paths[j] + " overlap: seeds " +
                       std::to_string(std::max(shard.first, other.first)) + ".." +
                       std::to_string(std::min(shard.last, other.last)) + " are in both";
        }
        const int contestants = static_cast<int>(log.header.at("contestants").size());
        for (const GameLine& g : log.games) {
            if (g.seed < shard.first || g.seed > shard.last || g.contestant < 0 || g.contestant >= contestants)
                return paths[i] + ": a game of seed " + std::to_string(g.seed) + " outside its part " +
                       std::to_string(shard.first) + ".." + std::to_string(shard.last);
            // emplace keeps an existing entry, so `at` then points to the file that held the game
            // first. If contestant 0 has seed 7 in files 0 and 1, the second insert fails and the
            // message also names file 0.
            const auto [at, fresh] = seen.emplace(std::make_pair(g.contestant, g.seed), i);
            if (!fresh)
                return paths[i] + ": seed " + std::to_string(g.seed) + " of evaluator " +
                       std::to_string(g.contestant) + " is there twice" +
                       (at->second == i ? "" : " (also in " + paths[at->second] + ")");
        }
        run.parts.push_back(PartOf(paths[i], log));
        run.games.insert(run.games.end(), log.games.begin(), log.games.end());
        // One entry per game, so gamePart[k] stays the part of games[k]. The inserts must all use
        // the same file order for the indexes to agree.
        run.gamePart.insert(run.gamePart.end(), log.games.size(), static_cast<int>(i));
        std::move(log.lines.begin(), log.lines.end(), std::back_inserter(run.lines));
        std::move(log.texts.begin(), log.texts.end(), std::back_inserter(run.texts));
        // Releases this file's memory before the next is merged. Anything needed from the log,
        // including what PartOf copies, must be taken above this line.
        log = RunLog{};
    }
    DescribeRun(run);
    // Uses the whole run's range, not the parts' ranges: with seeds 1..100 and only the shard
    // 1..50 opened, 51..100 count as missing. DescribeRun has to come first, as it fills both the
    // contestants and the seeds.
    run.figures = SummariseGames(static_cast<int>(run.contestants.size()), run.games, {run.seeds});
    return {};
}

RunOpened Opened(const std::vector<std::string>& paths, std::vector<RunLog>& logs)
{
    // Assemble may fail after merging some files, so the half-filled run is replaced by an empty
    // one and callers never get partial games with an error.
    RunOpened o;
    o.error = Assemble(o.run, paths, logs);
    if (!o.error.empty())
        o.run = ArenaRun{};
    return o;
}

}  // namespace

// Reads every file before any are merged, so the first unreadable one ends the call with its own
// message, ahead of any mismatch or overlap.
RunOpened OpenRun(const std::vector<std::string>& paths, GameLines keep)
{
    if (paths.empty())
        return {ArenaRun{}, "no run file"};
    std::vector<RunLog> logs;
    for (const std::string& path : paths) {
        try {
            logs.push_back(ReadRunLog(path, keep));
        } catch (const std::exception& e) {
            return {ArenaRun{}, e.what()};
        }
    }
    return Opened(paths, logs);
}

// Goes through the same checks as OpenRun with a single part, so duplicate and out-of-range games
// are refused here too.
RunOpened ReadRun(int fd, const std::string& name, GameLines keep)
{
    std::vector<RunLog> logs;
    try {
        logs.push_back(ReadRunLog(fd, name, keep));
    } catch (const std::exception& e) {
        return {ArenaRun{}, e.what()};
    }
    return Opened({name}, logs);
}
