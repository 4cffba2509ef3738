// SPDX-License-Identifier: GPL-3.0-or-later
// Key presses as virtual-key codes, and how the game keys act on the game.
#include <memory>

#include <QTest>

#include <xkbcommon/xkbcommon.h>

#include "app/key_codes.h"
#include "app/key_layout.h"
#include "app/kravona_view.h"
#include "engine/settings.h"
#include "shell_fixture.h"

namespace {

// A layout compiled from the system's keyboard descriptions, as the X
// server would load it with setxkbmap.
class CompiledLayout : public KeyLayout {
public:
    explicit CompiledLayout(const char* layout, const char* variant = "")
    {
        context_ = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
        const xkb_rule_names names{"evdev", "pc105", layout, variant, ""};
        keymap_ = context_ ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    }
    ~CompiledLayout() override
    {
        xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
    }
    bool Ok() const { return keymap_ != nullptr; }
    uint32_t Keysym(int keycode, int level) const override
    {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap_, static_cast<xkb_keycode_t>(keycode), 0,
                                                       static_cast<xkb_level_index_t>(level), &syms);
        return n > 0 ? syms[0] : 0;
    }

private:
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
};

}  // namespace

namespace {
QString Hex(int v) { return QStringLiteral("0x%1").arg(v, 2, 16, QLatin1Char('0')); }
}  // namespace

class KeysTest : public QObject {
    Q_OBJECT
private slots:
    void qtKeysMapToVirtualKeys_data();
    void qtKeysMapToVirtualKeys();
    void layoutKeysMapToVirtualKeys_data();
    void layoutKeysMapToVirtualKeys();
    void everyCharacterKeyOfALayoutHasItsOwnVirtualKey();
    void gameKeysMatchTheLowByte();
    void firstBindingWinsAndZeroNeverMatches();
    void keysDoNothingUnlessRunning();
    void dropLocksAtOnce();
};

void KeysTest::qtKeysMapToVirtualKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("vk");
    const int kp = Qt::KeypadModifier;
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << 0x25;
    QTest::newRow("end") << int(Qt::Key_End) << 0 << 0x23;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << 0x22;
    QTest::newRow("letter") << int(Qt::Key_Q) << 0 << 0x51;
    QTest::newRow("shifted letter") << int(Qt::Key_Q) << int(Qt::ShiftModifier) << 0x51;
    QTest::newRow("digit") << int(Qt::Key_7) << 0 << 0x37;
    QTest::newRow("shifted digit") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 0x31;
    QTest::newRow("keypad 0, Num Lock on") << int(Qt::Key_0) << kp << 0x60;
    QTest::newRow("keypad 9, Num Lock on") << int(Qt::Key_9) << kp << 0x69;
    QTest::newRow("keypad point, Num Lock on") << int(Qt::Key_Period) << kp << 0x6E;
    QTest::newRow("keypad 0, Num Lock off") << int(Qt::Key_Insert) << kp << 0x2D;
    QTest::newRow("keypad 1, Num Lock off") << int(Qt::Key_End) << kp << 0x23;
    QTest::newRow("keypad point, Num Lock off") << int(Qt::Key_Delete) << kp << 0x2E;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << kp << 0x0D;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << 0x70;
    QTest::newRow("F12") << int(Qt::Key_F12) << 0 << 0x7B;
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << 0x20;
    QTest::newRow("comma") << int(Qt::Key_Comma) << 0 << 0xBC;
    QTest::newRow("unknown") << int(Qt::Key_Launch0) << 0 << 0;
}

void KeysTest::qtKeysMapToVirtualKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, vk);
    QCOMPARE(VirtualKeyFromQt(key, Qt::KeyboardModifiers(modifiers)), vk);
}

