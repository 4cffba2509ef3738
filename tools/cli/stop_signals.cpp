#include "tools/cli/stop_signals.h"

#include <signal.h>
#include <unistd.h>

std::atomic<bool> stopRequested{false};

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

constexpr int kStopSignals[] = {SIGINT, SIGTERM};

void OnStopSignal(int sig)
{
    if (!stopRequested.exchange(true)) {
        static const char kNote[] = "\nkravona-cli: stopping at the next chance; a second signal ends it at once\n";
        (void)!write(STDERR_FILENO, kNote, sizeof kNote - 1);
        return;
    }
    // Second request: the default action, delivered as soon as this handler returns.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
    raise(sig);
}

}  // namespace

void InstallStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Both signals blocked while the handler runs, so a SIGTERM that follows
    // a SIGINT closely cannot interleave with its bookkeeping.
    sigset_t both;
    sigemptyset(&both);
    for (int sig : kStopSignals) {
        sigaddset(&action.sa_mask, sig);
        sigaddset(&both, sig);
    }
    for (int sig : kStopSignals)
        sigaction(sig, &action, nullptr);
    // Answer them even when started with them blocked.
    sigprocmask(SIG_UNBLOCK, &both, nullptr);
}
