// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "ai/plugins.h"

namespace {

TEST(PluginDisplayName, KeepsUtf8AndReadsOtherBytesAsCodePage936)
{
    const struct {
        const char* bytes;
        const char* expected;
    } cases[] = {
        {"Alpha 2", "Alpha 2"},
        {"", ""},
        {"严密填充", "严密填充"},
        {"\xD1\xCF\xC3\xDC\xCC\xEE\xB3\xE4", "严密填充"},
        {"\xC4\xDC\xCF\xFB\xBE\xCD\xCF\xFB", "能消就消"},
        {"\xCB\xE6\xCA\xB1\xB1\xA3\xB3\xD6\xD7\xEE\xB5\xCD", "随时保持最低"},
        {"v2 \xD1\xCF\xC3\xDC", "v2 严密"},
        // Overlong and surrogate forms are not UTF-8 (and in code page 936
        // these bytes read as Chinese text).
        {"\xC0\xAF", "蜡"},
        {"\xED\xA0\x80", "頎€"},
        // Neither encoding: each bad byte becomes a replacement character.
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PluginDisplayName(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(PluginDisplayName(nullptr), "");
}

}  // namespace
