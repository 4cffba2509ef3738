// SPDX-License-Identifier: GPL-3.0-or-later
// Weights files as kravona-cli reads them: what they play (exactly what they
// played before the fixed-point scaling learnt to avoid overflow, and alike
// for every finite multiple) and what is refused without being read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kShipped = fs::path(KRAVONA_SOURCE_DIR) / "plugins" / "Linear";

// Hand-written weights whose largest is not a power of two: many of their
// products with 1000 lie halfway between two integers, and dividing by the
// largest before multiplying rounds some of those the other way, which
// changes these games.
const char* const kRounding[] = {
    "rows_with_holes -9.6\ncolumn_transitions -8.4912\ncumulative_wells -8.376\nholes -4.2288\n"
    "aggregate_height -8.5872\nmax_height -8.6352\n",
    "lowest_rise -1.2\nrows_with_holes -0.0186\ncolumn_transitions -0.411\naggregate_height -1.1394\n"
    "cleared_second 1.0734\nrow_transitions -1.0554\n",
};

class LinearWeightsFiles : public CliFolder {
protected:
    // The arena's linear contestants, each as its games' seeds, lines,
    // placements and final boards.
    std::vector<nlohmann::json> ArenaGames(const std::string& options, const std::vector<fs::path>& files) const
    {
        std::string args = "arena --evaluator 0 --json " + options;
        for (const fs::path& f : files)
            args += " --linear " + f.string();
        std::string err;
        EXPECT_EQ(Run(args, &err), 0) << err;
        const nlohmann::json out = nlohmann::json::parse(Read(dir_ / "out"));
        std::vector<nlohmann::json> contestants;
        for (const nlohmann::json& e : out["evaluators"]) {
            if (e["source"] != "linear")
                continue;
            nlohmann::json games = nlohmann::json::array();
            for (const nlohmann::json& g : e["games"])
                games.push_back({{"seed", g["seed"]}, {"lines", g["lines"]}, {"placements", g["placements"]},
                                 {"board", g["board"]}});
            contestants.push_back(games);
        }
        return contestants;
    }
};

// Every value of a weights file times k, written as a weights file.
fs::path Multiple(const fs::path& source, double k, const fs::path& target)
{
    std::ifstream in(source);
    std::ofstream out(target);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name, value;
        if (!(words >> name >> value))
            continue;
        double w = 0;
        std::from_chars(value.data(), value.data() + value.size(), w);
        char number[64];
        const auto end = std::to_chars(number, number + sizeof number, w * k).ptr;
        out << name << ' ' << std::string(number, end) << '\n';
    }
    return target;
}

double LargestWeight(const fs::path& file)
{
    std::ifstream in(file);
    double largest = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name;
        double w = 0;
        if (words >> name >> w)
            largest = std::max(largest, std::fabs(w));
    }
    return largest;
}

// Recorded from the arena before the scaling changed; any change in the
// fixed-point weights of these files shows here as other lines or boards.
// (The tuned Linear.weights has recordings of its own in cli_test.)
TEST_F(LinearWeightsFiles, ShippedAndHandWrittenWeightsPlayTheGamesTheyAlwaysPlayed)
{
    const nlohmann::json golden =
        nlohmann::json::parse(Read(fs::path(KRAVONA_SOURCE_DIR) / "tests" / "cli" / "linear_arena_golden.json"));
    std::ofstream(dir_ / "a.weights") << kRounding[0];
    std::ofstream(dir_ / "b.weights") << kRounding[1];
    const std::vector<nlohmann::json> played = ArenaGames(
        golden["arena"], {kShipped / "classic.weights", dir_ / "a.weights", dir_ / "b.weights"});
    ASSERT_EQ(played.size(), golden["contestants"].size());
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ(played[i], golden["contestants"][i]["games"]) << golden["contestants"][i]["weights"];
}

// Up to the largest finite multiple, where the weight times 1000 overflows a double.
TEST_F(LinearWeightsFiles, EveryFiniteMultipleOfTheWeightsPlaysTheSameGames)
{
    const std::string options = "--width 6 --height 10 --games 3 --pieces 1000";
    for (const char* name : {"Linear.weights", "classic.weights"}) {
        const fs::path once = kShipped / name;
        const double largest = LargestWeight(once);
        const double multiples[] = {1e-300, 1e10, 1e300, 1e306, std::numeric_limits<double>::max() / largest};
        std::vector<fs::path> files = {once};
        for (double k : multiples)
            files.push_back(Multiple(once, k, dir_ / (std::to_string(files.size()) + ".weights")));
        // Weights whose largest is 1, times 1e308.
        files.push_back(Multiple(Multiple(once, 1 / largest, dir_ / "unit.weights"), 1e308, dir_ / "e308.weights"));
        const std::vector<nlohmann::json> played = ArenaGames(options, files);
        ASSERT_EQ(played.size(), files.size());
        for (size_t i = 1; i < files.size(); ++i)
            EXPECT_EQ(played[i], played[0]) << name << " as " << Read(files[i]);
    }
}

// A FIFO would wait for a writer for ever, a device or a huge file would be
// read until memory runs out: each is refused in one line before it is read.
// (tune --start reads through the same function; its tests cover it.)
TEST_F(LinearWeightsFiles, WhatIsNotASmallRegularFileIsRefusedWithoutBeingRead)
{
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(mknod((dir_ / "zero").c_str(), S_IFCHR | 0600, makedev(1, 5)), 0);
    std::ofstream(dir_ / "huge");
    fs::resize_file(dir_ / "huge", 4ull << 30);  // sparse: no disk space taken
    std::ofstream(dir_ / "over") << std::string(1 << 20, '#') << '\n';
    // A sanitizer's shadow memory does not fit under an address-space limit.
    const std::string limit = KRAVONA_SANITIZED ? "" : "prlimit --as=1073741824 -- ";
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"fifo", "a FIFO, not a regular file"},
        {"zero", "a character device, not a regular file"},
        {"huge", "larger than 1048576 bytes"},
        {"over", "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        const std::string path = (dir_ / c.file).string();
        std::string err;
        EXPECT_EQ(Run("arena --games 1 --linear " + path, &err, limit), 2) << c.file << ": " << err;
        EXPECT_EQ(err, "kravona-cli: --linear: " + path + ": " + c.reason + "\n");
    }
}

}  // namespace
