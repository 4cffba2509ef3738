// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <dlfcn.h>
#include <link.h>

#include <filesystem>

#include <string>

#include "ai/plugins.h"
#include "evaluator_test_support.h"

// Every test starts and ends with empty slots.
class PluginFixture : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        ClearPluginSlots();
    }
    void TearDown() override
    {
        ClearPluginSlots();
        SettingsFixture::TearDown();
    }
};

// Whether the plug-in file at `path` is mapped into the process right now:
// the file itself, or a private copy the loader made of it (same name, in
// the process's copy folder).
inline bool IsLoaded(const std::string& path)
{
    struct Search {
        std::string path, copies, name;
        bool found = false;
    } search{path, PluginCopyFolder(), std::filesystem::path(path).filename().string()};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const std::string loaded = info->dlpi_name ? info->dlpi_name : "";
            s->found = s->found || loaded == s->path ||
                       (!s->copies.empty() && loaded.rfind(s->copies + "/", 0) == 0 &&
                        std::filesystem::path(loaded).filename() == s->name);
            return 0;
        },
        &search);
    return search.found;
}
