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

// Opens files by path and reads them under a size limit, turning away whatever is not a regular
// file. OpenRegular applies Refuse twice, to the path and then to the descriptor, and hands an
// open descriptor to its caller. ReadSmallFile builds on it: it passes the descriptor to ReadAll,
// closes it, and turns the outcome into a result and a short reason. Text is left empty on every
// failure.
bool Refuse(const struct stat& st, RegularFile& f)
{
    if (S_ISREG(st.st_mode))
        return false;
    f.notRegular = S_ISFIFO(st.st_mode)   ? "a FIFO"
                   : S_ISCHR(st.st_mode)  ? "a character device"
                   : S_ISBLK(st.st_mode)  ? "a block device"
                   : S_ISDIR(st.st_mode)  ? "a folder"
                   : S_ISSOCK(st.st_mode) ? "a socket"
                                          : "something else";
    f.folder = S_ISDIR(st.st_mode);
    return true;
}

}  // namespace

RegularFile OpenRegular(const std::string& path, int flags)
{
    RegularFile f;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        f.error = errno;
        return f;
    }
    if (Refuse(st, f))
        return f;
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        f.error = errno;
        return f;
    }
    // Either test can fail: Refuse fills in notRegular, while a failed fstat leaves it null and
    // only errno tells why. That errno is saved before close, which may change it.
    if (fstat(fd, &st) != 0 || Refuse(st, f)) {
        if (!f.notRegular)
            f.error = errno;
        close(fd);
        return f;
    }
    // Regular files ignore O_NONBLOCK; dropped so that nothing depends on it.
    const int status = fcntl(fd, F_GETFL);
    if (status >= 0)
        fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    f.fd = fd;
    return f;
}

SmallFileRead ReadAll(int fd, size_t limit, std::string& text, int& error)
{
    text.clear();
    struct stat st {};
    // A size already over the limit is rejected without reading. A size within it proves nothing,
    // so the loop below still counts.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > limit)
        return SmallFileRead::TooLarge;
    // The size may be 0 (files under /proc) or change while we read: read
    // until the end, but never more than one byte past the limit.
    char buffer[65536];
    for (;;) {
        // Asks for one byte beyond the limit so that a file of exactly `limit` bytes can be told
        // from a longer one. With a limit of 100 and 100 bytes held, want is 1: end of file means
        // Done, one more byte means TooLarge. want never reaches 0, which would look like the end
        // of the file.
        const size_t want = std::min(sizeof buffer, limit + 1 - text.size());
        const ssize_t n = read(fd, buffer, want);
        // A signal interrupted the read before any data came; nothing is lost by trying again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            text.clear();
            return SmallFileRead::CannotRead;
        }
        if (n == 0)
            return SmallFileRead::Done;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > limit) {
            text.clear();
            return SmallFileRead::TooLarge;
        }
    }
}

SmallFileRead ReadSmallFile(const std::string& path, size_t limit, std::string& text, std::string& reason)
{
    text.clear();
    const RegularFile f = OpenRegular(path, O_RDONLY);
    if (f.notRegular) {
        reason = std::string(f.notRegular) + ", not a regular file";
        // A folder is reported as CannotOpen, like a missing file; NotRegular is kept for FIFOs,
        // devices and the like.
        return f.folder ? SmallFileRead::CannotOpen : SmallFileRead::NotRegular;
    }
    if (f.fd < 0) {
        reason = std::strerror(f.error);
        return SmallFileRead::CannotOpen;
    }
    int error = 0;
    SmallFileRead result = ReadAll(f.fd, limit, text, error);
    close(f.fd);
    if (result == SmallFileRead::TooLarge)
        reason = "larger than " + std::to_string(limit) + " bytes";
    if (result == SmallFileRead::CannotRead) {
        // The reason keeps the read error's text, though the result is folded into CannotOpen.
        reason = std::strerror(error);
        result = SmallFileRead::CannotOpen;
    }
    return result;
}

}  // namespace krv
