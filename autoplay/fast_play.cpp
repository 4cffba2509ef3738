// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/placement_search.h"
#include "autoplay/automatic_play.h"
#include "autoplay/plan_moves.h"
#include "engine/settings.h"

namespace autoplay {

void FastPlayRun(const AutoPlayTarget& target)
{
    std::unique_ptr<IProgressDialog> dialog = target.host.CreateProgressDialog();
    dialog->CreateModeless();
    const bool showEachMove = theSettings.QuickPlayShowInterval == 0;
    int32_t placements = 0;
    for (;;) {
        const MovePlan plan = PlacementSearch(target.game.board);
        ++placements;
        CarryOutPlan(target.game.board, plan, [&] {
            if (showEachMove)
                RepaintViewsNow(target.views);
        });
        GravityStep(target);
        const int32_t interval = theSettings.QuickPlayShowInterval;
        if (interval == 0 || placements % interval == 0) {
            RepaintViewsNow(target.views);
            if (dialog->PollAbort()) {
                theSettings.HelperOn = false;
                break;
            }
        }
        if (target.game.state != GameState::kRunning)
            break;
    }
}

}  // namespace autoplay