void KeysTest::layoutKeysMapToVirtualKeys_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("keycode");  // evdev: 10 is the key right of Esc's column, "1" on US
    QTest::addColumn<int>("vk");
    QTest::addColumn<QString>("name");
    const struct {
        const char* layout;
        int keycode;
        int vk;
        const char* name;
    } rows[] = {
        // US: the codes the settings have always stored.
        {"us", 10, 0x31, "1"}, {"us", 19, 0x30, "0"}, {"us", 24, 0x51, "Q"}, {"us", 38, 0x41, "A"},
        {"us", 47, 0xBA, ";"}, {"us", 48, 0xDE, "'"}, {"us", 49, 0xC0, "`"}, {"us", 20, 0xBD, "-"},
        {"us", 21, 0xBB, "="}, {"us", 34, 0xDB, "["}, {"us", 51, 0xDC, "\\"}, {"us", 59, 0xBC, ","},
        {"us", 61, 0xBF, "/"},
        // French: the digit row types its digits with Shift, yet is VK '1' to
        // '0' unshifted; letters follow what the keys type; é, ù and the
        // rest get virtual keys of their own.
        {"fr", 10, 0x31, "&"}, {"fr", 11, 0x32, "É"}, {"fr", 16, 0x37, "È"}, {"fr", 19, 0x30, "À"},
        {"fr", 24, 0x41, "A"}, {"fr", 38, 0x51, "Q"}, {"fr", 25, 0x5A, "Z"}, {"fr", 47, 0x4D, "M"},
        {"fr", 48, 0xDE, "Ù"}, {"fr", 58, 0xBC, ","}, {"fr", 59, 0xBA, ";"}, {"fr", 34, 0xDB, "^"},
        {"fr", 49, 0xC0, "²"}, {"fr", 21, 0xBB, "="},
        // German: Y and Z swapped, umlauts by place, ß where its place is.
        {"de", 29, 0x5A, "Z"}, {"de", 52, 0x59, "Y"}, {"de", 47, 0xBA, "Ö"}, {"de", 48, 0xDE, "Ä"},
        {"de", 34, 0xDB, "Ü"}, {"de", 61, 0xBD, "-"}, {"de", 10, 0x31, "1"},
        // Russian: Cyrillic letters keep the US letter of their place.
        {"ru", 24, 0x51, "Й"}, {"ru", 38, 0x41, "Ф"}, {"ru", 10, 0x31, "1"},
    };
    for (const auto& r : rows)
        QTest::addRow("%s keycode %d", r.layout, r.keycode)
            << QString::fromLatin1(r.layout) << r.keycode << r.vk << QString::fromUtf8(r.name);
}

void KeysTest::layoutKeysMapToVirtualKeys()
{
    QFETCH(QString, layout);
    QFETCH(int, keycode);
    QFETCH(int, vk);
    QFETCH(QString, name);
    const CompiledLayout compiled(qPrintable(layout));
    QVERIFY(compiled.Ok());
    const KeyLayoutTable table(compiled);
    QCOMPARE(Hex(table.VirtualKey(keycode)), Hex(vk));
    QCOMPARE(table.Name(vk), name);
}

void KeysTest::everyCharacterKeyOfALayoutHasItsOwnVirtualKey()
{
    // Function keys, the keypad, Space and Enter stay with the key table.
    const CompiledLayout us("us");
    QVERIFY(us.Ok());
    const KeyLayoutTable usTable(us);
    for (int keycode : {9, 22, 23, 36, 65, 67, 79, 87, 90, 91, 104, 111, 113})
        QCOMPARE(usTable.VirtualKey(keycode), 0);
    // Every key that types a character can be bound, and no two share a
    // virtual key: a bound key is never another key as well.
    for (const char* layout : {"us", "fr", "de", "gb", "ch", "be", "es", "it", "ru", "se", "cz", "tr"}) {
        const CompiledLayout compiled(layout);
        QVERIFY(compiled.Ok());
        const KeyLayoutTable table(compiled);
        QMap<int, int> keycodeOf;
        for (int keycode = 10; keycode <= 61; ++keycode) {
            if (keycode == 22 || keycode == 23 || keycode == 36 || keycode == 37 || keycode == 50)
                continue;  // Backspace, Tab, Enter, Ctrl, Shift
            const int vk = table.VirtualKey(keycode);
            QVERIFY2(vk != 0, qPrintable(QStringLiteral("%1: keycode %2 has no virtual key").arg(layout).arg(keycode)));
            QVERIFY2(!keycodeOf.contains(vk), qPrintable(QStringLiteral("%1: keycodes %2 and %3 are both %4")
                                                             .arg(layout).arg(keycodeOf.value(vk)).arg(keycode).arg(Hex(vk))));
            keycodeOf[vk] = keycode;
            QVERIFY(!table.Name(vk).isEmpty());
        }
    }
}

