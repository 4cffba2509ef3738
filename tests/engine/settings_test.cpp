// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/kravona_doc.h"
#include "engine/board.h"
#include "engine/settings.h"
#include "platform/profile_store.h"

namespace {

// Records the order of reads and writes.
class RecordingStore : public krv::MemoryProfileStore {
public:
    // Logs the name and then leaves the answer to the base class, so the loader sees ordinary
    // store behaviour. A test's own calls are logged as well, so reads has to be compared before
    // any such call.
    int GetProfileInt(const std::string& section, const std::string& name, int def) override
    {
        reads.push_back(section + "/" + name);
        return MemoryProfileStore::GetProfileInt(section, name, def);
    }
    // The base class still does the storing, which lets a test check both the order of writes and
    // the values read back.
    bool WriteProfileInt(const std::string& section, const std::string& name, int value) override
    {
        written.push_back(section + "/" + name);
        return MemoryProfileStore::WriteProfileInt(section, name, value);
    }
    std::vector<std::string> reads, written;
};

// The full sequence in which LoadSettings reads and SaveSettings writes. Both are compared with it
// as a whole, so a value added, dropped or moved in either one needs the same change here.
const std::vector<std::string> kTableOrder = {
    "KeyLeft",       "KeyRight",      "KeyDown",       "KeyDrop",      "KeyRotateCC",
    "KeyRotateC",    "KeyArriveAtOnce", "GameSpeed",   "HelperSpeed",  "KeepHeight",
    "QuickPlayShowInterval", "EmptyPerLine", "ShapeDisable0", "ShapeDisable1", "ShapeDisable2",
    "ShapeDisable3", "ShapeDisable4", "ShapeDisable5", "ShapeDisable6", "Width",
    "Height",        "HelperOn",      "HelperType",    "EvalueateType", "mystery1",
};

// Builds the same "section/name" strings that RecordingStore logs.
std::vector<std::string> InSection(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const auto& n : names)
        out.push_back("Options/" + n);
    return out;
}

TEST(Settings, FirstRunYieldsTheDefaultsAndWritesNothing)
{
    RecordingStore store;
    KeyBindings keys{};
    // KeyLeft and Width start with wrong values, so finding 37 and 10 afterwards proves that the
    // loader assigned them and did not just leave the constructor's defaults in place.
    keys.KeyLeft = 0;
    Settings s;
    s.Width = 3;
    LoadSettings(store, keys, s);

    EXPECT_EQ(store.reads, InSection(kTableOrder));
    EXPECT_EQ(store.writes, 0);
    // k never goes through the loader: the lines on it pin the default member values of
    // KeyBindings, while KeyLeft is checked on the loaded object.
    const KeyBindings k;
    EXPECT_EQ(keys.KeyLeft, 37);
    EXPECT_EQ(k.KeyRight, 39);
    EXPECT_EQ(k.KeyDown, 40);
    EXPECT_EQ(k.KeyDrop, 96);
    EXPECT_EQ(k.KeyRotateCC, 38);
    EXPECT_EQ(k.KeyRotateC, 35);
    EXPECT_EQ(k.KeyArriveAtOnce, 110);
    EXPECT_EQ(s.GameSpeed, 5);
    EXPECT_EQ(10 - s.GameSpeed, 5);
    // HelperSpeed therefore defaults to 2, as 10 - 2 = 8.
    EXPECT_EQ(10 - s.HelperSpeed, 8);
    EXPECT_EQ(s.KeepHeight, 0);
    EXPECT_EQ(s.QuickPlayShowInterval, 1);
    EXPECT_EQ(s.EmptyPerLine, 1);
    for (int v : s.ShapeDisable)
        EXPECT_EQ(v, 0);
    EXPECT_EQ(s.Width, 10);
    EXPECT_EQ(s.Height, 20);
    EXPECT_FALSE(s.HelperOn);
    EXPECT_EQ(s.HelperType, 0);
    EXPECT_EQ(s.EvalueateType, 0);
    EXPECT_EQ(s.SpeedIndex, 4);
}

