// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Private copies of plug-in files, for ai/plugins.cpp and ai/plugin_instances.cpp.

// Copies `original` and the regular files beside it that share its stem
// into the new folder `folder`; the copy's path, or empty with the reason
// in whyNot. Only regular files are read, each at most a sane size.
std::string CopyWithCompanions(const std::string& original, const std::string& folder, std::string& whyNot);

// A copy of `original` with its companions in a new folder of the process's
// own copy folder; the copy's path, or empty with the reason in whyNot.
std::string MakePrivateCopy(const std::string& original, std::string& whyNot);
// Removes a copy MakePrivateCopy made, with its folder.
void RemovePrivateCopy(const std::string& copy);
