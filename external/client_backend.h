// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

#include "external/capture_image.h"
#include "external/window_search.h"

// The windowing system as the driving loop uses it. One object lives for one
// run of the command; its destructor releases whatever it holds.
class IClientWindowBackend : public IWindowTree {
public:
    // A top-level window with this title, of any class; 0 when none.
    virtual WindowId FindTopLevelWindow(const std::string& title) = 0;
    // Restore (un-minimise, map), raise and give it the input focus.
    virtual void RestoreAndActivate(WindowId window) = 0;
    // 640 x 480 from the top-left corner of the window's client area; parts
    // the window does not cover read black. False when nothing could be read
    // (the image is then all black).
    virtual bool Capture(WindowId window, CaptureImage& image) = 0;
    // One key press (no release) with a Windows virtual-key code.
    virtual void PostKey(WindowId window, int virtualKey) = 0;
};
