// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lab/arena_log.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/result_output.h"

namespace {

struct MergeArgs {
    std::vector<std::string> files;
    bool json = false;
};

int RunMerge(const MergeArgs& a)
{
    std::vector<RunLog> logs;
    for (const std::string& file : a.files) {
        try {
            logs.push_back(ReadRunLog(file));
        } catch (const std::exception& e) {
            throw UsageError(e.what());
        }
    }
    const Json& first = logs.front().header;
    std::vector<GameLine> games;
    std::map<std::pair<int, long long>, size_t> seen;  // (contestant, seed) -> file
    // The wall time of the whole: from the first part's start to the last one's end.
    std::string firstStart, lastEnd;
    double startAt = std::nan(""), endAt = std::nan("");
    for (size_t i = 0; i < logs.size(); ++i) {
        const RunLog& log = logs[i];
        const std::string why = HeaderMismatch(first, log.header, false, a.files[0], a.files[i]);
        if (!why.empty())
            throw UsageError(a.files[i] + " is not part of the run of " + a.files[0] + ": " + why);
        const SeedRange shard = ShardRange(log.header);
        for (size_t j = 0; j < i; ++j) {
            const SeedRange other = ShardRange(logs[j].header);
            if (shard.first <= other.last && other.first <= shard.last)
                throw UsageError(a.files[i] + " and " + a.files[j] + " overlap: seeds " +
                                 std::to_string(std::max(shard.first, other.first)) + ".." +
                                 std::to_string(std::min(shard.last, other.last)) + " are in both");
        }
        const int contestants = static_cast<int>(log.header.at("contestants").size());
        for (const GameLine& g : log.games) {
            if (g.seed < shard.first || g.seed > shard.last || g.contestant < 0 || g.contestant >= contestants)
                throw UsageError(a.files[i] + ": a game of seed " + std::to_string(g.seed) + " outside its part " +
                                 std::to_string(shard.first) + ".." + std::to_string(shard.last));
            const auto [at, fresh] = seen.emplace(std::make_pair(g.contestant, g.seed), i);
            if (!fresh)
                throw UsageError(a.files[i] + ": seed " + std::to_string(g.seed) + " of evaluator " +
                                 std::to_string(g.contestant) + " is there twice" +
                                 (at->second == i ? "" : " (also in " + a.files[at->second] + ")"));
            games.push_back(g);
        }
        const double start = TimestampSeconds(log.header.value("startTime", "")), end = TimestampSeconds(log.endTime);
        if (!std::isnan(start) && !(start >= startAt)) {
            startAt = start;
            firstStart = log.header["startTime"].get<std::string>();
        }
        if (!std::isnan(end) && !(end <= endAt)) {
            endAt = end;
            lastEnd = log.endTime;
        }
    }
    Json timing;
    timing["parts"] = static_cast<int>(logs.size());
    if (!firstStart.empty())
        timing["startTime"] = firstStart;
    if (!lastEnd.empty())
        timing["endTime"] = lastEnd;
    if (!firstStart.empty() && !lastEnd.empty())
        timing["firstStartToLastEndSeconds"] = endAt - startAt;
    const Json summary = Summarise(first, games, {WholeRange(first)}, timing);
    // The table describes the merged run: all of its seeds, not the first file's part.
    Json whole = first;
    const SeedRange seeds = WholeRange(first);
    whole["shard"] = {{"index", 0}, {"count", 1}, {"first", seeds.first}, {"last", seeds.last}};
    const std::string text = a.json ? JsonText(summary) + "\n" : FormatTable(whole, summary);
    PrintResult(text);
    return summary["complete"].get<bool>() ? 0 : kExitIncomplete;
}

}  // namespace

CommandRun AddMergeCommand(CLI::App& app)
{
    auto args = std::make_shared<MergeArgs>();
    CLI::App* sub = app.add_subcommand(
        "merge", "Merge the --jsonl files of the parts (--shard) of one arena run into one summary, the same as one "
                 "run over all its seeds would give, with the CPU time of all their games and the wall time from the "
                 "first part's start to the last one's end. Refuses files of different runs, overlapping parts and "
                 "seeds played twice; seeds no file holds are reported as missing, and the exit status is then 3.");
    sub->add_option("FILE", args->files, "arena --jsonl files")->required();
    sub->add_flag("--json", args->json, "the summary as one JSON object instead of the table");
    return [args] { return RunMerge(*args); };
}
