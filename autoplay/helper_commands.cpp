/*
 * Switches the automatic player on and off, stores its mode in theSettings.HelperType and sets the
 * check and radio marks to match. Switching on in mode 2, or choosing mode 2 while it is on,
 * starts the fast run at once if a game is running. Modes 0 and 1 are only stored.
 */
#include "engine/kravona_doc.h"
#include "engine/settings.h"

// The automatic player's switch and modes. Only these commands and a new
// game start the extremely fast run.

void CKravonaDoc::OnHelperOn()
{
    // Flipped before the test, so switching off starts no run.
    theSettings.HelperOn = !theSettings.HelperOn;
    if (theSettings.HelperOn && theSettings.HelperType == 2 && state == kGameRunning)
        FastPlayRun();
}

void CKravonaDoc::OnHelperSimulate() { theSettings.HelperType = 0; }

void CKravonaDoc::OnHelperAlwaysReach() { theSettings.HelperType = 1; }

void CKravonaDoc::OnHelperExtremelyFast()
{
    theSettings.HelperType = 2;
    if (state == kGameRunning && theSettings.HelperOn)
        FastPlayRun();
}

void CKravonaDoc::OnUpdateHelperOn(CCmdUI& ui) const { ui.SetCheck(theSettings.HelperOn); }

void CKravonaDoc::OnUpdateHelperSimulate(CCmdUI& ui) const { ui.SetRadio(theSettings.HelperType == 0); }

void CKravonaDoc::OnUpdateHelperAlwaysReach(CCmdUI& ui) const { ui.SetRadio(theSettings.HelperType == 1); }

void CKravonaDoc::OnUpdateHelperExtremelyFast(CCmdUI& ui) const { ui.SetRadio(theSettings.HelperType == 2); }
