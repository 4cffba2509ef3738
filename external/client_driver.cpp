// SPDX-License-Identifier: GPL-3.0-or-later
#include "external/client_driver.h"

#include <algorithm>
#include <optional>

#include "ai/placement_search.h"
#include "engine/settings.h"
#include "external/board_reader.h"

namespace {

int ChooseKey(const MovePlan& plan)
{
    if (plan.rotationCode != 0)
        return kVkRotate;
    if (plan.columnOffset < 0)
        return kVkLeft;
    if (plan.columnOffset > 0)
        return kVkRight;
    return kVkDrop;
}

void UseClientBoardSize()
{
    theSettings.Width = kClientColumns;
    theSettings.Height = kClientRows;
    // The bottom-rows rule may not ask for more rows than the board has.
    theSettings.KeepHeight = std::min(theSettings.KeepHeight, theSettings.Height);
}

// Capture, read, answer each new situation with one key; until the abort or
// a preview the reader does not understand.
void DriveLoop(IDocHost& host, ICaptureView* capture, IClientWindowBackend& backend, WindowId client,
               WindowId button)
{
    CBoard reading{};
    reading.SetDimensions();
    std::optional<CBoard> previous;
    CaptureImage image;

    std::unique_ptr<IProgressDialog> dialog = host.CreateProgressDialog();
    dialog->CreateModeless();
    while (!dialog->PollAbort()) {
        backend.Capture(client, image);
        const int result = ExternalBoardReader(reading, image);
        if (capture)
            capture->ShowCapture(image.Pixels(), kCaptureWidth, kCaptureHeight);
        if (result == kReadUnknownPreview) {
            host.MessageBox(kUnknownPreviewMessage);
            break;
        }
        if (result != kReadComplete)
            continue;
        if (previous && SamePieceReading(reading, *previous))
            continue;
        previous = reading;

        const int key = ChooseKey(PlacementSearch(reading));
        if (key == kVkDrop)
            host.Sleep(DropDelay[PaceIndex(theSettings.SpeedIndex)]);
        backend.PostKey(button, key);
        host.Sleep(KeyDelay[PaceIndex(theSettings.SpeedIndex)]);
    }
}

}  // namespace

int PaceIndex(int speedIndex) { return std::clamp(speedIndex, 0, 8); }

void DriveExternalClient(IDocHost& host, const std::vector<IDocView*>& views, ICaptureView* capture,
                         const ClientBackendOpener& openBackend)
{
    if (host.GetProfileInt("CheatOn", 0) == 0)
        return;
    UseClientBoardSize();

    std::string problem;
    std::unique_ptr<IClientWindowBackend> backend = openBackend(problem);
    if (!backend) {
        host.MessageBox(problem);
        return;
    }
    const WindowId client = backend->FindTopLevelWindow(kClientWindowTitle);
    if (client == 0) {
        host.MessageBox("Failed to find window!");
        return;
    }
    backend->RestoreAndActivate(client);
    host.Sleep(kActivateWait);

    const WindowId button = FindDescendantWindow(*backend, client, 0, kStartButtonClass, kStartButtonTitle);
    if (button == 0)
        host.MessageBox("failed to find subwindow.");
    else
        DriveLoop(host, capture, *backend, client, button);

    backend.reset();
    UpdateViews(views);
}
