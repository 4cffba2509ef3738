// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>

#include "external/window_search.h"

namespace {

struct FakeWindow {
    WindowId parent;
    std::string className;
    std::string title;
};

class FakeTree : public IWindowTree {
public:
    // Windows in child order under their parents.
    std::vector<std::pair<WindowId, FakeWindow>> windows;

    std::vector<WindowId> Children(WindowId parent) override
    {
        std::vector<WindowId> result;
        for (const auto& [id, w] : windows)
            if (w.parent == parent)
                result.push_back(id);
        return result;
    }
    std::string ClassName(WindowId window) override { return Find(window).className; }
    std::string Title(WindowId window) override { return Find(window).title; }

private:
    const FakeWindow& Find(WindowId id)
    {
        for (const auto& [i, w] : windows)
            if (i == id)
                return w;
        ADD_FAILURE() << "asked about unknown window " << id;
        static const FakeWindow none{};
        return none;
    }
};

const std::string kButton = "Button";
const std::string kStart = "开始(F2)";

TEST(FindDescendantWindow, TestsEachLevelBeforeDescendingDepthFirst)
{
    FakeTree tree;
    tree.windows = {
        {2, {1, "Panel", "其他"}},  {3, {1, "Static", kStart}},  {4, {1, kButton, "Start"}},
        {5, {1, kButton, kStart}}, {6, {2, "Panel", ""}},       {7, {6, kButton, kStart}},
        {8, {3, kButton, kStart}}, {9, {5, kButton, kStart}},
    };
    // 5 is a direct child; 7 lies two levels down under the first child, 8
    // one level down under a later one.
    EXPECT_EQ(FindDescendantWindow(tree, 1, 0, kButton, kStart), 5u);
    EXPECT_EQ(FindDescendantWindow(tree, 1, 5, kButton, kStart), 0u);
    EXPECT_EQ(FindDescendantWindow(tree, 1, 4, kButton, kStart), 5u);

    tree.windows.erase(tree.windows.begin() + 3);  // window 5 and so its child 9 go
    tree.windows.pop_back();
    EXPECT_EQ(FindDescendantWindow(tree, 1, 0, kButton, kStart), 7u);
    EXPECT_EQ(FindDescendantWindow(tree, 1, 2, kButton, kStart), 8u);
    EXPECT_EQ(FindDescendantWindow(tree, 1, 0, kButton, "开始"), 0u);
    EXPECT_EQ(FindDescendantWindow(tree, 6, 0, kButton, kStart), 7u);
}

}  // namespace
