// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/module_loader.h"

#include <dirent.h>
#include <errno.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "platform/small_file.h"

namespace krv {

// Finds plug-in libraries in a folder and loads them, letting a file reach dlopen only after its
// headers have been checked. FindDllFiles gives sorted full paths; OpenModule takes one, asks
// Refusal about it, and returns a dlopen handle or null with a reason. ModuleSymbol and
// CloseModule work on that handle and accept null. The loader counts references, so each
// successful OpenModule needs its own CloseModule.
std::string ExecutableDirectory()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "./";
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

namespace {

bool EndsWithDll(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".dll";
}

// Letters are folded to upper case, which puts '_' (95) after them: "ab.dll" sorts before "a_.dll"
// because 'B' is 66. When one name begins with the other, the shorter comes first. Names that
// differ only in case can share a folder here, so a plain comparison settles those and keeps the
// order the same on every run.
bool NameLess(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

}  // namespace

std::vector<std::string> FindDllFiles(const std::string& folder, int* error)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    // errno is taken straight after opendir, before another call can overwrite it.
    if (error)
        *error = dir ? 0 : errno;
    if (dir) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != ".." && EndsWithDll(name))
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end(), NameLess);
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    for (std::string& n : names)
        n = prefix + n;
    return names;
}

namespace {

// A short read counts as failure, so callers never look at a half-filled header. pread leaves the
// descriptor's offset alone.
bool ReadAt(int fd, void* buffer, size_t size, off_t offset)
{
    return pread(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

// Why the file must not reach the loader, or null: it must be a regular
// file with an ELF header of this process's kind whose load segments all
// lie within it. The loader maps segments without looking at the file's
// size, and touching a page past its end (a half-copied library) is a
// SIGBUS; a FIFO is never opened for reading.
const char* Refusal(const std::string& path)
{
    const RegularFile file = OpenRegular(path, O_RDONLY);
    if (file.notRegular)
        return "not a regular file";
    if (file.fd < 0)
        return "cannot be read";
    const int fd = file.fd;
    const char* refusal = nullptr;
    ElfW(Ehdr) header {};
    struct stat st {};
    // The tests are chained so that the header is read only after fstat succeeded, and its fields
    // are examined only once it has been read in full.
    if (fstat(fd, &st) != 0)
        refusal = "cannot be read";
    else if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
             header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
             header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0)
        refusal = "not a shared library of this machine";
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // Subtracting from the size, after checking that the offset lies within it, avoids a sum that
    // could wrap round. In a 64-bit file of 1000 bytes with e_phoff 900, three headers of 56 bytes
    // need 168 but only 100 remain, so it is refused.
    if (!refusal && (header.e_phoff > size ||
                     static_cast<uint64_t>(header.e_phnum) * sizeof(ElfW(Phdr)) > size - header.e_phoff))
        refusal = "truncated: the file ends before its program headers";
    // The first refusal ends the loop, and control still reaches the close below. A load segment
    // is measured by p_filesz, not p_memsz, since memory beyond the file's part is zero-filled and
    // needs no bytes from the file.
    for (unsigned i = 0; !refusal && i < header.e_phnum; ++i) {
        ElfW(Phdr) segment {};
        if (!ReadAt(fd, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof segment)))
            refusal = "cannot be read";
        else if (segment.p_type == PT_LOAD && (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
            refusal = "truncated: the file ends before one of its load segments";
    }
    close(fd);
    return refusal;
}

}  // namespace

void* OpenModule(const std::string& path, std::string* error)
{
    if (const char* refusal = Refusal(path)) {
        if (error)
            *error = path + ": " + refusal;
        return nullptr;
    }
    // RTLD_NOW makes an unresolved function fail here, with a message, instead of at its first
    // call. RTLD_LOCAL keeps the exports out of global lookup, so libraries that export the same
    // names can be loaded side by side.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module && error) {
        // dlerror clears its message when called, so the result is kept and not asked for twice.
        const char* message = dlerror();
        *error = message ? message : "unknown error";
    }
    return module;
}

// The null test matters: glibc takes a null handle as RTLD_DEFAULT and would search the whole
// process for the name.
void* ModuleSymbol(void* module, const char* name) { return module ? dlsym(module, name) : nullptr; }

void CloseModule(void* module)
{
    if (module)
        dlclose(module);
}

bool IsModuleLoaded(const std::string& path)
{
    // RTLD_NOLOAD yields a handle only if the library is already mapped, but that handle adds a
    // reference; without the dlclose the library could never be unloaded.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module)
        dlclose(module);
    return module != nullptr;
}

}  // namespace krv
