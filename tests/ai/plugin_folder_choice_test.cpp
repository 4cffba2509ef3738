// SPDX-License-Identifier: GPL-3.0-or-later
// Where the desktop program looks for plug-ins.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ai/plugins.h"
#include "platform/module_loader.h"
#include "plugin_folder.h"
#include "plugin_test_support.h"

namespace {

namespace fs = std::filesystem;

// Checks the choice of folder at two levels. The first test hands ChoosePluginFolder its inputs as
// plain arguments and compares folder and warning with a table. The second sets the real
// environment variable, calls LoadPlugins and looks at the slots and at stderr, with a fixture
// that takes the variable away again.
TEST(PluginFolderChoice, BesideTheExecutableWinsWhenItHoldsALibrary)
{
    PluginFolder withDll, emptyPlugIn, noPlugIn;
    fs::create_directory(fs::path(withDll.Path()) / "PlugIn");
    // The bytes are no library and the extension is in capitals, yet the table expects this folder
    // to win: the choice goes by file name and does not try to load anything.
    std::ofstream(fs::path(withDll.Path()) / "PlugIn" / "x.DLL") << "any bytes";
    fs::create_directory(fs::path(emptyPlugIn.Path()) / "PlugIn");
    std::ofstream(fs::path(emptyPlugIn.Path()) / "PlugIn" / "readme.txt") << "not a plug-in";
    // The directory is passed with its trailing slash, so that adding "PlugIn" gives the expected
    // path.
    const std::string rich = withDll.Path() + "/", empty = emptyPlugIn.Path() + "/", none = noPlugIn.Path() + "/";

    // A null pointer stands for an unset variable. An empty or relative xdg is passed over
    // silently in favour of home, while an empty or relative variable is passed over with a
    // warning. With neither xdg nor home, the folder beside the executable is named even though it
    // does not exist.
    const struct {
        std::string exeDir;
        const char *variable, *xdg, *home;
        std::string folder;
        bool warns;
    } cases[] = {
        {rich, nullptr, "/x/data", "/home/u", rich + "PlugIn", false},
        {empty, nullptr, "/x/data", "/home/u", "/x/data/kravona/PlugIn", false},
        {none, nullptr, nullptr, "/home/u", "/home/u/.local/share/kravona/PlugIn", false},
        {none, nullptr, "", "/home/u", "/home/u/.local/share/kravona/PlugIn", false},
        {none, nullptr, "relative/data", "/home/u", "/home/u/.local/share/kravona/PlugIn", false},
        {none, nullptr, nullptr, nullptr, none + "PlugIn", false},
        // the variable replaces both, even a folder beside the executable that holds libraries
        {rich, "/opt/evals", "/x/data", "/home/u", "/opt/evals", false},
        {empty, "/opt/evals", nullptr, "/home/u", "/opt/evals", false},
        {rich, "", "/x/data", "/home/u", rich + "PlugIn", true},
        {empty, "evals", "/x/data", "/home/u", "/x/data/kravona/PlugIn", true},
    };
    for (const auto& c : cases) {
        const PluginFolderChoice choice = ChoosePluginFolder(c.exeDir, c.variable, c.xdg, c.home);
        EXPECT_EQ(choice.folder, c.folder) << c.exeDir << " " << (c.variable ? c.variable : "(unset)");
        EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
        if (c.warns) {
            EXPECT_NE(choice.warning.find("KRAVONA_PLUGIN_DIR"), std::string::npos);
        }
    }
}

class PluginFolderLoading : public PluginFixture {
protected:
    void TearDown() override
    {
        // The environment belongs to the process, so a value left here would redirect LoadPlugins
        // in a later test.
        unsetenv("KRAVONA_PLUGIN_DIR");
        PluginFixture::TearDown();
    }
};

TEST_F(PluginFolderLoading, TheProgramLoadsFromTheChosenFolderAndSaysWhatItIgnored)
{
    PluginFolder chosen;
    chosen.AddFixture("beta", "b.dll");
    setenv("KRAVONA_PLUGIN_DIR", chosen.Path().c_str(), 1);
    testing::internal::CaptureStderr();
    LoadPlugins();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(PluginSlots[2].loaded);
    EXPECT_STREQ(PluginSlots[2].name, "Beta");

    // Empties slot 2 so that the second load starts from the same state as the first.
    ClearPluginSlots();
    setenv("KRAVONA_PLUGIN_DIR", "some/relative/path", 1);
    testing::internal::CaptureStderr();
    LoadPlugins();
    const std::string err = testing::internal::GetCapturedStderr();
    // One newline means one warning line, which must also quote the ignored value.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("some/relative/path"), std::string::npos) << err;
}

}  // namespace
