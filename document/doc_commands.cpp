// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/kravona_doc.h"
#include "engine/settings.h"

// The automatic player's switch and modes. Only these commands and a new
// game start the extremely fast run.

void CKravonaDoc::OnHelperOn()
{
    // Flipped first, so the test below sees the new value and switching the player off never
    // starts a run.
    theSettings.HelperOn = !theSettings.HelperOn;
    if (theSettings.HelperOn && HelperMode(theSettings) == AutoPlayMode::kExtremelyFast && state == GameState::kRunning)
        FastPlayRun();
}

// Stores the mode and nothing more; unlike OnHelperExtremelyFast, it does not look at the game's
// state.
void CKravonaDoc::OnHelperSimulate() { SetHelperMode(theSettings, AutoPlayMode::kSimulate); }

void CKravonaDoc::OnHelperAlwaysReach() { SetHelperMode(theSettings, AutoPlayMode::kAlwaysReach); }

// With no game running or the player off, only the mode is stored. OnHelperOn then starts the run
// when the player is switched on during a running game.
void CKravonaDoc::OnHelperExtremelyFast()
{
    SetHelperMode(theSettings, AutoPlayMode::kExtremelyFast);
    if (state == GameState::kRunning && theSettings.HelperOn)
        FastPlayRun();
}

void CKravonaDoc::OnUpdateHelperOn(CCmdUI& ui) const { ui.SetCheck(theSettings.HelperOn); }

// The three radio handlers compare the same HelperMode value with three different modes, so at
// most one of them is marked.
void CKravonaDoc::OnUpdateHelperSimulate(CCmdUI& ui) const
{
    ui.SetRadio(HelperMode(theSettings) == AutoPlayMode::kSimulate);
}

void CKravonaDoc::OnUpdateHelperAlwaysReach(CCmdUI& ui) const
{
    ui.SetRadio(HelperMode(theSettings) == AutoPlayMode::kAlwaysReach);
}

void CKravonaDoc::OnUpdateHelperExtremelyFast(CCmdUI& ui) const
{
    ui.SetRadio(HelperMode(theSettings) == AutoPlayMode::kExtremelyFast);
}

// The evaluator kind the search uses. A stored kind outside 0 to 2 checks
// none of the three.

void CKravonaDoc::OnEvaluatorStandard() { SetEvaluatorKind(theSettings, EvaluatorKind::kStandard); }
// Choosing an evaluator only writes the setting: it starts no run, even in the extremely fast
// mode.
void CKravonaDoc::OnEvaluatorOrvane() { SetEvaluatorKind(theSettings, EvaluatorKind::kOrvane); }
void CKravonaDoc::OnEvaluatorOrvaneAttack() { SetEvaluatorKind(theSettings, EvaluatorKind::kOrvaneAttack); }

// Reads the setting afresh on each update, so the mark also follows a kind that was changed
// elsewhere.
void CKravonaDoc::OnUpdateEvaluatorStandard(CCmdUI& ui) const
{
    ui.SetCheck(StoresEvaluatorKind(theSettings, EvaluatorKind::kStandard));
}

void CKravonaDoc::OnUpdateEvaluatorOrvane(CCmdUI& ui) const
{
    ui.SetCheck(StoresEvaluatorKind(theSettings, EvaluatorKind::kOrvane));
}

void CKravonaDoc::OnUpdateEvaluatorOrvaneAttack(CCmdUI& ui) const
{
    ui.SetCheck(StoresEvaluatorKind(theSettings, EvaluatorKind::kOrvaneAttack));
}
