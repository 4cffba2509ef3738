// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "ai/plugins.h"
#include "app/main_frame.h"
#include "engine/settings.h"

// Starts the real application inside the test process and drives its modal dialogs from a timer.
// The constructor clears the stored settings, theSettings and the plug-in slots before
// InitInstance, so a test must change settings after it has built its Shell. WhenModalImpl has to
// be called before the step that opens a dialog, because that step blocks until the dialog closes.
Shell::Shell(const QString& file)
{
    // A first run: no settings file from an earlier test.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // With an empty value the path below would be /Halverd Software at the root of the file
    // system.
    if (config.isEmpty())
        qFatal("XDG_CONFIG_HOME must point at a folder of the test's own");
    QDir(config + QStringLiteral("/Halverd Software")).removeRecursively();
    theSettings = Settings{};
    ClearPluginSlots();
    app = std::make_unique<CKravonaApp>();
    app->fileToOpen = file;
    if (!app->InitInstance())
        qFatal("InitInstance failed");
    app->Frame()->activateWindow();
    if (!QTest::qWaitForWindowActive(app->Frame()))
        qWarning("main window not active");
}

// The body runs before members are destroyed, so the slots are emptied while app still exists.
Shell::~Shell() { ClearPluginSlots(); }

void WhenModalImpl(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // Captured by copy, since the polls run after this function has returned.
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = find();
        if (w && w->isVisible()) {
            // Stopped before the action, which may run an event loop of its own and would
            // otherwise be polled into again.
            timer->stop();
            timer->deleteLater();
            action(w);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (QWidget* open = QApplication::activeModalWidget())
                open->close();
        }
    });
    timer->start(10);
}

void ChooseFileAndAccept(QFileDialog* dialog, const QString& path)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        qFatal("the file dialog has no name field");
    name->setText(path);
    // QFileDialog makes accept() protected and QDialog has it public; the call is virtual, so
    // QFileDialog's version still runs.
    static_cast<QDialog*>(dialog)->accept();
}

void StartGameWithO(CKravonaDoc& doc)
{
    doc.OnNewGame();
    doc.board.current = CPiece{0, 0, doc.board.spawnColumn, doc.board.spawnRow};
}
