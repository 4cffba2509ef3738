// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A window of the windowing system; 0 is none.
using WindowId = uint64_t;

// What the window search needs to know of the window tree.
class IWindowTree {
public:
    virtual ~IWindowTree() = default;
    // Direct children, topmost first.
    virtual std::vector<WindowId> Children(WindowId parent) = 0;
    virtual std::string ClassName(WindowId window) = 0;
    virtual std::string Title(WindowId window) = 0;
};

// The first descendant of `parent` with the class and title, searching the
// children that follow `after` (all when it is 0): each level's direct
// children are tested before any of them is descended into. 0 when none.
WindowId FindDescendantWindow(IWindowTree& tree, WindowId parent, WindowId after, const std::string& className,
                              const std::string& title);
