// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/session_quit.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include "app/progress_dlg.h"
#include "engine/settings.h"

namespace {

// The handler may only write: the byte wakes the event loop.
int wakeFds[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction previous[3];

void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
    errno = saved;
}

}  // namespace

SessionQuit::SessionQuit(QWidget* mainWindow) : mainWindow_(mainWindow)
{
    retry_.setInterval(10);
    connect(&retry_, &QTimer::timeout, this, &SessionQuit::Step);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &SessionQuit::Request);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0)
        return;
    notifier_ = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
        }
        Request();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &previous[i]);
}

SessionQuit::~SessionQuit()
{
    if (!notifier_)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    delete notifier_;
    ::close(wakeFds[0]);
    ::close(wakeFds[1]);
    wakeFds[0] = wakeFds[1] = -1;
}

void SessionQuit::Request()
{
    if (!quitting_) {
        quitting_ = true;
        helperOn_ = theSettings.HelperOn;
    }
    Step();
    if (mainWindow_ && mainWindow_->isVisible())
        retry_.start();
}

void SessionQuit::Step()
{
    // Runs again until the window is closed: each modal dialog, the
    // innermost first, and a blocking loop may each take one more turn of
    // the event loop to go.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<CProgressDlg*>(w))
            progress->reject();  // the abort button
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (!mainWindow_ || !mainWindow_->isVisible() || mainWindow_->close()) {
        retry_.stop();
        // The abort pressed on the user's behalf is no choice of theirs.
        theSettings.HelperOn = helperOn_;
    }
}
