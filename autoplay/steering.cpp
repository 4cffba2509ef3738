#include "ai/placement_search.h"
#include "autoplay/plan_moves.h"
#include "engine/kravona_doc.h"
#include "engine/settings.h"

// The turns and shifts of a plan are made without a fit test: the search
// tested each of them on this very board within the same call.

bool CKravonaDoc::SteeringStep()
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

void CKravonaDoc::ArriveAtOnce()
{
    if (state != kGameRunning || !theSettings.HelperOn)
        return;
    const MovePlan plan = PlacementSearch(board);
    CarryOutPlan(board, plan, [this] {
        RepaintViewsNow();
        Host().Sleep(10);
    });
    GravityStep();
}

void CKravonaDoc::RepaintViewsNow()
{
    for (IDocView* v : Views())
        v->PaintNow();
}
