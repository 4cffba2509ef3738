// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/autoplay/autoplay_fixture.h"

namespace {

// The three events that start the extremely fast run, and some that must not.
TEST_F(AutoplayTest, OnlyThreeEventsStartTheFastRun)
{
    struct Case {
        const char* what;
        std::function<void(CKravonaDoc&)> prepare, act;
        bool starts;
    };
    const std::vector<Case> cases = {
        {"switch on in mode 2 while running", [](CKravonaDoc& d) { theSettings.HelperType = 2; d.state = GameState::kRunning; },
         [](CKravonaDoc& d) { d.OnHelperOn(); }, true},
        {"mode 2 chosen while running and on", [](CKravonaDoc& d) { theSettings.HelperOn = true; d.state = GameState::kRunning; },
         [](CKravonaDoc& d) { d.OnHelperExtremelyFast(); }, true},
        {"new game while on in mode 2", [](CKravonaDoc&) { theSettings.HelperOn = true; theSettings.HelperType = 2; },
         [](CKravonaDoc& d) { d.OnNewGame(); }, true},
        {"switch on in mode 2 while paused", [](CKravonaDoc& d) { theSettings.HelperType = 2; d.state = GameState::kPaused; },
         [](CKravonaDoc& d) { d.OnHelperOn(); }, false},
        {"resume while on in mode 2",
         [](CKravonaDoc& d) { theSettings.HelperOn = true; theSettings.HelperType = 2; d.state = GameState::kPaused; },
         [](CKravonaDoc& d) { d.OnPauseGame(); for (int i = 0; i < 10; ++i) d.Tick(); }, false},
        {"mode 2 chosen while off", [](CKravonaDoc& d) { d.state = GameState::kRunning; },
         [](CKravonaDoc& d) { d.OnHelperExtremelyFast(); }, false},
        {"switch off in mode 2", [](CKravonaDoc& d) { theSettings.HelperOn = true; theSettings.HelperType = 2; d.state = GameState::kRunning; },
         [](CKravonaDoc& d) { d.OnHelperOn(); }, false},
        {"new game in mode 1", [](CKravonaDoc&) { theSettings.HelperOn = true; theSettings.HelperType = 1; },
         [](CKravonaDoc& d) { d.OnNewGame(); }, false},
    };
    for (const Case& c : cases) {
        theSettings = Settings{};
        host.dialogsCreated = host.dialogsDestroyed = host.polls = 0;
        doc.OnNewDocument();
        c.prepare(doc);
        c.act(doc);
        EXPECT_EQ(host.dialogsCreated, c.starts ? 1 : 0) << c.what;
        EXPECT_EQ(host.dialogsDestroyed, host.dialogsCreated) << c.what;
    }
}

TEST_F(AutoplayTest, ModeCommandsSetTheModeAndMarks)
{
    doc.OnHelperAlwaysReach();
    EXPECT_EQ(theSettings.HelperType, 1);
    CCmdUI reach;
    doc.OnUpdateHelperAlwaysReach(reach);
    EXPECT_TRUE(reach.radio);
    doc.OnHelperSimulate();
    EXPECT_EQ(theSettings.HelperType, 0);
    doc.OnHelperExtremelyFast();
    EXPECT_EQ(theSettings.HelperType, 2);
    EXPECT_FALSE(theSettings.HelperOn);
    doc.OnHelperOn();  // the game is over: switched on, no run
    EXPECT_TRUE(theSettings.HelperOn);
    EXPECT_EQ(host.dialogsCreated, 0);
}

// Display points: interval 0 paints every move and polls after every
// placement; interval N paints and polls after every N-th placement only.
TEST_F(AutoplayTest, FastRunShowsTheBoardAtItsDisplayPoints)
{
    theSettings.HelperOn = true;
    theSettings.HelperType = 2;

    theSettings.QuickPlayShowInterval = 0;
    host.abortAtPoll = 1;
    Start(5, 0);
    doc.FastPlayRun();
    EXPECT_EQ(Placements(), 1);
    EXPECT_EQ(host.paints, 26 + 1);  // 2 turns, 2 shifts, 22 rows, then the board after the placement
    EXPECT_EQ(host.polls, 1);

    for (int interval : {1, 50}) {
        theSettings.HelperOn = true;
        theSettings.QuickPlayShowInterval = interval;
        host.paints = host.polls = 0;
        host.abortAtPoll = 3;
        Start(5, 0);
        doc.lineStats = LineStats{};
        doc.FastPlayRun();
        EXPECT_EQ(Placements(), 3 * interval) << interval;
        EXPECT_EQ(host.paints, 3) << interval;
        EXPECT_EQ(host.polls, 3) << interval;
    }
}

// An abort switches the player off and leaves the game running; a game that
// ends between display points ends the run without a final paint or poll.
TEST_F(AutoplayTest, FastRunEndsOnAbortOrGameOver)
{
    theSettings.HelperOn = true;
    theSettings.HelperType = 2;
    host.abortAtPoll = 2;
    Start(3, 3);
    doc.FastPlayRun();
    EXPECT_FALSE(theSettings.HelperOn);
    EXPECT_EQ(doc.state, GameState::kRunning);
    EXPECT_EQ(Placements(), 2);
    EXPECT_EQ(host.dialogsDestroyed, host.dialogsCreated);

    // A 4 x 4 board of S pieces only fills up within a few placements.
    theSettings = Settings{};
    theSettings.HelperOn = true;
    theSettings.HelperType = 2;
    theSettings.QuickPlayShowInterval = 50;
    for (int t = 0; t < 7; ++t)
        theSettings.ShapeDisable[t] = t != 1;
    host.paints = host.polls = 0;
    host.abortAtPoll = 0;
    Start(1, 1, 4, 4);
    doc.lineStats = LineStats{};
    doc.FastPlayRun();
    EXPECT_EQ(doc.state, GameState::kOver);
    EXPECT_LT(Placements(), 50);
    EXPECT_EQ(host.paints, 0);
    EXPECT_EQ(host.polls, 0);
    EXPECT_TRUE(theSettings.HelperOn);
    EXPECT_GE(host.updates, Placements());  // each gravity step still asked for a repaint
}

}  // namespace
