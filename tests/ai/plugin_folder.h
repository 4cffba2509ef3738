// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <filesystem>
#include <string>

// A fresh folder of plug-in files for one test, removed afterwards. Files
// are copies of the libraries the test suite built, under the names the test
// chooses, so that each test decides the listing order.
class PluginFolder {
public:
    PluginFolder();
    ~PluginFolder();
    PluginFolder(const PluginFolder&) = delete;
    PluginFolder& operator=(const PluginFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Copies the built library `library` (a full path) in as `fileName`.
    std::string AddLibrary(const std::string& library, const std::string& fileName);
    // Copies the test fixture `fixture` (its name without ".dll") in.
    std::string AddFixture(const std::string& fixture, const std::string& fileName);
    std::string AddFile(const std::string& fileName, const std::string& contents);
    std::string AddDirectory(const std::string& name);

private:
    std::string path_;
};
