// SPDX-License-Identifier: GPL-3.0-or-later
// kravona-cli's own information: its version and what it makes of a plug-in folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns what it writes to standard output. Standard error
// isn't collected unless the command redirects it. When given, status receives the raw wait status
// from pclose, so callers compare it with 0 or take the exit code out with WEXITSTATUS.
std::string Output(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    std::array<char, 4096> buf{};
    // fread returns 0 only at the end of the stream or on an error, so short reads from the pipe
    // don't end the loop. Appending exactly n bytes keeps stale buffer contents out of the result.
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
        out.append(buf.data(), n);
    // Waits for the shell to finish. Reading to the end first means the command isn't cut off by a
    // closed pipe while it still writes.
    const int rc = pclose(p);
    if (status)
        *status = rc;
    return out;
}

TEST(Tool, VersionNamesTheCommitOfTheSourceTree)
{
    int status = -1;
    const std::string version = Output(std::string(KRAVONA_CLI) + " --version", &status);
    EXPECT_EQ(status, 0);
    // rfind with position 0 can only match at the start, so this is a prefix test. The macro has
    // to be a string literal, since it is joined with its neighbours.
    EXPECT_EQ(version.rfind("kravona-cli " KRAVONA_PROJECT_VERSION " (", 0), 0u) << version;
    // git's complaint goes to /dev/null, so a folder that isn't a checkout gives an empty string
    // and leads to the skip below.
    const std::string head = Output("git -C " KRAVONA_SOURCE_DIR " rev-parse --short=12 HEAD 2>/dev/null");
    if (head.empty())
        GTEST_SKIP() << "the source tree is not a git checkout";
    // The output ends in a line feed, and git may print more than 12 digits when 12 are ambiguous.
    // Cutting to 12 drops both, and the shorter text is still found inside a longer hash.
    EXPECT_NE(version.find(head.substr(0, 12)), std::string::npos) << version << " vs " << head;
}

// The search's CPU variant: named by --version, forced by KRAVONA_SEARCH_CPU
// when the CPU runs it, and a name that is none of them refused in one line.
TEST(Tool, VersionNamesTheSearchVariantAndAnUnknownOneIsRefused)
{
    const std::string cli = std::string(KRAVONA_CLI);
    int status = -1;
    // Kept as the reference for the run below in which the variable is set but empty.
    const std::string chosen = Output(cli + " --version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(chosen.find(", search baseline)") != std::string::npos ||
                chosen.find(", search x86-64-v2)") != std::string::npos ||
                chosen.find(", search x86-64-v3)") != std::string::npos)
        << chosen;
    // Every CPU this runs on runs the baseline.
    EXPECT_NE(Output("KRAVONA_SEARCH_CPU=baseline " + cli + " --version").find(", search baseline)"),
              std::string::npos);
    // Set but empty is unset.
    EXPECT_EQ(Output("KRAVONA_SEARCH_CPU= " + cli + " --version"), chosen);
    // One unknown name, one that differs only in case and one with a trailing blank: the match has
    // to be exact. The single quotes below carry the blank through the shell.
    for (const char* bad : {"x86-64-v4", "Baseline", "baseline "}) {
        // The order of the redirections matters: standard error goes to the pipe first, then
        // standard output alone is discarded. Reversed, both would go to /dev/null.
        const std::string err =
            Output("KRAVONA_SEARCH_CPU='" + std::string(bad) + "' " + cli + " play --pieces 1 2>&1 >/dev/null", &status);
        EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
        EXPECT_EQ(err, "kravona-cli: KRAVONA_SEARCH_CPU=" + std::string(bad) +
                           " names no search variant (baseline, x86-64-v2 or x86-64-v3)\n");
    }
}

