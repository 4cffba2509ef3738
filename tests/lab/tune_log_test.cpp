// SPDX-License-Identifier: GPL-3.0-or-later
// tune --log files as the lab reads them: the log tune itself writes, logs
// that hold more than one run or end in a torn line, and files that are
// no tune log.
#include "lab/tune_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/lab/lab_fixture.h"

namespace {

// Runs the real tune command into the fixture's folder and reads its log back with ReadTuneLog.
// One test holds the records against the summary tune prints, one appends a second run and half a
// line, and one feeds in files that must be refused. Later calls to Tune within a test reuse the
// same file names, so the log grows with each.
class TuneLog : public LabFolder {
protected:
    // A run of tune into the folder; its log is log.jsonl.
    void Tune(int generations) const
    {
        // A failed ASSERT ends only this helper and the calling test goes on; the message carries
        // what tune wrote to its error output.
        ASSERT_EQ(Run("tune --width 6 --height 8 --population 4 --games 2 --pieces 100 --seed 3 --threads 2 "
                      "--generations " +
                      std::to_string(generations) + " --log " + File("log.jsonl") + " --out " + File("w.weights") +
                      " --checkpoint " + File("cp.json")),
                  0)
            << Read(dir_ / "err");
    }
};

TEST_F(TuneLog, ReadsWhatTuneWritesAsItsOwnSummarySaysIt)
{
    Tune(3);
    const TuneLogRead log = ReadTuneLog(File("log.jsonl"));
    ASSERT_TRUE(log.Ok()) << log.error;
    ASSERT_EQ(log.generations.size(), 3u);
    const nlohmann::json out = nlohmann::json::parse(Read(dir_ / "out"));
    for (size_t i = 0; i < 3; ++i) {
        const TuneGeneration& g = log.generations[i];
        EXPECT_EQ(g.run, 0);
        EXPECT_EQ(g.generation, static_cast<int>(i) + 1);
        // With --games 2 each generation takes two seeds: the first has 3000000000 and 3000000001,
        // the second starts at 3000000002.
        EXPECT_EQ(g.firstSeed, 3000000000LL + 2 * static_cast<long long>(i));
        EXPECT_EQ(g.lastSeed, g.firstSeed + 1);
        EXPECT_GE(g.best, g.mean);
        // Compared without tolerance: log and summary must give the very same double after
        // parsing.
        EXPECT_EQ(g.best, out["curve"][i]["best"].get<double>());
        EXPECT_EQ(g.mean, out["curve"][i]["mean"].get<double>());
        EXPECT_EQ(g.meanWeightsScore, out["curve"][i]["meanWeightsScore"].get<double>());
        for (double s : g.sigma)
            EXPECT_GT(s, 0);
    }
    // The log's weights are held by index and the summary's by name, so this also checks the
    // feature order.
    for (int i = 0; i < kLinearFeatureCount; ++i)
        EXPECT_EQ(log.generations.back().weights[i], out["weights"][std::string(kLinearFeatureNames[i])].get<double>());
    EXPECT_FALSE(log.tornTail);
}

TEST_F(TuneLog, RunsAppendedToOneLogAndATornLastLineAreToldApart)
{
    Tune(2);
    Tune(1);  // a fresh run appends to the same log
    const std::string text = Read(dir_ / "log.jsonl");
    const std::string first = text.substr(0, text.find('\n') + 1);
    // Half of a complete line loses its closing brace and newline, as when writing stops midway.
    Write("log.jsonl", text + first.substr(0, first.size() / 2));
    const TuneLogRead log = ReadTuneLog(File("log.jsonl"));
    ASSERT_TRUE(log.Ok()) << log.error;
    // Two generations and one more; the torn half adds no record.
    ASSERT_EQ(log.generations.size(), 3u);
    EXPECT_EQ(log.generations[1].run, 0);
    EXPECT_EQ(log.generations[1].generation, 2);
    EXPECT_EQ(log.generations[2].run, 1);
    EXPECT_EQ(log.generations[2].generation, 1);
    EXPECT_TRUE(log.tornTail);
}

TEST_F(TuneLog, WhatIsNoTuneLogIsRefusedWithOneLine)
{
    Tune(1);
    const std::string line = Read(dir_ / "log.jsonl");
    nlohmann::json noWeight = nlohmann::json::parse(line);
    noWeight["weights"].erase("holes");
    const struct {
        // The error must start with the path and contain this text, which mostly opens with the
        // line number.
        std::string path, says;
    } cases[] = {
        {Write("run.jsonl", "{\"type\":\"header\",\"rules\":{}}\n"), ":1: not a tune log (no \"generation\")"},
        {Write("notes.txt", "hello\n"), ":1: not a tune log ("},
        {Write("weights.jsonl", line + noWeight.dump() + "\n"), ":2: \"weights\" has no finite \"holes\""},
        {Write("middle.jsonl", line + "{\"generation\":2\n" + line), ":2: "},
        {Write("zero.jsonl", "{\"generation\":0}\n"), ":1: not a tune log (\"generation\" is not a whole number"},
        {File("absent.jsonl"), File("absent.jsonl")},
    };
    for (const auto& c : cases) {
        const TuneLogRead log = ReadTuneLog(c.path);
        EXPECT_FALSE(log.Ok()) << c.path;
        EXPECT_EQ(log.error.rfind(c.path, 0), 0u) << log.error;
        EXPECT_NE(log.error.find(c.says), std::string::npos) << log.error;
        EXPECT_EQ(log.error.find('\n'), std::string::npos) << log.error;
        // Holds even for weights.jsonl and middle.jsonl, whose first line is a good record.
        EXPECT_TRUE(log.generations.empty());
    }
}

}  // namespace
