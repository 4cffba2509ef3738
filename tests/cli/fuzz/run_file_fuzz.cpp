// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an arena run file, read as merge and --resume read one:
// a refusal is one line naming the file and line; a file that is accepted
// holds only values in range and gives the summary and table that merge
// prints, without an exception. Read with the lines in full and without
// them (the quicker reading of game lines), which must agree, and once with
// a small line limit, so that lines past the limit come within the input size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lab/arena_log.h"
#include "lab/run_summary.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

constexpr size_t kSmallLimit = 300;

bool Read(int fd, GameLines keep, size_t limit, RunLog& log, std::string* error = nullptr)
{
    Check(lseek(fd, 0, SEEK_SET) == 0);
    try {
        log = ReadRunLog(fd, "run", keep, limit);
        return true;
    } catch (const std::exception& e) {
        const std::string why = e.what();
        Check(why.rfind("run:", 0) == 0 && why.find('\n') == std::string::npos);
        if (error)
            *error = why;
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("run-file", MFD_CLOEXEC);
    Check(fd >= 0 && ftruncate(fd, 0) == 0);
    Check(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

    RunLog log, small, values;
    std::string error, valuesError;
    const bool accepted = Read(fd, GameLines::Json, kRunLineLimit, log, &error);
    // Without the lines in full, game lines are read by their top-level
    // members alone: the same games, the same refusals.
    const bool acceptedValues = Read(fd, GameLines::Values, kRunLineLimit, values, &valuesError);
    Check(accepted == acceptedValues && error == valuesError);
    const bool acceptedSmall = Read(fd, GameLines::Values, kSmallLimit, small);
    // A smaller limit only refuses more.
    Check(!acceptedSmall || accepted);
    if (!accepted)
        return 0;
    if (acceptedSmall)
        Check(small.games.size() == log.games.size() && small.completeBytes == log.completeBytes);
    Check(values.games.size() == log.games.size() && values.completeBytes == log.completeBytes &&
          values.tornTail == log.tornTail && values.endTime == log.endTime && values.threads == log.threads);
    for (size_t i = 0; i < log.games.size(); ++i)
        Check(values.games[i].seed == log.games[i].seed && values.games[i].contestant == log.games[i].contestant &&
              values.games[i].lines == log.games[i].lines && values.games[i].cpuSeconds == log.games[i].cpuSeconds);

    // Up to its last whole line; the rest is a torn line or a header without its end.
    Check(log.completeBytes <= size);
    Check(log.completeBytes == 0 || data[log.completeBytes - 1] == '\n' || log.headerUnended);
    Check((log.completeBytes == size) == !log.tornTail);
    if (log.headerUnended)
        Check(log.games.empty() && log.completeBytes == size);

    const int contestants = static_cast<int>(log.header.at("contestants").size());
    Check(contestants > 0);
    for (const GameLine& g : log.games)
        Check(g.contestant >= 0 && g.contestant < contestants && g.seed >= 0 && g.seed <= 0xFFFFFFFFLL &&
              g.lines >= 0 && g.placements >= 0 && g.cpuSeconds >= 0);
    Check(log.lines.size() == log.games.size());

    const SeedRange whole = WholeRange(log.header), shard = ShardRange(log.header);
    Check(whole.Count() >= 1 && whole.Count() <= kMaxArenaGames);
    Check(shard.first >= whole.first && shard.last <= whole.last && shard.Count() >= 0);
    Check(HeaderMismatch(log.header, log.header, true).empty());

    // As merge does with it.
    const Json summary = Summarise(log.header, log.games, {whole}, Json{{"parts", 1}});
    Check(summary.at("evaluators").size() == static_cast<size_t>(contestants));
    Check(!JsonText(summary).empty());
    Check(!FormatTable(log.header, summary).empty());
    return 0;
}
