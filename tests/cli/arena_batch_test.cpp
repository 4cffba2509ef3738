// SPDX-License-Identifier: GPL-3.0-or-later
// The arena's batch contract: JSON lines that survive being stopped, torn,
// resumed, split into parts and merged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/allowed_cpus.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that can't be opened gives an empty string, which lets WaitForLine poll before the tool
// has created its output.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a directory of its own and two ways to run the tool: Cli blocks until it ends
// and collects its output, while the free function Start leaves it running so that a test can
// signal it.
class ArenaBatch : public testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name together keep test processes that run side by side apart.
        // Leftovers of an earlier process with the same id are removed before the directory is
        // made.
        dir_ = fs::temp_directory_path() /
               ("kravona-arena-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    // The status is the raw value from std::system, not an exit code: exit code 2 arrives as 512
    // on Linux. Tests therefore compare it with 0 or take it apart with WEXITSTATUS.
    struct Run {
        int status = -1;
        std::string out, err;
    };
    // prefix: what the tool runs under (a time or memory limit).
    Run Cli(const std::string& args, const std::string& prefix = "") const
    {
        const std::string out = File("stdout"), err = File("stderr");
        Run r;
        // A shell runs this line, so arguments with spaces or odd bytes need quotes from the
        // caller, and the prefix may be a variable assignment, a wrapper such as timeout, or "cd
        // folder && ". Both output files are overwritten by the next call, which is why their text
        // is copied into the result.
        r.status = std::system((prefix + KRAVONA_CLI + " " + args + " >" + out + " 2>" + err).c_str());
        r.out = Read(out);
        r.err = Read(err);
        return r;
    }

    fs::path dir_;
};

std::vector<json> Lines(const std::string& path)
{
    std::vector<json> lines;
    std::istringstream in(Read(path));
    // json::parse throws on a damaged line, so reading a file this way also proves that each of
    // its lines is whole JSON.
    for (std::string line; std::getline(in, line);)
        lines.push_back(json::parse(line));
    return lines;
}

// A summary without the keys that depend on time and the machine.
json Untimed(json summary)
{
    // The type goes too, because summary lines from a run file are compared with what merge
    // prints. The summary is taken by value, so the caller's copy keeps its keys.
    for (const char* key :
         {"type", "seconds", "threads", "cpuSeconds", "startTime", "endTime", "parts", "firstStartToLastEndSeconds"})
        summary.erase(key);
    for (json& e : summary["evaluators"])
        e.erase("placementsPerSecond");
    return summary;
}

// Expects the summary to be the last line of the file, not just somewhere in it. EXPECT is used
// since the fatal ASSERT macros can't be used in a function that returns a value.
json LastSummary(const std::string& path)
{
    const std::vector<json> lines = Lines(path);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["type"], "summary") << path;
    return lines.back();
}

// Quick games on a short field, every one to its end; each kind separates.
const std::string kRules = " --width 6 --height 10 --seed 40 --pieces 5000 ";

// Starts the tool with stdout to a file; the caller waits for it.
pid_t Start(const std::vector<std::string>& args, const std::string& stdoutPath)
{
    // Forks and executes without a shell, so the returned pid is the tool's own and a signal sent
    // to it reaches the tool directly.
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(stdoutPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        dup2(fd, 1);
        // The pointers refer to strings owned by args, which stay alive until execv replaces the
        // process. execv needs the closing null pointer.
        std::vector<char*> argv{const_cast<char*>(KRAVONA_CLI)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KRAVONA_CLI, argv.data());
        // Reached when execv fails. _exit leaves without running the test program's own exit
        // handlers in the child, and ExitCode then reports 127.
        _exit(127);
    }
    return pid;
}

