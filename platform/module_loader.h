// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>
#include <vector>

namespace krv {

// The folder of the running executable, with a trailing '/', from /proc/self/exe.
std::string ExecutableDirectory();

// Entries of a folder whose names end in ".dll" in any case, as full paths,
// in name order (letters compared without regard to case). Directories that
// match are listed too, as the platform's file search lists them; opening
// them simply fails. A folder that cannot be listed (missing, unreadable, not
// a folder) gives an empty list, with opendir's errno in `error` when given
// (0 when it was listed).
std::vector<std::string> FindDllFiles(const std::string& folder, int* error = nullptr);

// Shared-library loading; a null handle means the file could not be loaded,
// and the reason then goes to `error` when given. Only regular files whose
// ELF program headers' load segments lie within the file reach the loader;
// anything else is refused before it is opened.
void* OpenModule(const std::string& path, std::string* error = nullptr);
void* ModuleSymbol(void* module, const char* name);
void CloseModule(void* module);
// Whether the library at `path` is mapped into the process right now.
bool IsModuleLoaded(const std::string& path);

}  // namespace krv