TEST(Settings, SaveWritesEveryValueInTableOrderAndHelperOnAsZeroOrOne)
{
    RecordingStore store;
    // 7 is neither 0 nor 1 on purpose: it must load as true and be saved as 1, not come back as 7.
    store.values[{"Options", "HelperOn"}] = 7;
    store.values[{"Options", "mystery1"}] = 6;
    // The low byte 0x25 is 37, the default key. The bits above it must survive loading, so a key
    // value may not be cut down to eight bits.
    store.values[{"Options", "KeyLeft"}] = 0x0825;
    KeyBindings keys;
    Settings s;
    LoadSettings(store, keys, s);
    EXPECT_TRUE(s.HelperOn);
    // The value stored under "mystery1" is the one that ends up in SpeedIndex.
    EXPECT_EQ(s.SpeedIndex, 6);
    EXPECT_EQ(keys.KeyLeft, 0x0825);

    SaveSettings(store, keys, s);
    // The three values above were put straight into the map, past WriteProfileInt, so written
    // holds just what SaveSettings wrote.
    EXPECT_EQ(store.written, InSection(kTableOrder));
    EXPECT_EQ(store.GetProfileInt("Options", "HelperOn", -1), 1);
    EXPECT_EQ(store.GetProfileInt("Options", "mystery1", -1), 6);
    EXPECT_EQ(store.GetProfileInt("Options", "Width", -1), 10);
}

// One loader case: with fallsBack set, the stored value must be replaced by the default of that
// name; otherwise it must be kept.
struct StoredValue {
    const char* name;
    int stored;
    bool fallsBack;
};

// Saves default-constructed settings and reads the name back, so the cases need no link from a
// stored name to its struct field. The -999 would show a name that SaveSettings does not write.
int DefaultOf(const char* name)
{
    krv::MemoryProfileStore d;
    SaveSettings(d, KeyBindings{}, Settings{});
    return d.GetProfileInt("Options", name, -999);
}

// Values that would break the board's capacity, the tick arithmetic, the
// generator or the extremely fast mode's abort fall back to their defaults;
// everything else is kept as stored.
TEST(Settings, OutOfRangeValuesFallBackToDefaultsOthersAreKept)
{
    // Most limits are tried from both sides: Width 3 and 21 fall back, 4 and 20 stay. The limit of
    // KeepHeight is the loaded Height, here the default 20, so 20 is kept and 21 is not.
    const StoredValue cases[] = {
        {"Width", 3, true},          {"Width", 21, true},          {"Width", 4, false},
        {"Width", 20, false},        {"Height", 3, true},          {"Height", 41, true},
        {"Height", 40, false},       {"GameSpeed", 0, true},       {"GameSpeed", -3, true},
        {"GameSpeed", 12, false},    {"HelperSpeed", 0, true},     {"HelperSpeed", 1, false},
        {"KeepHeight", -1, true},    {"KeepHeight", 21, true},     {"KeepHeight", 20, false},
        {"EmptyPerLine", 0, true},   {"EmptyPerLine", 100, false}, {"mystery1", -1, true},
        {"mystery1", 9, true},       {"mystery1", 8, false},       {"HelperType", 5, false},
        {"EvalueateType", 7, false}, {"QuickPlayShowInterval", 123456, true},
        {"QuickPlayShowInterval", 2147483647, true}, {"QuickPlayShowInterval", -1, true},
        {"QuickPlayShowInterval", 99999, false}, {"QuickPlayShowInterval", 0, false},
    };
    for (const StoredValue& c : cases) {
        // A new store for each case leaves the other values at their defaults, so one bad value
        // cannot influence the next case.
        krv::MemoryProfileStore store;
        store.values[{"Options", c.name}] = c.stored;
        KeyBindings keys;
        Settings s;
        LoadSettings(store, keys, s);
        // The result is read through a second save, which gives access by name. Width stored as 21
        // loads as 10, is saved as 10 and matches DefaultOf("Width").
        krv::MemoryProfileStore saved;
        SaveSettings(saved, keys, s);
        EXPECT_EQ(saved.GetProfileInt("Options", c.name, -999), c.fallsBack ? DefaultOf(c.name) : c.stored)
            << c.name << " stored as " << c.stored;
    }
}