// Waits (up to a minute) until the file holds a line containing `text`.
bool WaitForLine(const std::string& path, const std::string& text)
{
    // 6000 rounds of 10 ms make the minute.
    for (int i = 0; i < 6000; ++i) {
        const std::string s = Read(path);
        const size_t at = s.find(text);
        // The line end has to follow the text, so a line still being written doesn't count.
        if (at != std::string::npos && s.find('\n', at) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Death by a signal is mapped to 128 plus its number. A tool killed outright by SIGTERM gives 143,
// which the tests can tell from the 3 of an orderly stop.
int ExitCode(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A refused request: status 2 and one line on standard error that says why.
testing::AssertionResult Refused(int status, const std::string& err, const std::string& says)
{
    // A crash or a kill by a memory or time limit fails here as well, since it does not yield exit
    // code 2.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 2)
        return testing::AssertionFailure() << "status " << status << ", stderr: " << err;
    // With empty output the count is 0 and the first half already decides, so back() is not called
    // on an empty string.
    if (std::count(err.begin(), err.end(), '\n') != 1 || err.back() != '\n')
        return testing::AssertionFailure() << "not one line: " << err;
    if (err.find(says) == std::string::npos)
        return testing::AssertionFailure() << "no \"" << says << "\" in: " << err;
    return testing::AssertionSuccess();
}

#ifdef KRAVONA_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs the tool within half a gigabyte: its address space, or under the
// sanitizer (which reserves terabytes of it) its resident memory.
const std::string kMemoryLimit =
    kSanitized ? "env ASAN_OPTIONS=detect_leaks=1:hard_rss_limit_mb=512 " : "prlimit --as=536870912 ";

TEST_F(ArenaBatch, LinesHoldTheHeaderEveryGameAndTheSummary)
{
    // Without S and Z most games last to the limit; under the sanitizer the
    // limit is a fifth, for the same checks.
    const std::string pieces = kSanitized ? "1000" : "5000";
    // Not kRules, because the placement limit varies here and the play command below must use the
    // same one.
    const std::string rules = " --width 6 --height 10 --seed 40 --pieces " + pieces + " ";
    // The letters are given as ZS on purpose: the header is expected to hold them as "SZ".
    ASSERT_EQ(Cli("arena --games 5 --threads 3 --jsonl " + File("run.jsonl") + rules + "--disable ZS").status, 0);
    const std::vector<json> lines = Lines(File("run.jsonl"));
    // One header, 5 seeds for each of 3 contestants, and one summary make 17 lines.
    ASSERT_EQ(lines.size(), 1u + 15u + 1u);
    const json& header = lines.front();
    EXPECT_EQ(header["type"], "header");
    EXPECT_FALSE(header["version"].get<std::string>().empty());
    EXPECT_EQ(header["rules"]["width"], 6);
    EXPECT_EQ(header["rules"]["disable"], "SZ");
    EXPECT_EQ(header["seeds"], json::parse(R"({"first":40,"games":5})"));
    ASSERT_EQ(header["contestants"].size(), 3u);
    EXPECT_EQ(header["contestants"][1]["evaluator"], "Orvane算法");

    // Each game line carries everything play prints for that seed.
    const json& game = lines[1];
    EXPECT_EQ(game["type"], "game");
    // A game line holds an index into the header's contestants, while --evaluator wants the kind,
    // so the number is looked up there. The seed is likewise taken from the line, with no
    // assumption about which game finished first on three threads.
    const int kind = header["contestants"][game["contestant"].get<int>()]["kind"];
    const Run play = Cli("play --width 6 --height 10 --pieces " + pieces + " --disable SZ --seed " +
                         std::to_string(game["seed"].get<int>()) + " --evaluator " + std::to_string(kind));
    const json played = json::parse(play.out);
    for (auto it = played.begin(); it != played.end(); ++it) {
        // These two depend on the clock and differ between runs of the same game.
        if (it.key() != "seconds" && it.key() != "placementsPerSecond") {
            EXPECT_EQ(game[it.key()], it.value()) << it.key();
        }
    }

    const json& summary = lines.back();
    EXPECT_EQ(summary["complete"], true);
    EXPECT_EQ(summary["missingSeeds"], json::array());
    // Three contestants form three pairs.
    EXPECT_EQ(summary["comparisons"].size(), 3u);

    // Standard output as the stream, nothing else on it.
    const Run streamed = Cli("arena --games 5 --threads 2 --jsonl -" + rules + "--disable SZ");
    ASSERT_EQ(streamed.status, 0) << streamed.err;
    // The temporary stream closes at the end of this statement, so the file is complete when it is
    // read back. Stray text on standard output would make the parse fail. Two threads here against
    // three above also shows that the summary does not depend on the thread count.
    std::ofstream(File("streamed.jsonl")) << streamed.out;
    EXPECT_EQ(Untimed(LastSummary(File("streamed.jsonl"))), Untimed(summary));
}

TEST_F(ArenaBatch, StoppedBySigtermAndResumedEqualsOneRun)
{
    // Enough games that the signal comes before the last; the sanitizer's
    // tool takes longer over a third of them than the optimised one over all.
    const std::string games = kSanitized ? "20" : "60";
    // The uninterrupted run is the yardstick: whatever happens to the second file, its final
    // summary has to equal this one apart from timing.
    const std::string args = "arena --games " + games + " --threads 2" + kRules;
    ASSERT_EQ(Cli(args + "--jsonl " + File("whole.jsonl")).status, 0);

    const std::string cut = File("cut.jsonl");
    // The same options as in args, spelled out one by one because no shell splits them here.
    const pid_t pid = Start({"arena", "--games", games, "--threads", "2", "--width", "6", "--height", "10", "--seed",
                             "40", "--pieces", "5000", "--jsonl", cut},
                            File("cut.out"));
    // Waiting for a complete game line makes sure that the run is under way and that the resume
    // has at least one finished game to keep.
    ASSERT_TRUE(WaitForLine(cut, "\"type\":\"game\""));
    kill(pid, SIGTERM);
    // Exit code 3 stands for a run that ended in order but lacks games. It differs from 0 for a
    // complete run and 2 for a refused request.
    EXPECT_EQ(ExitCode(pid), 3) << "stopped before every game finished";
    const json stopped = LastSummary(cut);
    EXPECT_EQ(stopped["complete"], false);
    EXPECT_FALSE(stopped["missingSeeds"].empty());
    // The table says so too.
    EXPECT_NE(Read(File("cut.out")).find("incomplete"), std::string::npos);

    // --resume takes the place of --jsonl and continues in the same file, so LastSummary reads the
    // new end of cut.jsonl.
    const Run resumed = Cli(args + "--resume " + cut);
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(Untimed(LastSummary(cut)), Untimed(LastSummary(File("whole.jsonl"))));
}

TEST_F(ArenaBatch, ATornLastLineIsReplayed)
{
    const std::string args = "arena --games 6 --threads 2" + kRules;
    ASSERT_EQ(Cli(args + "--jsonl " + File("whole.jsonl")).status, 0);
    const std::string text = Read(File("whole.jsonl"));
    // Cut in the middle of the fifth game line, as a kill during its write would.
    size_t at = 0;
    // Five line ends are passed: the header's and those of four games. The position is then the
    // first character of the fifth game line.
    for (int line = 0; line < 5; ++line)
        at = text.find('\n', at) + 1;
    const size_t fifthEnd = text.find('\n', at);
    // Keeps half of that line and no line end, so four games survive and the fifth has to be
    // played again.
    std::ofstream(File("torn.jsonl"), std::ios::binary) << text.substr(0, at + (fifthEnd - at) / 2);

    const Run resumed = Cli(args + "--resume " + File("torn.jsonl"));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const std::vector<json> lines = Lines(File("torn.jsonl"));  // every line whole again
    // Three contestants with six seeds give 18 game lines. A torn fragment left in place would
    // already have made Lines throw.
    EXPECT_EQ(lines.size(), 1u + 18u + 1u);
    EXPECT_EQ(Untimed(lines.back()), Untimed(LastSummary(File("whole.jsonl"))));

    // merge ignores a torn end as well, and reports the seed it lacks.
    std::ofstream(File("torn2.jsonl"), std::ios::binary) << text.substr(0, at + (fifthEnd - at) / 2);
    const Run merged = Cli("merge --json " + File("torn2.jsonl"));
    // merge still prints its summary when seeds are missing, so the output can be parsed despite
    // the nonzero status.
    ASSERT_EQ(WEXITSTATUS(merged.status), 3) << merged.err;
    EXPECT_EQ(json::parse(merged.out)["complete"], false);
}

TEST_F(ArenaBatch, ResumeRefusesAFileOfOtherOptions)
{
    ASSERT_EQ(Cli("arena --games 3 --jsonl " + File("a.jsonl") + kRules).status, 0);
    const std::string before = Read(File("a.jsonl"));
    // Each variant departs from the file's run in one respect: the number of games, a rule, the
    // contestants or the shard.
    for (const std::string& other : {"arena --games 4" + kRules, "arena --games 3 --keep-height 2" + kRules,
                                    "arena --games 3 --evaluator 1" + kRules, "arena --games 3 --shard 1/2" + kRules}) {
        const Run r = Cli(other + "--resume " + File("a.jsonl"));
        EXPECT_NE(r.status, 0) << other;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("other options"), std::string::npos) << r.err;
    }
    // Compared once after the loop, which covers the four refusals together: none of them may have
    // changed a byte.
    EXPECT_EQ(Read(File("a.jsonl")), before);
}

TEST_F(ArenaBatch, ShardsMergedEqualOneRun)
{
    const std::string args = "arena --games 10 --threads 2" + kRules;
    ASSERT_EQ(Cli(args + "--jsonl " + File("whole.jsonl")).status, 0);
    std::string parts;
    // Each part gets the full set of options and picks its own seeds from them. Ten seeds over
    // three parts come out as 3, 3 and 4.
    for (int i = 0; i < 3; ++i) {
        const std::string part = File("part" + std::to_string(i) + ".jsonl");
        ASSERT_EQ(Cli(args + "--shard " + std::to_string(i) + "/3 --jsonl " + part).status, 0);
        parts += " " + part;
    }
    // Contiguous parts: 40..42, 43..45, 46..49.
    EXPECT_EQ(Lines(File("part1.jsonl")).front()["shard"], json::parse(R"({"index":1,"count":3,"first":43,"last":45})"));
    const Run merged = Cli("merge --json" + parts);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(Untimed(json::parse(merged.out)), Untimed(LastSummary(File("whole.jsonl"))));

    // A part left out: its seeds are missing.
    const Run partial = Cli("merge --json " + File("part0.jsonl") + " " + File("part2.jsonl"));
    ASSERT_EQ(WEXITSTATUS(partial.status), 3) << "seeds missing: " << partial.err;
    EXPECT_EQ(json::parse(partial.out)["complete"], false);
    // Missing seeds are listed as ranges with both ends included, so the absent middle part shows
    // up as one pair.
    EXPECT_EQ(json::parse(partial.out)["missingSeeds"], json::parse("[[43,45]]"));
}

// The search's CPU variant is in the header for information only: a run may
// go on, and its parts be merged, on a machine that searches with another.
TEST_F(ArenaBatch, ResumeAndMergeAcceptAnotherSearchVariant)
{
    const std::string args = "arena --games 6 --threads 2" + kRules;
    ASSERT_EQ(Cli(args + "--jsonl " + File("whole.jsonl")).status, 0);
    const std::vector<json> whole = Lines(File("whole.jsonl"));
    const std::string text = Read(File("whole.jsonl"));
    size_t at = 0;
    // Passes the header and three game lines. The cut falls on a line end, so this resume deals
    // with a clean stop and not with a torn line.
    for (int line = 0; line < 4; ++line)
        at = text.find('\n', at) + 1;
    std::ofstream(File("cut.jsonl"), std::ios::binary) << text.substr(0, at);
    // The assignment in front of the command sets the variable for this one run. The first games
    // were searched with the default variant and the rest with baseline, yet the summary has to
    // match.
    const Run resumed = Cli(args + "--resume " + File("cut.jsonl"), "KRAVONA_SEARCH_CPU=baseline ");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(Untimed(LastSummary(File("cut.jsonl"))), Untimed(LastSummary(File("whole.jsonl"))));

    // One part with each variant, so the merge meets two different searchCpu values in the
    // headers.
    ASSERT_EQ(Cli(args + "--shard 0/2 --jsonl " + File("part0.jsonl"), "KRAVONA_SEARCH_CPU=baseline ").status, 0);
    ASSERT_EQ(Cli(args + "--shard 1/2 --jsonl " + File("part1.jsonl")).status, 0);
    EXPECT_EQ(Lines(File("part0.jsonl")).front()["searchCpu"], "baseline");
    EXPECT_EQ(Lines(File("part1.jsonl")).front()["searchCpu"], whole.front()["searchCpu"]);
    const Run merged = Cli("merge --json " + File("part0.jsonl") + " " + File("part1.jsonl"));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(Untimed(json::parse(merged.out)), Untimed(LastSummary(File("whole.jsonl"))));
}

TEST_F(ArenaBatch, MergeRefusesPartsOfOtherRunsOverlapsAndRepeats)
{
    const std::string args = "arena --games 6 --threads 2" + kRules;
    ASSERT_EQ(Cli(args + "--shard 0/2 --jsonl " + File("p0.jsonl")).status, 0);
    ASSERT_EQ(Cli(args + "--shard 1/2 --jsonl " + File("p1.jsonl")).status, 0);
    // Differs from the other parts in its width alone, so its seeds would fit but its rules do
    // not.
    ASSERT_EQ(Cli("arena --games 6 --threads 2 --width 7 --height 10 --seed 40 --pieces 5000 --shard 1/2 --jsonl " +
                  File("other.jsonl"))
                  .status,
              0);
    // The middle third of six seeds is 42..43 and the first half is 40..42, so the two share seed
    // 42 without being the same part.
    ASSERT_EQ(Cli(args + "--shard 1/3 --jsonl " + File("third.jsonl")).status, 0);
    // The same part twice: a copy of p1 renamed.
    fs::copy_file(File("p1.jsonl"), File("p1-copy.jsonl"));
    // One game line repeated inside a file.
    std::vector<json> lines = Lines(File("p1.jsonl"));
    // Header, one game, and the same game again. No summary follows, as after a run that was
    // killed, so the repeat is what merge must object to.
    std::ofstream(File("repeat.jsonl")) << lines[0].dump() << "\n" << lines[1].dump() << "\n" << lines[1].dump() << "\n";

    const struct {
        std::string files, says;
    } cases[] = {
        {File("p0.jsonl") + " " + File("other.jsonl"), "not part of the run"},
        {File("p0.jsonl") + " " + File("third.jsonl"), "overlap"},
        {File("p1.jsonl") + " " + File("p1-copy.jsonl"), "overlap"},
        {File("p0.jsonl") + " " + File("repeat.jsonl"), "twice"},
    };
    for (const auto& c : cases) {
        const Run r = Cli("merge " + c.files);
        EXPECT_NE(r.status, 0) << c.files;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // The message is matched as well as the status, so a refusal for some unrelated reason
        // does not pass.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(ArenaBatch, SigintAndSighupLeaveAnIncompleteRunWithItsMissingSeeds)
{
    for (const int signal : {SIGINT, SIGHUP}) {
        const std::string lines = File("lines.jsonl");
        fs::remove(lines);  // the header to wait for must be this run's
        // A full-size field with up to 100000 placements keeps even the first game from ending
        // before the signal. No seed is given, and the expected range 1..200 shows that seeds
        // start at 1 by default.
        const pid_t pid = Start({"arena", "--games", "200", "--threads", "2", "--width", "10", "--height", "20",
                                 "--pieces", "100000", "--json", "--jsonl", lines},
                                File("out.json"));
        // The header line is the sign that the tool has started writing. Waiting for a game line,
        // as the SIGTERM test does, would defeat the check that no game finished.
        ASSERT_TRUE(WaitForLine(lines, "\"type\":\"header\""));
        kill(pid, signal);
        EXPECT_EQ(ExitCode(pid), 3) << signal;
        const json out = json::parse(Read(File("out.json")));
        EXPECT_EQ(out["complete"], false);
        ASSERT_FALSE(out["missingSeeds"].empty());
        // No game was played to its end: every seed is missing.
        EXPECT_EQ(out["missingSeeds"], json::parse("[[1,200]]")) << signal;
        // The JSON on standard output and the summary line in the run file have to agree on what
        // is missing.
        EXPECT_EQ(LastSummary(lines)["missingSeeds"], out["missingSeeds"]);
    }
}

TEST_F(ArenaBatch, AHeaderWithoutItsLineEndIsKeptWhenResumed)
{
    const std::string args = "arena --games 3 --threads 2" + kRules;
    ASSERT_EQ(Cli(args + "--jsonl " + File("whole.jsonl")).status, 0);
    const std::string text = Read(File("whole.jsonl"));
    // Everything up to the first line end but without it, as if the tool had been killed just
    // before writing that byte.
    const std::string header = text.substr(0, text.find('\n'));
    std::ofstream(File("header.jsonl"), std::ios::binary) << header;

    const Run resumed = Cli(args + "--resume " + File("header.jsonl"));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const std::string after = Read(File("header.jsonl"));
    // The header must stay byte for byte, with the missing line end added before the first game
    // line.
    EXPECT_EQ(after.substr(0, header.size() + 1), header + "\n");
    // Three contestants with three seeds give nine games, none of which were in the file before.
    EXPECT_EQ(Lines(File("header.jsonl")).size(), 1u + 9u + 1u);
    EXPECT_EQ(Untimed(LastSummary(File("header.jsonl"))), Untimed(LastSummary(File("whole.jsonl"))));

    // A header cut inside is no run: refused, the file left as it is.
    std::ofstream(File("cut.jsonl"), std::ios::binary) << header.substr(0, header.size() / 2);
    const Run cut = Cli(args + "--resume " + File("cut.jsonl"));
    // Half a header can't tell which run it belongs to, so it is refused where a torn game line
    // would be replayed. The message carries the file name and line number 1.
    EXPECT_TRUE(Refused(cut.status, cut.err, "--resume: " + File("cut.jsonl") + ":1: the header line is cut short"));
    EXPECT_EQ(Read(File("cut.jsonl")), header.substr(0, header.size() / 2));
}

TEST_F(ArenaBatch, RunFileValuesOfTheWrongTypeOrRangeAreRefused)
{
    ASSERT_EQ(Cli("arena --games 4 --threads 2 --jsonl " + File("run.jsonl") + kRules).status, 0);
    const std::vector<json> lines = Lines(File("run.jsonl"));
    // The first game line (or the header) with one value replaced.
    auto write = [&](const std::string& name, size_t line, const json::json_pointer& at, const json& value) {
        // Starts from the untouched lines each time, so a file holds one wrong value and the
        // refusal can be traced to it.
        std::vector<json> changed = lines;
        changed[line][at] = value;
        std::ofstream out(File(name), std::ios::binary);
        for (const json& l : changed)
            out << l.dump() << "\n";
        return File(name);
    };
    // The numbers sit just past a limit: 2147483648 is one above the largest 32-bit signed value,
    // and 4294967296 would become 0 if cut to 32 bits. Contestant 3 is one past the last index. A
    // first seed of 4294967295 fits in 32 bits by itself, but the last of four seeds starting
    // there does not.
    const struct {
        size_t line;
        const char* at;
        json value;
        const char* says;
    } cases[] = {
        {1, "/lines", 2147483648LL, "\"lines\""},
        {1, "/lines", -1, "\"lines\""},
        {1, "/lines", 3.5, "\"lines\""},
        {1, "/lines", "12", "\"lines\""},
        {1, "/placements", 4294967296LL, "\"placements\""},
        {1, "/contestant", 4294967296LL, "\"contestant\""},
        {1, "/contestant", 3, "\"contestant\""},
        {1, "/contestant", -1, "\"contestant\""},
        {1, "/seed", 40.5, "\"seed\""},
        {1, "/seed", 4294967296LL, "\"seed\""},
        {1, "/gameOver", 1, "\"gameOver\""},
        {1, "/cpuSeconds", -1, "\"cpuSeconds\""},
        {1, "/type", 7, "\"type\""},
        {0, "/seeds/games", 0, "\"games\""},
        {0, "/seeds/first", 4294967295LL, "last seed"},
        {0, "/shard/index", 1, "\"index\""},
        {0, "/shard/last", 41, "\"shard\""},
        {0, "/rules/pieces", 1.5, "\"pieces\""},
        {0, "/contestants", json::array(), "no contestants"},
        {0, "/contestants/0/label", 0, "\"label\""},
    };
    for (const auto& c : cases) {
        const std::string file = write("bad.jsonl", c.line, json::json_pointer(c.at), c.value);
        // The index counts from 0 and the tool's messages count lines from 1.
        const std::string where = file + ":" + std::to_string(c.line + 1) + ": ";
        const Run r = Cli("merge " + file);
        // One output is checked twice, first for the place of the error and then for the field or
        // reason it names.
        EXPECT_TRUE(Refused(r.status, r.err, where)) << c.at << " " << c.value;
        EXPECT_TRUE(Refused(r.status, r.err, c.says)) << c.at << " " << c.value;
    }

    // --resume reads the same way, and leaves a refused file as it was.
    const std::string bad = write("bad.jsonl", 1, json::json_pointer("/lines"), 2147483648LL);
    const std::string before = Read(bad);
    const Run r = Cli("arena --games 4" + kRules + "--resume " + bad);
    EXPECT_TRUE(Refused(r.status, r.err, "--resume: " + bad + ":2: \"lines\""));
    EXPECT_EQ(Read(bad), before);

    // The largest lines a game can hold still count, to the end of the figures.
    std::vector<json> most = lines;
    // Contestant 0 gets the limit in each of its four games, while the others keep their results.
    // The sum for the mean is 4 times 2147483647, or 8589934588, which no longer fits in 32 bits.
    for (json& l : most)
        if (l["type"] == "game" && l["contestant"] == 0)
            l["lines"] = 2147483647;
    std::ofstream(File("most.jsonl"), std::ios::binary) << [&] {
        std::string t;
        for (const json& l : most)
            t += l.dump() + "\n";
        return t;
    }();
    const Run merged = Cli("merge --json " + File("most.jsonl"));
    ASSERT_EQ(merged.status, 0) << merged.err;
    const json first = json::parse(merged.out)["evaluators"][0];
    EXPECT_EQ(first["maxLines"], 2147483647);
    // With equal values, median and mean must equal the maximum exactly, so a sum that overflowed
    // or lost digits would show.
    EXPECT_EQ(first["medianLines"], 2147483647.0);
    EXPECT_EQ(first["meanLines"], 2147483647.0);
}

TEST_F(ArenaBatch, FifosAndDevicesAreRefusedWithoutBeingRead)
{
    // Private nodes: a FIFO with no writer, which an open for reading waits
    // on for ever, and a copy of the endless zero device.
    ASSERT_EQ(mkfifo(File("fifo").c_str(), 0600), 0);
    // Major 1, minor 5 is the zero device on Linux. Creating a device node takes privileges an
    // ordinary user lacks, so the test is skipped without them.
    if (mknod(File("zero").c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0)
        GTEST_SKIP() << "no device nodes here (needs root)";
    // Turns a hang into a failure: timeout ends the tool after 60 seconds with a status other than
    // 2, and the memory limit stops it if it keeps reading zeros.
    const std::string limit = "timeout 60 " + kMemoryLimit;
    // Both commands that read run files are tried on both nodes, and the message has to say what
    // kind of node it is.
    for (const auto& [node, says] : {std::pair{File("fifo"), "a FIFO"}, {File("zero"), "a character device"}}) {
        const Run merged = Cli("merge " + node, limit);
        EXPECT_TRUE(Refused(merged.status, merged.err, node + ": " + says)) << node;
        const Run resumed = Cli("arena --games 2" + kRules + "--resume " + node, limit);
        EXPECT_TRUE(Refused(resumed.status, resumed.err, "--resume: " + node + ": " + says)) << node;
    }
}

TEST_F(ArenaBatch, ALineLongerThanARunFileHoldsIsRefusedInBoundedMemory)
{
    ASSERT_EQ(Cli("arena --games 2 --jsonl " + File("run.jsonl") + kRules).status, 0);
    // Includes the line end, so the zeros that follow begin a line of their own.
    const std::string header = Read(File("run.jsonl")).substr(0, Read(File("run.jsonl")).find('\n') + 1);
    // Two gigabytes of zero bytes with no line end, in a sparse file: once
    // as the first line, once after a good header.
    const long long huge = 2LL << 30;
    std::ofstream(File("zeros.jsonl"), std::ios::binary).close();
    std::ofstream(File("after-header.jsonl"), std::ios::binary) << header;
    for (const std::string name : {"zeros.jsonl", "after-header.jsonl"}) {
        // Extends the file to its full length without writing the zeros, so it takes up hardly any
        // disk space where the file system supports holes.
        ASSERT_EQ(truncate(File(name).c_str(), huge), 0);
        const int line = name == "zeros.jsonl" ? 1 : 2;
        const Run merged = Cli("merge " + File(name), kMemoryLimit);
        EXPECT_TRUE(Refused(merged.status, merged.err, File(name) + ":" + std::to_string(line) + ": a line longer than"));
        const Run resumed = Cli("arena --games 2" + kRules + "--resume " + File(name), kMemoryLimit);
        EXPECT_TRUE(Refused(resumed.status, resumed.err, "a line longer than"));
        // An unfinished last line is normally replayed by --resume. Here the size must stay as it
        // was, which shows that the refused file was not cut back.
        EXPECT_EQ(fs::file_size(File(name)), static_cast<uintmax_t>(huge));
    }
}

TEST_F(ArenaBatch, ShardIsReadAsStrictlyAsTheIntegerOptions)
{
    // 4294967297 is 1 when cut to 32 bits, so "0/4294967297" would pass for 0/1 if the range were
    // not checked. "2/2" and "3/2" fail because the index counts from 0 and must stay below the
    // count.
    for (const char* shard : {" 0/2", "0/ 2", "+0/2", "0/+2", "-1/2", "0/-2", "0/4294967297", "4294967296/4294967297",
                              "2/2", "3/2", "0/0", "1/2/3", "0/2 ", "0x1/2", "/2", "0/", "1"}) {
        // The single quotes carry leading and trailing spaces through the shell, so the tool sees
        // them.
        const Run r = Cli("arena --games 3" + kRules + "--shard '" + shard + "'");
        EXPECT_TRUE(Refused(r.status, r.err, std::string("--shard: \"") + shard + "\"")) << shard;
    }
}

TEST_F(ArenaBatch, TheRunFileIsNoneOfTheRunsInputs)
{
    fs::create_directories(File("PlugIn"));
    fs::copy_file(KRAVONA_PROBELET_LOW, File("PlugIn/low.dll"));
    std::ofstream(File("PlugIn/low.notes")) << "read by low.dll beside itself\n";
    std::ofstream(File("mine.weights")) << "holes -4\nrows_with_holes -3\ncolumn_transitions -2\n";
    // A second name for the same file. Comparing paths would miss it, so this case needs a
    // comparison of the files themselves, and the message is expected to give the name used for
    // --linear.
    fs::create_hard_link(File("mine.weights"), File("other-name"));
    // Ends with --jsonl and a space, so each case only appends its output path.
    const std::string args = "arena --games 2" + kRules + "--plugins " + File("PlugIn") + " --linear " +
                             File("mine.weights") + " --jsonl ";
    const struct {
        std::string output, says;
    } cases[] = {
        {File("mine.weights"), "is a --linear weights file of this run: " + File("mine.weights")},
        {File("other-name"), "is a --linear weights file of this run: " + File("mine.weights")},
        {File("PlugIn/low.dll"), "is a plug-in of this run"},
        {File("PlugIn/low.notes"), "is a file of a plug-in of this run"},
    };
    for (const auto& c : cases) {
        const std::string before = Read(c.output);
        const Run r = Cli(args + c.output);
        EXPECT_TRUE(Refused(r.status, r.err, "--jsonl: " + c.output + " " + c.says));
        // Opening the output for writing would already have emptied the file, so the check has to
        // come before that.
        EXPECT_EQ(Read(c.output), before) << c.output;
    }
    // Anything else is written as before.
    const Run r = Cli(args + File("run.jsonl"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(LastSummary(File("run.jsonl"))["complete"], true);
}

TEST_F(ArenaBatch, NamesThatAreNotUtf8AreReplacedInEveryJsonOutput)
{
    // A folder, a plug-in (it fills slot 2) and a weights file named in
    // bytes that are no UTF-8.
    const std::string folder = File("plug\xff\xfe"), weights = File("w\xc3.weights");
    // The name holds two bytes that can't occur in UTF-8. Linux accepts them in file names, but
    // JSON text has to be valid Unicode, so the output can't repeat them.
    fs::create_directories(folder);
    fs::copy_file(KRAVONA_PROBELET_LOW, folder + "/\xe9t\xe9.dll");
    std::ofstream(weights) << "holes -4\nrows_with_holes -3\ncolumn_transitions -2\n";
    const std::string replacement = "\xef\xbf\xbd";  // U+FFFD

    const Run listed = Cli("plugins --json '" + folder + "'");
    ASSERT_EQ(listed.status, 0) << listed.err;
    const json list = json::parse(listed.out);
    // One replacement character for each bad byte, hence two for the folder.
    EXPECT_EQ(list["folder"], File("plug" + replacement + replacement));
    EXPECT_EQ(list["files"][0]["file"], replacement + "t" + replacement + ".dll");

    // The plug-in in slot 2 is contestant 0 and the weights file is contestant 1, which is the
    // order the indexes below rely on.
    const std::string args = "arena --games 2" + kRules + "--evaluator 2 --plugins '" + folder + "' --linear '" +
                             weights + "' ";
    const Run run = Cli(args + "--json --jsonl " + File("run.jsonl"));
    ASSERT_EQ(run.status, 0) << run.err;
    const json out = json::parse(run.out);
    EXPECT_EQ(out["evaluators"][1]["weights"]["file"], File("w" + replacement + ".weights"));
    const json header = Lines(File("run.jsonl")).front();
    EXPECT_EQ(header["contestants"][0]["plugin"]["file"],
              File("plug" + replacement + replacement) + "/" + replacement + "t" + replacement + ".dll");
    EXPECT_EQ(LastSummary(File("run.jsonl"))["complete"], true);

    // The file reads back: merged, and resumed by the run that wrote it.
    const Run merged = Cli("merge --json " + File("run.jsonl"));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(json::parse(merged.out)["evaluators"][0]["plugin"], header["contestants"][0]["plugin"]);
    const std::string text = Read(File("run.jsonl"));
    // Keeps just the header, so the resume has to recognise the plug-in and weights from the
    // replaced names stored there and then play all the games.
    std::ofstream(File("part.jsonl"), std::ios::binary) << text.substr(0, text.find('\n') + 1);
    const Run resumed = Cli(args + "--resume " + File("part.jsonl"));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(Untimed(LastSummary(File("part.jsonl"))), Untimed(LastSummary(File("run.jsonl"))));
}

// The same plug-in and weights file by other paths (another folder, a
// relative path) are the same contestants: --resume and merge go on; a
// file with other bytes or another name is refused, naming that one field.
TEST_F(ArenaBatch, ResumeAndMergeKnowPlugInsAndWeightsByChecksumAndName)
{
    // Two folders with the same bytes under the same names, so that nothing but the path tells
    // them apart.
    for (const char* folder : {"a", "b"}) {
        fs::create_directories(File(std::string(folder) + "/PlugIn"));
        fs::copy_file(KRAVONA_PROBELET_LOW, File(std::string(folder) + "/PlugIn/low.dll"));
        std::ofstream(File(std::string(folder) + "/w.weights")) << "holes -4\nrows_with_holes -3\n";
    }
    const std::string rules = "arena --games 6" + kRules + "--evaluator 2 ";
    // Builds the options for a run whose plug-in and weights both come from the given folder.
    auto from = [&](const std::string& folder) {
        return rules + "--threads 2 --plugins " + File(folder + "/PlugIn") + " --linear " + File(folder + "/w.weights") + " ";
    };
    ASSERT_EQ(Cli(from("a") + "--jsonl " + File("whole.jsonl")).status, 0);
    const std::string text = Read(File("whole.jsonl"));
    // With just the header left, the resumed run plays all its games with the files from folder b.
    std::ofstream(File("cut.jsonl"), std::ios::binary) << text.substr(0, text.find('\n') + 1);

    // Resumed from folder b, the weights by a path relative to it.
    const Run resumed = Cli(rules + "--plugins PlugIn --linear w.weights --threads 1 --resume " + File("cut.jsonl"),
                            "cd " + File("b") + " && ");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    // The summaries name the files where each run found them.
    auto unplaced = [](json summary) {
        // Drops the paths, which differ by design, and keeps the other plug-in and weights fields
        // in the comparison.
        for (json& e : summary["evaluators"])
            for (const char* file : {"plugin", "weights"})
                if (e.contains(file))
                    e[file].erase("file");
        return Untimed(summary);
    };
    EXPECT_EQ(unplaced(LastSummary(File("cut.jsonl"))), unplaced(LastSummary(File("whole.jsonl"))));

    // Parts written from the two folders merge.
    ASSERT_EQ(Cli(from("a") + "--shard 0/2 --jsonl " + File("p0.jsonl")).status, 0);
    ASSERT_EQ(Cli(from("b") + "--shard 1/2 --jsonl " + File("p1.jsonl")).status, 0);
    const Run merged = Cli("merge --json " + File("p0.jsonl") + " " + File("p1.jsonl"));
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(unplaced(json::parse(merged.out)), unplaced(LastSummary(File("whole.jsonl"))));

    // Other bytes, another name: refused with the field that differs.
    fs::create_directories(File("c/PlugIn"));
    // The same bytes under another name, so the checksum agrees and the name alone differs.
    fs::copy_file(KRAVONA_PROBELET_LOW, File("c/PlugIn/lowest.dll"));
    // The reverse: the same name with one weight changed from -3 to -2, so the checksum alone
    // differs.
    std::ofstream(File("c/w.weights")) << "holes -4\nrows_with_holes -2\n";
    const struct {
        std::string options, says;
    } cases[] = {
        {"--plugins " + File("a/PlugIn") + " --linear " + File("c/w.weights"),
         "contestants[1].weights.sha256: \""},
        {"--plugins " + File("c/PlugIn") + " --linear " + File("a/w.weights"),
         "contestants[0].plugin.file: \"lowest.dll\" (these options) against \"low.dll\" (the file)"},
    };
    for (const auto& c : cases) {
        // Each case takes its other file from folder a, which matches the header, so exactly one
        // contestant is at odds.
        const Run r = Cli(rules + c.options + " --resume " + File("cut.jsonl"));
        EXPECT_TRUE(Refused(r.status, r.err, "was written with other options: " + c.says)) << c.options;
    }
}

// merge describes the run it merges: all its seeds in the title, the CPU
// time of every game of every attempt, and the wall time from the first
// start to the last end, from the parts' own times.
TEST_F(ArenaBatch, MergeDescribesTheMergedRun)
{
    // Thread counts are left out because the parts use different ones.
    const std::string args = "arena --games 30" + kRules;
    std::string parts;
    for (int i = 0; i < 3; ++i)
        parts += " " + File("part" + std::to_string(i) + ".jsonl");
    ASSERT_EQ(Cli(args + "--threads 2 --shard 0/3 --jsonl " + File("part0.jsonl")).status, 0);
    // Part 1 stopped after some games, then resumed on another thread count.
    const pid_t pid = Start({"arena", "--games", "30", "--threads", "2", "--width", "6", "--height", "10", "--seed",
                             "40", "--pieces", "5000", "--shard", "1/3", "--jsonl", File("part1.jsonl")},
                            File("cut.out"));
    ASSERT_TRUE(WaitForLine(File("part1.jsonl"), "\"type\":\"game\""));
    kill(pid, SIGTERM);
    const int stopped = ExitCode(pid);
    // These games are short, so the part may have finished before the signal arrived. Both
    // outcomes are fine, since the resume that follows has to work either way.
    ASSERT_TRUE(stopped == 3 || stopped == 0) << stopped;
    ASSERT_EQ(Cli(args + "--threads 1 --shard 1/3 --resume " + File("part1.jsonl")).status, 0);
    ASSERT_EQ(Cli(args + "--threads 2 --shard 2/3 --jsonl " + File("part2.jsonl")).status, 0);

    // The start value is larger than any real time, so the first file replaces it.
    double cpu = 0, firstStart = 1e300, lastEnd = 0;
    for (int i = 0; i < 3; ++i) {
        const std::vector<json> lines = Lines(File("part" + std::to_string(i) + ".jsonl"));
        // Summed from the game lines, which hold the games of both attempts at part 1.
        for (const json& l : lines)
            if (l["type"] == "game")
                cpu += l["cpuSeconds"].get<double>();
        // Turns a UTC time stamp into seconds. struct tm counts years from 1900 and months from 0,
        // hence the two subtractions, and timegm reads the fields as UTC where mktime would apply
        // the local zone. The fraction is taken as milliseconds, so ".250" adds 0.25.
        auto seconds = [](const json& time) {
            std::tm t{};
            int millis = 0;
            std::sscanf(time.get<std::string>().c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &t.tm_year, &t.tm_mon, &t.tm_mday,
                        &t.tm_hour, &t.tm_min, &t.tm_sec, &millis);
            t.tm_year -= 1900;
            t.tm_mon -= 1;
            return static_cast<double>(timegm(&t)) + millis / 1000.0;
        };
        firstStart = std::min(firstStart, seconds(lines.front()["startTime"]));
        lastEnd = std::max(lastEnd, seconds(lines.back()["endTime"]));
        // A resumed file's summary keeps the start of its first attempt.
        EXPECT_EQ(lines.back()["startTime"], lines.front()["startTime"]);
    }
    const Run merged = Cli("merge --json" + parts);
    ASSERT_EQ(merged.status, 0) << merged.err;
    const json m = json::parse(merged.out);
    EXPECT_NEAR(m["cpuSeconds"].get<double>(), cpu, 1e-9);
    // Measured from the earliest start to the latest end, so pauses between the parts count,
    // unlike in a sum of their durations.
    EXPECT_NEAR(m["firstStartToLastEndSeconds"].get<double>(), lastEnd - firstStart, 1e-6);
    EXPECT_EQ(m["parts"], 3);
    EXPECT_FALSE(m.contains("threads")) << "no one thread count describes the parts";

    const Run table = Cli("merge" + parts);
    ASSERT_EQ(table.status, 0) << table.err;
    const std::string title = table.out.substr(0, table.out.find('\n'));
    // A position of 0 means that the title begins with this text. Thirty seeds from 40 end at 69,
    // the range of the whole run and not of one part.
    EXPECT_EQ(title.find("30 games per evaluator, seeds 40..69, up to 5000 placements, 6x10, merged from 3 files, "),
              0u)
        << title;
    EXPECT_NE(title.find(" s wall time from the first start to the last end"), std::string::npos) << title;
    // The parts were each written as shards, and their wording must not carry over into the merged
    // title.
    EXPECT_EQ(title.find("part of"), std::string::npos) << title;
}

// Without --threads, as many threads as CPUs the process may run on; the
// count is in the header (not compared by --resume) and in the table.
TEST_F(ArenaBatch, DefaultThreadsAreTheCpusItMayRunOnAndTheHeaderSaysSo)
{
    const std::vector<int> cpus = AllowedCpus();
    // With one CPU the default would be 1 in both runs, and the test could not tell a narrowed set
    // from a wide one.
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two CPUs to choose from";
    // CPU numbers need not start at 0 or be adjacent, so the list for taskset is built from those
    // actually allowed.
    const std::string one = std::to_string(cpus[0]), two = one + "," + std::to_string(cpus[1]);
    const Run r = Cli("arena --games 4" + kRules + "--jsonl " + File("run.jsonl"), "taskset -c " + two + " ");
    ASSERT_EQ(r.status, 0) << r.err;
    // Two CPUs allowed and no --threads given, so the header must say 2 however many CPUs the
    // machine has.
    EXPECT_EQ(Lines(File("run.jsonl")).front()["threads"], 2);
    EXPECT_NE(r.out.find(", 2 threads, "), std::string::npos) << r.out;
    const std::string text = Read(File("run.jsonl"));
    std::ofstream(File("cut.jsonl"), std::ios::binary) << text.substr(0, text.find('\n') + 1);
    // The header in the file still says 2 threads while this run gets 1. It must go on regardless,
    // and the new summary has to report its own count.
    const Run resumed = Cli("arena --games 4" + kRules + "--resume " + File("cut.jsonl"), "taskset -c " + one + " ");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.out.find(", 1 threads, "), std::string::npos) << resumed.out;
    EXPECT_EQ(LastSummary(File("cut.jsonl"))["threads"], 1);
}

}  // namespace
