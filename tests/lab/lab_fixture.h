// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <fstream>
#include <string>

#include "tests/cli/cli_folder.h"

// Files of the test's own, written and named in its folder.
class LabFolder : public CliFolder {
protected:
    std::string File(const std::string& name) const { return (dir_ / name).string(); }

    std::string Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }
};
