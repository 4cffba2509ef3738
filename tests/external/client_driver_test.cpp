// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>

#include "client_picture.h"
#include "engine/settings.h"
#include "external/board_reader.h"
#include "external/client_driver.h"
#include "platform/random.h"

namespace {

using Log = std::vector<std::string>;

// The ids only have to differ from each other and from 0, which FindTopLevelWindow returns when
// there is no such window.
constexpr WindowId kClient = 10;
constexpr WindowId kButton = 11;

// Logs when it is shown and destroyed, which lets the tests pin that the dialog closes before the
// backend. It keeps a reference to the log, so the log must outlive it.
class FakeDialog : public IProgressDialog {
public:
    FakeDialog(Log& log, std::function<bool(int)> abortAt) : log_(log), abortAt_(std::move(abortAt)) {}
    ~FakeDialog() override { log_.push_back("dialog closed"); }
    bool CreateModeless() override
    {
        log_.push_back("dialog shown");
        return true;
    }
    // The count goes up after the call, so the first poll passes 0.
    bool PollAbort() override { return abortAt_(polls_++); }

private:
    Log& log_;
    std::function<bool(int)> abortAt_;
    int polls_ = 0;
};

class FakeHost : public IDocHost {
public:
    explicit FakeHost(Log& log) : log_(log) {}
    int cheatOn = 1;
    // Called with the number of earlier polls; true aborts.
    std::function<bool(int)> abortAt = [](int) { return true; };

    std::unique_ptr<IProgressDialog> CreateProgressDialog() override
    {
        // The dialog gets a copy of abortAt, so it has to be set before the run starts; changing
        // it later has no effect on an open dialog.
        return std::make_unique<FakeDialog>(log_, abortAt);
    }
    // Only logs the delay, so the tests check the timing without waiting.
    void Sleep(int milliseconds) override { log_.push_back("sleep " + std::to_string(milliseconds)); }
    void MessageBox(const std::string& text) override { log_.push_back("message " + text); }
    int GetProfileInt(const std::string& name, int defaultValue) override
    {
        return name == "CheatOn" ? cheatOn : defaultValue;
    }

private:
    Log& log_;
};

// Plays the client window: serves prepared frames as captures and logs activation, keys and its
// own destruction.
class FakeBackend : public IClientWindowBackend {
public:
    FakeBackend(Log& log, const std::vector<CaptureImage>& frames, bool withButton)
        : log_(log), frames_(frames), withButton_(withButton)
    {
    }
    ~FakeBackend() override { log_.push_back("backend closed"); }

