// SPDX-License-Identifier: GPL-3.0-or-later
// Stepping back one placement late in a watched game: from the nearest kept
// position with a built-in evaluator, from the first placement with a plug-in
// (whose time grows with the placement: see the counter).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "ai/plugins.h"
#include "lab/watched_game.h"

namespace {

constexpr int32_t kAt = 20000;

WatchSpec LongGame(int kind)
{
    WatchSpec spec;
    spec.settings.EvalueateType = kind;
    spec.seed = 7;  // a game of the standard evaluator on the usual board that lasts far beyond kAt
    spec.pieces = kAt + 1000;
    return spec;
}

// At kAt, or at the last placement of a game that ends before it (the
// sample plug-ins' games end within a thousand placements).
void StepBack(benchmark::State& state, WatchedGame& game)
{
    game.GoToEnd();
    game.GoTo(std::min(kAt, game.Placement()));
    state.counters["placement"] = game.Placement();
    if (game.Placement() < 2) {
        state.SkipWithError("the game ended at once");
        return;
    }
    for (auto _ : state) {
        game.Back();
        state.PauseTiming();
        game.Forward();  // back at kAt for the next round
        state.ResumeTiming();
    }
}

void BM_StepBackBuiltIn(benchmark::State& state)
{
    ClearPluginSlots();
    WatchedGame game(LongGame(0));
    StepBack(state, game);
}
BENCHMARK(BM_StepBackBuiltIn)->Unit(benchmark::kMillisecond);

void BM_StepBackPlugIn(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kravona-watch-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(KRAVONA_PROBELET_FILL, folder / "Probelet-fill.dll", fs::copy_options::overwrite_existing);
    ClearPluginSlots();
    LoadPluginsFrom(folder.string());
    {
        WatchedGame game(LongGame(2));
        StepBack(state, game);
    }
    ClearPluginSlots();
    fs::remove_all(folder);
}
BENCHMARK(BM_StepBackPlugIn)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
