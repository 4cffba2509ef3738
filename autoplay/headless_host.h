// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>

#include "engine/doc_host.h"

// The document's services without a window: real sleeps, messages on
// standard error, and a progress dialog that asks `abortRequested` (when set)
// whether to stop.
class HeadlessHost : public IDocHost {
public:
    std::function<bool()> abortRequested;

    std::unique_ptr<IProgressDialog> CreateProgressDialog() override;
    void Sleep(int milliseconds) override;
    void MessageBox(const std::string& text) override;
};
