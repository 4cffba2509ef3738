// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>

#include "engine/doc_host.h"

// The document's services in the desktop program: the real progress dialog,
// message boxes, and the settings file read afresh.
class QtDocHost : public IDocHost {
public:
    // Runs before every dialog the document opens: the event loop runs while
    // one is up, so the window must fit what is drawn by then (the driving
    // changes the board's width before its first box).
    std::function<void()> beforeDialog;

    std::unique_ptr<IProgressDialog> CreateProgressDialog() override;
    void Sleep(int milliseconds) override;
    void MessageBox(const std::string& text) override;
    int GetProfileInt(const std::string& name, int defaultValue) override;
};
