// Key presses as virtual-key codes, and how the game keys act on the game.
#include <QTest>

#include "app/key_codes.h"
#include "app/kravona_view.h"
#include "engine/settings.h"
#include "shell_fixture.h"

class KeysTest : public QObject {
    Q_OBJECT
private slots:
    void qtKeysMapToVirtualKeys_data();
    void qtKeysMapToVirtualKeys();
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