TEST(Settings, AllShapesDisabledAreAllEnabledAgain)
{
    krv::MemoryProfileStore store;
    // With all seven shapes disabled there would be no piece left to draw, so the loader has to
    // clear the whole set.
    for (int i = 0; i < 7; ++i)
        store.values[{"Options", "ShapeDisable" + std::to_string(i)}] = 1;
    KeyBindings keys;
    Settings s;
    LoadSettings(store, keys, s);
    for (int v : s.ShapeDisable)
        EXPECT_EQ(v, 0);

    // One enabled shape is enough to keep the other six disabled: the reset applies to the case of
    // all seven and is not a general repair of the switches.
    store.values[{"Options", "ShapeDisable3"}] = 0;
    LoadSettings(store, keys, s);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(s.ShapeDisable[i], i == 3 ? 0 : 1);
}

// Whatever the file held, a game on the loaded settings stays inside the
// grid, divides by nothing and ends. Run under the sanitizers, this is the
// check that nothing outside the grid is touched.
TEST(Settings, GamesOnSanitizedBadValuesStayInsideTheGrid)
{
    const std::vector<std::pair<const char*, int>> bad = {
        {"Width", 0},       {"Width", 1000},     {"Height", -5},      {"Height", 1000},
        {"GameSpeed", 0},   {"HelperSpeed", 0},  {"KeepHeight", -7},  {"KeepHeight", 1000},
        {"EmptyPerLine", 0}, {"EmptyPerLine", -4}, {"mystery1", 100},
    };
    const Settings saved = theSettings;
    for (const auto& [name, value] : bad) {
        krv::MemoryProfileStore store;
        store.values[{"Options", name}] = value;
        // GameSpeed is 1 except when it is the value under test. Both assignments use the same
        // key, so an unconditional 1 would overwrite the bad value. The name is turned into a
        // std::string because == on two char pointers would compare addresses.
        store.values[{"Options", "GameSpeed"}] = std::string(name) == "GameSpeed" ? value : 1;
        KeyBindings keys;
        // Loads into the global settings because the document plays on those.
        LoadSettings(store, keys, theSettings);
        CKravonaDoc doc;
        doc.OnNewDocument();
        doc.OnNewGame();
        int ticks = 0;
        // The limit turns a game that never ends into a failed kOver check instead of a hanging
        // test.
        while (doc.state == GameState::kRunning && ticks < 20000) {
            doc.Tick();
            ++ticks;
        }
        EXPECT_EQ(doc.state, GameState::kOver) << name << " = " << value;
        EXPECT_LE(doc.board.lastRow, kGridRows - 1);
    }
    theSettings = saved;
}

// The bottom-rows rule looks only at rows of the board, even when
// KeepHeight and the board's lastRow disagree (the external driving changes
// Height under a live board).
TEST(Settings, BottomRowsRuleLooksOnlyAtRowsOfTheBoard)
{
    const Settings saved = theSettings;
    theSettings = Settings{};
    theSettings.Height = 4;  // lastRow 7
    // These values are set directly, since LoadSettings would replace them. KeepHeight k stands
    // for row 8 - k here, so -1 gives row 9, below lastRow, and 9 gives row -1, above the grid.
    // Neither may raise a row.
    for (int keep : {-100, -1, 9, 44, 1000}) {
        theSettings.KeepHeight = keep;
        CKravonaDoc doc;
        doc.OnNewDocument();
        // The state is set by hand instead of through OnNewGame, and GravityStep is called
        // directly, so the rule is tested without the timing in Tick.
        doc.state = GameState::kRunning;
        for (int i = 0; i < 50 && doc.state == GameState::kRunning; ++i)
            doc.GravityStep();
        EXPECT_EQ(doc.lineStats.rowsRaised, 0) << "KeepHeight " << keep;
    }
    theSettings.KeepHeight = 8;  // row 0, the top of the spawn zone: raised until the game ends
    CKravonaDoc doc;
    doc.OnNewDocument();
    doc.state = GameState::kRunning;
    // A single step, so exactly one raised row is expected.
    doc.GravityStep();
    EXPECT_EQ(doc.lineStats.rowsRaised, 1);
    theSettings = saved;
}

}  // namespace
