// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace krv {

namespace {

SmallFileRead NotRegular(const struct stat& st, std::string& reason)
{
    const char* what = S_ISFIFO(st.st_mode)  ? "a FIFO"
                       : S_ISCHR(st.st_mode) ? "a character device"
                       : S_ISBLK(st.st_mode) ? "a block device"
                       : S_ISDIR(st.st_mode) ? "a folder"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : nullptr;
    reason = what ? std::string(what) + ", not a regular file" : "not a regular file";
    return S_ISDIR(st.st_mode) ? SmallFileRead::CannotOpen : SmallFileRead::NotRegular;
}

}  // namespace

SmallFileRead ReadSmallFile(const std::string& path, size_t limit, std::string& text, std::string& reason)
{
    text.clear();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return SmallFileRead::CannotOpen;
    }
    if (!S_ISREG(st.st_mode))
        return NotRegular(st, reason);
    // Non-blocking and checked again in case the name was swapped for a FIFO since.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return SmallFileRead::CannotOpen;
    }
    SmallFileRead result = SmallFileRead::Done;
    if (fstat(fd, &st) != 0) {
        reason = std::strerror(errno);
        result = SmallFileRead::CannotOpen;
    } else if (!S_ISREG(st.st_mode)) {
        result = NotRegular(st, reason);
    } else if (static_cast<unsigned long long>(st.st_size) > limit) {
        result = SmallFileRead::TooLarge;
    } else {
        // The size may be 0 (files under /proc) or change while we read: read
        // until the end, but never more than one byte past the limit.
        char buffer[4096];
        for (;;) {
            const size_t want = std::min(sizeof buffer, limit + 1 - text.size());
            const ssize_t n = read(fd, buffer, want);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                reason = std::strerror(errno);
                result = SmallFileRead::CannotOpen;
                break;
            }
            if (n == 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
            if (text.size() > limit) {
                result = SmallFileRead::TooLarge;
                break;
            }
        }
    }
    close(fd);
    if (result == SmallFileRead::TooLarge)
        reason = "larger than " + std::to_string(limit) + " bytes";
    if (result != SmallFileRead::Done)
        text.clear();
    return result;
}

}  // namespace krv
