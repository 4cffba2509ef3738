// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as a tune checkpoint, as kravona-cli tune --resume reads
// it: a refusal is one line; an accepted checkpoint holds a run tune can go
// on with (the table of games exactly population x games of possible line
// counts, finite weights) and is written back to the same text it reads as.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lab/tune_checkpoint.h"
#include "tools/cli/tune_options.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TuneConfig c;
    TuneState s;
    std::string error;
    if (!ParseTuneCheckpoint(text, c, s, error, CheckTuneConfig)) {
        Check(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    Check(c.population >= 4 && c.games >= 1 &&
          static_cast<long long>(c.population) * c.games <= kMaxTuneGamesPerGeneration);
    Check(s.generation >= 0 && s.generation <= c.generations);
    Check(s.lines.size() == static_cast<size_t>(c.population));
    for (const auto& row : s.lines) {
        Check(row.size() == static_cast<size_t>(c.games));
        for (long long n : row)
            Check(n >= -1 && n <= 4LL * c.pieces);
    }
    for (int i = 0; i < kLinearFeatureCount; ++i)
        Check(std::isfinite(s.mean[i]) && std::isfinite(s.sigma[i]) && s.sigma[i] >= 0);

    const std::string written = TuneCheckpointText(c, s);
    TuneConfig c2;
    TuneState s2;
    Check(ParseTuneCheckpoint(written, c2, s2, error, CheckTuneConfig));
    Check(TuneCheckpointText(c2, s2) == written);
    return 0;
}
