// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/stop_signals.h"

#include <signal.h>
#include <unistd.h>

std::atomic<bool> stopRequested{false};

namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// SIGHUP too: a closed terminal or a batch system's hang-up means the same as SIGTERM.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A progress line on a terminal has no line end of its own yet.
bool stderrIsTerminal = false;

void OnStopSignal(int sig)
{
    if (!stopRequested.exchange(true)) {
        static const char kNote[] = "\nkravona-cli: stopping at the next chance; a second signal ends it at once\n";
        const size_t skip = stderrIsTerminal ? 0 : 1;
        (void)!write(STDERR_FILENO, kNote + skip, sizeof kNote - 1 - skip);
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
    stderrIsTerminal = isatty(STDERR_FILENO);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // All of them blocked while the handler runs, so a SIGTERM that follows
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
