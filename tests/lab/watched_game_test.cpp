// SPDX-License-Identifier: GPL-3.0-or-later
// A watched game is the game kravona-cli play plays: compared with the
// very function play runs, at placements along the way and at the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "ai/linear_evaluator.h"
#include "ai/plugins.h"
#include "engine/board_text.h"
#include "lab/game_run.h"
#include "lab/safe_files.h"
#include "lab/watch_run.h"
#include "lab/watched_game.h"
#include "platform/random.h"

namespace {

namespace fs = std::filesystem;

fs::path TestFolder()
{
    const fs::path dir = fs::temp_directory_path() / ("kravona-watch-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

// A folder holding one plug-in file, loaded into slot 2 (as from F11 down).
void LoadOnePlugIn(const std::string& file)
{
    const fs::path folder = TestFolder() / fs::path(file).stem();
    fs::create_directories(folder);
    fs::copy_file(file, folder / fs::path(file).filename(), fs::copy_options::overwrite_existing);
    ClearPluginSlots();
    LoadPluginsFrom(folder.string());
    ASSERT_TRUE(PluginSlots[2].loaded) << file;
}

// The test process's folder goes when its tests end.
class RemoveTestFolder : public testing::Environment {
public:
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(TestFolder(), ignored);
    }
};
testing::Environment* const removeTestFolder = testing::AddGlobalTestEnvironment(new RemoveTestFolder);

class WatchSources : public testing::Test {
protected:
    void TearDown() override { ClearPluginSlots(); }
};

struct Source {
    const char* name;
    int kind;
    const char* plugin;  // loaded into slot 2 when set
    bool linear;
};

WatchSpec SpecOf(const Source& s, int pieces)
{
    WatchSpec spec;
    spec.settings.Width = 7;
    spec.settings.Height = 12;
    spec.settings.KeepHeight = 2;  // garbage rows draw from the generator too
    spec.settings.EvalueateType = s.kind;
    spec.seed = 21;
    spec.pieces = pieces;
    if (s.linear) {
        LinearWeights w{};
        std::string error;
        EXPECT_TRUE(ParseLinearWeights(ReadRegularFile(KRAVONA_LINEAR_WEIGHTS, 1 << 20), w, error)) << error;
        spec.linear = std::make_shared<const LinearEvaluator>(w);
    }
    return spec;
}

// What `play --pieces N` gives for the same game, a fresh plug-in instance
// for it as the arena makes.
PlayResult Played(const WatchSpec& spec, int pieces)
{
    PlayOptions o;
    o.seed = spec.seed;
    o.pieces = pieces;
    o.settings = spec.settings;
    o.linear = spec.linear.get();
    // On a thread of its own, as an arena game: instances on one thread would share one loaded copy.
    PlayResult r;
    std::thread([&] {
        const FreshPluginInstances instances(spec.settings.EvalueateType);
        r = PlayGame(o, nullptr);
    }).join();
    return r;
}

void ExpectSame(const WatchedGame& w, const PlayResult& p, const std::string& where)
{
    EXPECT_EQ(w.Placement(), p.placements) << where;
    EXPECT_EQ(TotalRowsCleared(w.Game().lineStats), p.lines) << where;
    EXPECT_EQ(w.PlayingField(), p.board) << where;
    EXPECT_EQ(kPieceLetters[w.Game().board.current.type], p.currentType) << where;
    EXPECT_EQ(kPieceLetters[w.Game().board.next.type], p.nextType) << where;
    EXPECT_EQ(w.RandCalls(), p.randCalls) << where;
    EXPECT_EQ(w.Game().state == GameState::kOver, p.gameOver) << where;
}

// Built-in, a sample plug-in, a plug-in whose scores follow its own count of
// calls (only a fresh instance replayed from the start keeps its games), and
// the linear evaluator. Positions are reached forward, backward across kept
// positions, and step by step back and forth.
TEST_F(WatchSources, EveryPositionIsThatOfPlay)
{
    const Source sources[] = {
        {"built-in", 1, nullptr, false},
        {"sample plug-in", 2, KRAVONA_PROBELET_LOW, false},
        {"counting plug-in", 2, KRAVONA_COUNTER_PLUGIN, false},
        {"linear", 0, nullptr, true},
    };
    const int pieces = 120;
    for (const Source& s : sources) {
        if (s.plugin)
            LoadOnePlugIn(s.plugin);
        else
            ClearPluginSlots();
        const WatchSpec spec = SpecOf(s, pieces);
        WatchedGame watched(spec);
        EXPECT_EQ(watched.PlugInPlays(), s.plugin != nullptr) << s.name;
        watched.GoToEnd();
        const PlayResult end = Played(spec, pieces);
        ExpectSame(watched, end, std::string(s.name) + " at the end");
        EXPECT_EQ(watched.End(), end.placements) << s.name;
        EXPECT_FALSE(watched.Forward()) << s.name;
        ASSERT_GT(end.placements, 40) << s.name;
        for (const int at : {end.placements * 2 / 3, 1, 33, end.placements - 1}) {
            watched.GoTo(at);
            ExpectSame(watched, Played(spec, at), std::string(s.name) + " at " + std::to_string(at));
        }

        const int middle = end.placements / 2 + 1;
        watched.GoTo(middle);
        const LiveGame before = watched.Game();
        const uint64_t draws = watched.RandCalls();
        watched.Back();
        EXPECT_EQ(watched.Placement(), middle - 1) << s.name;
        ExpectSame(watched, Played(spec, middle - 1), std::string(s.name) + " one back");
        ASSERT_TRUE(watched.Forward());
        EXPECT_EQ(std::memcmp(&watched.Game(), &before, sizeof before), 0) << s.name << ": back then forward";
        EXPECT_EQ(watched.RandCalls(), draws) << s.name;
    }
}

// The run stops where play stops: at the first display point at or past
// --pieces, or where the game ends; the thread's own settings and
// generator are as they were.
TEST_F(WatchSources, TheGameEndsWherePlayEnds)
{
    ClearPluginSlots();
    WatchSpec spec = SpecOf({"built-in", 0, nullptr, false}, 50);
    spec.settings.QuickPlayShowInterval = 7;
    theSettings.Width = 15;
    krv::Srand(12345);
    WatchedGame watched(spec);
    watched.GoToEnd();
    EXPECT_EQ(watched.Placement(), 56);
    ExpectSame(watched, Played(spec, 50), "interval 7");
    EXPECT_EQ(theSettings.Width, 15);
    EXPECT_EQ(krv::RandState(), 12345u);

    WatchSpec tiny = SpecOf({"built-in", 0, nullptr, false}, 100000);
    tiny.settings.Width = 4;
    tiny.settings.Height = 4;
    for (int t = 0; t < 7; ++t)
        tiny.settings.ShapeDisable[t] = t != 1;
    WatchedGame over(tiny);
    over.GoToEnd();
    ExpectSame(over, Played(tiny, 100000), "game over");
    EXPECT_EQ(over.Game().state, GameState::kOver);
}

std::string RunCli(const std::string& args)
{
    const fs::path out = TestFolder() / "cli-out";
    const std::string cmd = std::string(KRAVONA_CLI) + " " + args + " >" + out.string() + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return ReadRegularFile(out.string(), 1 << 24);
}

// A game picked from an arena run file (or its shard files) is the game of
// the run's line, with its rules from the header.
TEST_F(WatchSources, AGameOfARunIsItsLine)
{
    ClearPluginSlots();
    const fs::path dir = TestFolder();
    const std::string common = "arena --games 4 --seed 30 --pieces 90 --width 6 --height 11 --keep-height 1 "
                               "--threads 2 --evaluator 2 --linear " + std::string(KRAVONA_LINEAR_WEIGHTS);
    RunCli(common + " --jsonl " + (dir / "whole.jsonl").string());
    RunCli(common + " --shard 0/2 --jsonl " + (dir / "part0.jsonl").string());
    RunCli(common + " --shard 1/2 --jsonl " + (dir / "part1.jsonl").string());
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{(dir / "whole.jsonl").string()},
          std::vector<std::string>{(dir / "part0.jsonl").string(), (dir / "part1.jsonl").string()}}) {
        const WatchRun run = ReadWatchRun(files);
        for (const char* label : {"2", "L1"}) {
            const WatchedRunGame g = GameOfRun(run, 33, label);
            WatchedGame watched(g.spec);
            watched.GoToEnd();
            EXPECT_EQ(watched.Placement(), g.line["placements"].get<int>()) << label;
            EXPECT_EQ(TotalRowsCleared(watched.Game().lineStats), g.line["lines"].get<int>()) << label;
            EXPECT_EQ(watched.PlayingField(), g.line["board"].get<std::vector<std::string>>())
                << label;
            EXPECT_EQ(std::string(1, kPieceLetters[watched.Game().board.next.type]), g.line["next"]) << label;
        }
        EXPECT_THROW(GameOfRun(run, 99, "2"), WatchRefused);
        EXPECT_THROW(GameOfRun(run, 33, "7"), WatchRefused);
    }
    // A built-in contestant is refused when a plug-in holds its slot now.
    LoadOnePlugIn(KRAVONA_PROBELET_LOW);
    EXPECT_THROW(GameOfRun(ReadWatchRun({(dir / "whole.jsonl").string()}), 33, "2"), WatchRefused);
}

TEST_F(WatchSources, WhatIsNoRunFileIsRefusedWithOneLine)
{
    const fs::path dir = TestFolder();
    const std::pair<const char*, const char*> files[] = {
        {"text.jsonl", "hello\n"},
        {"empty.jsonl", ""},
        {"object.jsonl", "{\"type\":\"game\",\"seed\":1}\n"},
        {"board.txt", "....\n#..#\n"},
    };
    for (const auto& [name, text] : files) {
        std::ofstream(dir / name) << text;
        try {
            ReadWatchRun({(dir / name).string()});
            ADD_FAILURE() << name << " was taken for a run file";
        } catch (const WatchRefused& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
            EXPECT_NE(what.find(name), std::string::npos) << what;
        }
    }
    EXPECT_THROW(ReadWatchRun({(dir / "missing.jsonl").string()}), WatchRefused);
}

}  // namespace
