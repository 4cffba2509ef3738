// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/placement_search.h"
#include "autoplay/automatic_play.h"
#include "engine/settings.h"

namespace autoplay {

// The loop places a piece before it first looks at the state, so the game must be running on
// entry.
void FastPlayRun(const AutoPlayTarget& target)
{
    std::unique_ptr<IProgressDialog> dialog = target.host.CreateProgressDialog();
    dialog->CreateModeless();
    const bool showEachMove = theSettings.QuickPlayShowInterval == 0;
    int32_t placements = 0;
    for (;;) {
        ++placements;
        const PlacementRecord placed = PlaceOnce(target.game, [&] {
            if (showEachMove)
                RepaintViewsNow(target.views);
        });
        UpdateViews(target.views);
        if (target.placed && *target.placed)
            (*target.placed)(placed);
        // With an interval of 50 the views are repainted and an abort noticed only after
        // placements 50, 100 and so on; with 0, after each one.
        if (IsDisplayPoint(placements, theSettings.QuickPlayShowInterval)) {
            RepaintViewsNow(target.views);
            if (dialog->PollAbort()) {
                theSettings.HelperOn = false;
                break;
            }
        }
        // Checked last, so the placement that ends the game is still reported to the observer.
        if (target.game.state != GameState::kRunning)
            break;
    }
}

}  // namespace autoplay
