// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>

#include "document/kravona_doc.h"
#include "engine/settings.h"

class CKravonaView;

// The document's handlers that need the window: the game keys, the two
// dialogs that change settings, and fitting the window to the board. The
// view owns it; dialogs open over the view's window.
class CDocShell {
public:
    CDocShell(CKravonaDoc& doc, KeyBindings& keys, CKravonaView& view) : doc_(doc), keys_(keys), view_(view) {}

    void OnKey(uint32_t key, uint32_t repeatCount, uint32_t flags);
    void OnKeySettings();
    void OnGameOptions();
    void GetViewSize(int& cx, int& cy) const;
    void FitWindow();

private:
    CKravonaDoc& doc_;
    KeyBindings& keys_;
    CKravonaView& view_;
};
