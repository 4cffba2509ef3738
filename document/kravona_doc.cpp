// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/kravona_doc.h"

#include <algorithm>

#include "autoplay/automatic_play.h"
#include "autoplay/headless_host.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/random.h"

// Tick counts on even while no game runs, so the first gravity step of a new game can come
// anywhere from one to GameSpeed ticks after its start.
int32_t tickCount = 0;

namespace {

AutoPlayTarget AutoPlayOn(CKravonaDoc& doc) { return {doc, doc.Host(), doc.Views(), &doc.placementObserver}; }

}  // namespace

IDocHost& CKravonaDoc::Host()
{
    // One fallback host per thread, so documents used on different threads do not share it.
    static thread_local HeadlessHost headless;
    return host ? *host : headless;
}

void CKravonaDoc::AddView(IDocView* view) { views_.push_back(view); }

// Drops every entry equal to `view`; a view that was not added leaves the list as it was.
void CKravonaDoc::RemoveView(IDocView* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }

void CKravonaDoc::UpdateAllViews() { UpdateViews(views_); }

bool CKravonaDoc::OnNewDocument()
{
    state = GameState::kOver;
    board.Reset();
    lineStats = LineStats{};
    return true;
}

void CKravonaDoc::OnNewGame()
{
    state = GameState::kRunning;
    // Seeding comes before Reset, because Reset already draws the current and the next piece.
    krv::Srand(static_cast<uint32_t>(krv::CalendarTime()));
    board.Reset();
    lineStats = LineStats{};
    // This mode is started here and not from Tick, which returns early for it.
    if (theSettings.HelperOn && HelperMode(theSettings) == AutoPlayMode::kExtremelyFast)
        FastPlayRun();
}

void CKravonaDoc::OnEndGame() { state = GameState::kOver; }

void CKravonaDoc::OnPauseGame()
{
    // A game that is over matches neither branch, so pausing cannot revive it.
    if (state == GameState::kRunning)
        state = GameState::kPaused;
    else if (state == GameState::kPaused)
        state = GameState::kRunning;
}

void CKravonaDoc::OnAddRow()
{
    board.AddGarbageRow();
    ++lineStats.rowsRaised;
}

void CKravonaDoc::OnRemoveRow() { board.RemoveBottomRow(); }

void CKravonaDoc::OnUpdateGameStarted(CCmdUI& ui) const { ui.Enable(state != GameState::kOver); }

void CKravonaDoc::OnUpdateRowCommands(CCmdUI& ui) const { ui.Enable(state == GameState::kRunning); }

void CKravonaDoc::OnUpdateGameOptions(CCmdUI& ui) const { ui.Enable(state == GameState::kOver); }

void CKravonaDoc::Tick()
{
    // Added as unsigned because signed overflow is undefined; past the largest value the count
    // wraps to negative.
    tickCount = static_cast<int32_t>(static_cast<uint32_t>(tickCount) + 1u);
    if (state != GameState::kRunning)
        return;
    const Settings& s = theSettings;
    const AutoPlayMode mode = HelperMode(s);
    if (s.HelperOn && mode == AutoPlayMode::kExtremelyFast)
        return;
    bool holdGravity = false;
    // The remainder is taken before HelperOn is looked at, so HelperSpeed must be nonzero even
    // with the helper off. With HelperSpeed 3 and GameSpeed 10, steering falls on ticks 3, 6 and 9
    // and gravity on tick 10.
    if (tickCount % s.HelperSpeed == 0 && s.HelperOn &&
        (mode == AutoPlayMode::kSimulate || mode == AutoPlayMode::kAlwaysReach)) {
        const bool shiftedOrRotated = SteeringStep();
        // Only kAlwaysReach lets a steering move hold back gravity. The held step is not made up
        // later; the piece waits for the next multiple of GameSpeed.
        holdGravity = mode == AutoPlayMode::kAlwaysReach && shiftedOrRotated;
    }
    if (!holdGravity && tickCount % s.GameSpeed == 0)
        GravityStep();
    UpdateAllViews();
}

void CKravonaDoc::GravityStep()
{
    ApplyGravity(*this);
    UpdateAllViews();
}

bool CKravonaDoc::SteeringStep() { return autoplay::SteeringStep(board); }

void CKravonaDoc::ArriveAtOnce() { autoplay::ArriveAtOnce(AutoPlayOn(*this)); }

void CKravonaDoc::RepaintViewsNow() { autoplay::RepaintViewsNow(views_); }

void CKravonaDoc::FastPlayRun() { autoplay::FastPlayRun(AutoPlayOn(*this)); }

void CKravonaDoc::ExternalClientDriver()
{
    if (openClientBackend)
        DriveExternalClient(Host(), views_, captureView, openClientBackend);
}
