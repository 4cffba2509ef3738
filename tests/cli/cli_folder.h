// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A folder of the test's own, removed after it, and kravona-cli (KRAVONA_CLI)
// run as its users run it, its standard output and error in the folder's
// files "out" and "err".
class CliFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kravona-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // The exit status; `prefix` goes in front of the tool, as taskset does.
    int Run(const std::string& args, std::string* err = nullptr, const std::string& prefix = "") const
    {
        const std::string cmd = prefix + std::string(KRAVONA_CLI) + " " + args + " >" + (dir_ / "out").string() +
                                " 2>" + (dir_ / "err").string();
        const int status = std::system(cmd.c_str());
        if (err)
            *err = Read(dir_ / "err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Read(const std::filesystem::path& path)
    {
        std::stringstream s;
        s << std::ifstream(path).rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
};
