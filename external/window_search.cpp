// SPDX-License-Identifier: GPL-3.0-or-later
#include "external/window_search.h"

#include <algorithm>

WindowId FindDescendantWindow(IWindowTree& tree, WindowId parent, WindowId after, const std::string& className,
                              const std::string& title)
{
    const std::vector<WindowId> children = tree.Children(parent);
    auto first = children.begin();
    if (after != 0) {
        first = std::find(children.begin(), children.end(), after);
        if (first != children.end())
            ++first;
    }
    for (auto it = first; it != children.end(); ++it)
        if (tree.ClassName(*it) == className && tree.Title(*it) == title)
            return *it;
    for (auto it = first; it != children.end(); ++it)
        if (const WindowId found = FindDescendantWindow(tree, *it, 0, className, title))
            return found;
    return 0;
}
