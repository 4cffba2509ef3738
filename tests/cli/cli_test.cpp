// SPDX-License-Identifier: GPL-3.0-or-later
// kravona-cli as its users run it: a separate process, JSON on standard
// output, one line on standard error for a refused request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace {

struct CliRun {
    int status = -1;
    std::string out, err;
};

std::string EmptyBoard(int width = 10, int height = 20)
{
    std::string s;
    for (int r = 0; r < height; ++r)
        s += std::string(static_cast<size_t>(width), '.') + "\n";
    return s;
}

std::filesystem::path TestDirectory()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kravona-cli-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The test process's folder goes when its tests end.
class RemoveTestDirectory : public testing::Environment {
public:
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(TestDirectory(), ignored);
    }
};
testing::Environment* const removeTestDirectory = testing::AddGlobalTestEnvironment(new RemoveTestDirectory);

// Runs kravona-cli with `input` on standard input, or with the file `inputFile`
// there when one is given; standard output goes to `outputFile` when one is given.
CliRun Cli(const std::string& args, const std::string& input = "", const std::string& inputFile = "",
           const std::string& outputFile = "", const std::string& environment = "")
{
    const std::filesystem::path dir = TestDirectory();
    const auto in = dir / "in", out = dir / "out", err = dir / "err";
    std::ofstream(in) << input;
    const std::string cmd = environment + " " + std::string(KRAVONA_CLI) + " " + args + " <" + (inputFile.empty() ? in.string() : inputFile) +
                            " >" + (outputFile.empty() ? out.string() : outputFile) + " 2>" + err.string();
    std::filesystem::remove(out);
    CliRun r;
    r.status = std::system(cmd.c_str());
    std::stringstream o, e;
    o << std::ifstream(out).rdbuf();
    e << std::ifstream(err).rdbuf();
    r.out = o.str();
    r.err = e.str();
    return r;
}

nlohmann::json Json(const CliRun& r)
{
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(r.out);
}

nlohmann::json WithoutTimings(nlohmann::json j)
{
    j.erase("seconds");
    j.erase("placementsPerSecond");
    return j;
}

TEST(Cli, PlansOnAnEmptyBoardWithEveryBuiltInEvaluator)
{
    const struct {
        const char *current, *next;
        int offset, rotation;
    } cases[] = {{"O", "O", -4, 0}, {"I", "I", -3, 0}, {"T", "O", -2, 2}, {"Z", "I", -4, 0}};
    for (const auto& c : cases) {
        for (int k = 0; k < 3; ++k) {
            const nlohmann::json j = Json(Cli(std::string("plan --current ") + c.current + " --next " + c.next +
                                                  " --evaluator " + std::to_string(k),
                                              EmptyBoard()));
            EXPECT_EQ(j["columnOffset"], c.offset) << c.current << c.next << " kind " << k;
            EXPECT_EQ(j["rotationCode"], c.rotation) << c.current << c.next << " kind " << k;
            EXPECT_EQ(j.size(), 3u);
        }
    }
    EXPECT_EQ(Json(Cli("plan --current O --next O", EmptyBoard()))["randCalls"], 1332);
}

TEST(Cli, EvaluatesWithBuiltInsAndPlugIns)
{
    EXPECT_EQ(Json(Cli("evaluate", EmptyBoard()))["score"], 2400);
    EXPECT_EQ(Json(Cli("evaluate --evaluator 1 --first-cleared 1", EmptyBoard()))["score"], -195);
    EXPECT_EQ(Json(Cli("evaluate --evaluator 2 --first-cleared 1", EmptyBoard()))["score"], -1115);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kravona-cli-plugins";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(KRAVONA_PROBELET_LOW, folder / "Probelet-low.dll");
    std::string board = EmptyBoard();
    board.replace(11 * 18, 1, "#");  // column 0 of row 18
    EXPECT_EQ(Json(Cli("evaluate --evaluator 2 --plugins " + folder.string(), board))["score"], 18);
    // One plug-in fills slot 2 only; kind 1 keeps its built-in evaluator.
    EXPECT_EQ(Json(Cli("evaluate --evaluator 1 --plugins " + folder.string(), board))["score"],
              Json(Cli("evaluate --evaluator 1", board))["score"]);
}

