// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/tune_options.h"

#include "tools/cli/cli_options.h"
#include "tools/cli/game_settings_options.h"

// Rejects tuning options and weights by throwing UsageError at the first failure, so the order of
// the checks decides which option gets named. The single-option ranges come before the product
// limits, which rely on them. The game settings are built last and discarded, so only an exception
// from that conversion matters.
void CheckTuneConfig(const TuneConfig& c)
{
    RequireRange("--population", c.population, 4, 10000);
    RequireRange("--generations", c.generations, 1, 100000);
    RequireRange("--games", c.games, 1, 100000);
    RequireRange("--pieces", c.pieces, 1, 1000000000);
    RequireRange("--seed", c.seed, 0, 0xFFFFFFFFLL);
    // Written as a negated range so that NaN, which fails every comparison, is rejected too;
    // testing for <= 0 or > 0.5 would let it through.
    if (!(c.eliteShare > 0 && c.eliteShare <= 0.5))
        throw UsageError("--elite-share: must lie in (0, 0.5]");
    // With these bounds every spread the run computes stays within 1e100 and
    // every candidate within kTuneWeightLimit, whatever the games score.
    if (!(c.sigma > 0 && c.sigma <= 1e100))
        throw UsageError("--sigma: must be a positive number up to 1e100");
    if (!(c.noise >= 0 && c.noise <= 1e200))
        throw UsageError("--noise: must be a number from 0 up to 1e200");
    // Both factors are already known to be positive, so the unsigned casts cannot wrap. Widening
    // comes before multiplying because 100000 x 100000 is 10000000000, beyond 32 bits.
    if (static_cast<unsigned long long>(c.generations) * static_cast<unsigned long long>(c.games) >
        0xFFFFFFFFULL - kFirstTuneSeed)
        throw UsageError("--generations x --games: more games than the tuning seed range holds");
    if (static_cast<long long>(c.population) * c.games > kMaxTuneGamesPerGeneration)
        throw UsageError("--population x --games: " + std::to_string(c.population) + " x " +
                         std::to_string(c.games) + " games a generation, more than the " +
                         std::to_string(kMaxTuneGamesPerGeneration) + " a run can hold");
    if (!c.game.plugins.empty())
        throw UsageError("--plugins: tune plays only the linear evaluator");
    (void)GameSettingsArgs(c.game).ToSettings();
}

void CheckTuneWeights(const std::string& what, const LinearWeights& w)
{
    // An empty string means the weights passed; other text becomes the error message unchanged.
    if (const std::string problem = TuneWeightsProblem(what, w); !problem.empty())
        throw UsageError(problem);
}
