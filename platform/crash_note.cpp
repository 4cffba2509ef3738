// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/crash_note.h"

#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace krv {

thread_local constinit const char* crashCulprit = nullptr;
thread_local constinit bool threadHasSignalStack = false;

namespace {

struct CrashSignal {
    int number;
    const char* name;
};
constexpr CrashSignal kCrashSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"},
};
struct sigaction previousActions[sizeof kCrashSignals / sizeof kCrashSignals[0]];
// Threads that fault at the same moment (arena games) give one line between
// them, and none ends the process while that line is being written.
std::atomic<bool> reported{false}, written{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Where plug-in libraries are mapped, read by the handler without locks: an
// entry is valid while hi is non-zero, and writers clear hi before changing
// the rest.
struct MappedRange {
    std::atomic<uintptr_t> lo{0}, hi{0};
    std::atomic<const char*> name{nullptr};
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free);
constexpr size_t kMappedRanges = 512;
MappedRange mappedRanges[kMappedRanges];
size_t nextRange = 0;
std::mutex rangesWriting;
// The names ranges point to; never freed, one copy of each.
std::vector<std::unique_ptr<char[]>>* rangeNames = nullptr;

void Put(const char* text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t n = write(STDERR_FILENO, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void PutNumber(int value)
{
    char digits[16];
    char* p = digits + sizeof digits;
    *--p = '\0';
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        *--p = '-';
    Put(p);
}

const char* MappedOwner(uintptr_t address)
{
    if (address == 0)
        return nullptr;
    for (MappedRange& r : mappedRanges) {
        const uintptr_t hi = r.hi.load(std::memory_order_acquire);
        if (hi == 0 || address >= hi)
            continue;
        const uintptr_t lo = r.lo.load(std::memory_order_relaxed);
        const char* name = r.name.load(std::memory_order_relaxed);
        if (address >= lo && name && r.hi.load(std::memory_order_acquire) == hi)
            return name;
    }
    return nullptr;
}

uintptr_t InstructionAddress(void* context)
{
    if (!context)
        return 0;
    [[maybe_unused]] const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

// Only async-signal-safe calls from here on.
void OnCrash(int sig, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    size_t i = 0;
    while (kCrashSignals[i].number != sig)
        ++i;
    const char* file = crashCulprit;
    crashCulprit = nullptr;  // a second fault while reporting stays silent
    // A thread of the plug-in's own: the code it ran or the address it
    // touched (code of a library unloaded under it) tells whose it is.
    if (!file)
        file = MappedOwner(InstructionAddress(context));
    if (!file && info && sig != SIGABRT)
        file = MappedOwner(reinterpret_cast<uintptr_t>(info->si_addr));
    if (file && !reported.exchange(true)) {
        Put(program_invocation_short_name);
        Put(": the plug-in ");
        Put(file);
        Put(" crashed (");
        Put(kCrashSignals[i].name);
        Put(")\n");
        written = true;
    } else if (reported) {
        // Another thread is naming the plug-in: dying now would cut its line
        // short. It ends the process as soon as it has written; the limit only
        // keeps a stuck writer from holding this thread for good.
        for (int waited = 0; !written && waited < 2000; ++waited) {
            const timespec millisecond {0, 1000000};
            nanosleep(&millisecond, nullptr);
        }
    }
    // Die as before: the earlier handler (the default action, or a
    // sanitizer's) takes the signal, raised again at once (the handler runs
    // with SA_NODEFER) since a returning abort or kill would not repeat it.
    sigaction(sig, &previousActions[i], nullptr);
    raise(sig);
    errno = savedErrno;
}

// exit() called from plug-in code: the run did not finish, whatever status it chose.
void OnExit(int status, void*)
{
    const char* file = crashCulprit;
    if (!file)
        return;
    crashCulprit = nullptr;
    fflush(stdout);  // the plug-in's own prints first
    fflush(stderr);
    Put(program_invocation_short_name);
    Put(": the plug-in ");
    Put(file);
    Put(" called exit(");
    PutNumber(status);
    Put(") during a call; the run did not finish\n");
    _exit(1);
}

struct SignalStack {
    void* memory = nullptr;
    size_t size = 0;
    ~SignalStack()
    {
        if (!memory)
            return;
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, size);
    }
};
thread_local SignalStack threadSignalStack;

struct RangeSearch {
    const link_map* map;
    const char* name;
};

void Remember(uintptr_t lo, uintptr_t hi, const char* name)
{
    // A range a new library occupies is no longer the old one's.
    for (MappedRange& r : mappedRanges) {
        const uintptr_t h = r.hi.load(std::memory_order_relaxed);
        if (h != 0 && r.lo.load(std::memory_order_relaxed) < hi && lo < h)
            r.hi.store(0, std::memory_order_release);
    }
    size_t slot = kMappedRanges;
    for (size_t k = 0; k < kMappedRanges && slot == kMappedRanges; ++k)
        if (mappedRanges[k].hi.load(std::memory_order_relaxed) == 0)
            slot = k;
    if (slot == kMappedRanges)
        slot = nextRange++ % kMappedRanges;  // full: the oldest goes
    MappedRange& r = mappedRanges[slot];
    r.hi.store(0, std::memory_order_release);
    r.lo.store(lo, std::memory_order_relaxed);
    r.name.store(name, std::memory_order_relaxed);
    r.hi.store(hi, std::memory_order_release);
}

}  // namespace

void InstallCrashNote()
{
    static std::atomic<bool> installed{false};
    if (installed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
        sigaction(kCrashSignals[i].number, &action, &previousActions[i]);
    on_exit(OnExit, nullptr);
    PrepareThreadForPlugins();
}

void GiveThreadSignalStack()
{
    threadHasSignalStack = true;
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return;  // one of its own (a sanitizer's, say)
    const long page = sysconf(_SC_PAGESIZE);
    const long wanted = std::max<long>(64 * 1024, 4 * sysconf(_SC_SIGSTKSZ));
    const size_t usable = static_cast<size_t>((wanted + page - 1) / page * page);
    // A guard page below, so an overflow of the signal stack faults too.
    const size_t size = usable + static_cast<size_t>(page);
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    mprotect(memory, static_cast<size_t>(page), PROT_NONE);
    stack_t stack {};
    stack.ss_sp = static_cast<char*>(memory) + page;
    stack.ss_size = usable;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, size);
        return;
    }
    threadSignalStack.memory = memory;
    threadSignalStack.size = size;
}

void NoteModuleRanges(void* module, const char* name)
{
    link_map* map = nullptr;
    if (!module || !name || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return;
    const std::lock_guard<std::mutex> hold(rangesWriting);
    if (!rangeNames)
        rangeNames = new std::vector<std::unique_ptr<char[]>>;
    const char* kept = nullptr;
    for (const auto& n : *rangeNames)
        if (strcmp(n.get(), name) == 0)
            kept = n.get();
    if (!kept) {
        const size_t length = strlen(name) + 1;
        rangeNames->push_back(std::make_unique<char[]>(length));
        memcpy(rangeNames->back().get(), name, length);
        kept = rangeNames->back().get();
    }
    RangeSearch search{map, kept};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const auto* s = static_cast<const RangeSearch*>(data);
            if (info->dlpi_addr != s->map->l_addr || !info->dlpi_name || strcmp(info->dlpi_name, s->map->l_name) != 0)
                return 0;
            for (int k = 0; k < info->dlpi_phnum; ++k) {
                const ElfW(Phdr)& p = info->dlpi_phdr[k];
                if (p.p_type == PT_LOAD && p.p_memsz > 0)
                    Remember(info->dlpi_addr + p.p_vaddr, info->dlpi_addr + p.p_vaddr + p.p_memsz, s->name);
            }
            return 1;
        },
        &search);
}

}  // namespace krv
