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
    if (const char* file = crashCulprit) {
        crashCulprit = nullptr;  // a second fault while reporting stays silent
        Put(program_invocation_short_name);
        Put(": the plug-in ");
        Put(file);
        Put(" crashed (");
        Put(kCrashSignals[i].name);
        Put(")\n");
    }
    // Die as before: the earlier handler (the default action, or a
    // sanitizer's) gets the signal when this one returns, re-raised for the
    // signals a returning fault would not repeat (abort, kill).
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