TEST(Cli, RefusesBadRequestsWithOneLine)
{
    const struct {
        const char* args;
        std::string input;
        const char* mentions;
    } cases[] = {
        {"plan --current X --next O", EmptyBoard(), "--current"},
        {"plan --current O --next O --rotation 4", EmptyBoard(), "--rotation"},
        {"plan --current O --next O --evaluator 3", EmptyBoard(), "--evaluator"},
        {"plan --current O --next O --column 9", EmptyBoard(), "does not fit"},
        {"plan --current O --next O", "....\n...\n....\n....\n", "not rectangular"},
        {"plan --current O --next O", EmptyBoard(3, 20), "width"},
        {"plan --current O --next O", EmptyBoard(10, 41), "height"},
        {"plan --current O --next O", "..x.\n....\n....\n....\n", "'x'"},
        {"plan --current O --next O --plugins /nonexistent", EmptyBoard(), "--plugins"},
        {"plan --current O --next O --top 0", EmptyBoard(), "--top"},
        {"plan --current O --next O --linear /nonexistent.weights", EmptyBoard(), "--linear"},
        {"plan --current O --next O --linear x.weights --evaluator 1", EmptyBoard(), "--linear"},
        {"evaluate --first-cleared 5", EmptyBoard(), "--first-cleared"},
        {"play --seed 1 --width 21", "", "--width"},
        {"play --seed 1 --height 3", "", "--height"},
        {"play --seed 1 --keep-height 21", "", "--keep-height"},
        {"play --seed 1 --empty-per-line 0", "", "--empty-per-line"},
        {"play --seed 1 --show-interval -1", "", "--show-interval"},
        {"play --seed 1 --disable OSZILTJ", "", "--disable"},
        {"play --seed 1 --disable Q", "", "--disable"},
        {"play --seed 1 --speed 3", "", "--speed"},
        {"arena --threads 0 --games 1", "", "--threads"},
        // What the option parser itself refuses, and numbers past any integer type.
        {"play", "", "--seed is required"},
        {"play --seed 1 --bogus", "", "--bogus"},
        {"play --seed abc", "", "--seed: abc is not a whole number"},
        {"play --seed 4294967296", "", "--seed: 4294967296 is outside 0..4294967295"},
        {"play --seed 18446744073709551616", "", "--seed: 18446744073709551616 is outside 0..4294967295"},
        {"arena --games 99999999999", "", "--games: 99999999999 is outside 1..1000000"},
        {"frobnicate", "", "subcommand"},
        // The seeds of all the games must be seeds.
        {"arena --seed 4294967295 --games 3", "", "--seed: 4294967295 with --games 3"},
        // Columns far outside the board, checked before any cell arithmetic.
        {"plan --current O --next O --column 2147483647", EmptyBoard(), "--column"},
        {"plan --current O --next O --column -2147483648", EmptyBoard(), "--column"},
        {"plan --current O --next O --column 12", EmptyBoard(), "--column: 12 is outside -3..9"},
        {"plan --current O --next O --row 2147483647", EmptyBoard(), "--row"},
        {"evaluate --lowest-height 2147483647", EmptyBoard(), "--lowest-height"},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args, c.input);
        ASSERT_TRUE(WIFEXITED(r.status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(r.status), 2) << c.args << ": the one exit status of a refused request";
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.err.rfind("kravona-cli: ", 0), 0u) << c.args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    }
}

TEST(Cli, TheLastSeedsArePlayedAsTheHeaderSays)
{
    const nlohmann::json j = Json(Cli("arena --seed 4294967294 --games 2 --pieces 1 --evaluator 0 --json"));
    ASSERT_EQ(j["evaluators"][0]["games"].size(), 2u);
    EXPECT_EQ(j["evaluators"][0]["games"][0]["seed"], 4294967294u);
    EXPECT_EQ(j["evaluators"][0]["games"][1]["seed"], 4294967295u);
}

