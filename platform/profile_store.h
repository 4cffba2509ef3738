// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <map>
#include <string>
#include <utility>

namespace krv {

// Integer values by section and value name, with the semantics of the
// platform's profile integers: a missing value reads as the given default.
class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual int GetProfileInt(const std::string& section, const std::string& name, int defaultValue) = 0;
    virtual bool WriteProfileInt(const std::string& section, const std::string& name, int value) = 0;
};

// A store that lives in memory only; it counts its writes so that callers can
// see when the store was touched.
class MemoryProfileStore : public ProfileStore {
public:
    int GetProfileInt(const std::string& section, const std::string& name, int defaultValue) override;
    bool WriteProfileInt(const std::string& section, const std::string& name, int value) override;

    int writes = 0;
    std::map<std::pair<std::string, std::string>, int> values;
};

}  // namespace krv
