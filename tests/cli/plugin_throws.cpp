// SPDX-License-Identifier: GPL-3.0-or-later
// A plug-in written in C++ whose Evaluate lets an exception escape.
#include <stdexcept>

#include "kravona/plugin.h"

KRAVONA_EXPORT const char* GetName() { return "throws"; }

KRAVONA_EXPORT int32_t Evaluate(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t)
{
#if defined(FIXTURE_THROWS_STD)
    throw std::runtime_error("thrown inside the plug-in");
#else
    throw 42;
#endif
}