TEST(Cli, StandardInputIsReadOnlyAsFarAsABoardCanGo)
{
    // A board padded with blank lines to the limit is still read; a byte more is refused.
    std::string padded = EmptyBoard();
    padded += std::string(4096 - padded.size(), '\n');
    EXPECT_EQ(Json(Cli("evaluate", padded))["score"], 2400);
    for (const auto& [input, file] : {std::pair<std::string, std::string>{padded + "\n", ""}, {"", "/dev/zero"}}) {
        const CliRun r = Cli("plan --current O --next O", input, file);
        EXPECT_EQ(WEXITSTATUS(r.status), 2) << file;
        EXPECT_NE(r.err.find("more than 4096 bytes"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(Cli, AResultThatCannotBeWrittenIsAFailure)
{
    for (const char* args : {"play --seed 1 --pieces 10", "plan --current O --next O", "evaluate",
                             "arena --games 2 --pieces 10 --evaluator 0", "arena --games 2 --pieces 10 --json"}) {
        const CliRun r = Cli(args, EmptyBoard(), "", "/dev/full");
        ASSERT_TRUE(WIFEXITED(r.status)) << args;
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << args;
        EXPECT_NE(r.err.find("could not be written to standard output: No space left on device"), std::string::npos)
            << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

// Long games of each built-in evaluator, recorded before the search and the
// layers were reworked: any change in a plan, a tie or a draw shows here.
TEST(Cli, LongGamesOfEachEvaluatorMatchTheirRecordings)
{
    for (int kind = 0; kind < 3; ++kind) {
        const std::string name = "play_seed7_pieces20000_evaluator" + std::to_string(kind) + ".json";
        std::ifstream golden(std::string(KRAVONA_GOLDEN_DIR) + "/" + name);
        ASSERT_TRUE(golden.good()) << name;
        const CliRun r = Cli("play --seed 7 --pieces 20000 --evaluator " + std::to_string(kind));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(WithoutTimings(Json(r)), nlohmann::json::parse(golden)) << name;
    }
}

// Games of the linear evaluator with the shipped weights, recorded before its
// search was reworked: on several sizes, with garbage rows and with shapes
// disabled, every placement, tie and draw shows in the final boards. (To
// record anew after a deliberate change of play: the options below with
// --evaluator 1 --linear Linear.weights --json, the linear games without timings.)
TEST(Cli, LinearEvaluatorGamesMatchTheirRecordings)
{
    std::ifstream file(std::string(KRAVONA_GOLDEN_DIR) + "/arena_linear_games.json");
    ASSERT_TRUE(file.good());
    for (const nlohmann::json& run : nlohmann::json::parse(file)) {
        const std::string options = run["options"];
        const nlohmann::json out = Json(Cli("arena " + options + " --evaluator 1 --linear " +
                                            std::string(KRAVONA_LINEAR_WEIGHTS) + " --json"));
        const nlohmann::json& linear = out["evaluators"][1];
        ASSERT_EQ(linear["source"], "linear") << options;
        ASSERT_EQ(linear["games"].size(), run["games"].size()) << options;
        for (size_t g = 0; g < run["games"].size(); ++g)
            EXPECT_EQ(WithoutTimings(linear["games"][g]), run["games"][g]) << options << ", game " << g;
    }
}

TEST(Cli, PlayIsTheSameOnEveryRunAndMachine)
{
    const nlohmann::json first = WithoutTimings(Json(Cli("play --seed 7 --pieces 500")));
    const nlohmann::json second = WithoutTimings(Json(Cli("play --seed 7 --pieces 500")));
    EXPECT_EQ(first, second);
    std::ifstream golden(std::string(KRAVONA_GOLDEN_DIR) + "/play_seed7_pieces500.json");
    ASSERT_TRUE(golden.good());
    EXPECT_EQ(first, nlohmann::json::parse(golden));
    EXPECT_EQ(first["placements"], 500);
    int lines = 0;
    for (int k = 0; k < 5; ++k)
        lines += k * first["cleared"][k].get<int>();
    EXPECT_EQ(first["lines"], lines);
}

TEST(Cli, PlayEndsWithTheGame)
{
    // A narrow board with every shape but the S disabled ends quickly.
    const nlohmann::json j = Json(Cli("play --seed 3 --width 4 --height 4 --disable OZILTJ --pieces 100000"));
    EXPECT_TRUE(j["gameOver"].get<bool>());
    EXPECT_LT(j["placements"].get<int>(), 100000);
    EXPECT_EQ(j["board"].size(), 4u);
}

// A folder holding one copy of a test plug-in, named `file`; it takes slot 2.
std::string PlugInFolder(const std::string& fixture, const std::string& file = "")
{
    const std::filesystem::path folder = TestDirectory() / ("plugins-" + fixture);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(KRAVONA_CLI_FIXTURES) + "/" + fixture + ".dll",
                               folder / (file.empty() ? fixture + ".dll" : file));
    return folder.string();
}

// kravona-cli started on its own, standard error on a pipe the test reads.
class Running {
public:
    explicit Running(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                     const std::string& input = "/dev/null")
    {
        int err[2];
        EXPECT_EQ(pipe(err), 0);
        out_ = TestDirectory() / "running-out";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(::open(input.c_str(), O_RDONLY), 0);
            dup2(::open(out_.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644), 1);
            dup2(err[1], 2);
            close(err[0]);
            for (const std::string& e : env)
                putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv{const_cast<char*>(KRAVONA_CLI)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(KRAVONA_CLI, argv.data());
            _exit(127);
        }
        close(err[1]);
        err_ = err[0];
    }
    ~Running()
    {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(err_);
    }
    // Standard error up to and with the first line containing `text` (or all of it, when it never comes).
    std::string WaitForLine(const std::string& text)
    {
        char c;
        while (err_text_.find(text) == std::string::npos || err_text_.back() != '\n') {
            if (read(err_, &c, 1) != 1)
                break;
            err_text_ += c;
        }
        return err_text_;
    }
    void Signal(int sig) { kill(pid_, sig); }
    // The wait status, or -1 when the process is still running after `seconds`.
    int Wait(double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        reaped_ = true;
        return status;
    }
    std::string Output() const
    {
        std::stringstream o;
        o << std::ifstream(out_).rdbuf();
        return o.str();
    }
    std::string Errors()
    {
        char buffer[4096];
        for (ssize_t n; (n = read(err_, buffer, sizeof buffer)) > 0;)
            err_text_.append(buffer, static_cast<size_t>(n));
        return err_text_;
    }

private:
    pid_t pid_ = -1;
    int err_ = -1;
    bool reaped_ = false;
    std::filesystem::path out_;
    std::string err_text_;
};

// Each run is signalled once its plug-in wrote its first line: the handlers
// are in place by then. The plug-in takes 1 ms over a call, so the next
// display point comes within a second; the slow one takes 50 ms, so a
// placement takes half a minute.
TEST(Cli, TheFirstStopSignalEndsTheRunAtItsNextPointWithItsResult)
{
    const std::string quick = PlugInFolder("quick");
    for (const int sig : {SIGINT, SIGTERM}) {
        {
            Running play({"play", "--seed", "5", "--pieces", "100000000", "--evaluator", "2", "--plugins", quick});
            play.WaitForLine("evaluating");
            play.Signal(sig);
            const int status = play.Wait(60);
            ASSERT_NE(status, -1) << "play still runs after signal " << sig;
            ASSERT_TRUE(WIFEXITED(status)) << sig;
            EXPECT_EQ(WEXITSTATUS(status), 3) << "stopped before its end";
            const nlohmann::json j = nlohmann::json::parse(play.Output());
            EXPECT_LT(j["placements"].get<int>(), 100000000);
            EXPECT_FALSE(j["gameOver"].get<bool>());
        }
        {
            Running arena({"arena", "--games", "8", "--threads", "2", "--evaluator", "2", "--evaluator", "0",
                           "--plugins", quick});
            arena.WaitForLine("evaluating");
            arena.Signal(sig);
            const int status = arena.Wait(60);
            ASSERT_NE(status, -1) << "arena still runs after signal " << sig;
            ASSERT_TRUE(WIFEXITED(status)) << sig;
            EXPECT_EQ(WEXITSTATUS(status), 3) << "stopped before its end";
            const std::string table = arena.Output();
            EXPECT_NE(table.find("(interrupted)"), std::string::npos) << table;
            EXPECT_NE(table.find("2 quick"), std::string::npos) << table;
        }
    }
}

TEST(Cli, ASecondStopSignalEndsTheRunAtOnce)
{
    const std::string slow = PlugInFolder("slow");
    const std::filesystem::path tmp = TestDirectory() / "tmp-killed";
    std::filesystem::create_directories(tmp);
    for (const auto& [first, second] : {std::pair{SIGINT, SIGINT}, {SIGTERM, SIGINT}, {SIGINT, SIGTERM}}) {
        // Ended at once, it leaves its plug-in copies behind: in the test's own folder.
        Running play({"play", "--seed", "5", "--pieces", "10", "--evaluator", "2", "--plugins", slow},
                     {"TMPDIR=" + tmp.string()});
        play.WaitForLine("evaluating");
        play.Signal(first);
        play.WaitForLine("stopping");  // else the two could arrive as one
        play.Signal(second);
        const int status = play.Wait(10);
        ASSERT_NE(status, -1) << "still running after signals " << first << ", " << second;
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), second);
    }
}

// A plug-in whose scores follow a static count of its calls: only instances
// of its own for every game keep the games those of `play`. The loader never
// unloads the second one, so its copies cannot be loaded again.
class ArenaPlugIns : public testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Cli, ArenaPlugIns, testing::Values("counter", "counter_nodelete"));

TEST_P(ArenaPlugIns, EveryGameGetsAFreshInstance)
{
    const std::string folder = PlugInFolder(GetParam());
    const std::filesystem::path tmp = TestDirectory() / "tmp";
    std::filesystem::create_directories(tmp);
    const std::string args = "arena --games 8 --seed 3 --pieces 400 --json --evaluator 2 --plugins " + folder;
    const nlohmann::json one = Json(Cli(args + " --threads 1"));
    const nlohmann::json eight = Json(Cli(args + " --threads 8", "", "", "", "TMPDIR=" + tmp.string()));
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the copies are removed after their games";
    const nlohmann::json& a = one["evaluators"][0];
    const nlohmann::json& b = eight["evaluators"][0];
    EXPECT_EQ(a["evaluator"], GetParam());
    ASSERT_EQ(a["games"].size(), 8u);
    ASSERT_EQ(b["games"].size(), 8u);
    for (size_t g = 0; g < 8; ++g) {
        EXPECT_EQ(WithoutTimings(a["games"][g]), WithoutTimings(b["games"][g])) << g;
        nlohmann::json played = WithoutTimings(Json(Cli("play --pieces 400 --evaluator 2 --plugins " + folder +
                                                        " --seed " + std::to_string(3 + g))));
        played["seed"] = 3 + g;
        EXPECT_EQ(WithoutTimings(a["games"][g]), played) << g;
    }
    EXPECT_EQ(a["meanLines"], b["meanLines"]);
}

TEST(Cli, ACrashingPlugInIsNamedBeforeTheProcessDies)
{
    // The sanitizers' own handlers would report the crash in their words instead.
    // A crashed process leaves its plug-in copies behind: in a folder of this test's own.
    const std::filesystem::path tmp = TestDirectory() / "tmp-crashes";
    std::filesystem::create_directories(tmp);
    const std::vector<std::string> env = {"ASAN_OPTIONS=handle_segv=0:handle_abort=0", "TMPDIR=" + tmp.string()};
    const struct {
        const char* fixture;
        int sig;
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"segv", SIGSEGV, "SIGSEGV", {"evaluate", "--evaluator", "2"}},
        {"abort", SIGABRT, "SIGABRT", {"evaluate", "--evaluator", "2"}},
        {"segv", SIGSEGV, "SIGSEGV", {"arena", "--games", "4", "--threads", "2", "--evaluator", "2"}},
        // A stack overflow: the handler runs on a stack of its own, on the
        // main thread and on the arena's.
        {"overflow", SIGSEGV, "SIGSEGV", {"evaluate", "--evaluator", "2"}},
        {"overflow", SIGSEGV, "SIGSEGV", {"arena", "--games", "4", "--threads", "2", "--evaluator", "2"}},
        // Plug-in code outside Evaluate: GetName, a constructor the loader runs.
        {"getname_segv", SIGSEGV, "SIGSEGV", {"evaluate", "--evaluator", "2"}},
        {"constructor_segv", SIGSEGV, "SIGSEGV", {"play", "--seed", "1", "--evaluator", "2"}},
        // A thread the plug-in started, named by where its code is mapped.
        {"thread_segv", SIGSEGV, "SIGSEGV", {"evaluate", "--evaluator", "2"}},
        {"thread_segv", SIGSEGV, "SIGSEGV", {"arena", "--games", "4", "--threads", "2", "--evaluator", "2"}},
    };
    for (const auto& c : cases) {
        const std::string folder = PlugInFolder(c.fixture, "Crashes.dll");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--plugins", folder});
        const std::string board = TestDirectory() / "board";
        std::ofstream(board) << EmptyBoard();
        Running run(args, env, board);
        const int status = run.Wait(60);
        ASSERT_NE(status, -1) << c.args[0];
        ASSERT_TRUE(WIFSIGNALED(status)) << c.args[0];
        EXPECT_EQ(WTERMSIG(status), c.sig) << c.args[0];
        const std::string err = run.Errors();
        // The file as listed, not the arena's private copy of it.
        EXPECT_EQ(err, "kravona-cli: the plug-in " + folder + "/Crashes.dll crashed (" + c.name + ")\n")
            << c.fixture << " " << c.args[0];
    }
}

// Plug-ins share the process, its standard output included: theirs goes to
// standard error, and the result on standard output stays whole.
TEST(Cli, WhatAPlugInPrintsStaysOutOfTheResult)
{
    const std::string folder = PlugInFolder("prints");
    const std::string plugins = " --evaluator 2 --plugins " + folder;
    const struct {
        std::string args;
        bool lines;  // JSON lines rather than one object
    } cases[] = {
        {"evaluate" + plugins, false},
        {"play --seed 4 --pieces 300" + plugins, false},
        {"arena --games 2 --threads 2 --pieces 300 --json" + plugins, false},
        {"arena --games 2 --threads 2 --pieces 300 --jsonl -" + plugins, true},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args, EmptyBoard());
        ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
        std::istringstream lines(r.out);
        int objects = 0;
        for (std::string line; std::getline(lines, line); ++objects)
            EXPECT_TRUE(nlohmann::json::accept(line)) << c.args << ": " << line;
        EXPECT_EQ(objects > 1, c.lines) << c.args << ": " << r.out;
        for (const char* printed : {"loaded {\"not\": json}\n", "evaluating {\"a\": 1}\n", "raw\n"})
            EXPECT_NE(r.err.find(printed), std::string::npos) << c.args << ": " << r.err;
    }
}

