// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/safe_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/small_file.h"

// Opens, reads and identifies files by descriptor, turning refusals into exceptions.
// OpenRegularFile hands what krv::OpenRegular opened to a FileDescriptor, which owns it and holds
// -1 when it has none; ReadRegularFile builds on that. LineReader only borrows its descriptor, so
// the owner must outlive it.
FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0)
        close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this test, assigning an object to itself would close its descriptor and leave it
    // with -1.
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
    // Giving the descriptor up before close() keeps the destructor from closing the number again,
    // even when close() fails. Holding none counts as success.
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
}

FileDescriptor OpenRegularFile(const std::string& path, int flags)
{
    const krv::RegularFile f = krv::OpenRegular(path, flags);
    if (f.notRegular)
        throw FileRefused(path + ": " + f.notRegular + ", not a regular file");
    if (f.fd < 0)
        throw FileRefused(path + ": cannot be opened: " + std::strerror(f.error));
    return FileDescriptor(f.fd);
}

std::string ReadRegularFile(const std::string& path, size_t limit)
{
    const FileDescriptor fd = OpenRegularFile(path, O_RDONLY);
    std::string text;
    int error = 0;
    switch (krv::ReadAll(fd.get(), limit, text, error)) {
    case krv::SmallFileRead::TooLarge:
        throw FileRefused(path + ": larger than " + std::to_string(limit) + " bytes");
    case krv::SmallFileRead::CannotRead:
        throw FileRefused(path + ": cannot be read: " + std::strerror(error));
    default:
        return text;
    }
}

bool LineReader::Next(std::string& line, bool& ended)
{
    line.clear();
    for (;;) {
        const char* begin = buffer_ + at_;
        const void* newline = std::memchr(begin, '\n', filled_ - at_);
        const size_t take = newline ? static_cast<size_t>(static_cast<const char*>(newline) - begin) : filled_ - at_;
        // Checked before appending, so line stays within the limit; the newline itself is not
        // counted.
        if (line.size() + take > limit_)
            throw std::runtime_error("a line longer than " + std::to_string(limit_) + " bytes");
        line.append(begin, take);
        at_ += take;
        if (newline) {
            ++at_;
            ended = true;
            return true;
        }
        // A last line without a newline is returned once; the next call finds nothing left and
        // returns false.
        if (end_) {
            ended = false;
            return !line.empty();
        }
        ssize_t n;
        // A signal may interrupt read() before any data arrives, which is no failure.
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