    std::vector<WindowId> Children(WindowId parent) override
    {
        // The button is the client's only child, and withButton_ decides whether it can be found
        // at all.
        if (parent == kClient && withButton_)
            return {kButton};
        return {};
    }
    std::string ClassName(WindowId) override { return "Button"; }
    std::string Title(WindowId) override { return "开始(F2)"; }
    WindowId FindTopLevelWindow(const std::string& title) override
    {
        // The whole title has to match; any other title finds nothing.
        return title == "联众Falvek(网络版)" ? kClient : 0;
    }
    void RestoreAndActivate(WindowId window) override { log_.push_back("activate " + std::to_string(window)); }
    bool Capture(WindowId window, CaptureImage& image) override
    {
        EXPECT_EQ(window, kClient);
        // Must come before the index below: for an empty list, size() - 1 would wrap around to a
        // huge number.
        if (frames_.empty())
            return false;
        // Serves the frames in order and then repeats the last one: two frames and three captures
        // give indices 0, 1, 1.
        image = frames_[std::min(captures_++, frames_.size() - 1)];
        return true;
    }
    void PostKey(WindowId window, int virtualKey) override
    {
        // Captures are taken from the client window, but keys must go to its button.
        EXPECT_EQ(window, kButton);
        char text[16];
        // %#x writes lower-case hex with the prefix, so 32 is logged as "key 0x20", the form the
        // expected logs use.
        std::snprintf(text, sizeof text, "key %#x", virtualKey);
        log_.push_back(text);
    }

private:
    Log& log_;
    std::vector<CaptureImage> frames_;
    bool withButton_;
    size_t captures_ = 0;
};

class RecordingView : public IDocView, public ICaptureView {
public:
    explicit RecordingView(Log& log) : log_(log) {}
    void OnUpdate() override { log_.push_back("update"); }
    void PaintNow() override {}
    void ShowCapture(const uint32_t* pixels, int width, int height) override
    {
        // Checked before the copy, because the number of pixels read follows from these sizes.
        ASSERT_EQ(width, kCaptureWidth);
        ASSERT_EQ(height, kCaptureHeight);
        shown.assign(pixels, pixels + width * height);
        // Captures are counted here and not logged, so the expected logs contain no entry for
        // them.
        ++captures;
    }
    std::vector<uint32_t> shown;
    int captures = 0;

private:
    Log& log_;
};

// A four-row stack with one open column and a vertical I above it.
CaptureImage WellPicture(int wellColumn, PieceType type, int rotation, int column, int row = 2)
{
    std::string line(10, '#');
    line[wellColumn] = '.';
    ClientPicture picture;
    picture.Stack({line, line, line, line}).Piece(type, rotation, column, row).Preview(0);
    return picture.image;
}

const CaptureImage kDropHere = WellPicture(4, 3, 1, 2);     // the I stands over the well
const CaptureImage kDropLower = WellPicture(4, 3, 1, 2, 5);  // the same, fallen by three rows
const CaptureImage kTurnHere = WellPicture(4, 3, 0, 3);     // lying flat
const CaptureImage kGoLeft = WellPicture(0, 3, 1, 5);
const CaptureImage kGoRight = WellPicture(9, 3, 1, 0);
const CaptureImage kNothing = ClientPicture().image;
const CaptureImage kStrangePreview = [] {
    ClientPicture picture;
    picture.Piece(3, 1, 2, 2).PreviewColour(0x00ABCDEF);
    return picture.image;
}();

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theSettings = Settings{};
        // A fixed seed keeps any random draws the same from run to run.
        krv::Srand(7);
    }

    // Serves the frames once each, then aborts.
    void Run(const std::vector<CaptureImage>& frames, bool withButton = true)
    {
        // An empty abortAt asks for this default: with two frames, polls 0 and 1 go on and poll 2
        // aborts. The function stays set afterwards, so a test that calls Run in a loop has to
        // clear it before each call.
        if (!host.abortAt) {
            const int count = static_cast<int>(frames.size());
            host.abortAt = [count](int polls) { return polls >= count; };
        }
        // The factory counts its calls, so a test can tell whether a backend was opened at all.
        DriveExternalClient(host, views, &view, [&](std::string&) {
            ++opened;
            return std::make_unique<FakeBackend>(log, frames, withButton);
        });
    }

    // Reduces the log to the key presses, for tests that do not care about delays and windows.
    Log Keys() const
    {
        Log keys;
        for (const std::string& e : log)
            if (e.rfind("key", 0) == 0)
                keys.push_back(e);
        return keys;
    }

    // Declared before host and view, which take a reference to it when they are constructed.
    Log log;
    FakeHost host{log};
    RecordingView view{log};
    std::vector<IDocView*> views{&view};
    int opened = 0;
};

