// SPDX-License-Identifier: GPL-3.0-or-later
#include "autoplay/headless_host.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

class HeadlessProgressDialog : public IProgressDialog {
public:
    // The callback is copied, so assigning a new abortRequested does not affect a dialog already
    // made.
    explicit HeadlessProgressDialog(const std::function<bool()>& abort) : abort_(abort) {}
    bool CreateModeless() override { return true; }
    // Calling an empty std::function throws, hence the test first; without a callback the run is
    // never aborted.
    bool PollAbort() override { return abort_ && abort_(); }

private:
    std::function<bool()> abort_;
};

}  // namespace

std::unique_ptr<IProgressDialog> HeadlessHost::CreateProgressDialog()
{
    return std::make_unique<HeadlessProgressDialog>(abortRequested);
}

void HeadlessHost::Sleep(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void HeadlessHost::MessageBox(const std::string& text) { std::fprintf(stderr, "Kravona: %s\n", text.c_str()); }
