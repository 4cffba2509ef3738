#include <string>
#include <vector>

#include "ai/linear_evaluator.h"
#include "plugin_folder.h"
#include "plugin_test_support.h"

namespace {

using LinearPlugin = PluginFixture;

const char* const kBoard[] = {"......", "#.....", "#.#...", "..#.#.", "##.##."};

int32_t PluginScore(const PluginSlot& slot)
{
    std::vector<uint8_t> cells(20 * 5, 0);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            cells[20 * r + c] = kBoard[r][c] == '#';
    return slot.evaluate(cells.data(), 6, 5, 1, 2, 1);
}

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
    ASSERT_NE(ExpectedScore(tuned), ExpectedScore(ClassicLinearWeights()));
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
        PluginFolder folder;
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

}  // namespace
