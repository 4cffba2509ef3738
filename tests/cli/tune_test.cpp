// SPDX-License-Identifier: GPL-3.0-or-later
// kravona-cli tune as its users run it: a separate process writing weights,
// a log and a checkpoint into a folder of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/cli/allowed_cpus.h"
#include "tests/cli/cli_folder.h"

namespace fs = std::filesystem;

namespace {

// Small enough to take well under a second a run, long enough that a
// generation is not over before an interrupt can arrive.
const std::string kTinyRun =
    "tune --width 6 --height 8 --population 8 --games 3 --generations 4 --pieces 400 --seed 9";

// Fixture for runs of the tool inside a folder of the test's own. A test picks a short name,
// passes Files(name) to a run and reads the results back through Weights(name) and Log(name).
// After Run, the standard output is in the file "out" of the test's folder.
class TuneRun : public CliFolder {
protected:
    // Creates the subfolder as a side effect, so the run finds its output folder in place. The
    // text starts with a blank and can be appended straight to other arguments.
    std::string Files(const std::string& name) const
    {
        const fs::path d = dir_ / name;
        fs::create_directories(d);
        return " --out " + (d / "w.weights").string() + " --log " + (d / "log.jsonl").string() + " --checkpoint " +
               (d / "cp.json").string();
    }

