// kravona-cli tune as its users run it: a separate process writing weights,
// a log and a checkpoint into a folder of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// Small enough to take well under a second a run, long enough that a
// generation is not over before an interrupt can arrive.
const std::string kTinyRun =
    "tune --width 6 --height 8 --population 8 --games 3 --generations 4 --pieces 400 --seed 9";

class TuneRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kravona-tune-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Files(const std::string& name) const
    {
        const fs::path d = dir_ / name;
        fs::create_directories(d);
        return " --out " + (d / "w.weights").string() + " --log " + (d / "log.jsonl").string() + " --checkpoint " +
               (d / "cp.json").string();
    }

    int Run(const std::string& args, std::string* err = nullptr) const
    {
        const std::string cmd =
            std::string(KRAVONA_CLI) + " " + args + " >" + (dir_ / "out").string() + " 2>" + (dir_ / "err").string();
        const int status = std::system(cmd.c_str());
        if (err)
            *err = Read(dir_ / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Read(const fs::path& path)
    {
        std::stringstream s;
        s << std::ifstream(path).rdbuf();
        return s.str();
    }

    // The log without its timings: what must not depend on how the run went.
    std::vector<nlohmann::json> Log(const std::string& name) const
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(dir_ / name / "log.jsonl");
        for (std::string line; std::getline(in, line);) {
            nlohmann::json j = nlohmann::json::parse(line);
            j.erase("seconds");
            lines.push_back(j);
        }
        return lines;
    }

    std::string Weights(const std::string& name) const { return Read(dir_ / name / "w.weights"); }

    fs::path dir_;
};

TEST_F(TuneRun, GivesTheSameWeightsOnOneAndOnEightThreads)
{
    ASSERT_EQ(Run(kTinyRun + " --threads 1" + Files("one")), 0);
    ASSERT_EQ(Run(kTinyRun + " --threads 8" + Files("eight")), 0);
    EXPECT_EQ(Weights("one"), Weights("eight"));
    EXPECT_EQ(Log("one"), Log("eight"));
    ASSERT_EQ(Log("one").size(), 4u);
    EXPECT_NE(Weights("one").find("holes"), std::string::npos);
    // Each generation plays seeds of its own, from the tuner's range.
    EXPECT_EQ(Log("one")[0]["seeds"], nlohmann::json({3000000000u, 3000000002u}));
    EXPECT_EQ(Log("one")[3]["seeds"], nlohmann::json({3000000009u, 3000000011u}));
}

TEST_F(TuneRun, AnInterruptedRunResumedEndsAsAnUninterruptedOne)
{
    ASSERT_EQ(Run(kTinyRun + " --threads 2" + Files("whole")), 0);

    const fs::path checkpoint = dir_ / "cut" / "cp.json";
    const std::string args = kTinyRun + " --threads 2" + Files("cut");
    // The child starts with SIGINT blocked, so the interrupt waits for the
    // program's handler however slowly it starts.
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &previous);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = ::open((dir_ / "cut-out").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        const int errFd = ::open((dir_ / "cut-err").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        dup2(fd, 1);
        dup2(errFd, 2);
        execl("/bin/sh", "sh", "-c", ("exec " + std::string(KRAVONA_CLI) + " " + args).c_str(), nullptr);
        _exit(127);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    // Interrupt once the first generation is in the checkpoint.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(checkpoint) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const nlohmann::json cut = nlohmann::json::parse(Read(dir_ / "cut-out"));
    ASSERT_FALSE(cut["complete"].get<bool>()) << cut;
    EXPECT_LT(Log("cut").size(), 4u);

    std::string err;
    ASSERT_EQ(Run("tune --threads 3 --resume " + checkpoint.string(), &err), 0) << err;
    EXPECT_EQ(Weights("cut"), Weights("whole"));
    EXPECT_EQ(Log("cut"), Log("whole"));
}

TEST_F(TuneRun, RefusesBadRequestsWithOneLine)
{
    std::ofstream(dir_ / "bad.weights") << "holes -1\nlanding_height 3\n";
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"tune --population 2", "--population: 2 is outside 4..10000"},
        {"tune --start " + (dir_ / "missing.weights").string(), "--start: cannot read"},
        {"tune --start " + (dir_ / "bad.weights").string(), "line 2: unknown feature 'landing_height'"},
        {"tune --resume " + (dir_ / "bad.weights").string(), "--resume:"},
        {"tune --resume x.json --games 3", "--games: not with --resume"},
        {"tune --elite-share 0.9", "--elite-share: must lie in (0, 0.5]"},
    };
    for (const auto& c : cases) {
        std::string err;
        const bool resume = c.args.find("--resume") != std::string::npos;
        EXPECT_EQ(Run(c.args + (resume ? "" : Files("refused")), &err), 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.args << ": " << err;
    }
}

TEST_F(TuneRun, ArenaPlaysWeightsAsTheLinearPlugInPlaysThemThroughTheLoader)
{
    std::ofstream(dir_ / "mine.weights") << "holes -4\nrows_with_holes -3\ncolumn_transitions -2\ncleared_first 1\n";
    fs::create_directories(dir_ / "PlugIn");
    fs::copy_file(LINEAR_PLUGIN, dir_ / "PlugIn" / "Mine.dll");
    fs::copy_file(dir_ / "mine.weights", dir_ / "PlugIn" / "Mine.weights");
    ASSERT_EQ(Run("arena --width 6 --height 8 --games 6 --threads 3 --json --evaluator 1 --evaluator 2 --plugins " +
                  (dir_ / "PlugIn").string() + " --linear " + (dir_ / "mine.weights").string()),
              0);
    const nlohmann::json out = nlohmann::json::parse(Read(dir_ / "out"));
    ASSERT_EQ(out["evaluators"].size(), 3u);
    const nlohmann::json& orvane = out["evaluators"][0];
    const nlohmann::json& plugin = out["evaluators"][1];
    const nlohmann::json& linear = out["evaluators"][2];
    EXPECT_EQ(orvane["evaluator"], "Orvane算法");
    EXPECT_EQ(plugin["evaluator"], "线性评估 Mine");
    EXPECT_EQ(linear["source"], "linear");
    EXPECT_EQ(linear["weights"]["file"], (dir_ / "mine.weights").string());
    ASSERT_EQ(linear["games"].size(), 6u);
    bool differsFromOrvane = false;
    for (size_t g = 0; g < 6; ++g) {
        EXPECT_EQ(linear["games"][g]["seed"], plugin["games"][g]["seed"]);
        EXPECT_EQ(linear["games"][g]["lines"], plugin["games"][g]["lines"]) << g;
        EXPECT_EQ(linear["games"][g]["board"], plugin["games"][g]["board"]) << g;
        differsFromOrvane |= linear["games"][g]["board"] != orvane["games"][g]["board"];
    }
    EXPECT_TRUE(differsFromOrvane);

    std::string err;
    EXPECT_EQ(Run("arena --games 1 --linear " + (dir_ / "PlugIn" / "Mine.dll").string(), &err), 2);
    EXPECT_NE(err.find("--linear: " + (dir_ / "PlugIn" / "Mine.dll").string() + ": not a weights file"),
              std::string::npos)
        << err;
}

}  // namespace
