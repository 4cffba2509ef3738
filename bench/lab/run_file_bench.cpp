// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a long arena run through the lab, as merge, arena --resume and
// the desktop program's windows do: a run file of two contestants on N
// seeds (the argument), each line a full game line as the arena writes it,
// read, checked and summarised. 50 000 seeds make the 100 000-game run a
// window must open in well under 2 s.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lab/run_reader.h"

namespace {

std::string folder;

std::string GameLineText(int contestant, long long seed)
{
    Json g;
    g["type"] = "game";
    g["contestant"] = contestant;
    g["seed"] = seed;
    g["placements"] = 30 + seed % 7;
    g["cleared"] = {25, 2, 2, 1, 0};
    g["rowsRaised"] = 0;
    g["lines"] = (seed * 13 + contestant * 5) % 41;
    g["gameOver"] = seed % 3 == 0;
    g["randCalls"] = 36284 + seed;
    Json board = Json::array();
    for (int r = 0; r < 20; ++r)
        board.push_back(r < 14 ? ".........." : r % 2 ? "#...######" : "##.#######");
    g["board"] = board;
    g["current"] = {{"type", "Z"}, {"rotation", 0}, {"column", 3}, {"row", 0}};
    g["next"] = "S";
    g["seconds"] = 0.004664521 + seed * 1e-9;
    g["placementsPerSecond"] = 6431.528553521359;
    g["cpuSeconds"] = 0.001051202000000001;
    return JsonText(g) + "\n";
}

// Written once per size, into a folder of the benchmark's own.
std::string RunFile(long long seeds)
{
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kravona-lab-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
    }
    const std::string path = folder + "/run-" + std::to_string(seeds) + ".jsonl";
    if (std::filesystem::exists(path))
        return path;
    Json h;
    h["type"] = "header";
    h["program"] = "kravona-cli arena";
    h["startTime"] = "2026-12-19T06:00:00.000Z";
    h["rules"] = {{"width", 10},      {"height", 20},       {"keepHeight", 0}, {"emptyPerLine", 1},
                  {"disable", ""},    {"showInterval", 1},  {"pieces", 100000}};
    h["seeds"] = {{"first", 1}, {"games", seeds}};
    h["shard"] = {{"index", 0}, {"count", 1}, {"first", 1}, {"last", seeds}};
    h["contestants"] = Json::array({{{"label", "0"}, {"source", "built-in"}, {"kind", 0}, {"evaluator", "A"}},
                                    {{"label", "1"}, {"source", "built-in"}, {"kind", 1}, {"evaluator", "B"}}});
    std::ofstream out(path, std::ios::binary);
    out << JsonText(h) << "\n";
    for (long long s = 1; s <= seeds; ++s)
        for (int c = 0; c < 2; ++c)
            out << GameLineText(c, s);
    return path;
}

void OpenRunFile(benchmark::State& state, GameLines keep)
{
    const std::string path = RunFile(state.range(0));
    size_t games = 0;
    for (auto _ : state) {
        const RunOpened o = OpenRun({path}, keep);
        if (!o.Ok())
            state.SkipWithError(o.error.c_str());
        games = o.run.games.size();
        benchmark::DoNotOptimize(o.run.figures.comparisons.data());
    }
    state.counters["games"] = static_cast<double>(games);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_OpenRun(benchmark::State& state) { OpenRunFile(state, GameLines::Values); }
void BM_OpenRunKeepingLineTexts(benchmark::State& state) { OpenRunFile(state, GameLines::Text); }

BENCHMARK(BM_OpenRun)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenRunKeepingLineTexts)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
