// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

#include <ctime>

namespace krv {
namespace {
// Gives calendar time in seconds: this thread's fixed value while one is set, even 0, otherwise
// the system's.
thread_local std::optional<int64_t> fixedClock;
}

int64_t CalendarTime()
{
    if (fixedClock)
        return *fixedClock;
    return static_cast<int64_t>(std::time(nullptr));
}

void SetFixedClock(std::optional<int64_t> seconds) { fixedClock = seconds; }

}  // namespace krv