TEST(Cli, APlugInThatCallsExitEndsTheRunAsAFailure)
{
    const std::string folder = PlugInFolder("exits");
    for (const std::string args : {"evaluate", "play --seed 1", "arena --games 4 --threads 2"}) {
        const CliRun r = Cli(args + " --evaluator 2 --plugins " + folder, EmptyBoard());
        ASSERT_TRUE(WIFEXITED(r.status)) << args;
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_EQ(r.err, "kravona-cli: the plug-in " + folder +
                             "/exits.dll called exit(0) during a call; the run did not finish\n")
            << args;
    }
}

// A C++ plug-in whose exception comes out of Evaluate.
TEST(Cli, AnExceptionEndsTheRunWithOneLine)
{
    for (const auto& [fixture, said] : {std::pair{"throws_std", "kravona-cli: thrown inside the plug-in\n"},
                                        {"throws_other", "kravona-cli: failed with an unknown exception\n"}}) {
        const CliRun r = Cli("evaluate --evaluator 2 --plugins " + PlugInFolder(fixture), EmptyBoard());
        ASSERT_TRUE(WIFEXITED(r.status)) << fixture;
        EXPECT_EQ(WEXITSTATUS(r.status), 1) << fixture;
        EXPECT_EQ(r.err, said) << fixture;
    }
}

