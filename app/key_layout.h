// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

#include <QString>

// What the keys of one keyboard layout type, and the Windows virtual-key
// codes (the stored form of the game keys) taken from it: a digit key is
// VK '0'..'9' whichever level types the digit (the "1/&" key of AZERTY is
// VK '1', unshifted), a key that types a Latin letter is that letter's VK,
// a key typing US punctuation is that punctuation's VK, and every other
// character key keeps the VK of its place on a US keyboard, or a free one
// when that is taken. A US layout gives exactly the US codes, so a stored
// value means the same key it always did.
class KeyLayout {
public:
    virtual ~KeyLayout() = default;
    // The keysym of `keycode` at shift level 0 or 1 of the active group; 0 for none.
    virtual uint32_t Keysym(int keycode, int level) const = 0;
};

// The virtual keys and names of every character key of a layout. Keys that
// type no character (arrows, function and keypad keys, Space, Enter) are
// not in it: their virtual keys are the same on every layout.
class KeyLayoutTable {
public:
    explicit KeyLayoutTable(const KeyLayout& layout);
    // The virtual key of an X keycode; 0 when it is no character key.
    int VirtualKey(int keycode) const;
    // What the key of `vk` prints, unshifted (letters upper-case); empty when
    // no character key of the layout gives `vk`.
    QString Name(int vk) const;

private:
    int vk_[256] = {};
    QString name_[256];
};

// The layout the X server uses now (its active group); null without X11.
std::shared_ptr<const KeyLayoutTable> ActiveKeyLayoutTable();
