/*
 * Drives a game from a periodic tick. While the game runs, Tick may let the helper steer the
 * piece, then applies gravity when the count reaches a multiple of GameSpeed, and asks the views
 * to redraw. GravityStep advances the board and turns its result into game state and statistics.
 * The new, end and pause commands set the state that Tick and the update handlers read, so ending
 * or pausing takes effect at the next tick.
 */
#include "engine/kravona_doc.h"

#include <algorithm>

#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/random.h"

int32_t tickCount = 0;

void CKravonaDoc::AddView(IDocView* view) { views_.push_back(view); }

void CKravonaDoc::RemoveView(IDocView* view) { views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end()); }

void CKravonaDoc::UpdateAllViews()
{
    for (IDocView* v : views_)
        v->OnUpdate();
}

bool CKravonaDoc::OnNewDocument()
{
    state = kGameOver;
    board.Reset();
    lineStats = LineStats{};
    return true;
}

void CKravonaDoc::OnNewGame()
{
    state = kGameRunning;
    // Has to precede Reset, which draws the first two pieces.
    krv::Srand(static_cast<uint32_t>(krv::CalendarTime()));
    board.Reset();
    lineStats = LineStats{};
    if (theSettings.HelperOn && theSettings.HelperType == 2)
        FastPlayRun();
}

void CKravonaDoc::OnEndGame() { state = kGameOver; }

void CKravonaDoc::OnPauseGame()
{
    if (state == kGameRunning)
        state = kGamePaused;
    else if (state == kGamePaused)
        state = kGameRunning;
}

void CKravonaDoc::OnAddRow()
{
    board.AddGarbageRow();
    ++lineStats.rowsRaised;
}

void CKravonaDoc::OnRemoveRow() { board.RemoveBottomRow(); }

void CKravonaDoc::OnUpdateGameStarted(CCmdUI& ui) const { ui.Enable(state != kGameOver); }

void CKravonaDoc::OnUpdateRowCommands(CCmdUI& ui) const { ui.Enable(state == kGameRunning); }

void CKravonaDoc::Tick()
{
    tickCount = static_cast<int32_t>(static_cast<uint32_t>(tickCount) + 1u);
    if (state != kGameRunning)
        return;
    const Settings& s = theSettings;
    // Type 2 plays through FastPlayRun, started in OnNewGame, so ticks leave its board alone.
    if (s.HelperOn && s.HelperType == 2)
        return;
    bool holdGravity = false;
    // HelperSpeed is used as a divisor even when the helper is off and must not be zero.
    if (tickCount % s.HelperSpeed == 0 && s.HelperOn && (s.HelperType == 0 || s.HelperType == 1)) {
        const bool shiftedOrRotated = SteeringStep();
        // Type 1 skips gravity on a tick that moved or turned the piece; type 0 lets it fall
        // regardless.
        holdGravity = s.HelperType == 1 && shiftedOrRotated;
    }
    if (!holdGravity && tickCount % s.GameSpeed == 0)
        GravityStep();
    UpdateAllViews();
}

void CKravonaDoc::GravityStep()
{
    int32_t rowsCleared = -1;
    if (!board.Advance(rowsCleared))
        state = kGameOver;
    // A change of width under a running game can make more than four rows
    // full at once; such a lock is not counted rather than written past the table.
    if (rowsCleared >= 0 && rowsCleared <= 4)
        ++lineStats.placements[rowsCleared];
    const int32_t keep = theSettings.KeepHeight;
    if (keep != 0) {
        // The top row of the lowest `keep` rows: lastRow 23 and keep 3 give row 21. If it is
        // empty, one garbage row is raised, at most one per step, so a low stack fills up
        // gradually.
        const int32_t row = board.lastRow - keep + 1;
        if (row >= 0 && row <= board.lastRow) {
            bool empty = true;
            for (int32_t c = 0; c < theSettings.Width && empty; ++c)
                empty = board.grid[row][c] == 0;
            if (empty) {
                board.AddGarbageRow();
                ++lineStats.rowsRaised;
            }
        }
    }
    UpdateAllViews();
}
