// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "platform/profile_store.h"

// The seven game keys. They belong to the application object; each holds a
// hot-key value: the Windows virtual-key code in the low byte, modifier flags
// in the second.
struct KeyBindings {
    int32_t KeyLeft = 37;           // VK_LEFT
    int32_t KeyRight = 39;          // VK_RIGHT
    int32_t KeyDown = 40;           // VK_DOWN
    int32_t KeyDrop = 96;           // VK_NUMPAD0
    int32_t KeyRotateCC = 38;       // VK_UP
    int32_t KeyRotateC = 35;        // VK_END
    int32_t KeyArriveAtOnce = 110;  // VK_DECIMAL
};

// Every other user-adjustable value, read at the time of use by whoever needs
// it. Defaults are the first-run values.
struct Settings {
    int32_t GameSpeed = 5;
    int32_t HelperSpeed = 2;
    int32_t KeepHeight = 0;
    int32_t QuickPlayShowInterval = 1;
    int32_t EmptyPerLine = 1;
    int32_t ShapeDisable[7] = {0, 0, 0, 0, 0, 0, 0};
    int32_t Width = 10;
    int32_t Height = 20;
    bool HelperOn = false;
    int32_t HelperType = 0;     // AutoPlayMode
    int32_t EvalueateType = 0;  // EvaluatorKind; the value name's spelling is part of the stored format
    int32_t SpeedIndex = 4;     // stored as "mystery1"
};

// The automatic player's mode as HelperType stores it.
enum class AutoPlayMode : int32_t {
    kSimulate = 0,       // one action per steering tick, gravity on its own schedule
    kAlwaysReach = 1,    // gravity held while the piece turns or shifts
    kExtremelyFast = 2,  // the blocking fast-play run
};

// The stored mode; a value outside 0 to 2 (an edited settings file) is none
// of the three and is kept as it is.
inline AutoPlayMode HelperMode(const Settings& s) { return static_cast<AutoPlayMode>(s.HelperType); }
inline void SetHelperMode(Settings& s, AutoPlayMode mode) { s.HelperType = static_cast<int32_t>(mode); }

// The evaluator kind as EvalueateType stores it; it also numbers the plug-in slots.
enum class EvaluatorKind : int32_t {
    kStandard = 0,
    kOrvane = 1,
    kOrvaneAttack = 2,
};
inline constexpr int32_t kEvaluatorKinds = 3;

// The kind a stored number selects: anything but 1 and 2 (an edited settings
// file, a number given to the headless tool) selects the standard evaluator.
constexpr EvaluatorKind EvaluatorKindOf(int32_t stored)
{
    return stored == 1 || stored == 2 ? static_cast<EvaluatorKind>(stored) : EvaluatorKind::kStandard;
}
// True when EvalueateType is exactly this kind; a value outside 0 to 2 is none of them.
inline bool StoresEvaluatorKind(const Settings& s, EvaluatorKind kind)
{
    return s.EvalueateType == static_cast<int32_t>(kind);
}
inline void SetEvaluatorKind(Settings& s, EvaluatorKind kind) { s.EvalueateType = static_cast<int32_t>(kind); }

// The one instance of the settings. The program has one thread, so this is
// its process-wide set; a thread that plays games of its own (the arena) sets
// up its own copy before it starts.
extern thread_local constinit Settings theSettings;

inline constexpr const char* kSettingsSection = "Options";

// Reads every value in table order with its first-run default. Values that
// would break the board's capacity or the tick arithmetic fall back to their
// first-run defaults (see SanitizeSettings); all others are kept as stored.
void LoadSettings(krv::ProfileStore& store, KeyBindings& keys, Settings& settings = theSettings);

// Writes every value in table order; HelperOn as 0 or 1. Write failures are ignored.
void SaveSettings(krv::ProfileStore& store, const KeyBindings& keys, const Settings& settings = theSettings);

// Brings values from outside the program (an edited settings file) back to
// what the game can run with. Returns true when anything was changed.
bool SanitizeSettings(Settings& settings);
