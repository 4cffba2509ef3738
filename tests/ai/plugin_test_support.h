#pragma once
#include <dlfcn.h>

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

// Whether the library at `path` is mapped into the process right now.
inline bool IsLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}
