// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile_store.h"

namespace krv {

// Keeps integers in a map keyed by section and name; reading a missing key does not add it, and
// writing an unchanged value still counts as a write.
int MemoryProfileStore::GetProfileInt(const std::string& section, const std::string& name, int defaultValue)
{
    auto it = values.find({section, name});
    return it == values.end() ? defaultValue : it->second;
}

bool MemoryProfileStore::WriteProfileInt(const std::string& section, const std::string& name, int value)
{
    values[{section, name}] = value;
    ++writes;
    return true;
}

}  // namespace krv