    // The log without its timings: what must not depend on how the run went.
    std::vector<nlohmann::json> Log(const std::string& name) const
    {
        // A log that doesn't exist gives an empty list, while a line that isn't JSON throws and
        // fails the test.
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

    // A private device node in the test's folder (never one of /dev's).
    static bool MakeDevice(const fs::path& path, unsigned minor)
    {
        // Creating a device node needs root and can fail even then. On false the callers leave out
        // their device cases instead of failing.
        return geteuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
    }

    // The checkpoint of a finished kTinyRun, turned back to its first
    // generation: a checkpoint that resumes and plays three generations.
    nlohmann::json ResumableCheckpoint()
    {
        // The run is made on first use and kept for the rest of the test. The caller gets a copy
        // and may edit it freely.
        if (checkpoint_.is_null()) {
            EXPECT_EQ(Run(kTinyRun + " --threads 2" + Files("base")), 0);
            checkpoint_ = nlohmann::json::parse(Read(dir_ / "base" / "cp.json"));
            // Only the counter goes back. Means, spreads and line counts stay those of the
            // finished run, so a resume from here plays generations 2 to 4 but doesn't repeat the
            // original ones.
            checkpoint_["generation"] = 1;
        }
        return checkpoint_;
    }

    // Writes `checkpoint` as NAME/cp.json and resumes it.
    int Resume(const std::string& name, const nlohmann::json& checkpoint, std::string* err,
               const std::string& more = "")
    {
        // No output options are passed here: the run takes its file names from the checkpoint
        // unless `more` gives others. Returns the exit code as Run does.
        fs::create_directories(dir_ / name);
        std::ofstream(dir_ / name / "cp.json") << checkpoint.dump(1);
        return Run("tune --threads 2 --resume " + (dir_ / name / "cp.json").string() + more, err);
    }

    // Counts line feeds, so a last line without one isn't counted. For error output, a result of 1
    // means one complete line.
    static size_t Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

    nlohmann::json checkpoint_;
};

TEST_F(TuneRun, GivesTheSameWeightsOnOneAndOnEightThreads)
{
    // Same seed and settings, so the thread count is the only difference between the two runs.
    ASSERT_EQ(Run(kTinyRun + " --threads 1" + Files("one")), 0);
    ASSERT_EQ(Run(kTinyRun + " --threads 8" + Files("eight")), 0);
    EXPECT_EQ(Weights("one"), Weights("eight"));
    EXPECT_EQ(Log("one"), Log("eight"));
    // Stops here if a generation is missing, because the checks below index the first and the last
    // of the four entries.
    ASSERT_EQ(Log("one").size(), 4u);
    EXPECT_NE(Weights("one").find("holes"), std::string::npos);
    // Each generation plays seeds of its own, from the tuner's range.
    EXPECT_EQ(Log("one")[0]["seeds"], nlohmann::json({3000000000u, 3000000002u}));
    // With 3 games a generation, the fourth starts 3 * 3 = 9 seeds after the first: 3000000009 to
    // 3000000011. The u suffix is there because these values don't fit a signed 32-bit int.
    EXPECT_EQ(Log("one")[3]["seeds"], nlohmann::json({3000000009u, 3000000011u}));
}

TEST_F(TuneRun, AnInterruptedRunResumedEndsAsAnUninterruptedOne)
{
    // The reference: the same run without an interruption, in a subfolder of its own.
    ASSERT_EQ(Run(kTinyRun + " --threads 2" + Files("whole")), 0);

    const fs::path checkpoint = dir_ / "cut" / "cp.json";
    const std::string args = kTinyRun + " --threads 2" + Files("cut");
    // The child starts with SIGTERM (a batch system's stop) blocked, so it
    // waits for the program's handler however slowly it starts.
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGTERM);
    // Blocked before the fork because the child inherits the mask, and exec keeps it. A signal
    // that comes early stays pending instead of killing the child.
    sigprocmask(SIG_BLOCK, &interrupt, &previous);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's two streams go to files of their own, apart from the ones that Run uses.
        const int fd = ::open((dir_ / "cut-out").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        const int errFd = ::open((dir_ / "cut-err").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        dup2(fd, 1);
        dup2(errFd, 2);
        // The inner exec replaces the shell with the tool, so pid is the tool's own. Without it
        // the signal could stop at the shell and the exit status would be the shell's.
        execl("/bin/sh", "sh", "-c", ("exec " + std::string(KRAVONA_CLI) + " " + args).c_str(), nullptr);
        // Reached only if execl fails. _exit ends the child at once, without running the test
        // program's exit handlers or the rest of this test a second time.
        _exit(127);
    }
    // The parent takes its own mask back. The child's copy isn't affected.
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    // Interrupt once the first generation is in the checkpoint.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 2 ms so that the signal arrives while generations are still to be played. The
    // deadline keeps a child that never writes a checkpoint from hanging the test.
    while (!fs::exists(checkpoint) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Sent after a timeout too, so the wait below isn't left with a child that was never told to
    // stop.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // A normal exit is required: a child killed by the signal has no exit code to check.
    ASSERT_TRUE(WIFEXITED(status));
    // Code 3 tells a run stopped early from a finished one, which gives 0. A run that finished
    // before the signal arrived would fail here rather than pass without testing a resume.
    ASSERT_EQ(WEXITSTATUS(status), 3) << "stopped before the last generation";
    // An interrupted run still prints its result as JSON, with "complete" set to false.
    const nlohmann::json cut = nlohmann::json::parse(Read(dir_ / "cut-out"));
    ASSERT_FALSE(cut["complete"].get<bool>()) << cut;
    EXPECT_LT(Log("cut").size(), 4u);

    std::string err;
    // Resumes on 3 threads where the first part had 2, so the match below also shows that the
    // thread count may change in the middle of a run.
    ASSERT_EQ(Run("tune --threads 3 --resume " + checkpoint.string(), &err), 0) << err;
    EXPECT_EQ(Weights("cut"), Weights("whole"));
    // Equal logs mean that the resumed run appended the missing generations, without repeating or
    // losing one at the cut.
    EXPECT_EQ(Log("cut"), Log("whole"));
}

// Without --threads, as many threads as CPUs the process may run on.
TEST_F(TuneRun, DefaultThreadsAreTheCpusItMayRunOn)
{
    const std::vector<int> cpus = AllowedCpus();
    // With a single CPU allowed, the two lists below couldn't differ.
    if (cpus.size() < 2)
        GTEST_SKIP() << "needs two CPUs to choose from";
    // If the process may use CPUs 2 and 5, the lists are "2" and "2,5". Taking them from the
    // allowed set matters because taskset can't grant a CPU outside it.
    for (const std::string& list : {std::to_string(cpus[0]), std::to_string(cpus[0]) + "," + std::to_string(cpus[1])}) {
        std::string err;
        ASSERT_EQ(Run(kTinyRun + Files("t" + list), &err, "taskset -c " + list + " "), 0) << err;
        // The comma tells the two lists apart: none means one CPU, one means two.
        const int expected = list.find(',') == std::string::npos ? 1 : 2;
        EXPECT_EQ(nlohmann::json::parse(Read(dir_ / "out"))["threads"], expected) << list;
        // The count is also checked in the progress text on standard error, which says "1 threads"
        // for a single one.
        EXPECT_NE(err.find(", " + std::to_string(expected) + " threads;"), std::string::npos) << err;
    }
}

TEST_F(TuneRun, RefusesBadRequestsWithOneLine)
{
    std::ofstream(dir_ / "bad.weights") << "holes -1\nlanding_height 3\n";
    // Each message is a fragment that must appear in the one line of error output. The table holds
    // paths only; the files it names that must exist are made after it, before the first run.
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"tune --population 2", "--population: 2 is outside 4..10000"},
        {"tune --start " + (dir_ / "missing.weights").string(), "--start: " + (dir_ / "missing.weights").string() + ": cannot be opened"},
        {"tune --start " + (dir_ / "bad.weights").string(), "line 2: unknown feature 'landing_height'"},
        {"tune --resume " + (dir_ / "bad.weights").string(), "--resume:"},
        {"tune --resume x.json --games 3", "--games: not with --resume"},
        {"tune --elite-share 0.9", "--elite-share: must lie in (0, 0.5]"},
        // Options whose weights would not be finite numbers.
        {"tune --sigma 1e308", "--sigma: must be a positive number up to 1e100"},
        {"tune --noise 1e308", "--noise: must be a number from 0 up to 1e200"},
        {"tune --start " + (dir_ / "huge.weights").string(), "holes is not a number within -1e150..1e150"},
        // Inputs that are not regular files are refused, not read (a FIFO would block).
        {"tune --start " + (dir_ / "fifo").string(), "--start: " + (dir_ / "fifo").string() + ": a FIFO"},
        {"tune --resume " + (dir_ / "fifo").string(), "--resume: " + (dir_ / "fifo").string() + ": a FIFO"},
        {"tune --resume " + (dir_ / "zero").string(), "--resume: " + (dir_ / "zero").string() + ": a character device"},
        {"tune --start " + (dir_ / "zero").string(), "--start: " + (dir_ / "zero").string() + ": a character device"},
        {"tune --resume " + dir_.string(), "--resume: " + dir_.string() + ": a folder"},
        {"tune --resume " + (dir_ / "huge.json").string(), "huge.json: larger than 33554432 bytes"},
        {"tune --start " + (dir_ / "huge.json").string(), "huge.json: larger than 1048576 bytes"},
    };
    std::ofstream(dir_ / "huge.weights") << "holes -1e300\n";
    // Nothing ever writes to this FIFO, so a tool that opened it for reading would hang.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    const bool device = MakeDevice(dir_ / "zero", 5);
    std::ofstream(dir_ / "huge.json").close();
    // Growing an empty file sets its size without writing the data. 32 MiB + 1 is 33554433 bytes,
    // one past the limit for a checkpoint and far past the 1048576 for weights.
    fs::resize_file(dir_ / "huge.json", (size_t{32} << 20) + 1);
    for (const auto& c : cases) {
        if (!device && c.args.find("zero") != std::string::npos)
            continue;  // needs root for mknod
        std::string err;
        // Only fresh runs are given output files here. A resumed run has its names from the
        // checkpoint.
        const bool resume = c.args.find("--resume") != std::string::npos;
        EXPECT_EQ(Run(c.args + (resume ? "" : Files("refused")), &err), 2) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
        // Exactly one line feed: no usage text or second message may follow the error.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.args << ": " << err;
    }
}

TEST_F(TuneRun, ArenaPlaysWeightsAsTheLinearPlugInPlaysThemThroughTheLoader)
{
    // These weights differ from the built-in evaluator enough to lead to other boards, which the
    // check on differsFromOrvane relies on.
    std::ofstream(dir_ / "mine.weights") << "holes -4\nrows_with_holes -3\ncolumn_transitions -2\ncleared_first 1\n";
    fs::create_directories(dir_ / "PlugIn");
    // Library and weights share the stem "Mine", which also shows up in the plug-in's evaluator
    // name checked below.
    fs::copy_file(LINEAR_PLUGIN, dir_ / "PlugIn" / "Mine.dll");
    fs::copy_file(dir_ / "mine.weights", dir_ / "PlugIn" / "Mine.weights");
    // The folder's one plug-in takes slot 2, so evaluator 1 remains the built-in. The results come
    // in the order built-in, plug-in, linear weights.
    ASSERT_EQ(Run("arena --width 6 --height 8 --games 6 --threads 3 --json --evaluator 1 --evaluator 2 --plugins " +
                  (dir_ / "PlugIn").string() + " --linear " + (dir_ / "mine.weights").string()),
              0);
    const nlohmann::json out = nlohmann::json::parse(Read(dir_ / "out"));
    // Needed before the references below, which index all three entries.
    ASSERT_EQ(out["evaluators"].size(), 3u);
    const nlohmann::json& orvane = out["evaluators"][0];
    const nlohmann::json& plugin = out["evaluators"][1];
    const nlohmann::json& linear = out["evaluators"][2];
    EXPECT_EQ(orvane["evaluator"], "Orvane算法");
    EXPECT_EQ(plugin["evaluator"], "线性评估 Mine");
    EXPECT_EQ(linear["source"], "linear");
    EXPECT_EQ(linear["weights"]["file"], (dir_ / "mine.weights").string());
    ASSERT_EQ(linear["games"].size(), 6u);
    // Guards against an empty success: if all three evaluators played alike, equal results for the
    // plug-in and the weights would prove nothing. One differing board in six games is enough.
    bool differsFromOrvane = false;
    for (size_t g = 0; g < 6; ++g) {
        // Lines and boards can only be compared when both evaluators got the same seed for the
        // game.
        EXPECT_EQ(linear["games"][g]["seed"], plugin["games"][g]["seed"]);
        EXPECT_EQ(linear["games"][g]["lines"], plugin["games"][g]["lines"]) << g;
        EXPECT_EQ(linear["games"][g]["board"], plugin["games"][g]["board"]) << g;
        differsFromOrvane |= linear["games"][g]["board"] != orvane["games"][g]["board"];
    }
    EXPECT_TRUE(differsFromOrvane);

    std::string err;
    // A shared library given as weights has to be refused with a message, not parsed as far as it
    // goes.
    EXPECT_EQ(Run("arena --games 1 --linear " + (dir_ / "PlugIn" / "Mine.dll").string(), &err), 2);
    EXPECT_NE(err.find("--linear: " + (dir_ / "PlugIn" / "Mine.dll").string() + ": not a weights file"),
              std::string::npos)
        << err;
}

TEST_F(TuneRun, WritesOnlyRegularFilesAndRefusesEverythingElseUntouched)
{
    // Two plain kinds of node are made here, a folder and a FIFO; the device needs root. The two
    // links lead to the FIFO and to a name that doesn't exist.
    const fs::path d = dir_ / "nodes";
    fs::create_directories(d / "folder");
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0644), 0);
    const bool device = MakeDevice(d / "null", 3);
    fs::create_symlink(d / "fifo", d / "to-fifo");
    fs::create_symlink(d / "nothing", d / "to-nothing");
    // Each node comes with its own test for still being what it was. For the links this asks about
    // the link itself, while the message names what it leads to.
    const struct {
        const char* node;
        const char* message;
        std::function<bool(const fs::file_status&)> unchanged;
    } nodes[] = {
        {"fifo", "a FIFO, not a regular file", [](const fs::file_status& s) { return fs::is_fifo(s); }},
        {"null", "a character device, not a regular file", [](const fs::file_status& s) { return fs::is_character_file(s); }},
        {"folder", "a folder, not a regular file", [](const fs::file_status& s) { return fs::is_directory(s); }},
        {"to-fifo", "a FIFO, not a regular file", [](const fs::file_status& s) { return fs::is_symlink(s); }},
        {"to-nothing", "a symlink that leads to no file", [](const fs::file_status& s) { return fs::is_symlink(s); }},
    };
    // Each output option meets each node, 3 * 5 = 15 runs, or 12 when the device couldn't be made.
    for (const std::string option : {"--out", "--log", "--checkpoint"})
        for (const auto& n : nodes) {
            if (!device && std::string(n.node) == "null")
                continue;  // mknod needs root
            const std::string path = (d / n.node).string();
            const fs::path r = dir_ / "refused";
            fs::create_directories(r);
            std::string args = kTinyRun;
            // Only the option under test gets the bad path; the other two get ordinary files, so
            // the refusal can come from nothing else. The comparison with `option` is by content,
            // as that side is a std::string. Writing std::pair in the first element gives the
            // braced list its type.
            for (const auto& [o, name] : {std::pair{"--out", "w.weights"}, {"--log", "log.jsonl"}, {"--checkpoint", "cp.json"}})
                args += " " + std::string(o) + " " + (o == option ? path : (r / name).string());
            std::string err;
            EXPECT_EQ(Run(args, &err), 2) << option << " " << n.node;
            EXPECT_NE(err.find(option + ": " + path + ": " + n.message), std::string::npos) << err;
            EXPECT_EQ(Lines(err), 1u) << err;
            // symlink_status doesn't follow links. With status, a link replaced by a regular file
            // couldn't be told from its target's state.
            EXPECT_TRUE(n.unchanged(fs::symlink_status(d / n.node))) << option << " " << n.node;
            // For --log and --checkpoint the weights path is a good one, so its absence shows that
            // the run was refused before it wrote any result.
            EXPECT_FALSE(fs::exists(dir_ / "refused" / "w.weights")) << "played though refused";
        }
    // No temporary file may stay beside the FIFO, and the dangling link mustn't have had its
    // target created.
    EXPECT_FALSE(fs::exists(d / "fifo.part"));
    EXPECT_FALSE(fs::exists(d / "nothing"));
}

