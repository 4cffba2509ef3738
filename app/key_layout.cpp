// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/key_layout.h"

#include <algorithm>
#include <iterator>

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// The US keyboard's punctuation by place (evdev keycodes) and by character.
const struct {
    int keycode;
    int vk;
    char32_t ch;
} kUsPunctuation[] = {
    {49, 0xC0, U'`'}, {20, 0xBD, U'-'}, {21, 0xBB, U'='}, {34, 0xDB, U'['}, {35, 0xDD, U']'},  {51, 0xDC, U'\\'},
    {47, 0xBA, U';'}, {48, 0xDE, U'\''}, {59, 0xBC, U','}, {60, 0xBE, U'.'}, {61, 0xBF, U'/'}, {94, 0xE2, U'<'},
};
// The letters and digits of a US keyboard by place, for layouts whose keys
// type other letters there (Cyrillic, Greek, ...).
const char kUsLetterRows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
const int kUsLetterRowStart[] = {24, 38, 52};
// The virtual keys left for keys whose place is taken.
const int kSpareVks[] = {0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE1, 0xE2, 0xE3, 0xE4};

int UsPlaceVk(int keycode)
{
    for (const auto& p : kUsPunctuation)
        if (p.keycode == keycode)
            return p.vk;
    if (keycode >= 10 && keycode <= 19)
        return keycode == 19 ? '0' : '1' + (keycode - 10);
    for (int row = 0; row < 3; ++row) {
        const int i = keycode - kUsLetterRowStart[row];
        if (i >= 0 && i < static_cast<int>(sizeof kUsLetterRows[row]) && kUsLetterRows[row][i] != 0)
            return kUsLetterRows[row][i];
    }
    return 0;
}

// The character a keysym types; dead keys as the accent they put on. The
// keypad's keys are keys of their own, whatever they type.
char32_t CharOf(uint32_t keysym)
{
    if (keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_Equal)
        return 0;
    static const struct {
        uint32_t dead;
        char32_t ch;
    } kDead[] = {{XKB_KEY_dead_grave, U'`'},     {XKB_KEY_dead_acute, U'\u00B4'},     {XKB_KEY_dead_circumflex, U'^'},
                 {XKB_KEY_dead_tilde, U'~'},     {XKB_KEY_dead_diaeresis, U'\u00A8'}, {XKB_KEY_dead_cedilla, U'\u00B8'},
                 {XKB_KEY_dead_caron, U'\u02C7'}, {XKB_KEY_dead_abovering, U'\u02DA'}};
    for (const auto& d : kDead)
        if (d.dead == keysym)
            return d.ch;
    const char32_t ch = xkb_keysym_to_utf32(keysym);
    return ch >= 0x20 && ch != 0x7F ? ch : 0;
}

QString Upper(char32_t ch) { return QString::fromUcs4(&ch, 1).toUpper(); }

}  // namespace

KeyLayoutTable::KeyLayoutTable(const KeyLayout& layout)
{
    bool used[256] = {};
    int takenBy[256];  // keycode holding a virtual key
    std::fill(std::begin(takenBy), std::end(takenBy), 0);
    int pending[256];
    int pendingCount = 0;
    for (int kc = 8; kc < 256; ++kc) {
        const char32_t c0 = CharOf(layout.Keysym(kc, 0));
        const char32_t c1 = CharOf(layout.Keysym(kc, 1));
        // Space types a character but is no character key here.
        if (c0 == 0 || c0 == U' ')
            continue;
        name_[kc] = Upper(c0);
        int vk = 0;
        if (c0 >= U'0' && c0 <= U'9')
            vk = static_cast<int>(c0);
        else if (c1 >= U'0' && c1 <= U'9')
            vk = static_cast<int>(c1);
        else if ((c0 >= U'a' && c0 <= U'z') || (c0 >= U'A' && c0 <= U'Z'))
            vk = static_cast<int>(Upper(c0).at(0).unicode());
        else
            for (const auto& p : kUsPunctuation)
                if (p.ch == c0)
                    vk = p.vk;
        if (vk != 0 && !used[vk]) {
            used[vk] = true;
            vk_[kc] = vk;
            takenBy[vk] = kc;
        } else {
            pending[pendingCount++] = kc;
        }
    }
    // The rest by their US place, else the place of a key that took theirs,
    // else any spare virtual key.
    for (int i = 0; i < pendingCount; ++i) {
        const int kc = pending[i];
        int vk = UsPlaceVk(kc);
        if (vk != 0 && used[vk])
            vk = takenBy[vk] != 0 ? UsPlaceVk(takenBy[vk]) : 0;
        if (vk == 0 || used[vk]) {
            vk = 0;
            for (int spare : kSpareVks)
                if (!used[spare]) {
                    vk = spare;
                    break;
                }
        }
        if (vk == 0)
            continue;
        used[vk] = true;
        vk_[kc] = vk;
        takenBy[vk] = kc;
    }
}

int KeyLayoutTable::VirtualKey(int keycode) const { return keycode > 0 && keycode < 256 ? vk_[keycode] : 0; }

QString KeyLayoutTable::Name(int vk) const
{
    for (int kc = 8; kc < 256; ++kc)
        if (vk_[kc] == vk && vk != 0)
            return name_[kc];
    return QString();
}

namespace {

// A keyboard map fetched from the server: Qt reads the X events, so the map
// Xlib keeps for the display would miss a layout changed meanwhile.
class X11KeyLayout : public KeyLayout {
public:
    X11KeyLayout(XkbDescPtr desc, int group) : desc_(desc), group_(group) {}
    uint32_t Keysym(int keycode, int level) const override
    {
        if (keycode < desc_->min_key_code || keycode > desc_->max_key_code)
            return 0;
        const int groups = XkbKeyNumGroups(desc_, keycode);
        if (groups == 0)
            return 0;
        const int group = group_ < groups ? group_ : 0;
        if (level >= XkbKeyGroupWidth(desc_, keycode, group))
            return 0;
        return static_cast<uint32_t>(XkbKeySymEntry(desc_, keycode, level, group));
    }

private:
    XkbDescPtr desc_;
    int group_;
};

}  // namespace

std::shared_ptr<const KeyLayoutTable> ActiveKeyLayoutTable()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy)
        return nullptr;
    XkbStateRec state{};
    if (XkbGetState(dpy, XkbUseCoreKbd, &state) != Success)
        return nullptr;
    XkbDescPtr desc = XkbGetMap(dpy, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!desc)
        return nullptr;
    auto table = std::make_shared<const KeyLayoutTable>(X11KeyLayout(desc, state.group));
    XkbFreeKeyboard(desc, 0, True);
    return table;
}
