// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

#include "ai/linear_evaluator.h"
#include "platform/module_loader.h"
#include "plugin_folder.h"
#include "plugin_test_support.h"

namespace {

using LinearPlugin = PluginFixture;

// Six columns by five rows; both score helpers below pass these sizes as fixed numbers, so a
// change here has to be made there too.
const char* const kBoard[] = {"......", "#.....", "#.#...", "..#.#.", "##.##."};

// Scores the board through the loaded plug-in's function pointer. Its cells and the numbers 1, 2,
// 1 must match those in ExpectedScore, or the two could differ with correct weights.
int32_t PluginScore(const PluginSlot& slot)
{
    std::vector<uint8_t> cells(20 * 5, 0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            cells[20 * r + c] = kBoard[r][c] == '#';
    return slot.evaluate(cells.data(), 6, 5, 1, 2, 1);
}

// Gets the same score without a plug-in, by computing the features and weighing them directly, so
// a match shows which weights the plug-in uses.
int32_t ExpectedScore(const LinearWeights& w)
{
    std::vector<uint8_t> cells(20 * 5, 0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            cells[20 * r + c] = kBoard[r][c] == '#';
    return LinearEvaluator(w).Score(ComputeLinearFeatures(cells.data(), 6, 5, 1, 2, 1));
}

TEST_F(LinearPlugin, ReadsTheWeightsFileBesideItselfThroughTheRealLoader)
{
    LinearWeights tuned{};
    tuned[static_cast<int>(LinearFeature::Holes)] = -2;
    tuned[static_cast<int>(LinearFeature::AggregateHeight)] = -1;
    tuned[static_cast<int>(LinearFeature::ClearedSecond)] = 5;
    // If both sets scored this board alike, the score checks below could not tell the file's
    // weights from the classic ones.
    ASSERT_NE(ExpectedScore(tuned), ExpectedScore(ClassicLinearWeights()));
    // The library's stem picks the weights file, and a stem other than Linear also shows in the
    // name. Whenever no usable file is found, the classic weights play and the name says why.
    const struct {
        const char* what;
        const char* library;
        const char* weightsFile;  // nullptr: none beside the library
        std::string weights;
        const char* name;
        LinearWeights plays;
    } cases[] = {
        {"its own weights", "Linear.dll", "Linear.weights", FormatLinearWeights(tuned), "线性评估", tuned},
        {"another stem reads its own file", "Tuned.DLL", "Tuned.weights", FormatLinearWeights(tuned),
         "线性评估 Tuned", tuned},
        {"no weights file", "Linear.dll", nullptr, "", "线性评估 (no weights)", ClassicLinearWeights()},
        {"a file of another stem is not read", "Other.dll", "Linear.weights", FormatLinearWeights(tuned),
         "线性评估 Other (no weights)", ClassicLinearWeights()},
        {"a bad weights file", "Linear.dll", "Linear.weights", "holes -1\nlanding_height 2\n",
         "线性评估 (bad weights)", ClassicLinearWeights()},
        {"an unreadable weights file", "Linear.dll", "Linear.weights/", "", "线性评估 (no weights)",
         ClassicLinearWeights()},
    };
    for (const auto& c : cases) {
        // A new folder for each case keeps one case's weights file from being found by the next.
        PluginFolder folder;
        // A trailing slash in the table asks for a directory under the weights file's name: the
        // path exists but cannot be read as a file.
        if (c.weightsFile && std::string(c.weightsFile).back() == '/')
            folder.AddDirectory("Linear.weights");
        else if (c.weightsFile)
            folder.AddFile(c.weightsFile, c.weights);
        const std::string path = folder.AddLibrary(LINEAR_PLUGIN, c.library);
        PluginSlot slot{};
        ASSERT_TRUE(LoadPlugin(slot, path)) << c.what;
        EXPECT_EQ(PluginDisplayName(slot.name), c.name) << c.what;
        EXPECT_EQ(PluginScore(slot), ExpectedScore(c.plays)) << c.what;
    }
}

// Loading the library runs this read, so a FIFO would hang the program
// before its window opens and a copy of /dev/zero would never end. The
// program's loader copies only regular companions, so there the plug-in sees
// no file; opened where it lies (as another host may), it refuses the file.
TEST_F(LinearPlugin, RefusesAWeightsFileThatIsNotASmallRegularFileWithoutWaitingForIt)
{
    const std::string lastLine = "holes -1\n";
    // Filler and last line together are exactly the limit: the '#' run is a comment, one byte goes
    // to its newline and the rest to lastLine. With the weight at the very end, a read that
    // stopped early would lose it.
    const std::string filler = std::string(kLinearWeightsFileLimit - lastLine.size() - 1, '#') + "\n";
    LinearWeights holesOnly{};
    holesOnly[static_cast<int>(LinearFeature::Holes)] = -1;
    // The first two kinds of file are tried both ways, as the loader hides them from the plug-in
    // while opening in place lets it meet them: hence "no weights" in one case and "bad weights"
    // in the other.
    const struct {
        const char* what;
        bool throughTheLoader;  // else opened in place, with no private copy
        const char* name;       // the plug-in's name once loaded
    } cases[] = {
        {"a FIFO", true, "线性评估 (no weights)"},
        {"a FIFO", false, "线性评估 (bad weights)"},
        {"a copy of /dev/zero", true, "线性评估 (no weights)"},
        {"a copy of /dev/zero", false, "线性评估 (bad weights)"},
        {"one byte over the limit", true, "线性评估 (bad weights)"},
        {"exactly the limit", true, "线性评估"},
    };
    for (const auto& c : cases) {
        PluginFolder folder;
        const std::string weights = folder.Path() + "/Linear.weights";
        const std::string what = c.what;
        // Device 1, 5 is /dev/zero on Linux, where making a device node needs privileges; without
        // them the assertion fails. For the oversized file one more '#' lengthens the comment line
        // by a byte.
        if (what == "a FIFO")
            ASSERT_EQ(mkfifo(weights.c_str(), 0600), 0);
        else if (what == "a copy of /dev/zero")
            ASSERT_EQ(mknod(weights.c_str(), S_IFCHR | 0600, makedev(1, 5)), 0);
        else
            folder.AddFile("Linear.weights", (what == "exactly the limit" ? "" : "#") + filler + lastLine);
        const std::string path = folder.AddLibrary(LINEAR_PLUGIN, "Linear.dll");
        if (!c.throughTheLoader) {
            // Opened straight from the folder, so the plug-in finds the special file itself beside
            // it.
            void* module = krv::OpenModule(path);
            ASSERT_NE(module, nullptr) << c.what;
            const auto getName = reinterpret_cast<const char* (*)()>(krv::ModuleSymbol(module, "GetName"));
            ASSERT_NE(getName, nullptr);
            // Compared before the module is closed, as the returned text may live inside it.
            EXPECT_STREQ(getName(), c.name) << c.what;
            krv::CloseModule(module);
            continue;
        }
        PluginSlot slot{};
        ASSERT_TRUE(LoadPlugin(slot, path)) << c.what;
        EXPECT_EQ(PluginDisplayName(slot.name), c.name) << c.what;
        // Just the file of exactly the limit is accepted; the other cases reaching this line fall
        // back to the classic weights.
        EXPECT_EQ(PluginScore(slot), ExpectedScore(what == "exactly the limit" ? holesOnly : ClassicLinearWeights()))
            << c.what;
    }
}

}  // namespace
