// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/doc_host.h"
#include "external/client_backend.h"

inline constexpr const char* kClientWindowTitle = "联众Falvek(网络版)";
inline constexpr const char* kStartButtonClass = "Button";
inline constexpr const char* kStartButtonTitle = "开始(F2)";
inline constexpr int kActivateWait = 300;

// Windows virtual-key codes of the keys the client takes.
inline constexpr int kVkRotate = 0x65;  // numeric keypad 5
inline constexpr int kVkLeft = 0x64;    // numeric keypad 4
inline constexpr int kVkRight = 0x66;   // numeric keypad 6
inline constexpr int kVkDrop = 0x20;    // space

// Pauses in milliseconds by SpeedIndex: after every key, and before a drop.
inline constexpr int KeyDelay[9] = {20, 18, 16, 13, 10, 10, 10, 10, 10};
inline constexpr int DropDelay[9] = {400, 360, 320, 280, 240, 200, 160, 120, 80};

// SpeedIndex brought into the tables' range (an edited settings file may
// hold anything).
int PaceIndex(int speedIndex);

// Opens the windowing system for one run; null with a message for the user
// when it cannot be reached.
using ClientBackendOpener = std::function<std::unique_ptr<IClientWindowBackend>(std::string& problem)>;

// Where the driving shows what it captured: the shell's view, at its top-left
// corner until its next paint (pixels 0xAARRGGBB, row by row).
class ICaptureView {
public:
    virtual ~ICaptureView() = default;
    virtual void ShowCapture(const uint32_t* pixels, int width, int height) = 0;
};

// The hidden command: when "CheatOn" is set, plays the other program's game
// with the automatic player until the progress dialog is aborted. Each
// capture is shown on `capture` when there is one; `views` are asked to
// repaint the own game at the end.
void DriveExternalClient(IDocHost& host, const std::vector<IDocView*>& views, ICaptureView* capture,
                         const ClientBackendOpener& openBackend);
