#pragma once
#include <cstdint>
#include <vector>

#include "engine/board.h"
#include "engine/commands.h"
#include "engine/doc_host.h"

using GameState = int32_t;
inline constexpr GameState kGameRunning = 0;
inline constexpr GameState kGameOver = 1;  // also the state before the first game
inline constexpr GameState kGamePaused = 2;

struct LineStats {
    int32_t placements[5];  // locks by the number of rows they cleared
    int32_t rowsRaised;     // garbage rows added
};

// Locked pieces in all.
inline int32_t TotalPlacements(const LineStats& stats)
{
    int32_t n = 0;
    for (int32_t v : stats.placements)
        n += v;
    return n;
}

// Rows cleared in all: each lock counts the rows it cleared.
inline int32_t TotalRowsCleared(const LineStats& stats)
{
    int32_t n = 0;
    for (int32_t k = 1; k <= 4; ++k)
        n += k * stats.placements[k];
    return n;
}

// Ticks since the program started; never reset.
extern int32_t tickCount;

// The game document: the live board, the game state and statistics, the
// tick, and the commands of the game. Its members live with their subsystem:
// the game here in engine/, evaluator commands in ai/, automatic play in
// autoplay/, the external driving in external/, and the handlers that open
// dialogs or touch the window in app/.
class CKravonaDoc {
public:
    GameState state = kGameOver;
    CBoard board{};
    LineStats lineStats{};

    // The shell's services; null means the headless host of autoplay/.
    IDocHost* host = nullptr;
    IDocHost& Host();

    // Views, in the order they were added.
    void AddView(IDocView* view);
    void RemoveView(IDocView* view);
    const std::vector<IDocView*>& Views() const { return views_; }
    void UpdateAllViews();

    // The game (engine/kravona_doc.cpp).
    bool OnNewDocument();
    void OnNewGame();
    void OnEndGame();
    void OnPauseGame();
    void OnAddRow();
    void OnRemoveRow();
    void OnUpdateGameStarted(CCmdUI& ui) const;
    void OnUpdateRowCommands(CCmdUI& ui) const;
    void Tick();
    void GravityStep();

    // Evaluator commands (ai/evaluator_commands.cpp).
    void OnEvaluatorStandard();
    void OnEvaluatorOrvane();
    void OnEvaluatorOrvaneAttack();
    void OnUpdateEvaluatorStandard(CCmdUI& ui) const;
    void OnUpdateEvaluatorOrvane(CCmdUI& ui) const;
    void OnUpdateEvaluatorOrvaneAttack(CCmdUI& ui) const;

    // Automatic play (autoplay/).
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

    // The external client driving (external/).
    void ExternalClientDriver();

    // The shell's part (app/): keys, dialogs, window fitting.
    void OnKey(uint32_t key, uint32_t repeatCount, uint32_t flags);
    void OnKeySettings();
    void OnGameOptions();
    void OnUpdateGameOptions(CCmdUI& ui) const;
    void GetViewSize(int& cx, int& cy) const;
    void FitWindow();

private:
    std::vector<IDocView*> views_;
};
