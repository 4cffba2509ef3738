// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>

namespace krv {

// Files a user names (settings, weights, run files, checkpoints) are read
// only when they are regular files. Reading a FIFO would wait for a writer
// for ever, a device such as /dev/zero never ends, and opening one can act
// on it: such files are refused before open(), and again on the descriptor,
// which is opened non-blocking so that a file swapped in between cannot
// block it either. Every reader of the program and its tools opens through
// OpenRegular.

// An open regular file, or why there is none: `notRegular` says what is
// there instead ("a FIFO", "a folder"), else `error` is the errno of the
// failure.
struct RegularFile {
    int fd = -1;
    int error = 0;
    const char* notRegular = nullptr;
    bool folder = false;
};

// Opens a regular file with flags such as O_RDONLY or O_RDWR | O_APPEND
// (O_CLOEXEC and O_NOCTTY are added); the caller closes fd.
RegularFile OpenRegular(const std::string& path, int flags);

enum class SmallFileRead {
    Done,
    CannotOpen,  // missing, a folder, no permission
    NotRegular,  // a FIFO, a device or a socket: never read, never waited on
    TooLarge,    // more than the limit
    CannotRead,  // a read failed (ReadAll only; ReadSmallFile says CannotOpen)
};

// The rest of an open file, up to `limit` bytes: Done, TooLarge or
// CannotRead (errno in `error`). Never holds more than one byte past the
// limit, whatever the file's size says or becomes while it is read.
SmallFileRead ReadAll(int fd, size_t limit, std::string& text, int& error);

// A small text file (a settings or weights file) read whole, at most
// `limit` bytes; `reason` says why not, in a few words ("a FIFO, not a
// regular file").
SmallFileRead ReadSmallFile(const std::string& path, size_t limit, std::string& text, std::string& reason);

}  // namespace krv