void KeysTest::gameKeysMatchTheLowByte()
{
    Shell shell;
    CKravonaDoc& doc = shell.Doc();
    CKravonaView* view = shell.app->View();
    shell.app->keys.KeyLeft = 0x0825;  // left arrow with the extended-key flag
    StartGameWithO(doc);
    const int column = doc.board.current.column;
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(doc.board.current.column, column - 1);
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(doc.board.current.column, column);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(doc.board.current.row, 1);
    // Keypad keys count as themselves only with Num Lock on.
    shell.app->keys.KeyRotateC = 0x67;  // VK_NUMPAD7
    doc.board.current = CPiece{3, 0, 3, 5};  // I, lying
    QTest::keyClick(view, Qt::Key_Home, Qt::KeypadModifier);
    QCOMPARE(doc.board.current.rotation, 0);
    QTest::keyClick(view, Qt::Key_7, Qt::KeypadModifier);
    QCOMPARE(doc.board.current.rotation, 3);
    QTest::keyClick(view, Qt::Key_Up);  // counter-clockwise
    QCOMPARE(doc.board.current.rotation, 0);
    // Keys held with Alt are the system's.
    QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(doc.board.current.column, 3);
}

void KeysTest::firstBindingWinsAndZeroNeverMatches()
{
    Shell shell;
    CKravonaDoc& doc = shell.Doc();
    KeyBindings& keys = shell.app->keys;
    keys.KeyLeft = 0x41;
    keys.KeyRight = 0x41;
    keys.KeyDown = 0;
    keys.KeyDrop = 0;
    StartGameWithO(doc);
    const int column = doc.board.current.column;
    QTest::keyClick(shell.app->View(), Qt::Key_A);
    QCOMPARE(doc.board.current.column, column - 1);
    shell.app->Shell().OnKey(0, 1, 0);
    QCOMPARE(doc.board.current.row, 0);
    QCOMPARE(doc.lineStats.placements[0], 0);
}

void KeysTest::keysDoNothingUnlessRunning()
{
    Shell shell;
    CKravonaDoc& doc = shell.Doc();
    theSettings.HelperOn = true;
    for (GameState state : {GameState::kPaused, GameState::kOver}) {
        StartGameWithO(doc);
        doc.state = state;
        const CPiece before = doc.board.current;
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_End})
            QTest::keyClick(shell.app->View(), key);
        QTest::keyClick(shell.app->View(), Qt::Key_0, Qt::KeypadModifier);
        QTest::keyClick(shell.app->View(), Qt::Key_Period, Qt::KeypadModifier);
        QCOMPARE(doc.board.current.column, before.column);
        QCOMPARE(doc.board.current.row, before.row);
        QCOMPARE(doc.board.current.rotation, before.rotation);
        QCOMPARE(doc.lineStats.placements[0], 0);
    }
}

void KeysTest::dropLocksAtOnce()
{
    Shell shell;
    CKravonaDoc& doc = shell.Doc();
    StartGameWithO(doc);
    // A bottom row full but for the two columns the O fills.
    for (int c = 0; c < 10; ++c)
        doc.board.grid[23][c] = (c == 4 || c == 5) ? 0 : 1;
    QTest::keyClick(shell.app->View(), Qt::Key_0, Qt::KeypadModifier);
    QCOMPARE(doc.lineStats.placements[1], 1);
    QCOMPARE(doc.board.grid[23][4], uint8_t(1));  // the O's upper half, moved down
    QCOMPARE(doc.board.grid[23][0], uint8_t(0));
    QCOMPARE(doc.board.current.row, doc.board.spawnRow);
    // Down on a piece that cannot fall does not lock it.
    doc.board.current = CPiece{0, 0, 3, 20};
    QTest::keyClick(shell.app->View(), Qt::Key_Down);
    QCOMPARE(doc.board.current.row, 20);
    QCOMPARE(doc.lineStats.placements[1] + doc.lineStats.placements[0], 1);
}

QTEST_MAIN(KeysTest)
#include "keys_test.moc"
