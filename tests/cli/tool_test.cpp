// kravona-cli's own information: its version and what it makes of a plug-in folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

std::string Output(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    std::array<char, 4096> buf{};
    for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;)
        out.append(buf.data(), n);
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
    EXPECT_EQ(version.rfind("kravona-cli " KRAVONA_PROJECT_VERSION " (", 0), 0u) << version;
    const std::string head = Output("git -C " KRAVONA_SOURCE_DIR " rev-parse --short=12 HEAD 2>/dev/null");
    if (head.empty())
        GTEST_SKIP() << "the source tree is not a git checkout";
    EXPECT_NE(version.find(head.substr(0, 12)), std::string::npos) << version << " vs " << head;
}

// The search's CPU variant: named by --version, forced by KRAVONA_SEARCH_CPU
// when the CPU runs it, and a name that is none of them refused in one line.
TEST(Tool, VersionNamesTheSearchVariantAndAnUnknownOneIsRefused)
{
    const std::string cli = std::string(KRAVONA_CLI);
    int status = -1;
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
    for (const char* bad : {"x86-64-v4", "Baseline", "baseline "}) {
        const std::string err =
            Output("KRAVONA_SEARCH_CPU='" + std::string(bad) + "' " + cli + " play --pieces 1 2>&1 >/dev/null", &status);
        EXPECT_EQ(WEXITSTATUS(status), 2) << bad;
        EXPECT_EQ(err, "kravona-cli: KRAVONA_SEARCH_CPU=" + std::string(bad) +
                           " names no search variant (baseline, x86-64-v2 or x86-64-v3)\n");
    }
}

TEST(Tool, PluginsNamesTheSlotOrTheReasonForEveryFile)
{
    const fs::path dir = fs::temp_directory_path() / ("kravona-plugins-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path fixtures = KRAVONA_AI_FIXTURE_DIR;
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
    size_t at = out.find('\n') + 1;  // after the folder line
    EXPECT_EQ(out.substr(0, at), dir.string() + "\n");
    for (const auto& f : files) {
        const size_t end = out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << out;
        EXPECT_EQ(out.substr(at, std::string(f.expected).size()), f.expected) << out.substr(at, end - at);
        at = end + 1;
    }
    EXPECT_EQ(at, out.size()) << out;

    const nlohmann::json j = nlohmann::json::parse(Output(std::string(KRAVONA_CLI) + " plugins --json " + dir.string()));
    EXPECT_EQ(j["files"][5]["slot"], 2);
    EXPECT_EQ(j["files"][5]["name"], "Alpha");
    EXPECT_EQ(j["files"][3]["skipped"], "GetName returned a null pointer");

    fs::remove_all(dir);
    EXPECT_NE(Output(std::string(KRAVONA_CLI) + " plugins " + dir.string() + " 2>&1", &status).find("no such folder"),
              std::string::npos);
    EXPECT_NE(status, 0);
}

}  // namespace