TEST_F(DriverTest, KeyFollowsThePlan)
{
    // 0x20 is the space bar, and 0x64, 0x65 and 0x66 are 4, 5 and 6 on the numeric keypad. Each
    // frame is served once, so one key is expected per case.
    const struct {
        const char* what;
        const CaptureImage& frame;
        const char* key;
    } cases[] = {
        {"in place", kDropHere, "key 0x20"},
        {"turn first", kTurnHere, "key 0x65"},
        {"left", kGoLeft, "key 0x64"},
        {"right", kGoRight, "key 0x66"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Run appends to the log, so the entries of the previous case have to go first.
        log.clear();
        host.abortAt = nullptr;
        Run({c.frame});
        EXPECT_EQ(Keys(), Log{c.key});
    }
}

TEST_F(DriverTest, DelaysBySpeedIndex)
{
    // The drop delay is 400 - 40 * index, for example 280 at index 3. The key delay shrinks to 10
    // at index 4 and stays there. Indices outside 0 to 8 act like the nearest end: -5 like 0 and
    // 99 like 8.
    const struct {
        int speedIndex;
        int keyDelay, dropDelay;
    } cases[] = {{0, 20, 400}, {1, 18, 360}, {3, 13, 280}, {4, 10, 240}, {7, 10, 120}, {8, 10, 80},
                 {-5, 20, 400}, {99, 10, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speedIndex);
        log.clear();
        theSettings.SpeedIndex = c.speedIndex;
        host.abortAt = nullptr;
        // A turn followed by a drop shows where the delays belong: the key delay follows both
        // keys, while the drop delay comes only before the space.
        Run({kTurnHere, kDropHere});
        const Log expected = {
            "activate 10", "sleep 300", "dialog shown",
            "key 0x65", "sleep " + std::to_string(c.keyDelay),
            "sleep " + std::to_string(c.dropDelay), "key 0x20", "sleep " + std::to_string(c.keyDelay),
            "dialog closed", "backend closed", "update",
        };
        EXPECT_EQ(log, expected);
    }
}

TEST_F(DriverTest, SpeedChangedDuringTheRunAppliesToTheNextKey)
{
    host.abortAt = [](int polls) {
        if (polls == 1)
            theSettings.SpeedIndex = 8;  // X pressed while the dialog pumped events
        return polls >= 2;
    };
    Run({kDropHere, kDropLower});
    // The first key still uses the default index 4, with 240 and 10. The change made in the second
    // poll already governs the second key, with 80 and 10.
    const Log expected = {"sleep 240", "key 0x20", "sleep 10", "sleep 80", "key 0x20", "sleep 10"};
    // Cuts off the three entries of the start (activate, sleep 300, dialog shown) and the three of
    // the end (dialog closed, backend closed, update).
    Log got(log.begin() + 3, log.end() - 3);
    EXPECT_EQ(got, expected);
}

TEST_F(DriverTest, ActsOnceOnEachNewSituation)
{
    host.abortAt = nullptr;
    // The first kDropHere gives a key and its repeat does not, nor does its return after the empty
    // frame. kDropLower counts as new because its piece is in another row; its repeat again gives
    // nothing.
    Run({kNothing, kDropHere, kDropHere, kNothing, kDropHere, kDropLower, kDropLower});
    EXPECT_EQ(Keys(), (Log{"key 0x20", "key 0x20"}));
    EXPECT_EQ(view.captures, 7);  // every capture is shown, read or not
    EXPECT_EQ(view.shown, std::vector<uint32_t>(kDropLower.Pixels(), kDropLower.Pixels() + 640 * 480));
}

TEST_F(DriverTest, AbortEndsTheRunAndShowsTheOwnBoardAgain)
{
    host.abortAt = [](int) { return true; };
    // The abort comes with the first poll, before any capture, so the frame is never shown. The
    // closing update is still required.
    Run({kDropHere});
    EXPECT_EQ(log, (Log{"activate 10", "sleep 300", "dialog shown", "dialog closed", "backend closed", "update"}));
    EXPECT_EQ(view.captures, 0);
}

TEST_F(DriverTest, UnknownPreviewColourEndsOnlyTheRun)
{
    // Ten polls are just a backstop. The unknown colour in the second frame has to end the run,
    // which is why two captures are expected and kDropLower is never reached.
    host.abortAt = [](int polls) { return polls >= 10; };
    theSettings.HelperOn = true;
    Run({kDropHere, kStrangePreview, kDropLower});
    const Log expected = {
        "activate 10", "sleep 300", "dialog shown", "sleep 240", "key 0x20", "sleep 10",
        "message Get Block type from it's border color failed!", "dialog closed", "backend closed", "update",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(view.captures, 2);
    EXPECT_TRUE(theSettings.HelperOn);
}

TEST_F(DriverTest, StopsEarlyWithoutCheatOnClientOrButton)
{
    {
        SCOPED_TRACE("CheatOn 0 does nothing at all");
        host.cheatOn = 0;
        // Unusual dimensions show that the CheatOn check comes before the driver sets the board
        // size: both must still be there afterwards.
        theSettings.Width = 14;
        theSettings.Height = 30;
        Run({kDropHere});
        EXPECT_EQ(opened, 0);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(theSettings.Width, 14);
        EXPECT_EQ(theSettings.Height, 30);
    }
    // Any value tested here other than 0 has to let the run start, so 2 is used besides the
    // default 1.
    host.cheatOn = 2;
    {
        SCOPED_TRACE("no display");
        log.clear();
        theSettings.Height = 40;
        // 33 fits the Height of 40 but not the 20 the driver sets, so KeepHeight must come down to
        // 20. This happens even though no backend is obtained.
        theSettings.KeepHeight = 33;
        DriveExternalClient(host, views, &view, [](std::string& problem) {
            // A factory reports failure by returning null, and the text it leaves in problem is
            // what the user is shown.
            problem = "no display";
            return std::unique_ptr<IClientWindowBackend>();
        });
        EXPECT_EQ(log, Log{"message no display"});
        EXPECT_EQ(theSettings.Width, 10);
        EXPECT_EQ(theSettings.Height, 20);
        EXPECT_EQ(theSettings.KeepHeight, 20);
    }
    {
        SCOPED_TRACE("no client window");
        log.clear();
        // Within the new height of 20, so it must stay as it is.
        theSettings.KeepHeight = 7;
        DriveExternalClient(host, views, &view, [&](std::string&) {
            // Replaces only the window search; the log entry on destruction still comes from
            // FakeBackend.
            struct NoClient : FakeBackend {
                using FakeBackend::FakeBackend;
                WindowId FindTopLevelWindow(const std::string&) override { return 0; }
            };
            return std::make_unique<NoClient>(log, std::vector<CaptureImage>{}, true);
        });
        EXPECT_EQ(log, (Log{"message Failed to find window!", "backend closed"}));
        EXPECT_EQ(theSettings.KeepHeight, 7);
    }
    {
        SCOPED_TRACE("no start button");
        log.clear();
        // Without the button the window has already been activated and waited for, so the log ends
        // with an update, but no dialog is ever shown.
        Run({kDropHere}, false);
        EXPECT_EQ(log, (Log{"activate 10", "sleep 300", "message failed to find subwindow.", "backend closed", "update"}));
    }
}

}  // namespace
