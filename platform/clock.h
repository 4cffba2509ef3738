// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <optional>

namespace krv {

// Calendar time in seconds, as the C run-time's time() gives it. A new game
// seeds the generator with it.
int64_t CalendarTime();

// Tests and the headless tool fix what the clock reads on this thread;
// std::nullopt gives the real clock back.
void SetFixedClock(std::optional<int64_t> seconds);

}  // namespace krv
