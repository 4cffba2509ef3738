// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/placement_search.h"
#include "autoplay/automatic_play.h"
#include "autoplay/plan_moves.h"
#include "engine/settings.h"

// The turns and shifts of a plan are made without a fit test: the search
// tested each of them on this very board within the same call.

namespace autoplay {

bool SteeringStep(CBoard& board)
{
    const MovePlan plan = PlacementSearch(board);
    if (plan.rotationCode == 1 || plan.rotationCode == 2) {
        board.Rotate(false);
        return true;
    }
    if (plan.rotationCode == 3) {
        board.Rotate(true);
        return true;
    }
    if (plan.columnOffset < 0) {
        board.Move(kDirLeft);
        return true;
    }
    if (plan.columnOffset > 0) {
        board.Move(kDirRight);
        return true;
    }
    if (board.CanMove(kDirDown))
        board.Move(kDirDown);
    return false;
}

void ArriveAtOnce(const AutoPlayTarget& target)
{
    if (target.game.state != GameState::kRunning || !theSettings.HelperOn)
        return;
    CBoard& board = target.game.board;
    const MovePlan plan = PlacementSearch(board);
    CarryOutPlan(board, plan, [&target] {
        RepaintViewsNow(target.views);
        target.host.Sleep(10);
    });
    GravityStep(target);
}

void RepaintViewsNow(const std::vector<IDocView*>& views)
{
    for (IDocView* v : views)
        v->PaintNow();
}

}  // namespace autoplay
