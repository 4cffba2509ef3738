// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <vector>

#include "autoplay/placement_step.h"
#include "engine/doc_host.h"
#include "engine/game.h"
#include "external/client_driver.h"

// What an update handler says of its command.
struct CCmdUI {
    bool enabled = true;
    bool checked = false;  // check mark
    bool radio = false;    // radio mark

    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on = true) { checked = on; }
    void SetRadio(bool on = true) { radio = on; }
};

// Ticks since the program started; never reset.
extern int32_t tickCount;

// The game document: the live game (board, state, statistics), the tick, and
// the commands of the game, the automatic player, the evaluators and the
// external driving. It drives the layers below it; the handlers that need
// the window (keys, dialogs, window fitting) are the shell's (app/doc_shell.h).
class CKravonaDoc : public LiveGame {
public:
    // The shell's services; null means the headless host of autoplay/.
    IDocHost* host = nullptr;
    IDocHost& Host();

    // How the external driving reaches the windowing system and where it
    // shows its captures; the desktop program sets both. Without an opener the
    // command does nothing.
    ClientBackendOpener openClientBackend;
    ICaptureView* captureView = nullptr;

    // Told of each placement of the extremely fast mode (kravona-cli's trace).
    PlacementObserver placementObserver;

    // Views, in the order they were added.
    void AddView(IDocView* view);
    void RemoveView(IDocView* view);
    const std::vector<IDocView*>& Views() const { return views_; }
    void UpdateAllViews();

    // The game.
    bool OnNewDocument();
    void OnNewGame();
    void OnEndGame();
    void OnPauseGame();
    void OnAddRow();
    void OnRemoveRow();
    void OnUpdateGameStarted(CCmdUI& ui) const;
    void OnUpdateRowCommands(CCmdUI& ui) const;
    // The options dialog itself is the shell's.
    void OnUpdateGameOptions(CCmdUI& ui) const;
    void Tick();
    void GravityStep();

    // Evaluator commands.
    void OnEvaluatorStandard();
    void OnEvaluatorOrvane();
    void OnEvaluatorOrvaneAttack();
    void OnUpdateEvaluatorStandard(CCmdUI& ui) const;
    void OnUpdateEvaluatorOrvane(CCmdUI& ui) const;
    void OnUpdateEvaluatorOrvaneAttack(CCmdUI& ui) const;

    // Automatic play (autoplay/ does the work).
    bool SteeringStep();
    void ArriveAtOnce();
    void RepaintViewsNow();
    void FastPlayRun();
    void OnHelperOn();
    void OnHelperSimulate();
    void OnHelperAlwaysReach();
    void OnHelperExtremelyFast();
    void OnUpdateHelperOn(CCmdUI& ui) const;
    void OnUpdateHelperSimulate(CCmdUI& ui) const;
    void OnUpdateHelperAlwaysReach(CCmdUI& ui) const;
    void OnUpdateHelperExtremelyFast(CCmdUI& ui) const;

    // The external client driving (external/ does the work).
    void ExternalClientDriver();

private:
    std::vector<IDocView*> views_;
};
