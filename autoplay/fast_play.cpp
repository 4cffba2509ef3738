#include "ai/placement_search.h"
#include "autoplay/plan_moves.h"
#include "engine/kravona_doc.h"
#include "engine/settings.h"

void CKravonaDoc::FastPlayRun()
{
    std::unique_ptr<IProgressDialog> dialog = Host().CreateProgressDialog();
    dialog->CreateModeless();
    const bool showEachMove = theSettings.QuickPlayShowInterval == 0;
    int32_t placements = 0;
    for (;;) {
        const MovePlan plan = PlacementSearch(board);
        ++placements;
        CarryOutPlan(board, plan, [&] {
            if (showEachMove)
                RepaintViewsNow();
        });
        GravityStep();
        const int32_t interval = theSettings.QuickPlayShowInterval;
        if (interval == 0 || placements % interval == 0) {
            RepaintViewsNow();
            if (dialog->PollAbort()) {
                theSettings.HelperOn = false;
                break;
            }
        }
        if (state != kGameRunning)
            break;
    }
}
