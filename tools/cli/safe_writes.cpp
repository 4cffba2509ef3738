// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/safe_writes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tools/cli/cli_options.h"

namespace {

// Resolves an output path the user named, then writes to it in one of two ways: whole, through a
// temporary file and a rename, or piece by piece through an append descriptor. Both ways start
// with RegularOutputPath and send their bytes through WriteAll. Error numbers are saved before any
// cleanup call can change errno.
std::string Why(int error) { return std::strerror(error); }

// Callers have already ruled out a regular file. The last line covers kinds without a wording
// here, such as a symlink seen by lstat.
std::string NotRegular(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO, not a regular file";
    if (S_ISCHR(mode))
        return "a character device, not a regular file";
    if (S_ISBLK(mode))
        return "a block device, not a regular file";
    if (S_ISDIR(mode))
        return "a folder, not a regular file";
    if (S_ISSOCK(mode))
        return "a socket, not a regular file";
    return "not a regular file";
}

// An empty result means failure, with the reason in errno. Given a null buffer, realpath allocates
// the result, so it is freed here.
std::string RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out(real);
    std::free(real);
    return out;
}

// Goes on after short writes: if 4 of 10 bytes are taken, the next call offers the 6 from offset
// 4. Empty text succeeds without a write, and error is set only on failure.
bool WriteAll(int fd, const std::string& text, int& error)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A return of 0 sets no errno, so a full device is reported in its place.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string RegularOutputPath(const std::string& option, const std::string& path)
{
    namespace fs = std::filesystem;
    struct stat st {};
    // lstat does not follow links, so a dangling symlink is not taken for a new file here but
    // reaches the stat below and is refused.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            throw UsageError(option + ": cannot write " + path + ": " + Why(errno));
        const fs::path p(path);
        const std::string name = p.filename().string();
        // A path such as "new/" ends in an empty name and could not be created as a file.
        if (name.empty() || name == "." || name == "..")
            throw UsageError(option + ": " + path + ": not a file name");
        // Only the folder can be resolved, as the file does not exist yet. A bare name belongs to
        // the current folder.
        const std::string folder = RealPath(p.has_parent_path() ? p.parent_path().string() : ".");
        if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            throw UsageError(option + ": cannot write " + path + ": no such folder");
        return (fs::path(folder) / name).string();
    }
    if (::stat(path.c_str(), &st) != 0)
        throw UsageError(option + ": " + path + ": a symlink that leads to no file (" + Why(errno) + ")");
    if (!S_ISREG(st.st_mode))
        throw UsageError(option + ": " + path + ": " + NotRegular(st.st_mode));
    const std::string real = RealPath(path);
    if (real.empty())
        throw UsageError(option + ": cannot write " + path + ": " + Why(errno));
    return real;
}

void WriteFileAtomically(const std::string& option, const std::string& path, const std::string& text)
{
    const std::string target = RegularOutputPath(option, path);
    const std::string temporary = target + ".part";
    int fd = -1;
    // The first attempt may meet a leftover .part file and remove it; the second then creates a
    // new one.
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        // O_EXCL refuses whatever already has this name, symlinks included, so the text goes only
        // into a file created here.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            break;
        // A regular file left by an interrupted write goes; anything else stays and is refused.
        struct stat st {};
        if (::lstat(temporary.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            throw RunFailure(option + ": cannot write " + temporary + ": it exists and is " +
                             NotRegular(st.st_mode));
        ::unlink(temporary.c_str());
    }
    if (fd < 0)
        throw RunFailure(option + ": cannot write " + temporary + ": " + Why(errno));
    int error = 0;
    bool ok = WriteAll(fd, text, error);
    // close can report a write error that came late. It runs even after a failed write, whose
    // earlier error is then kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    struct stat st {};
    // Looked at again because the target may have changed during the write, and rename would
    // replace a FIFO or device. A target that does not exist passes.
    if (ok && ::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ::unlink(temporary.c_str());
        throw RunFailure(option + ": " + path + ": became " + NotRegular(st.st_mode));
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        throw RunFailure(option + ": cannot write " + path + ": " + Why(error));
    }
}

AppendFile::AppendFile(const std::string& option, const std::string& path, bool startEmpty)
    : option_(option), path_(path)
{
    const std::string target = RegularOutputPath(option, path);
    // O_NONBLOCK keeps the open from waiting on a FIFO that took the file's place after the check.
    fd_ = ::open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                 0666);
    if (fd_ < 0)
        throw UsageError(option + ": cannot write " + path + ": " + Why(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        // A constructor that throws gets no destructor call, so the descriptor is closed here by
        // hand.
        fd_ = -1;
        throw UsageError(option + ": " + path + ": " + NotRegular(st.st_mode));
    }
    if (startEmpty && ::ftruncate(fd_, 0) != 0) {
        const int error = errno;
        ::close(fd_);
        fd_ = -1;
        throw UsageError(option + ": cannot write " + path + ": " + Why(error));
    }
}

AppendFile::~AppendFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// After Close the descriptor is -1, and a further Write fails with EBADF.
void AppendFile::Write(const std::string& text)
{
    int error = 0;
    if (fd_ < 0 || !WriteAll(fd_, text, error))
        throw RunFailure(option_ + ": cannot write " + path_ + ": " + Why(fd_ < 0 ? EBADF : error));
}

void AppendFile::Close()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    // Cleared before the close, so that neither the destructor nor a second Close closes the same
    // number again when this one throws.
    fd_ = -1;
    if (::close(fd) != 0)
        throw RunFailure(option_ + ": cannot write " + path_ + ": " + Why(errno));
}
