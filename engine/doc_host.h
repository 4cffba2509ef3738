// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A view of the game document: the shell's window, or a test's recorder.
class IDocView {
public:
    virtual ~IDocView() = default;
    // Invalidate: the picture is redrawn with the next paint.
    virtual void OnUpdate() = 0;
    // Paint the whole view before returning.
    virtual void PaintNow() = 0;
};

// Asks every view to repaint with its next paint.
inline void UpdateViews(const std::vector<IDocView*>& views)
{
    for (IDocView* v : views)
        v->OnUpdate();
}

// The modeless abort dialog of the blocking loops. Creating it disables the
// main window; destroying it (the destructor) enables it again.
class IProgressDialog {
public:
    virtual ~IProgressDialog() = default;
    // Shows the dialog; false when it could not be created.
    virtual bool CreateModeless() = 0;
    // Processes pending events, then reports (once) whether an abort was asked for.
    virtual bool PollAbort() = 0;
};

// What the document asks of the shell it runs in. The desktop program
// implements it with Qt; the headless tool and the tests without a window.
class IDocHost {
public:
    virtual ~IDocHost() = default;
    virtual std::unique_ptr<IProgressDialog> CreateProgressDialog() = 0;
    virtual void Sleep(int milliseconds) = 0;
    // A warning box with the caption "Kravona" and an OK button.
    virtual void MessageBox(const std::string& text) = 0;
    // A value of the settings section read afresh from the store (for values
    // that are not part of Settings, such as "CheatOn"); without a store, the default.
    virtual int GetProfileInt(const std::string& name, int defaultValue)
    {
        (void)name;
        return defaultValue;
    }
};