// The arena unloads each game's instance; code pulled from under a thread
// of the plug-in's would crash it. `play` never unloads.
TEST(Cli, TheArenaStopsAPlugInThatKeepsAThreadRunning)
{
    const std::string keeps = PlugInFolder("keeps_thread");
    const std::string arena = "arena --games 6 --threads 2 --pieces 300 --evaluator 2 --plugins ";
    const CliRun stopped = Cli(arena + keeps);
    ASSERT_TRUE(WIFEXITED(stopped.status)) << stopped.err;
    EXPECT_EQ(WEXITSTATUS(stopped.status), 1);
    EXPECT_EQ(stopped.err, "kravona-cli: the plug-in " + keeps +
                               "/keeps_thread.dll keeps a thread running after its game; the arena unloads each "
                               "game's instance of a plug-in, so it cannot play this one (play can)\n");
    EXPECT_GT(Json(Cli("play --seed 1 --pieces 300 --evaluator 2 --plugins " + keeps))["placements"], 0);
    // A thread that ends within its call is no obstacle.
    const nlohmann::json played = Json(Cli(arena + PlugInFolder("joins_thread") + " --json"));
    EXPECT_EQ(played["evaluators"][0]["games"].size(), 6u);
}

// The file the loader checks and maps is a private copy: the fixture
// empties its own file while the loader runs its constructor, as a
// `cp new.dll PlugIn/` at the wrong moment would, and then reads data from
// late in the file (a SIGBUS if the emptied file were mapped).
TEST(Cli, APlugInFileRewrittenWhileItLoadsDoesNotReachTheLoader)
{
    const std::vector<std::string> commands = {"evaluate", "play --seed 2 --pieces 200",
                                               "arena --games 2 --threads 2 --pieces 200 --json"};
    for (const std::string& command : commands) {
        const std::string folder = PlugInFolder("truncates_itself");
        const std::string file = folder + "/truncates_itself.dll";
        const CliRun r = Cli(command + " --evaluator 2 --plugins " + folder, EmptyBoard(), "", "",
                             "FIXTURE_ORIGINAL=" + file);
        EXPECT_EQ(r.status, 0) << command << ": " << r.err;
        EXPECT_EQ(std::filesystem::file_size(file), 0u) << command << ": the fixture did not empty its file";
        const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << command << ": " << r.out;
        if (command == "evaluate") {
            EXPECT_EQ(j["score"], 16 * 20 + 7);
        }
    }
}

