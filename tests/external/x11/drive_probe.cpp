// SPDX-License-Identifier: GPL-3.0-or-later
// kravona-drive-probe: runs the external-client command of the document on
// the real Xlib backend without the desktop program: real sleeps, messages
// on standard output, an abort that comes when the abort file appears (or
// after the time limit), and a view that counts what it is shown.
//
//   kravona-drive-probe --abort-file FILE [--cheat-on N] [--seconds N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "document/kravona_doc.h"
#include "engine/settings.h"
#include "external/x11/x11_client_backend.h"

namespace {

class ProbeDialog : public IProgressDialog {
public:
    ProbeDialog(std::string abortFile, std::chrono::steady_clock::time_point end)
        : abortFile_(std::move(abortFile)), end_(end)
    {
    }
    ~ProbeDialog() override { std::printf("dialog closed\n"); }
    bool CreateModeless() override
    {
        std::printf("dialog shown\n");
        return true;
    }
    bool PollAbort() override
    {
        struct stat st;
        if (::stat(abortFile_.c_str(), &st) == 0)
            return true;
        if (std::chrono::steady_clock::now() >= end_) {
            std::printf("time limit\n");
            return true;
        }
        return false;
    }

private:
    std::string abortFile_;
    std::chrono::steady_clock::time_point end_;
};

class ProbeHost : public IDocHost {
public:
    std::string abortFile;
    int cheatOn = 1;
    std::chrono::steady_clock::time_point end;

    std::unique_ptr<IProgressDialog> CreateProgressDialog() override
    {
        return std::make_unique<ProbeDialog>(abortFile, end);
    }
    void Sleep(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
    void MessageBox(const std::string& text) override
    {
        std::printf("message %s\n", text.c_str());
        std::fflush(stdout);
    }
    int GetProfileInt(const std::string& name, int defaultValue) override
    {
        return name == "CheatOn" ? cheatOn : defaultValue;
    }
};

class ProbeView : public IDocView, public ICaptureView {
public:
    int captures = 0, nonBlack = 0, updates = 0;
    void OnUpdate() override { ++updates; }
    void PaintNow() override {}
    void ShowCapture(const uint32_t* pixels, int width, int height) override
    {
        ++captures;
        for (int i = 0; i < width * height; ++i) {
            if ((pixels[i] & 0xFFFFFF) != 0) {
                ++nonBlack;
                break;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    ProbeHost host;
    int seconds = 120;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--abort-file")
            host.abortFile = argv[i + 1];
        else if (option == "--cheat-on")
            host.cheatOn = std::atoi(argv[i + 1]);
        else if (option == "--seconds")
            seconds = std::atoi(argv[i + 1]);
    }
    if (host.abortFile.empty()) {
        std::fprintf(stderr, "kravona-drive-probe: --abort-file FILE is required\n");
        return 2;
    }
    host.end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    theSettings.Height = 30;
    theSettings.KeepHeight = 25;

    CKravonaDoc doc;
    doc.host = &host;
    ProbeView view;
    doc.AddView(&view);
    doc.captureView = &view;
    doc.openClientBackend = OpenX11ClientBackend;
    doc.ExternalClientDriver();
    std::printf("captures %d nonblack %d updates %d width %d height %d keepheight %d\n", view.captures,
                view.nonBlack, view.updates, theSettings.Width, theSettings.Height, theSettings.KeepHeight);
    return 0;
}
