// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/key_codes.h"

#include <vector>

#include <QCoreApplication>
#include <QKeyEvent>

#include "app/key_layout.h"

namespace {

// Translates Qt keys into Windows virtual-key codes, and those codes into the names shown to the
// user. One table serves both ways: VirtualKeyFromQt searches it by Qt key, HotKeyText by code,
// and the first match wins. VirtualKeyOfEvent and HotKeyText ask the active keyboard layout first
// and use the table, which follows a US keyboard, when that has no answer. A code of 0 means no
// key throughout.
struct KeyEntry {
    // What Qt reports depends on Shift, so one physical key can need two entries, as ; and : do.
    int qtKey;
    bool keypad;  // only with the keypad modifier
    // Not unique: Return and Enter both give 0x0D.
    int vk;
    const char* name;
};

// Letters and digits first, then everything else a player might bind.
const std::vector<KeyEntry>& Table()
{
    // Built on the first call and then shared. The names are pointers to string literals, so they
    // stay valid however the vector moves its entries.
    static const std::vector<KeyEntry> table = [] {
        static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                              "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
        static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        static const char* const numpad[] = {"Num 0", "Num 1", "Num 2", "Num 3", "Num 4",
                                             "Num 5", "Num 6", "Num 7", "Num 8", "Num 9"};
        static const char* const fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
        std::vector<KeyEntry> t;
        // Relies on both numberings running on without gaps: i = 2 pairs Qt::Key_C with 0x43 and
        // "C".
        for (int i = 0; i < 26; ++i)
            t.push_back({Qt::Key_A + i, false, 0x41 + i, letters[i]});
        for (int i = 0; i < 10; ++i)
            t.push_back({Qt::Key_0 + i, false, 0x30 + i, digits[i]});
        // The same Qt keys as the digits above, told apart only by the keypad flag: 5 gives 0x35
        // in the top row and 0x65 on the keypad.
        for (int i = 0; i < 10; ++i)
            t.push_back({Qt::Key_0 + i, true, 0x60 + i, numpad[i]});
        for (int i = 0; i < 12; ++i)
            t.push_back({Qt::Key_F1 + i, false, 0x70 + i, fkeys[i]});
        // Entries that share a code must share its name too, or the name shown would depend on
        // their order. Qt::Key_Plus stands here twice, as 0x6B with the keypad flag and as 0xBB
        // without it.
        const KeyEntry rest[] = {
            {Qt::Key_Period, true, 0x6E, "Num Del"},  // VK_DECIMAL
            {Qt::Key_Comma, true, 0x6E, "Num Del"},   // keypad separator of some layouts
            {Qt::Key_Asterisk, true, 0x6A, "Num *"},
            {Qt::Key_Plus, true, 0x6B, "Num +"},
            {Qt::Key_Minus, true, 0x6D, "Num -"},
            {Qt::Key_Slash, true, 0x6F, "Num /"},
            {Qt::Key_Left, false, 0x25, "Left"},
            {Qt::Key_Up, false, 0x26, "Up"},
            {Qt::Key_Right, false, 0x27, "Right"},
            {Qt::Key_Down, false, 0x28, "Down"},
            {Qt::Key_PageUp, false, 0x21, "Page Up"},
            {Qt::Key_PageDown, false, 0x22, "Page Down"},
            {Qt::Key_End, false, 0x23, "End"},
            {Qt::Key_Home, false, 0x24, "Home"},
            {Qt::Key_Insert, false, 0x2D, "Insert"},
            {Qt::Key_Delete, false, 0x2E, "Delete"},
            {Qt::Key_Clear, false, 0x0C, "Clear"},  // keypad 5 without Num Lock
            {Qt::Key_Space, false, 0x20, "Space"},
            {Qt::Key_Return, false, 0x0D, "Enter"},
            {Qt::Key_Enter, false, 0x0D, "Enter"},
            {Qt::Key_Backspace, false, 0x08, "Backspace"},
            {Qt::Key_Tab, false, 0x09, "Tab"},
            {Qt::Key_Escape, false, 0x1B, "Esc"},
            {Qt::Key_Pause, false, 0x13, "Pause"},
            {Qt::Key_Print, false, 0x2C, "Print Screen"},
            {Qt::Key_CapsLock, false, 0x14, "Caps Lock"},
            {Qt::Key_NumLock, false, 0x90, "Num Lock"},
            {Qt::Key_ScrollLock, false, 0x91, "Scroll Lock"},
            {Qt::Key_Menu, false, 0x5D, "Application"},
            // The punctuation keys of a US keyboard, shifted or not: the
            // virtual key names the key, not the character.
            {Qt::Key_Semicolon, false, 0xBA, ";"},
            {Qt::Key_Colon, false, 0xBA, ";"},
            {Qt::Key_Equal, false, 0xBB, "="},
            {Qt::Key_Plus, false, 0xBB, "="},
            {Qt::Key_Comma, false, 0xBC, ","},
            {Qt::Key_Less, false, 0xBC, ","},
            {Qt::Key_Minus, false, 0xBD, "-"},
            {Qt::Key_Underscore, false, 0xBD, "-"},
            {Qt::Key_Period, false, 0xBE, "."},
            {Qt::Key_Greater, false, 0xBE, "."},
            {Qt::Key_Slash, false, 0xBF, "/"},
            {Qt::Key_Question, false, 0xBF, "/"},
            {Qt::Key_QuoteLeft, false, 0xC0, "`"},
            {Qt::Key_AsciiTilde, false, 0xC0, "`"},
            {Qt::Key_BracketLeft, false, 0xDB, "["},
            {Qt::Key_BraceLeft, false, 0xDB, "["},
            {Qt::Key_Backslash, false, 0xDC, "\\"},
            {Qt::Key_Bar, false, 0xDC, "\\"},
            {Qt::Key_BracketRight, false, 0xDD, "]"},
            {Qt::Key_BraceRight, false, 0xDD, "]"},
            {Qt::Key_Apostrophe, false, 0xDE, "'"},
            {Qt::Key_QuoteDbl, false, 0xDE, "'"},
            {Qt::Key_Exclam, false, 0x31, "1"},
            {Qt::Key_At, false, 0x32, "2"},
            {Qt::Key_NumberSign, false, 0x33, "3"},
            {Qt::Key_Dollar, false, 0x34, "4"},
            {Qt::Key_Percent, false, 0x35, "5"},
            {Qt::Key_AsciiCircum, false, 0x36, "6"},
            {Qt::Key_Ampersand, false, 0x37, "7"},
            {Qt::Key_Asterisk, false, 0x38, "8"},
            {Qt::Key_ParenLeft, false, 0x39, "9"},
            {Qt::Key_ParenRight, false, 0x30, "0"},
        };
        t.insert(t.end(), std::begin(rest), std::end(rest));
        return t;
    }();
    return table;
}

}  // namespace