TEST_F(TuneRun, WritesThroughASymlinkToItsTarget)
{
    fs::create_directories(dir_ / "targets");
    fs::create_directories(dir_ / "links");
    for (const std::string name : {"w.weights", "log.jsonl", "cp.json"}) {
        // The old text shows afterwards which files were replaced and which one was appended to.
        std::ofstream(dir_ / "targets" / name) << "old\n";
        fs::create_symlink(dir_ / "targets" / name, dir_ / "links" / name);
    }
    std::string err;
    ASSERT_EQ(Run(kTinyRun + Files("links"), &err), 0) << err;
    // Renaming a finished file over the link's own path would have turned the link into a regular
    // file. These checks would catch that.
    for (const std::string name : {"w.weights", "log.jsonl", "cp.json"})
        EXPECT_TRUE(fs::is_symlink(dir_ / "links" / name)) << name;
    EXPECT_NE(Read(dir_ / "targets" / "w.weights").find("holes"), std::string::npos);
    // The log is appended to: the old line stays in front and the first generation follows it
    // directly. The position 0 makes this a prefix test.
    EXPECT_EQ(Read(dir_ / "targets" / "log.jsonl").rfind("old\n{\"generation\":1", 0), 0u);
    // The checkpoint is replaced as a whole. If "old" were still in it, the parse would throw.
    EXPECT_EQ(nlohmann::json::parse(Read(dir_ / "targets" / "cp.json"))["generation"], 4);
}

