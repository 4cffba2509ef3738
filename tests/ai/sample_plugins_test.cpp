// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_folder.h"
#include "plugin_test_support.h"

namespace {

using SamplePlugins = PluginFixture;

// Loads the three sample plug-ins the ordinary way and compares their scores with a table. File
// names decide the slots, and the slot number is the kind passed to EvaluateSelected, so the
// columns fill, clear and low are checked against kinds 1, 2 and 0.
TEST_F(SamplePlugins, LoadAndScoreAsDescribed)
{
    PluginFolder folder;
    folder.AddLibrary(PROBELET_FILL, "Probelet-fill.dll");
    folder.AddLibrary(PROBELET_CLEAR, "Probelet-clear.dll");
    folder.AddLibrary(PROBELET_LOW, "Probelet-low.dll");
    LoadPluginsFrom(folder.Path());
    // Name order puts clear in slot 2, fill in slot 1, low in slot 0.
    ASSERT_TRUE(PluginSlots[0].loaded && PluginSlots[1].loaded && PluginSlots[2].loaded);
    // The names are compared as the raw bytes that the plug-ins return.
    EXPECT_STREQ(PluginSlots[2].name, "\xC4\xDC\xCF\xFB\xBE\xCD\xCF\xFB");
    EXPECT_STREQ(PluginSlots[1].name, "\xD1\xCF\xC3\xDC\xCC\xEE\xB3\xE4");
    EXPECT_STREQ(PluginSlots[0].name, "\xCB\xE6\xCA\xB1\xB1\xA3\xB3\xD6\xD7\xEE\xB5\xCD");

    const std::vector<std::string> coveredGap = {"....#.....", "####.#####"};
    // Clearing 1 and 2 rows adds 4 to fill (500 to 504) and 8 to clear (20 to 28) and leaves low
    // alone. The covered gap shows the same steps over the uncleared third case: 445 to 449, 18 to
    // 26, and 18 unchanged. Changing lowest from 0 to 17 alters none of the three scores.
    const struct {
        const char* what;
        std::vector<std::string> bottom;
        int first, second, lowest, fill, clear, low;
    } cases[] = {
        {"empty", {}, 0, 0, 0, 500, 20, 20},
        {"empty, rows cleared", {}, 1, 2, 0, 504, 28, 20},
        {"cell over an empty cell", {"#.........", ".........."}, 0, 0, 0, 445, 18, 18},
        {"covered gap, rows cleared", coveredGap, 1, 2, 0, 449, 26, 18},
        {"covered gap, lowestHeight ignored", coveredGap, 1, 2, 17, 449, 26, 18},
        {"an empty column has no holes", {"####.#####", "####.#####"}, 0, 0, 0, 450, 18, 18},
    };
    for (const auto& c : cases) {
        const CBoard board = Field10x20(c.bottom);
        EXPECT_EQ(EvaluateSelected(1, board, c.first, c.second, c.lowest), c.fill) << c.what;
        EXPECT_EQ(EvaluateSelected(2, board, c.first, c.second, c.lowest), c.clear) << c.what;
        EXPECT_EQ(EvaluateSelected(0, board, c.first, c.second, c.lowest), c.low) << c.what;
    }
}

}  // namespace
