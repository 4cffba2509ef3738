// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary stored values for the settings loader: whatever the settings
// file held, the loaded settings are in the ranges the game and the options
// dialog keep, load again unchanged once saved, and a game runs on them.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "document/kravona_doc.h"
#include "engine/settings.h"
#include "platform/profile_store.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const char* const kNames[] = {
    "KeyLeft",       "KeyRight",      "KeyDown",       "KeyDrop",       "KeyRotateCC",   "KeyRotateC",
    "KeyArriveAtOnce", "GameSpeed",   "HelperSpeed",   "KeepHeight",    "QuickPlayShowInterval", "EmptyPerLine",
    "ShapeDisable0", "ShapeDisable1", "ShapeDisable2", "ShapeDisable3", "ShapeDisable4", "ShapeDisable5",
    "ShapeDisable6", "Width",         "Height",        "HelperOn",      "HelperType",    "EvalueateType",
    "mystery1",
};

// The edges of the ranges the loader keeps, and beyond.
const int kEdges[] = {INT_MIN, -100000, -1, 0, 1, 2, 3, 4, 5, 8, 9, 19, 20, 21, 40, 41, 99999, 100000, INT_MAX};

class QuietHost : public IDocHost {
public:
    class Dialog : public IProgressDialog {
    public:
        bool CreateModeless() override { return true; }
        bool PollAbort() override { return true; }
    };
    std::unique_ptr<IProgressDialog> CreateProgressDialog() override { return std::make_unique<Dialog>(); }
    void Sleep(int) override {}
    void MessageBox(const std::string&) override {}
};

}  // namespace

// Each value name takes one byte: bit 0 clear leaves it unstored; bit 1 set
// takes the next four bytes as the value; otherwise the rest picks an edge.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    krv::MemoryProfileStore stored;
    size_t at = 0;
    for (const char* name : kNames) {
        if (at >= size)
            break;
        const uint8_t b = data[at++];
        if (!(b & 1))
            continue;
        int32_t value = kEdges[(b >> 2) % (sizeof kEdges / sizeof kEdges[0])];
        if ((b & 2) && size - at >= 4) {
            std::memcpy(&value, data + at, 4);
            at += 4;
        }
        stored.values[{kSettingsSection, name}] = value;
    }

    KeyBindings keys;
    Settings s;
    LoadSettings(stored, keys, s);
    Check(s.Width >= 4 && s.Width <= 20 && s.Height >= 4 && s.Height <= 40);
    Check(s.KeepHeight >= 0 && s.KeepHeight <= s.Height);
    Check(s.GameSpeed >= 1 && s.HelperSpeed >= 1 && s.EmptyPerLine >= 1);
    Check(s.SpeedIndex >= 0 && s.SpeedIndex <= 8);
    Check(s.QuickPlayShowInterval >= 0 && s.QuickPlayShowInterval <= 99999);
    bool anyEnabled = false;
    for (int32_t v : s.ShapeDisable)
        anyEnabled = anyEnabled || v == 0;
    Check(anyEnabled);

    // Saved and loaded again, nothing changes.
    krv::MemoryProfileStore saved, savedAgain;
    SaveSettings(saved, keys, s);
    KeyBindings keys2;
    Settings again;
    LoadSettings(saved, keys2, again);
    SaveSettings(savedAgain, keys2, again);
    Check(saved.values == savedAgain.values);

    // A game on them, by hand or by the automatic player; the extremely fast
    // mode only with short display intervals, as it plays up to one interval
    // before it asks whether to stop.
    theSettings = s;
    if (HelperMode(s) == AutoPlayMode::kExtremelyFast && s.QuickPlayShowInterval > 50)
        theSettings.HelperOn = false;
    QuietHost host;
    CKravonaDoc doc;
    doc.host = &host;
    doc.OnNewDocument();
    doc.OnNewGame();
    for (int tick = 0; tick < 300 && doc.state == GameState::kRunning; ++tick)
        doc.Tick();
    Check(doc.board.lastRow <= kGridRows - 1);
    theSettings = Settings{};
    return 0;
}