int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Keypad entries go first, or keypad 5 would be taken for the digit key. A keypad key without
    // such an entry, such as Enter, is still found by the second search.
    if (keypad)
        for (const KeyEntry& e : Table())
            if (e.keypad && e.qtKey == qtKey)
                return e.vk;
    // Keypad keys without Num Lock arrive as the navigation keys they stand for.
    for (const KeyEntry& e : Table())
        if (!e.keypad && e.qtKey == qtKey)
            return e.vk;
    // Lets the caller ignore an unknown key: KeyCaptureEdit then keeps the one it had.
    return 0;
}

int VirtualKeyOfEvent(const QKeyEvent& event)
{
    // The scan code stands for the physical key, whatever character it types. Without a scan code,
    // without an active layout, or when the layout gives 0 for it, the key Qt reports decides.
    if (event.nativeScanCode() != 0)
        if (const auto layout = ActiveKeyLayoutTable())
            if (const int vk = layout->VirtualKey(static_cast<int>(event.nativeScanCode())))
                return vk;
    return VirtualKeyFromQt(event.key(), event.modifiers());
}

QString HotKeyText(int value)
{
    const int vk = VirtualKeyOf(value);
    // Tested before the modifiers, so a value that holds only modifier flags also reads as no key.
    if (vk == 0)
        return QCoreApplication::translate("KeyCaptureEdit", "无");
    QString text;
    // The second byte holds the modifiers: 0x0341 has the flags 0x03 and, unless the layout names
    // the key otherwise, reads "Ctrl + Shift + A".
    const int flags = (value >> 8) & 0xFF;
    if (flags & 0x02)
        text += QStringLiteral("Ctrl + ");
    if (flags & 0x01)
        text += QStringLiteral("Shift + ");
    if (flags & 0x04)
        text += QStringLiteral("Alt + ");
    // The layout's own name is preferred, as the same code can carry another character there than
    // on a US keyboard; an empty name falls through to the table.
    if (const auto layout = ActiveKeyLayoutTable()) {
        const QString name = layout->Name(vk);
        if (!name.isEmpty())
            return text + name;
    }
    for (const KeyEntry& e : Table())
        if (e.vk == vk)
            return text + QString::fromLatin1(e.name);
    // A code that nothing names is still shown, as two hex digits: 7 becomes "0x07".
    return text + QStringLiteral("0x%1").arg(vk, 2, 16, QLatin1Char('0'));
}
