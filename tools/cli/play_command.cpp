// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>

#include "tools/cli/arena_log.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_run.h"
#include "tools/cli/game_settings_options.h"
#include "tools/cli/json_text.h"

namespace {

struct PlayArgs {
    long long seed = 0;
    int pieces = 1000;
    GameSettingsArgs game;
};

int RunPlay(const PlayArgs& a)
{
    PlayOptions options;
    options.seed = static_cast<uint32_t>(a.seed);
    options.pieces = a.pieces;
    options.settings = a.game.ToSettings();
    const PlayResult result = PlayGame(options, &stopRequested);
    PrintResult(JsonText(ToJson(result)) + "\n");
    const bool cutShort = StopRequested() && !result.gameOver && result.placements < a.pieces;
    return cutShort ? kExitIncomplete : 0;
}

}  // namespace

CommandRun AddPlayCommand(CLI::App& app)
{
    auto args = std::make_shared<PlayArgs>();
    CLI::App* sub = app.add_subcommand(
        "play", "Play one seeded game with the automatic player in the extremely fast mode, as the program does, "
                "until the game is over or --pieces placements were made (checked at each display point).\n"
                "SIGINT or SIGTERM stops at the next display point and still prints the result so far, with exit status 3.");
    sub->add_option("--seed", args->seed, "what the clock reads at the new game, so the generator's seed")
        ->required()
        ->check(IntegerIn(0, 0xFFFFFFFFLL));
    sub->add_option("--pieces", args->pieces, "stop after this many placements (default 1000)")
        ->check(IntegerIn(0, 1000000000));
    args->game.Register(*sub);
    return [args] { return RunPlay(*args); };
}
