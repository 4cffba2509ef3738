// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>

class QSocketNotifier;
class QWidget;

// SIGTERM, SIGHUP and SIGINT (a logout, kill, Ctrl+C in the terminal) and
// the session manager's quit close the main window as the user would, so
// that the settings are written on the way out. A blocking loop is ended as
// its abort button would end it and open dialogs are cancelled first; what
// that abort switches off (the automatic player) is saved as the user had it.
class SessionQuit : public QObject {
    Q_OBJECT
public:
    explicit SessionQuit(QWidget* mainWindow);
    ~SessionQuit() override;
    SessionQuit(const SessionQuit&) = delete;
    SessionQuit& operator=(const SessionQuit&) = delete;

    // What a signal asks for, from the event loop.
    void Request();

private:
    void Step();

    QPointer<QWidget> mainWindow_;
    bool quitting_ = false;
    bool helperOn_ = false;  // as the first request found it
    QSocketNotifier* notifier_ = nullptr;
    QTimer retry_;
};
