// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/settings.h"

#include <string>
#include <type_traits>

thread_local constinit Settings theSettings{};

namespace {

// Visits every stored field in table order with its value name and default.
template <typename Keys, typename S, typename F>
void ForEachField(Keys& keys, S& s, F&& f)
{
    const KeyBindings dk;
    const Settings ds;
    f("KeyLeft", keys.KeyLeft, dk.KeyLeft);
    f("KeyRight", keys.KeyRight, dk.KeyRight);
    f("KeyDown", keys.KeyDown, dk.KeyDown);
    f("KeyDrop", keys.KeyDrop, dk.KeyDrop);
    f("KeyRotateCC", keys.KeyRotateCC, dk.KeyRotateCC);
    f("KeyRotateC", keys.KeyRotateC, dk.KeyRotateC);
    f("KeyArriveAtOnce", keys.KeyArriveAtOnce, dk.KeyArriveAtOnce);
    f("GameSpeed", s.GameSpeed, ds.GameSpeed);
    f("HelperSpeed", s.HelperSpeed, ds.HelperSpeed);
    f("KeepHeight", s.KeepHeight, ds.KeepHeight);
    f("QuickPlayShowInterval", s.QuickPlayShowInterval, ds.QuickPlayShowInterval);
    f("EmptyPerLine", s.EmptyPerLine, ds.EmptyPerLine);
    for (int i = 0; i < 7; ++i)
        f(("ShapeDisable" + std::to_string(i)).c_str(), s.ShapeDisable[i], ds.ShapeDisable[i]);
    f("Width", s.Width, ds.Width);
    f("Height", s.Height, ds.Height);
    f("HelperOn", s.HelperOn, ds.HelperOn);
    f("HelperType", s.HelperType, ds.HelperType);
    f("EvalueateType", s.EvalueateType, ds.EvalueateType);
    f("mystery1", s.SpeedIndex, ds.SpeedIndex);
}

}  // namespace

void LoadSettings(krv::ProfileStore& store, KeyBindings& keys, Settings& settings)
{
    ForEachField(keys, settings, [&](const char* name, auto& field, auto def) {
        const int v = store.GetProfileInt(kSettingsSection, name, static_cast<int>(def));
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>)
            field = v != 0;
        else
            field = v;
    });
    SanitizeSettings(settings);
}

void SaveSettings(krv::ProfileStore& store, const KeyBindings& keys, const Settings& settings)
{
    ForEachField(keys, settings, [&](const char* name, const auto& field, auto) {
        store.WriteProfileInt(kSettingsSection, name, static_cast<int>(field));
    });
}

bool SanitizeSettings(Settings& s)
{
    const Settings d;
    bool changed = false;
    auto fallBack = [&](int32_t& v, int32_t def, bool bad) {
        if (bad) {
            v = def;
            changed = true;
        }
    };
    fallBack(s.Width, d.Width, s.Width < 4 || s.Width > 20);
    fallBack(s.Height, d.Height, s.Height < 4 || s.Height > 40);
    fallBack(s.GameSpeed, d.GameSpeed, s.GameSpeed < 1);
    fallBack(s.HelperSpeed, d.HelperSpeed, s.HelperSpeed < 1);
    fallBack(s.KeepHeight, d.KeepHeight, s.KeepHeight < 0 || s.KeepHeight > s.Height);
    fallBack(s.EmptyPerLine, d.EmptyPerLine, s.EmptyPerLine < 1);
    // The extremely fast mode asks whether to stop only at its display points.
    fallBack(s.QuickPlayShowInterval, d.QuickPlayShowInterval,
             s.QuickPlayShowInterval < 0 || s.QuickPlayShowInterval > 99999);
    fallBack(s.SpeedIndex, d.SpeedIndex, s.SpeedIndex < 0 || s.SpeedIndex > 8);
    bool allDisabled = true;
    for (int32_t v : s.ShapeDisable)
        allDisabled = allDisabled && v != 0;
    if (allDisabled) {
        for (int32_t& v : s.ShapeDisable)
            v = 0;
        changed = true;
    }
    return changed;
}

