// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <Qt>
#include <QString>

// Key presses as Windows virtual-key codes, the form in which the game keys
// are stored. One table gives both the codes of key events and the names of the keys.

// The virtual-key code of a key event, or 0 for a key the table does not know.
// Keypad digits and the keypad point count as VK_NUMPAD0..9 and VK_DECIMAL
// only with Num Lock on, which Qt reports as the keypad modifier on a digit.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);

class QKeyEvent;
// The virtual-key code of a key press: a character key's from the active
// keyboard layout (see KeyLayoutTable), every other key's from the table.
int VirtualKeyOfEvent(const QKeyEvent& event);

// What a key-capture control shows for a stored value: the key of its low
// byte, as the active layout prints it, with the modifier names of its
// second byte before it; "无" for none.
QString HotKeyText(int value);

// The low byte of a stored code: the part that takes part in matching.
constexpr int VirtualKeyOf(int stored) { return stored & 0xFF; }
