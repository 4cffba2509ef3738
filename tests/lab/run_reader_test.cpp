// SPDX-License-Identifier: GPL-3.0-or-later
// Runs as the lab reads them for every front end: fixture runs of a few
// games, their shard files, incomplete runs, files that are no run, and
// the files kravona-cli arena itself writes.
#include "lab/run_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lab/lab_file.h"
#include "lab/run_summary.h"
#include "tests/lab/lab_fixture.h"

namespace {

struct Played {
    int contestant;
    long long seed;
    int lines;
    bool gameOver;
};

std::string HeaderLine(int width, long long first, long long games, int index, int count)
{
    const SeedRange part = ShardOf(first, games, index, count);
    Json h;
    h["type"] = "header";
    h["program"] = "kravona-cli arena";
    h["startTime"] = "2026-12-19T06:00:0" + std::to_string(index) + ".000Z";
    h["rules"] = {{"width", width}, {"height", 8},       {"keepHeight", 0}, {"emptyPerLine", 1},
                  {"disable", "SZ"}, {"showInterval", 1}, {"pieces", 100}};
    h["seeds"] = {{"first", first}, {"games", games}};
    h["shard"] = {{"index", index}, {"count", count}, {"first", part.first}, {"last", part.last}};
    h["contestants"] = Json::array(
        {{{"label", "0"}, {"source", "built-in"}, {"kind", 0}, {"evaluator", "standard"}},
         {{"label", "L1"},
          {"source", "linear"},
          {"evaluator", "linear mine"},
          {"weights", {{"file", "/w/mine.weights"}, {"sha256", "ab12"}}}}});
    return JsonText(h) + "\n";
}

std::string GameLineText(const Played& p)
{
    Json g;
    g["type"] = "game";
    g["contestant"] = p.contestant;
    g["seed"] = p.seed;
    g["placements"] = p.gameOver ? 40 : 100;
    g["lines"] = p.lines;
    g["gameOver"] = p.gameOver;
    g["board"] = {"......", "#.####"};
    g["cpuSeconds"] = 0.5;
    return JsonText(g) + "\n";
}

// Seeds 1..3: contestant 0 makes 10, 20, 30 lines, contestant 1 5, 20, 40.
const std::vector<Played> kGames = {{0, 1, 10, true},  {1, 1, 5, true},   {0, 2, 20, true},
                                    {1, 2, 20, false}, {0, 3, 30, false}, {1, 3, 40, false}};

std::string Games(long long first, long long last)
{
    std::string text;
    for (const Played& p : kGames)
        if (p.seed >= first && p.seed <= last)
            text += GameLineText(p);
    return text;
}

// The figures as the arena's summary record gives them, without its timing.
std::string SummaryText(const ArenaRun& run) { return JsonText(SummaryRecord(run.header, run.figures, Json::object())); }

class RunReader : public LabFolder {};

TEST_F(RunReader, AFixtureRunGivesItsHeaderGamesAndTheArenasFigures)
{
    const std::string path = Write("run.jsonl", HeaderLine(6, 1, 3, 0, 1) + Games(1, 3));
    const RunOpened o = OpenRun({path}, GameLines::Text);
    ASSERT_TRUE(o.Ok()) << o.error;
    const ArenaRun& run = o.run;
    EXPECT_EQ(run.rules.width, 6);
    EXPECT_EQ(run.rules.height, 8);
    EXPECT_EQ(run.rules.pieces, 100);
    EXPECT_EQ(run.rules.disable, "SZ");
    EXPECT_EQ(run.seeds.first, 1);
    EXPECT_EQ(run.seeds.last, 3);
    ASSERT_EQ(run.contestants.size(), 2u);
    EXPECT_EQ(run.contestants[0].label, "0");
    EXPECT_EQ(run.contestants[0].kind, 0);
    EXPECT_EQ(run.contestants[0].file, "");
    EXPECT_EQ(run.contestants[1].label, "L1");
    EXPECT_EQ(run.contestants[1].source, "linear");
    EXPECT_EQ(run.contestants[1].kind, -1);
    EXPECT_EQ(run.contestants[1].file, "/w/mine.weights");
    EXPECT_EQ(run.contestants[1].sha256, "ab12");

    ASSERT_EQ(run.games.size(), kGames.size());
    ASSERT_EQ(run.texts.size(), kGames.size());
    for (size_t i = 0; i < kGames.size(); ++i) {
        EXPECT_EQ(run.games[i].contestant, kGames[i].contestant);
        EXPECT_EQ(run.games[i].seed, kGames[i].seed);
        EXPECT_EQ(run.games[i].lines, kGames[i].lines);
        EXPECT_EQ(run.games[i].gameOver, kGames[i].gameOver);
        EXPECT_EQ(run.texts[i] + "\n", GameLineText(kGames[i]));
    }

    const RunFigures& f = run.figures;
    EXPECT_TRUE(run.Complete());
    ASSERT_EQ(f.contestants.size(), 2u);
    EXPECT_DOUBLE_EQ(f.contestants[0].meanLines, 20);
    EXPECT_DOUBLE_EQ(f.contestants[0].stdDevLines, 10);
    EXPECT_DOUBLE_EQ(f.contestants[1].medianLines, 20);
    EXPECT_EQ(f.contestants[1].maxLines, 40);
    EXPECT_DOUBLE_EQ(f.contestants[0].gameOverShare, 2.0 / 3);
    EXPECT_EQ(f.contestants[1].stoppedByLimit, 2);
    // The interval of the mean: t(0.975, 2) = 4.3027 times 10 / sqrt(3).
    EXPECT_NEAR(f.contestants[0].ci95High - 20, 4.302653 * 10 / std::sqrt(3.0), 1e-4);
    ASSERT_EQ(f.comparisons.size(), 1u);
    const PairFigures& p = f.comparisons[0];
    EXPECT_EQ(p.pairs, 3);
    EXPECT_DOUBLE_EQ(p.meanDifference, (5.0 + 0 - 10) / 3);
    EXPECT_EQ(p.wins, 1);
    EXPECT_EQ(p.losses, 1);
    EXPECT_EQ(p.ties, 1);
    EXPECT_EQ(p.verdict, Verdict::NotSeparated);
    EXPECT_EQ(SummaryText(run), JsonText(Summarise(run.header, run.games, {run.seeds}, Json::object())));
}

TEST_F(RunReader, ShardFilesReadAsTheirWholeRunAndAloneAsAnIncompleteOne)
{
    // ShardOf(1, 3, ., 2): seeds 1..1 and 2..3.
    const std::string whole = Write("whole.jsonl", HeaderLine(6, 1, 3, 0, 1) + Games(1, 3));
    const std::string p0 = Write("p0.jsonl", HeaderLine(6, 1, 3, 0, 2) + Games(1, 1));
    const std::string p1 = Write("p1.jsonl", HeaderLine(6, 1, 3, 1, 2) + Games(2, 3));
    const RunOpened one = OpenRun({whole}), parts = OpenRun({p1, p0});
    ASSERT_TRUE(one.Ok()) << one.error;
    ASSERT_TRUE(parts.Ok()) << parts.error;
    EXPECT_EQ(SummaryText(parts.run), SummaryText(one.run));
    ASSERT_EQ(parts.run.parts.size(), 2u);
    EXPECT_EQ(parts.run.parts[0].path, p1);
    EXPECT_EQ(parts.run.parts[0].index, 1);
    EXPECT_EQ(parts.run.parts[0].seeds.first, 2);
    EXPECT_EQ(parts.run.parts[1].startTime, "2026-12-19T06:00:00.000Z");
    EXPECT_EQ(parts.run.gamePart, (std::vector<int>{0, 0, 0, 0, 1, 1}));

    const RunOpened alone = OpenRun({p1});
    ASSERT_TRUE(alone.Ok()) << alone.error;
    EXPECT_FALSE(alone.run.Complete());
    ASSERT_EQ(alone.run.MissingSeeds().size(), 1u);
    EXPECT_EQ(alone.run.MissingSeeds()[0].first, 1);
    EXPECT_EQ(alone.run.MissingSeeds()[0].last, 1);
}

TEST_F(RunReader, AnInterruptedRunKeepsItsWholeLinesAndNamesItsMissingSeeds)
{
    // Contestant 1's seed 2 was never written; seed 3's last line was cut short.
    std::string text = HeaderLine(6, 1, 3, 0, 1) + GameLineText(kGames[0]) + GameLineText(kGames[1]) +
                       GameLineText(kGames[2]) + GameLineText(kGames[4]);
    const std::string cut = GameLineText(kGames[5]);
    const std::string path = Write("run.jsonl", text + cut.substr(0, cut.size() / 2));
    const RunOpened o = OpenRun({path});
    ASSERT_TRUE(o.Ok()) << o.error;
    EXPECT_EQ(o.run.games.size(), 4u);
    EXPECT_TRUE(o.run.parts[0].tornTail);
    EXPECT_EQ(o.run.parts[0].completeBytes, text.size());
    EXPECT_FALSE(o.run.Complete());
    ASSERT_EQ(o.run.MissingSeeds().size(), 1u);
    EXPECT_EQ(o.run.MissingSeeds()[0].first, 2);
    EXPECT_EQ(o.run.MissingSeeds()[0].last, 3);
    EXPECT_EQ(o.run.figures.contestants[0].games, 3);
    EXPECT_EQ(o.run.figures.contestants[1].games, 1);
}

TEST_F(RunReader, WhatIsNoRunOrNotOneRunIsRefusedWithOneLine)
{
    const std::string header = HeaderLine(6, 1, 3, 0, 1);
    const std::string tuneLine = "{\"generation\":1,\"seeds\":[3000000000,3000000001],\"best\":2.0}\n";
    const std::string p1 = Write("p1.jsonl", HeaderLine(6, 1, 3, 1, 2) + Games(2, 3));
    const struct {
        std::vector<std::string> files;
        std::string says;
    } cases[] = {
        {{Write("notes.txt", "hello\nworld\n")}, File("notes.txt") + ":1: not an arena run file ("},
        {{Write("tune.jsonl", tuneLine)}, File("tune.jsonl") + ":1: not an arena run file (no \"type\")"},
        {{Write("empty.jsonl", "")}, File("empty.jsonl") + ": no header line"},
        {{Write("cut.jsonl", header.substr(0, header.size() / 2))}, ":1: the header line is cut short"},
        {{File("absent.jsonl")}, File("absent.jsonl")},
        {{p1, Write("other.jsonl", HeaderLine(7, 1, 3, 0, 2) + Games(1, 1))},
         File("other.jsonl") + " is not part of the run of " + p1 + ": rules.width"},
        {{p1, Write("copy.jsonl", HeaderLine(6, 1, 3, 1, 2))}, "overlap: seeds 2..3 are in both"},
        {{Write("twice.jsonl", header + Games(1, 1) + Games(1, 1))}, "seed 1 of evaluator 0 is there twice"},
        {{Write("outside.jsonl", HeaderLine(6, 1, 3, 1, 2) + Games(1, 1))}, "a game of seed 1 outside its part 2..3"},
    };
    for (const auto& c : cases) {
        const RunOpened o = OpenRun(c.files);
        EXPECT_FALSE(o.Ok()) << c.says;
        EXPECT_NE(o.error.find(c.says), std::string::npos) << o.error;
        EXPECT_EQ(o.error.find('\n'), std::string::npos) << o.error;
        EXPECT_TRUE(o.run.games.empty() && o.run.header.is_null()) << c.says;
    }
}

TEST_F(RunReader, ALongRunReadOnSeveralThreadsKeepsItsOrderAndNamesItsFirstFault)
{
    // Lines are parsed in batches on several threads: the games stay in
    // file order, and of two faulty lines the earlier one is named.
    const long long games = 3000;
    std::vector<std::string> lines;
    for (long long s = 1; s <= games; ++s)
        for (int c = 0; c < 2; ++c)
            lines.push_back(GameLineText({c, s, static_cast<int>((s * 7 + c) % 50), false}));
    std::string text = HeaderLine(6, 1, games, 0, 1);
    for (const std::string& l : lines)
        text += l;
    const RunOpened o = OpenRun({Write("long.jsonl", text)}, GameLines::Text);
    ASSERT_TRUE(o.Ok()) << o.error;
    ASSERT_EQ(o.run.games.size(), lines.size());
    for (size_t i = 0; i < lines.size(); i += 97) {
        EXPECT_EQ(o.run.texts[i] + "\n", lines[i]);
        EXPECT_EQ(o.run.games[i].seed, static_cast<long long>(i / 2 + 1));
    }
    EXPECT_TRUE(o.run.Complete());

    lines[4000] = "{\"type\":\"game\",\"contestant\":5}\n";
    lines[5000] = "junk\n";
    text = HeaderLine(6, 1, games, 0, 1);
    for (const std::string& l : lines)
        text += l;
    const RunOpened bad = OpenRun({Write("bad.jsonl", text)});
    EXPECT_EQ(bad.error, File("bad.jsonl") + ":4002: \"contestant\" must be a whole number in 0..1, not 5");
}

TEST_F(RunReader, ItsFiguresOfAnArenaRunAreThoseTheArenaWrote)
{
    const std::string path = File("arena.jsonl");
    ASSERT_EQ(Run("arena --games 4 --pieces 150 --width 6 --height 8 --evaluator 0 --evaluator 1 --threads 2 --jsonl " +
                  path),
              0);
    const RunOpened o = OpenRun({path}, GameLines::Json);
    ASSERT_TRUE(o.Ok()) << o.error;
    EXPECT_EQ(o.run.games.size(), 8u);
    ASSERT_EQ(o.run.lines.size(), 8u);
    EXPECT_TRUE(o.run.lines[0].contains("board"));
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    Json written = Json::parse(last);
    Json read = SummaryRecord(o.run.header, o.run.figures, Json::object());
    for (const char* timing : {"threads", "seconds", "startTime", "endTime"})
        written.erase(timing);
    EXPECT_EQ(JsonText(read), JsonText(written));
    EXPECT_EQ(o.run.parts[0].threads, 2);
}

TEST_F(RunReader, ARunFileAndATuneLogAreToldApartFromAnythingElse)
{
    const std::string header = HeaderLine(6, 1, 3, 0, 1);
    const struct {
        std::string path;
        bool ok;
        LabFileKind kind;
    } cases[] = {
        {Write("run.jsonl", header + Games(1, 3)), true, LabFileKind::RunFile},
        {Write("cut.jsonl", header.substr(0, 30)), true, LabFileKind::RunFile},
        {Write("tune.jsonl", "{\"generation\":1}\n"), true, LabFileKind::TuneLog},
        {Write("notes.txt", "hello\n"), false, LabFileKind::RunFile},
        {Write("object.json", "{\"type\":\"game\"}\n"), false, LabFileKind::RunFile},
        {Write("empty.jsonl", ""), false, LabFileKind::RunFile},
        {File("absent.jsonl"), false, LabFileKind::RunFile},
    };
    for (const auto& c : cases) {
        const LabFileKindRead k = KindOfLabFile(c.path);
        EXPECT_EQ(k.Ok(), c.ok) << c.path << ": " << k.error;
        if (c.ok)
            EXPECT_EQ(k.kind, c.kind) << c.path;
        else
            EXPECT_NE(k.error.find(c.path), std::string::npos) << k.error;
    }
}

}  // namespace
