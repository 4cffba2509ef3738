#include "platform/crash_note.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

namespace krv {

thread_local constinit const char* crashCulprit = nullptr;

namespace {

struct CrashSignal {
    int number;
    const char* name;
};
constexpr CrashSignal kCrashSignals[] = {
    {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"},
};
struct sigaction previousActions[sizeof kCrashSignals / sizeof kCrashSignals[0]];
// Threads that fault at the same moment (arena games) give one line between them.
std::atomic<bool> reported{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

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

// Only async-signal-safe calls from here on.
void OnCrash(int sig)
{
    const int savedErrno = errno;
    size_t i = 0;
    while (kCrashSignals[i].number != sig)
        ++i;
    const char* file = crashCulprit;
    crashCulprit = nullptr;  // a second fault while reporting stays silent
    if (file && !reported.exchange(true)) {
        Put(program_invocation_short_name);
        Put(": the plug-in ");
        Put(file);
        Put(" crashed (");
        Put(kCrashSignals[i].name);
        Put(")\n");
    }
    // Die as before: the earlier handler (the default action, or a
    // sanitizer's) takes the signal, raised again at once (the handler runs
    // with SA_NODEFER) since a returning abort or kill would not repeat it.
    sigaction(sig, &previousActions[i], nullptr);
    raise(sig);
    errno = savedErrno;
}

}  // namespace

void InstallCrashNote()
{
    static std::atomic<bool> installed{false};
    if (installed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i)
        sigaction(kCrashSignals[i].number, &action, &previousActions[i]);
}

}  // namespace krv
