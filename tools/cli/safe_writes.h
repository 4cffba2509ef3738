// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <string>

// Files the tool writes because a user named them: regular files only (the
// reading half is in safe_files.h). A FIFO would block, a device would be
// replaced by a rename, and a folder cannot be written. Refusals throw
// UsageError ("OPTION: PATH: why"), failed writes RunFailure.

// Where a write to `path` lands: the regular file itself or a symlink's
// regular target (as a path without symlinks), or a new file in an existing
// folder.
std::string RegularOutputPath(const std::string& option, const std::string& path);

// Writes `text` to PATH.part beside the file RegularOutputPath gives and
// renames it over that file, so an interrupted write never leaves half a
// file and nothing but a regular file is replaced.
void WriteFileAtomically(const std::string& option, const std::string& path, const std::string& text);

// A regular file opened for appending, every write checked.
class AppendFile {
public:
    // With startEmpty, what the file held is cut once it is known to be a regular file.
    AppendFile(const std::string& option, const std::string& path, bool startEmpty = false);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    void Write(const std::string& text);
    void Close();

private:
    std::string option_, path_;
    int fd_ = -1;
};
