// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

// The files the lab reads (run files, weights files, checkpoints, logs)
// are opened only when they are regular files (krv::OpenRegular in
// platform/small_file.h says why). Reads are bounded: a whole file or a
// line past its limit is refused, never grown into memory. Refusals are
// exceptions here, for readers that report them as one line.

// Why a file is refused, as "PATH: reason", one line.
struct FileRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An open descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes it now; false (errno set) when close() reports an error.
    bool Close();

private:
    int fd_;
};

// Opens a regular file with flags such as O_RDONLY or O_RDWR | O_APPEND
// (O_CLOEXEC is added); throws FileRefused for anything else or when it
// cannot be opened.
FileDescriptor OpenRegularFile(const std::string& path, int flags);

// The whole of a regular file; FileRefused when it holds more than limit bytes.
std::string ReadRegularFile(const std::string& path, size_t limit);

// The lines of a descriptor from its current offset, one at a time, none
// longer than a limit, in memory bounded by it.
class LineReader {
public:
    LineReader(int fd, size_t limit) : fd_(fd), limit_(limit) {}
    // The next line without its '\n'; false at the end. ended says whether
    // the line had its '\n' (the last line of a file may lack it). Throws
    // std::runtime_error for a line past the limit or a failing read.
    bool Next(std::string& line, bool& ended);

private:
    int fd_;
    size_t limit_;
    char buffer_[65536];
    size_t at_ = 0, filled_ = 0;
    bool end_ = false;
};

// Device and inode: two names are one file when these are equal.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Empty when the path cannot be stat'ed (it does not exist, say).
std::optional<FileIdentity> IdentityOf(const std::string& path);
FileIdentity IdentityOf(int fd);
