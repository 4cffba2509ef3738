// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/piece.h"
#include "engine/settings.h"
#include "platform/random.h"

namespace {

// The masks drawn as four rows, '#' for a set cell.
const char* const kPictures[7][4] = {
    {".... .##. .##. ....", ".... .##. .##. ....", ".... .##. .##. ....", ".... .##. .##. ...."},
    {".... ..## .##. ....", ".... .#.. .##. ..#.", ".... ..## .##. ....", ".... .#.. .##. ..#."},
    {".... .##. ..## ....", ".... ..#. .##. .#..", ".... .##. ..## ....", ".... ..#. .##. .#.."},
    {".... #### .... ....", "..#. ..#. ..#. ..#.", ".... #### .... ....", "..#. ..#. ..#. ..#."},
    {".... .### .#.. ....", "..#. ..#. ..## ....", "...# .### .... ....", ".##. ..#. ..#. ...."},
    {".... .### ..#. ....", "..#. ..## ..#. ....", "..#. .### .... ....", "..#. .##. ..#. ...."},
    {".... .### ...# ....", "..## ..#. ..#. ....", ".#.. .### .... ....", "..#. ..#. .##. ...."},
};

// Spells the sixteen cells in index order with a space before cells 4, 8 and 12, giving 19
// characters that compare directly with a kPictures entry and stay readable when a comparison
// fails.
std::string Picture(int type, int rotation)
{
    std::string s;
    for (int i = 0; i < 16; ++i) {
        if (i > 0 && i % 4 == 0)
            s += ' ';
        s += ShapeTable[type][rotation][i] ? '#' : '.';
    }
    return s;
}

TEST(Pieces, ShapeTableHoldsTheSevenPiecesInFourRotations)
{
    for (int t = 0; t < 7; ++t) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_EQ(Picture(t, r), kPictures[t][r]) << kPieceLetters[t] << " rotation " << r;
            // Picture draws every nonzero cell as '#', so the sum is needed to pin the stored
            // value too: four set cells adding up to 4 must each hold exactly 1.
            int cells = 0;
            for (uint8_t c : ShapeTable[t][r])
                cells += c;
            EXPECT_EQ(cells, 4);
        }
    }
}

TEST(Pieces, RotationArithmetic)
{
    // With false the rotation steps forward and with true backward, and both wrap within 0 to 3: 3
    // goes on to 0, and 0 goes back to 3.
    EXPECT_EQ(NextRotation(3, false), 0);
    EXPECT_EQ(NextRotation(0, true), 3);
    EXPECT_EQ(NextRotation(1, false), 2);
    EXPECT_EQ(NextRotation(2, true), 1);
    int r = 2;
    for (int i = 0; i < 4; ++i)
        r = NextRotation(r, false);
    EXPECT_EQ(r, 2);
    // O turns without changing cells; S turned twice has the same cells.
    EXPECT_EQ(Picture(0, NextRotation(0, false)), Picture(0, 0));
    EXPECT_EQ(Picture(1, NextRotation(NextRotation(0, false), false)), Picture(1, 0));
}

TEST(Pieces, GeneratorFollowsTheClassicRunTimeSequence)
{
    krv::Srand(1);
    // The counter is compared as a difference, so calls made before this test do not matter.
    const uint64_t before = krv::RandCalls();
    // These are the first results of the Microsoft C run-time rand() after srand(1). For the later
    // seed, 12345 * 214013 + 2531011 = 2644521496, whose bits 16 to 30 are 7584.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected)
        EXPECT_EQ(krv::Rand(), e);
    EXPECT_EQ(krv::RandCalls() - before, 8u);
    krv::Srand(12345);
    EXPECT_EQ(krv::Rand(), 7584);
}

TEST(Pieces, NewRandomPieceHonoursTheShapeSwitches)
{
    // NewRandomPiece takes the switches from the global settings, so they are put back at the end
    // for the tests that follow.
    const Settings saved = theSettings;
    // The fixed seed makes the 200 draws the same in every run, so expecting all seven types
    // cannot fail by chance.
    krv::Srand(99);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const CPiece p = NewRandomPiece();
        EXPECT_EQ(p.rotation, 0);
        seen.insert(p.type);
    }
    EXPECT_EQ(seen.size(), 7u);

    // A nonzero entry disables its shape: 1 goes into every slot except 5, which leaves one type
    // to draw.
    for (int i = 0; i < 7; ++i)
        theSettings.ShapeDisable[i] = i != 5;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(NewRandomPiece().type, 5);
    theSettings = saved;
}

}  // namespace

namespace {

// Skipping draws leaves the generator exactly where as many draws would, with
// or without disabled shapes.
TEST(Pieces, DrawRandomPiecesEndsWhereAsManyDrawsWould)
{
    const Settings saved = theSettings;
    for (bool disable : {false, true}) {
        theSettings.ShapeDisable[2] = disable;
        // Zero is a case of its own: DrawRandomPieces(0) must leave the state just as Srand set
        // it.
        for (uint64_t count : {0u, 1u, 2u, 1332u, 100003u}) {
            krv::Srand(77);
            uint64_t before = krv::RandCalls();
            for (uint64_t n = 0; n < count; ++n)
                NewRandomPiece();
            const uint32_t state = krv::RandState();
            // The generator calls are measured rather than taken to equal count, so the test does
            // not depend on how many calls one piece uses.
            const uint64_t drawn = krv::RandCalls() - before;
            krv::Srand(77);
            // Read again after reseeding, so the difference is right whether or not Srand touches
            // the counter.
            before = krv::RandCalls();
            DrawRandomPieces(count);
            EXPECT_EQ(krv::RandState(), state) << count << (disable ? " with Z disabled" : "");
            EXPECT_EQ(krv::RandCalls() - before, drawn) << count;
        }
    }
    theSettings = saved;
}

}  // namespace
