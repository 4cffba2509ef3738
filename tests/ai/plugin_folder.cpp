// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin_folder.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

// Gives a test a directory of its own under the system's temporary path and fills it on request.
// The constructor has mkdtemp turn the six X characters into a unique name inside pattern, so
// path_ is taken from it only afterwards. The Add methods build on path_ and return the full path
// of what they made, which is good only until the destructor deletes the directory.
PluginFolder::PluginFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kravona-plugins-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder for " + pattern);
    path_ = pattern;
}

PluginFolder::~PluginFolder()
{
    std::error_code ignored;
    // The error_code overload reports a failed removal there instead of throwing out of the
    // destructor.
    fs::remove_all(path_, ignored);
}

std::string PluginFolder::AddLibrary(const std::string& library, const std::string& fileName)
{
    const fs::path to = fs::path(path_) / fileName;
    // Throws if fileName is already in the folder, so a test has to remove the old file before
    // reusing its name.
    fs::copy_file(library, to);
    return to.string();
}

std::string PluginFolder::AddFixture(const std::string& fixture, const std::string& fileName)
{
    return AddLibrary(std::string(KRAVONA_FIXTURE_DIR) + "/" + fixture + ".dll", fileName);
}

std::string PluginFolder::AddFile(const std::string& fileName, const std::string& contents)
{
    const fs::path to = fs::path(path_) / fileName;
    std::ofstream(to, std::ios::binary) << contents;
    return to.string();
}

std::string PluginFolder::AddDirectory(const std::string& name)
{
    const fs::path to = fs::path(path_) / name;
    fs::create_directory(to);
    return to.string();
}
