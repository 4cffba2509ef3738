// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGHUP and SIGINT are a normal close: the settings are written,
// whether the program is idle, runs the fast-play loop or shows a dialog,
// and they are the settings the user had before the signal.
#include <csignal>

#include <QDir>
#include <QSettings>
#include <QTest>

#include "app/kravona_view.h"
#include "app/main_frame.h"
#include "app/progress_dlg.h"
#include "engine/settings.h"
#include "shell_fixture.h"

namespace {

QString ConfFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Halverd Software/Kravona.conf");
}

// Runs the event loop as the program does, with `during` started from it,
// until the window closes; then the program's exit.
void RunUntilClosed(Shell& shell, const std::function<void()>& during)
{
    QTimer::singleShot(0, during);
    // A hang would stop here rather than run into the test's time limit.
    QTimer::singleShot(30000, [] { QCoreApplication::exit(2); });
    QCOMPARE(QApplication::exec(), 0);
    shell.app->ExitInstance(0);
}

int Stored(const char* name)
{
    QSettings conf(ConfFile(), QSettings::IniFormat);
    return conf.value(QStringLiteral("Options/") + QLatin1String(name), -1).toInt();
}

}  // namespace

class QuitTest : public QObject {
    Q_OBJECT
private slots:
    void signalWhenIdleWritesSettings_data();
    void signalWhenIdleWritesSettings();
    void termDuringFastPlayEndsTheRunThenWrites();
    void termWithADialogOpenCancelsItThenWrites();
};

void QuitTest::signalWhenIdleWritesSettings_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void QuitTest::signalWhenIdleWritesSettings()
{
    QFETCH(int, signal);
    Shell shell;
    QTest::keyClick(shell.app->View(), Qt::Key_F7);
    QTest::keyClick(shell.app->View(), Qt::Key_F10);
    QVERIFY(!QFile::exists(ConfFile()));
    RunUntilClosed(shell, [signal] { std::raise(signal); });
    QCOMPARE(Stored("HelperType"), 1);
    QCOMPARE(Stored("EvalueateType"), 1);
}

void QuitTest::termDuringFastPlayEndsTheRunThenWrites()
{
    Shell shell;
    CKravonaView* view = shell.app->View();
    theSettings.QuickPlayShowInterval = 1;
    bool ranInLoop = false;
    RunUntilClosed(shell, [&] {
        // Once the run shows its dialog, from inside the run's own event pump.
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                ranInLoop = ranInLoop || (qobject_cast<CProgressDlg*>(w) && w->isVisible());
            std::raise(SIGTERM);
        });
        QTest::keyClick(view, Qt::Key_F2);
        QTest::keyClick(view, Qt::Key_F5);
        QTest::keyClick(view, Qt::Key_F8);  // runs until aborted
    });
    QVERIFY(ranInLoop);
    QCOMPARE(Stored("HelperType"), 2);
    QCOMPARE(Stored("HelperOn"), 1);  // as the user had it, not as the abort leaves it
}

void QuitTest::termWithADialogOpenCancelsItThenWrites()
{
    Shell shell;
    QTest::keyClick(shell.app->View(), Qt::Key_F8);
    bool dialogOpen = false;
    RunUntilClosed(shell, [&] {
        WhenModal<QDialog>([&](QDialog*) {
            dialogOpen = true;
            std::raise(SIGHUP);
        });
        shell.app->Frame()->RunCommand(ID_GAME_OPTIONS);
    });
    QVERIFY(dialogOpen);
    QCOMPARE(Stored("HelperType"), 2);
    QCOMPARE(Stored("Width"), 10);
}

QTEST_MAIN(QuitTest)
#include "quit_test.moc"
