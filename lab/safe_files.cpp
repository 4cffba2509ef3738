// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* WhatItIs(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

[[noreturn]] void RefuseKind(const std::string& path, mode_t mode)
{
    throw FileRefused(path + ": " + WhatItIs(mode) + ", not a regular file");
}

}  // namespace

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool FileDescriptor::Close()
{
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
}

FileDescriptor OpenRegularFile(const std::string& path, int flags)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw FileRefused(path + ": cannot be opened: " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        RefuseKind(path, st.st_mode);
    FileDescriptor fd(open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        throw FileRefused(path + ": cannot be opened: " + std::strerror(errno));
    if (fstat(fd.get(), &st) != 0)
        throw FileRefused(path + ": cannot be opened: " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        RefuseKind(path, st.st_mode);
    // Regular files ignore O_NONBLOCK; dropped so that nothing depends on it.
    const int status = fcntl(fd.get(), F_GETFL);
    if (status >= 0)
        fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

std::string ReadRegularFile(const std::string& path, size_t limit)
{
    const FileDescriptor fd = OpenRegularFile(path, O_RDONLY);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileRefused(path + ": cannot be read: " + std::strerror(errno));
        if (n == 0)
            return text;
        if (text.size() + static_cast<size_t>(n) > limit)
            throw FileRefused(path + ": larger than " + std::to_string(limit) + " bytes");
        text.append(buffer, static_cast<size_t>(n));
    }
}

bool LineReader::Next(std::string& line, bool& ended)
{
    line.clear();
    for (;;) {
        const char* begin = buffer_ + at_;
        const void* newline = std::memchr(begin, '\n', filled_ - at_);
        const size_t take = newline ? static_cast<size_t>(static_cast<const char*>(newline) - begin) : filled_ - at_;
        if (line.size() + take > limit_)
            throw std::runtime_error("a line longer than " + std::to_string(limit_) + " bytes");
        line.append(begin, take);
        at_ += take;
        if (newline) {
            ++at_;
            ended = true;
            return true;
        }
        if (end_) {
            ended = false;
            return !line.empty();
        }
        ssize_t n;
        do
            n = read(fd_, buffer_, sizeof buffer_);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            throw std::runtime_error(std::string("cannot be read: ") + std::strerror(errno));
        at_ = 0;
        filled_ = static_cast<size_t>(n);
        end_ = n == 0;
    }
}

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

FileIdentity IdentityOf(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return {};
    return FileIdentity{st.st_dev, st.st_ino};
}