// Root reads any folder, so the refusal is checked as an unprivileged user.
TEST(Cli, AnUnreadablePlugInFolderIsRefusedLikeAMissingOne)
{
    const std::filesystem::path locked = TestDirectory() / "locked-plugins";
    std::filesystem::create_directories(locked);
    std::filesystem::copy_file(std::string(KRAVONA_CLI_FIXTURES) + "/counter.dll", locked / "counter.dll",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    const std::string folder = locked.string();
    for (const std::string& args : {"evaluate --plugins " + folder, "play --seed 1 --plugins " + folder,
                                   "arena --games 1 --plugins " + folder, "plugins " + folder}) {
        const CliRun r = Cli(args, EmptyBoard(), "", "", as);
        ASSERT_TRUE(WIFEXITED(r.status)) << args;
        EXPECT_EQ(WEXITSTATUS(r.status), 2) << args << ": " << r.err;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_NE(r.err.find(folder + " cannot be read: Permission denied\n"), std::string::npos) << args << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
    // The folder the desktop program would use: said so, as a missing one is.
    const CliRun listed = Cli("plugins", "", "", "", as + " env KRAVONA_PLUGIN_DIR=" + folder);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, folder + "\ncannot be read (Permission denied): no plug-ins\n");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

std::vector<nlohmann::json> JsonLines(const std::string& text)
{
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::string FileText(const std::filesystem::path& path)
{
    std::stringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// The trace follows the very game play prints: each of its placements is
// where `play --pieces N` ends, and standard output carries the same lines
// as a file, ahead of the result.
TEST(Cli, PlayTracesEveryPlacementOfItsGame)
{
    const std::string game = "play --seed 9 --pieces 300 --width 6 --height 10 --evaluator 2";
    const std::filesystem::path file = TestDirectory() / "trace.jsonl";
    std::ofstream(file) << "what was there before\n";
    const nlohmann::json result = WithoutTimings(Json(Cli(game + " --trace " + file.string())));
    EXPECT_EQ(result, WithoutTimings(Json(Cli(game))));
    const std::vector<nlohmann::json> trace = JsonLines(FileText(file));
    ASSERT_EQ(static_cast<int>(trace.size()), result["placements"].get<int>());
    int lines = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        EXPECT_EQ(trace[i]["placement"], i + 1);
        lines += trace[i]["rowsCleared"].get<int>();
        EXPECT_EQ(trace[i]["lines"], lines);
        EXPECT_NE(std::string("OSZILTJ").find(trace[i]["piece"].get<std::string>()), std::string::npos);
    }
    EXPECT_EQ(result["lines"], lines);
    for (const int n : {1, 37, 150}) {
        const nlohmann::json shorter = Json(Cli("play --seed 9 --pieces " + std::to_string(n) +
                                                " --width 6 --height 10 --evaluator 2"));
        EXPECT_EQ(trace[static_cast<size_t>(n - 1)]["lines"], shorter["lines"]) << n;
    }
    const CliRun piped = Cli(game + " --trace -");
    ASSERT_EQ(piped.status, 0) << piped.err;
    std::vector<nlohmann::json> out = JsonLines(piped.out);
    ASSERT_EQ(out.size(), trace.size() + 1);
    EXPECT_EQ(WithoutTimings(out.back()), result);
    out.pop_back();
    EXPECT_EQ(out, trace);
}

// A linear game alone is the arena's linear contestant on that seed.
TEST(Cli, PlayLinearIsTheArenasLinearGame)
{
    const std::string weights = KRAVONA_LINEAR_WEIGHTS;
    const nlohmann::json arena = Json(Cli("arena --games 2 --seed 4 --pieces 400 --width 7 --height 12 --threads 1 "
                                          "--evaluator 0 --linear " + weights + " --json"));
    ASSERT_EQ(arena["evaluators"][1]["source"], "linear");
    for (int g = 0; g < 2; ++g) {
        nlohmann::json played = WithoutTimings(Json(Cli("play --pieces 400 --width 7 --height 12 --seed " +
                                                        std::to_string(4 + g) + " --linear " + weights)));
        played["seed"] = 4 + g;
        EXPECT_EQ(WithoutTimings(arena["evaluators"][1]["games"][g]), played) << g;
    }
    const CliRun both = Cli("play --seed 1 --evaluator 1 --linear " + weights);
    EXPECT_EQ(WEXITSTATUS(both.status), 2);
    EXPECT_EQ(std::count(both.err.begin(), both.err.end(), '\n'), 1) << both.err;
    const CliRun missing = Cli("play --seed 1 --linear " + (TestDirectory() / "none.weights").string());
    EXPECT_EQ(WEXITSTATUS(missing.status), 2);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1) << missing.err;
}

// Lines reach the trace as the game goes: a game too slow to end is stopped
// once its file shows placements, and the file holds each one it made.
TEST(Cli, PlayWritesItsTraceAsItGoes)
{
    const std::filesystem::path file = TestDirectory() / "trace-live.jsonl";
    std::filesystem::remove(file);
    Running play({"play", "--seed", "5", "--pieces", "100000000", "--width", "6", "--evaluator", "2", "--plugins",
                  PlugInFolder("quick"), "--trace", file.string()});
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::count(std::istreambuf_iterator<char>(std::ifstream(file).rdbuf()), {}, '\n') < 2 &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    play.Signal(SIGINT);
    const int status = play.Wait(60);
    ASSERT_NE(status, -1);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const nlohmann::json result = nlohmann::json::parse(play.Output());
    const std::vector<nlohmann::json> trace = JsonLines(FileText(file));
    EXPECT_GE(trace.size(), 2u);
    EXPECT_EQ(static_cast<int>(trace.size()), result["placements"].get<int>());
}

TEST(Cli, ArenaGivesTheSameGamesOnAnyThreadCountAndMatchesPlay)
{
    const std::string args = "arena --games 4 --seed 11 --pieces 150 --json --evaluator 0 --evaluator 2";
    const nlohmann::json one = Json(Cli(args + " --threads 1"));
    const nlohmann::json eight = Json(Cli(args + " --threads 8"));
    ASSERT_EQ(one["evaluators"].size(), 2u);
    EXPECT_EQ(one["threads"], 1);
    EXPECT_EQ(eight["threads"], 8);
    for (size_t e = 0; e < 2; ++e) {
        const nlohmann::json& a = one["evaluators"][e];
        const nlohmann::json& b = eight["evaluators"][e];
        EXPECT_EQ(a["evaluator"], e == 0 ? "标准算法" : "Orvane攻击算法");
        EXPECT_EQ(a["kind"], e == 0 ? 0 : 2);
        ASSERT_EQ(a["games"].size(), 4u);
        for (size_t g = 0; g < 4; ++g) {
            EXPECT_EQ(WithoutTimings(a["games"][g]), WithoutTimings(b["games"][g]));
            const int seed = 11 + static_cast<int>(g);
            EXPECT_EQ(a["games"][g]["seed"], seed);
            nlohmann::json played = WithoutTimings(Json(Cli("play --pieces 150 --seed " + std::to_string(seed) +
                                                            " --evaluator " + std::to_string(a["kind"].get<int>()))));
            played["seed"] = seed;
            EXPECT_EQ(WithoutTimings(a["games"][g]), played);
        }
        for (const char* key : {"meanLines", "medianLines", "minLines", "maxLines", "gameOverShare", "meanPlacements"})
            EXPECT_EQ(a[key], b[key]) << key;
    }
}

}  // namespace

namespace {

// The K best pairs: the plan first, and scores that evaluate gives the board
// after both placements. On an empty board two squares make a board easy to
// write: columns 4 + offset and 5 + offset, stacked when they meet.
TEST(Cli, PlanTopListsTheBestPairsWithThePlanFirst)
{
    for (int kind = 0; kind < 3; ++kind) {
        const nlohmann::json j =
            Json(Cli("plan --current O --next O --top 12 --evaluator " + std::to_string(kind), EmptyBoard()));
        ASSERT_EQ(j["top"].size(), 12u);
        EXPECT_EQ(j["top"][0]["first"]["columnOffset"], j["columnOffset"]);
        EXPECT_EQ(j["top"][0]["first"]["rotationCode"], j["rotationCode"]);
        for (const nlohmann::json& e : j["top"]) {
            EXPECT_GE(e["score"].get<int>(), j["top"].back()["score"].get<int>());
            const int a = 4 + e["first"]["columnOffset"].get<int>(), b = 4 + e["second"]["columnOffset"].get<int>();
            std::vector<std::string> rows(20, std::string(10, '.'));
            for (int r : {18, 19})
                rows[r][a] = rows[r][a + 1] = '#';
            const int base = std::abs(a - b) < 2 ? 16 : 18;
            for (int r : {base, base + 1})
                rows[r][b] = rows[r][b + 1] = '#';
            std::string board;
            for (const std::string& row : rows)
                board += row + "\n";
            EXPECT_EQ(Json(Cli("evaluate --evaluator " + std::to_string(kind), board))["score"], e["score"])
                << e.dump();
            EXPECT_EQ(e["firstCleared"], 0);
            EXPECT_EQ(e["secondCleared"], 0);
        }
        // The four turns of a square are one move: listed once.
        std::set<std::pair<int, int>> moves;
        for (const nlohmann::json& e : j["top"])
            moves.insert({e["first"]["columnOffset"].get<int>(), e["second"]["columnOffset"].get<int>()});
        EXPECT_EQ(moves.size(), 12u);
    }
}

// A plug-in (one file fills the last slot) gets a fresh instance for the list, which sees the plan's very
// calls, so even one whose scores count its calls lists the plan first. The
// linear evaluator from a weights file lists what the linear plug-in with
// the same weights lists.
TEST(Cli, PlanTopWithPlugInsAndLinearWeights)
{
    const std::filesystem::path dir = TestDirectory() / "plan-top";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "counter");
    std::filesystem::create_directories(dir / "linear");
    std::filesystem::copy_file(std::string(KRAVONA_CLI_FIXTURES) + "/counter.dll", dir / "counter" / "counter.dll");
    std::filesystem::copy_file(KRAVONA_LINEAR_PLUGIN, dir / "linear" / "Linear.dll");
    std::filesystem::copy_file(KRAVONA_LINEAR_WEIGHTS, dir / "linear" / "Linear.weights");
    std::string board = EmptyBoard(8, 12);
    for (int r = 8; r < 12; ++r)
        board.replace(static_cast<size_t>(r) * 9, 8, r % 2 ? "###.####" : "##.#####");

    for (const char* pieces : {"--current T --next L", "--current S --next Z", "--current J --next T",
                               "--current L --next I", "--current Z --next O"}) {
        // Flat placements tie but for the count: the list must see the calls the plan saw.
        const nlohmann::json counted = Json(Cli(std::string("plan --top 5 --evaluator 2 ") + pieces + " --plugins " +
                                                    (dir / "counter").string(),
                                                EmptyBoard(10, 12)));
        ASSERT_EQ(counted["top"].size(), 5u);
        EXPECT_EQ(counted["top"][0]["first"]["columnOffset"], counted["columnOffset"]) << pieces;
        EXPECT_EQ(counted["top"][0]["first"]["rotationCode"], counted["rotationCode"]) << pieces;
    }

    const nlohmann::json weights =
        Json(Cli(std::string("plan --current T --next L --top 40 --linear ") + KRAVONA_LINEAR_WEIGHTS, board));
    const nlohmann::json plugged =
        Json(Cli("plan --current T --next L --top 40 --evaluator 2 --plugins " + (dir / "linear").string(), board));
    EXPECT_EQ(weights, plugged);
    EXPECT_EQ(weights["top"][0]["first"]["columnOffset"], weights["columnOffset"]);
    EXPECT_EQ(weights["top"][0]["first"]["rotationCode"], weights["rotationCode"]);
    EXPECT_NE(weights["top"], Json(Cli("plan --current T --next L --top 40", board))["top"]);
}

}  // namespace
