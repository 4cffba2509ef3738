// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "lab/arena_log.h"
#include "lab/run_reader.h"
#include "lab/run_summary.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/result_output.h"

namespace {

// Joins the log files of one arena run's parts into a single summary, printed as a table or as
// JSON. OpenRun does the reading and the joining, and its error text becomes a UsageError.
// RunMerge adds the wall time taken from the parts, builds the summary record and lets its
// "complete" field choose the exit status.
struct MergeArgs {
    std::vector<std::string> files;
    bool json = false;
};

int RunMerge(const MergeArgs& a)
{
    const RunOpened opened = OpenRun(a.files);
    if (!opened.Ok())
        throw UsageError(opened.error);
    const ArenaRun& run = opened.run;
    const Json& first = run.header;
    // The wall time of the whole: from the first part's start to the last one's end.
    std::string firstStart, lastEnd;
    // NaN stands for "no time yet". Comparisons with NaN are false, so the negated tests below
    // accept the first usable time without a special case. Starts of 100, 40 and 70 leave startAt
    // at 40: 100 is taken first, 40 replaces it, 70 does not.
    double startAt = std::nan(""), endAt = std::nan("");
    for (const RunPart& part : run.parts) {
        const double start = TimestampSeconds(part.startTime), end = TimestampSeconds(part.endTime);
        if (!std::isnan(start) && !(start >= startAt)) {
            startAt = start;
            firstStart = part.startTime;
        }
        // A part whose end time gives NaN is passed over and leaves the latest end found so far as
        // it is.
        if (!std::isnan(end) && !(end <= endAt)) {
            endAt = end;
            lastEnd = part.endTime;
        }
    }
    Json timing;
    timing["parts"] = static_cast<int>(run.parts.size());
    if (!firstStart.empty())
        timing["startTime"] = firstStart;
    if (!lastEnd.empty())
        timing["endTime"] = lastEnd;
    // With either end unknown the difference would be NaN, so the key is left out instead.
    if (!firstStart.empty() && !lastEnd.empty())
        timing["firstStartToLastEndSeconds"] = endAt - startAt;
    const Json summary = SummaryRecord(first, run.figures, timing);
    // The table describes the merged run: all of its seeds, not the first file's part.
    Json whole = first;
    const SeedRange seeds = WholeRange(first);
    // The merged run counts as shard 0 of 1. The summary was built from the unchanged header
    // above; this copy goes to FormatTable and plays no part in the --json output.
    whole["shard"] = {{"index", 0}, {"count", 1}, {"first", seeds.first}, {"last", seeds.last}};
    const std::string text = a.json ? JsonText(summary) + "\n" : FormatTable(whole, summary);
    PrintResult(text);
    // The summary is printed before the status is chosen, so a merge that lacks seeds still gives
    // its figures.
    return summary["complete"].get<bool>() ? 0 : kExitIncomplete;
}

}  // namespace

CommandRun AddMergeCommand(CLI::App& app)
{
    // Shared with the returned closure, because the parser fills the fields after this function
    // has returned.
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