TEST(Tool, PluginsNamesTheSlotOrTheReasonForEveryFile)
{
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("kravona-plugins-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path fixtures = KRAVONA_AI_FIXTURE_DIR;
    // The digit in front of each name fixes the order in which the files are listed. Loadable
    // plug-ins take slots 2, 1, 0 in that order and skipped files use none up: Alpha is the sixth
    // file and still gets slot 2. Delta comes when no slot is left.
    const struct {
        const char *fixture, *file, *expected;
    } files[] = {
        {nullptr, "0-text.dll", "skipped  0-text.dll  not a loadable library: "},
        {"getname_only", "1-no-evaluate.dll", "skipped  1-no-evaluate.dll  no export Evaluate"},
        {"evaluate_only", "2-no-getname.dll", "skipped  2-no-getname.dll  no export GetName"},
        {"null_name", "3-null.dll", "skipped  3-null.dll  GetName returned a null pointer"},
        {"name_1024", "4-long.dll", "skipped  4-long.dll  GetName returned a name of 1024 bytes or more"},
        {"alpha", "5-alpha.dll", "slot 2 (F11)  5-alpha.dll  Alpha"},
        {"beta", "6-beta.dll", "slot 1 (F10)  6-beta.dll  Beta"},
        {"gamma", "7-gamma.dll", "slot 0 (F9)  7-gamma.dll  Gamma"},
        {"delta", "8-delta.dll", "skipped  8-delta.dll  not opened: all three slots are taken"},
    };
    for (const auto& f : files) {
        if (f.fixture)
            fs::copy_file(fixtures / (std::string(f.fixture) + ".dll"), dir / f.file);
        else
            std::ofstream(dir / f.file) << "just text\n";
    }
    int status = -1;
    const std::string out = Output(std::string(KRAVONA_CLI) + " plugins " + dir.string() + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    // Without any line feed, npos + 1 wraps to 0, the substring is empty and the next check fails.
    size_t at = out.find('\n') + 1;  // after the folder line
    EXPECT_EQ(out.substr(0, at), dir.string() + "\n");
    for (const auto& f : files) {
        const size_t end = out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << out;
        // Only the start of the line is compared, because the reason for the text file continues
        // after its colon with wording the table leaves open.
        EXPECT_EQ(out.substr(at, std::string(f.expected).size()), f.expected) << out.substr(at, end - at);
        at = end + 1;
    }
    // Nothing may follow the line of the last file.
    EXPECT_EQ(at, out.size()) << out;

    // Standard error isn't merged in here, as it would break the parse. The indexes below equal
    // the digits in the file names.
    const nlohmann::json j = nlohmann::json::parse(Output(std::string(KRAVONA_CLI) + " plugins --json " + dir.string()));
    EXPECT_EQ(j["files"][5]["slot"], 2);
    EXPECT_EQ(j["files"][5]["name"], "Alpha");
    EXPECT_EQ(j["files"][3]["skipped"], "GetName returned a null pointer");

    // Removing the folder also sets up the last case, in which the same path no longer exists.
    fs::remove_all(dir);
    EXPECT_NE(Output(std::string(KRAVONA_CLI) + " plugins " + dir.string() + " 2>&1", &status).find("no such folder"),
              std::string::npos);
    EXPECT_NE(status, 0);
}

// With --plugins, an evaluator asked for whose slot stays empty is named on
// standard error, with the file skipped and the built-in that plays instead;
// --require-plugin makes that a refusal.
TEST(Tool, AnEmptySlotAskedForIsNamedAndRequirePluginRefusesIt)
{
    // Two plug-in folders: in one the only file is skipped for lack of Evaluate, in the other a
    // single good plug-in fills slot 2 and leaves slot 1 empty.
    const fs::path dir = fs::temp_directory_path() / ("kravona-empty-slot-test-" + std::to_string(getpid()));
    const fs::path skipped = dir / "skipped", alpha = dir / "alpha";
    fs::create_directories(skipped);
    fs::create_directories(alpha);
    const fs::path fixtures = KRAVONA_AI_FIXTURE_DIR;
    fs::copy_file(fixtures / "getname_only.dll", skipped / "Mine.dll");
    fs::copy_file(fixtures / "alpha.dll", alpha / "Alpha.dll");
    std::ofstream(dir / "board.txt") << "......\n......\n......\n......\n......\n###.##\n";
    const std::string cli = KRAVONA_CLI, err = (dir / "stderr").string();
    const std::string noEvaluate = "Mine.dll skipped (no export Evaluate)";
    // The arena case names no evaluator and still expects the notice for evaluator 2, so its
    // default line-up counts as asking for that slot. Two commands read the board from standard
    // input.
    const struct {
        std::string command, folder, emptySlot, why, builtIn;
    } cases[] = {
        {"play --seed 3 --pieces 20 --width 6 --height 6 --evaluator 2", skipped, "evaluator 2 (F11)", noEvaluate,
         "Orvane攻击算法"},
        {"evaluate --evaluator 2 <" + (dir / "board.txt").string(), skipped, "evaluator 2 (F11)", noEvaluate,
         "Orvane攻击算法"},
        {"arena --games 1 --pieces 20 --width 6 --height 6 --threads 1", skipped, "evaluator 2 (F11)", noEvaluate,
         "Orvane攻击算法"},
        {"plan --current T --next O --evaluator 1 <" + (dir / "board.txt").string(), alpha, "evaluator 1 (F10)",
         "the folder's 1 plug-in filled the slots from F11 down", "Orvane算法"},
    };
    for (const auto& c : cases) {
        // The options added here may follow a "<board.txt" in the command, since the shell accepts
        // a redirection anywhere among the arguments.
        const std::string run = cli + " " + c.command + " --plugins " + c.folder;
        int status = -1;
        // Each run truncates the same file, so it holds the standard error of this run alone.
        // Comparing the whole text also rules out further messages.
        const std::string out = Output(run + " 2>" + err, &status);
        std::ifstream in(err);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(status, 0) << run << "\n" << said;
        EXPECT_FALSE(out.empty()) << run;
        EXPECT_EQ(said, "kravona-cli: --plugins " + c.folder + ": no plug-in for " + c.emptySlot + ": " + c.why +
                            "; the built-in evaluator \"" + c.builtIn + "\" plays instead\n")
            << run;

        // The same command again, now refused. Its standard output must stay empty, so the refusal
        // comes before any result is printed.
        const std::string refused = Output(run + " --require-plugin 2>" + err, &status);
        std::ifstream in2(err);
        const std::string why((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
        EXPECT_EQ(WEXITSTATUS(status), 2) << run;
        EXPECT_EQ(refused, "") << run;
        EXPECT_EQ(why, "kravona-cli: --plugins " + c.folder + ": no plug-in for " + c.emptySlot + ": " + c.why +
                           "; refused (--require-plugin)\n")
            << run;
    }
    // The slot asked for is filled: nothing to say, nothing refused.
    int status = -1;
    // Alpha is the folder's only plug-in and takes slot 2, which is the one asked for here.
    Output(cli + " play --seed 3 --pieces 20 --evaluator 2 --require-plugin --plugins " + alpha.string() + " 2>" + err,
           &status);
    std::ifstream in(err);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "");
    fs::remove_all(dir);
}

}  // namespace