// File names are bytes: outputs whose names are not UTF-8 are written, and
// the result, the log and the checkpoint name them with U+FFFD in place.
TEST_F(TuneRun, WritesOutputsWhoseNamesAreNotUtf8)
{
    const fs::path d = dir_ / "bytes";
    fs::create_directories(d);
    // None of the bytes 0xff, 0xfe and 0xfd can occur in valid UTF-8. The dot after each escape
    // ends it, since it isn't a hex digit.
    const std::string out = (d / "w\xff.weights").string(), log = (d / "l\xfe.jsonl").string(),
                      checkpoint = (d / "c\xfd.json").string();
    std::string err;
    // The single quotes hand the bytes to the tool as they are.
    ASSERT_EQ(Run(kTinyRun + " --out '" + out + "' --log '" + log + "' --checkpoint '" + checkpoint + "'", &err), 0)
        << err;
    const nlohmann::json result = nlohmann::json::parse(Read(dir_ / "out"));
    // The three bytes ef bf bd are the UTF-8 form of U+FFFD, one for the single bad byte. Only the
    // name in the JSON changes; the reads below find the files under their raw names.
    EXPECT_EQ(result["weightsFile"], (d / "w\xef\xbf\xbd.weights").string());
    EXPECT_NE(Read(out).find("holes"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(Read(checkpoint))["generation"], 4);
    std::stringstream lines(Read(log));
    // accept rejects invalid UTF-8 as well as bad syntax, so a raw byte in any log line would fail
    // here.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
}

// Under a file size limit (with SIGXFSZ ignored, so writes past it fail with
// EFBIG): the weights (some 600 bytes here) are written first, then the checkpoint
// (some 1 500 bytes), then the log line appended.
TEST_F(TuneRun, FailsWithOneLineWhenAWriteFails)
{
    // The limit picks the write that fails. 300 bytes is too little for the weights, 1000 lets
    // them through but not the checkpoint, and 4000 has room for both. The log already holds 3990
    // bytes in the last case, so only 10 are left for its line.
    const struct {
        const char* what;
        int fileSizeLimit;
        size_t logBefore;
        const char* message;
    } cases[] = {
        {"weights", 300, 0, "--out: cannot write "},
        {"checkpoint", 1000, 0, "--checkpoint: cannot write "},
        {"log", 4000, 3990, "--log: cannot write "},
    };
    for (const auto& c : cases) {
        const std::string files = Files(c.what);
        // Parentheses matter here: they give a string of logBefore times 'x', where braces could
        // be read as a list of characters.
        std::ofstream(dir_ / c.what / "log.jsonl") << std::string(c.logBefore, 'x');
        // An ignored signal stays ignored across exec, so it reaches the tool through prlimit;
        // otherwise SIGXFSZ would kill it at the first write past the limit. The exec also makes
        // the exit status the tool's own.
        const std::string cmd = "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(c.fileSizeLimit) + " " +
                                KRAVONA_CLI + " " + kTinyRun + files;
        // The command stands in double quotes for the outer shell, so the single quotes of the
        // trap survive inside.
        const int status = std::system(("sh -c \"" + cmd + "\" >/dev/null 2>" + (dir_ / "err").string()).c_str());
        const std::string err = Read(dir_ / "err");
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": " << err;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.what << ": " << err;
        // Progress lines may come before the error, so only the last line is checked. Searching
        // from size - 2 steps over the final line feed: for "a\nb\n" it finds index 1 and yields
        // "b\n". With one line alone, npos + 1 wraps to 0 and gives the whole text.
        const std::string last = err.substr(err.rfind('\n', err.size() - 2) + 1);
        EXPECT_NE(last.find(c.message), std::string::npos) << c.what << ": " << err;
        // This is the system's text for EFBIG, so the cause of the failure is passed on to the
        // user.
        EXPECT_NE(last.find("File too large"), std::string::npos) << c.what << ": " << err;
        // A failed write must not leave its temporary file behind, whichever of the outputs
        // failed.
        EXPECT_FALSE(fs::exists(dir_ / c.what / "w.weights.part"));
        EXPECT_FALSE(fs::exists(dir_ / c.what / "cp.json.part"));
    }
}

TEST_F(TuneRun, ResumesOnlyACheckpointThatHoldsTogether)
{
    nlohmann::json base = ResumableCheckpoint();
    ASSERT_FALSE(base.is_null());
    // These repeat the numbers of kTinyRun and must change with it. The limit in the messages
    // follows from them: a piece clears at most 4 lines, so 400 pieces give 1600.
    const int games = 3, population = 8, pieces = 400;
    using Edit = std::function<void(nlohmann::json&)>;
    // Each edit spoils one thing in a good checkpoint, so the message can be tied to it. The first
    // two cases are the counterpart: valid files, one of them exactly at the upper limit of 1600.
    const struct {
        const char* what;
        Edit edit;
        const char* message;  // nullptr: resumes and finishes
    } cases[] = {
        {"as written", [](nlohmann::json&) {}, nullptr},
        {"every game at the most lines a game can clear",
         [&](nlohmann::json& j) { j["lines"] = std::vector<std::vector<long long>>(population, std::vector<long long>(games, 4LL * pieces)); },
         nullptr},
        {"a row shorter than games", [](nlohmann::json& j) { j["lines"][0].erase(2); },
         "'lines' row 0 does not hold one count per game (3)"},
        {"a row too many", [](nlohmann::json& j) { j["lines"].push_back(j["lines"][0]); },
         "'lines' does not hold one row per candidate (8)"},
        {"lines past any game", [](nlohmann::json& j) { j["lines"][7][1] = 9223372036854775807LL; },
         "'lines' row 7 holds a count outside -1..1600"},
        {"lines past 2^64", [](nlohmann::json& j) { j["lines"][7][1] = 18446744073709551615ULL; },
         "'lines' row 7 holds a count outside -1..1600"},
        {"negative lines", [](nlohmann::json& j) { j["lines"][0][0] = -5; }, "outside -1..1600"},
        {"fractional lines", [](nlohmann::json& j) { j["lines"][0][0] = 1.5; }, "outside -1..1600"},
        {"generation -5", [](nlohmann::json& j) { j["generation"] = -5; }, "'generation' is outside 0..4"},
        {"generation 99", [](nlohmann::json& j) { j["generation"] = 99; }, "'generation' is outside 0..4"},
        {"a population of 1e300", [](nlohmann::json& j) { j["config"]["population"] = 1e300; },
         "'population' is not an integer"},
        {"games as text", [](nlohmann::json& j) { j["config"]["games"] = "3"; }, "'games' is not an integer"},
        {"a population out of range", [](nlohmann::json& j) { j["config"]["population"] = 2; },
         "--population: 2 is outside 4..10000"},
        {"more games than a run holds",
         [](nlohmann::json& j) {
             // The two together make 10^9 games a generation, and it is this product that the
             // message refuses.
             j["config"]["population"] = 10000;
             j["config"]["games"] = 100000;
         },
         "--population x --games: 10000 x 100000 games a generation"},
        {"a spread of 1e308", [](nlohmann::json& j) { j["config"]["sigma"] = 1e308; }, "--sigma:"},
        {"a width out of range", [](nlohmann::json& j) { j["config"]["width"] = 99; }, "--width: 99"},
        {"a line end as a piece", [](nlohmann::json& j) { j["config"]["disable"] = "\n"; },
         "--disable: unknown piece '\\x0a'"},
        {"a weight as text", [](nlohmann::json& j) { j["mean"]["holes"] = "x"; }, "'holes' is not a finite number"},
        {"a weight past the limit", [](nlohmann::json& j) { j["mean"]["holes"] = 1e300; },
         "mean: holes is not a number within"},
        {"a negative spread", [](nlohmann::json& j) { j["sigma"]["holes"] = -1; }, "'sigma' holds a negative spread"},
        {"a feature missing", [](nlohmann::json& j) { j["mean"].erase("holes"); },
         "'mean' does not hold one weight per feature"},
        {"another kind", [](nlohmann::json& j) { j["kind"] = "run"; }, "not a tune checkpoint"},
        {"no lines", [](nlohmann::json& j) { j.erase("lines"); }, "'lines' is missing"},
    };
    int index = 0;
    for (const auto& c : cases) {
        // A fresh copy for each case, so that one edit doesn't carry over to the next.
        nlohmann::json j = base;
        c.edit(j);
        std::string err;
        // A folder for each case keeps the output of an accepted checkpoint away from the checks
        // for a refused one.
        const std::string folder = "case" + std::to_string(index++);
        const int status = Resume(folder, j, &err);
        // The null pointer marks a checkpoint that must be accepted. It has to run through to
        // generation 4, not merely load.
        if (!c.message) {
            EXPECT_EQ(status, 0) << c.what << ": " << err;
            EXPECT_EQ(nlohmann::json::parse(Read(dir_ / folder / "cp.json"))["generation"], 4) << c.what;
            continue;
        }
        EXPECT_EQ(status, 2) << c.what << ": " << err;
        // The error has to name the option and the file before the reason, also when the reason is
        // a setting stored inside it.
        EXPECT_NE(err.find("--resume: " + (dir_ / folder / "cp.json").string() + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(Lines(err), 1u) << c.what << ": " << err;
        // A resume writes beside its checkpoint, so this is where weights would be if the run had
        // started.
        EXPECT_FALSE(fs::exists(dir_ / folder / "w.weights")) << c.what;
    }
}

TEST_F(TuneRun, AResumedRunWritesBesideItsCheckpointOrWhereTheCommandLineSays)
{
    nlohmann::json j = ResumableCheckpoint();
    ASSERT_FALSE(j.is_null());
    fs::create_directories(dir_ / "elsewhere");
    // These two stand where the edited checkpoint points. Their text must survive the resume.
    std::ofstream(dir_ / "elsewhere" / "victim.weights") << "keep\n";
    std::ofstream(dir_ / "elsewhere" / "victim.jsonl") << "keep\n";
    j["config"]["out"] = (dir_ / "elsewhere" / "victim.weights").string();
    j["config"]["log"] = (dir_ / "elsewhere" / "victim.jsonl").string();
    std::string err;
    // Only the file name of a stored path is used, joined to the folder of the checkpoint:
    // /…/elsewhere/victim.weights becomes beside/victim.weights.
    ASSERT_EQ(Resume("beside", j, &err), 0) << err;
    EXPECT_EQ(Read(dir_ / "elsewhere" / "victim.weights"), "keep\n");
    EXPECT_EQ(Read(dir_ / "elsewhere" / "victim.jsonl"), "keep\n");
    EXPECT_NE(Read(dir_ / "beside" / "victim.weights").find("holes"), std::string::npos);
    // Resumed at generation 1 of 4, the run plays and logs three generations.
    EXPECT_EQ(Lines(Read(dir_ / "beside" / "victim.jsonl")), 3u);

    // Paths given on the command line are taken as they stand, folder included, and replace the
    // stored names.
    const std::string given = " --out " + (dir_ / "given.weights").string() + " --log " + (dir_ / "given.jsonl").string();
    ASSERT_EQ(Resume("given", j, &err, given), 0) << err;
    EXPECT_NE(Read(dir_ / "given.weights").find("holes"), std::string::npos);
    EXPECT_EQ(Lines(Read(dir_ / "given.jsonl")), 3u);
    // The weights went to the given path only, with no second copy beside the checkpoint.
    EXPECT_FALSE(fs::exists(dir_ / "given" / "victim.weights"));

    // A stored name that is the checkpoint's own is refused, not written over it.
    j["config"]["out"] = "/somewhere/cp.json";
    // Cut down to its file name and placed beside the checkpoint, the stored path becomes the
    // checkpoint itself. The folder in front of it makes no difference.
    EXPECT_EQ(Resume("same", j, &err), 2);
    EXPECT_NE(err.find("cp.json is also the checkpoint"), std::string::npos) << err;
    EXPECT_EQ(Lines(err), 1u) << err;
}

// The games of a generation are refused before they are allocated; under a
// 1 GB address space an allocation of them would fail rather than take the machine.
TEST_F(TuneRun, RefusesMoreGamesAGenerationThanItCanHold)
{
#ifdef KRAVONA_SANITIZED
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    // prlimit sets the limit and then becomes the tool, so the status is the tool's own. An
    // attempt to allocate first would end in another exit code or a signal instead of the 2
    // expected below.
    const std::string cmd = "prlimit --as=1000000000 " + std::string(KRAVONA_CLI) +
                            " tune --population 10000 --games 100000 --generations 1" + Files("huge") + " 2>" +
                            (dir_ / "err").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // The whole text is compared, so nothing may come before or after the refusal. The request is
    // for 10^9 games, a thousand times the limit named in the message.
    EXPECT_EQ(Read(dir_ / "err"), "kravona-cli: --population x --games: 10000 x 100000 games a generation, more "
                                  "than the 1000000 a run can hold\n");
}

}  // namespace
