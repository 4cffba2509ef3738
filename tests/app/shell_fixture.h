// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>

#include "app/doc_shell.h"
#include "app/kravona_app.h"

// A started program: settings at their first-run values, no plug-ins,
// the window shown and active.
struct Shell {
    // `file` as the FILE of the command line.
    explicit Shell(const QString& file = QString());
    ~Shell();
    std::unique_ptr<CKravonaApp> app;
    CKravonaDoc& Doc() { return app->Doc(); }
};

// Runs `action` once a modal widget of type T is the active modal widget,
// polling from the event loop; after timeoutMs without one, closes whatever
// modal widget is open so that the test cannot hang. The wait is long because
// a dialog that shows after it gives up blocks the test until ctest ends it,
// and on a loaded machine a file dialog has taken more than five seconds.
void WhenModalImpl(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& action, int timeoutMs);

template <typename T>
void WhenModal(std::function<void(T*)> action, int timeoutMs = 60000)
{
    WhenModalImpl([] { return static_cast<QWidget*>(qobject_cast<T*>(QApplication::activeModalWidget())); },
                  [action](QWidget* w) { action(static_cast<T*>(w)); }, timeoutMs);
}

// Chooses `path` in a file dialog of ours (never a native one) and accepts
// it. The path goes into the dialog's name field itself: selectFile leaves
// that field alone while it has the focus, and whether it has the focus yet
// depends on how loaded the machine is.
void ChooseFileAndAccept(QFileDialog* dialog, const QString& path);

// Starts a game with a known first piece: an O in rotation 0 at the spawn point.
void StartGameWithO(CKravonaDoc& doc);
