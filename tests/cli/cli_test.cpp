// kravona-cli as its users run it: a separate process, JSON on standard
// output, one line on standard error for a refused request.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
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

CliRun Cli(const std::string& args, const std::string& input = "")
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("kravona-cli-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto in = dir / "in", out = dir / "out", err = dir / "err";
    std::ofstream(in) << input;
    const std::string cmd = std::string(KRAVONA_CLI) + " " + args + " <" + in.string() + " >" + out.string() +
                            " 2>" + err.string();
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
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args, c.input);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << c.args << ": " << r.err;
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

TEST(Cli, InterruptStopsPlayAndStillReports)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "kravona-cli-interrupt.json";
    // The child starts with SIGINT blocked, so the interrupt waits for the
    // program's handler however slowly it starts.
    sigset_t interrupt, previous;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_BLOCK, &interrupt, &previous);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        dup2(fd, 1);
        execl(KRAVONA_CLI, KRAVONA_CLI, "play", "--seed", "5", "--pieces", "100000000", "--width", "20", nullptr);
        _exit(127);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_GT(j["placements"].get<int>(), 0);
    EXPECT_LT(j["placements"].get<int>(), 100000000);
    EXPECT_FALSE(j["gameOver"].get<bool>());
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
