// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstddef>
#include <string>

namespace krv {

enum class SmallFileRead {
    Done,
    CannotOpen,  // missing, a folder, no permission
    NotRegular,  // a FIFO, a device or a socket: never read, never waited on
    TooLarge,    // more than the limit
};

// A small text file (a settings or weights file) read whole. Reading a FIFO
// would wait for a writer for ever and a device such as /dev/zero never
// ends, so only regular files of at most `limit` bytes are read; `reason`
// says why not, in a few words ("a FIFO, not a regular file").
SmallFileRead ReadSmallFile(const std::string& path, size_t limit, std::string& text, std::string& reason);

}  // namespace krv
