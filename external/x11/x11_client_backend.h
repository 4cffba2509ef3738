// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <string>

#include "external/client_backend.h"

// The windowing system through Xlib, on a display connection of its own.
// Null with a message when no X11 display answers (for instance in a pure
// Wayland session).
std::unique_ptr<IClientWindowBackend> OpenX11ClientBackend(std::string& problem);
