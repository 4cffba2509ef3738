// The settings file when it is not what the program expects: a FIFO is
// never read, and a write that fails at exit is reported in one line on
// standard error (no message box).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include "ai/plugins.h"
#include "app/kravona_app.h"
#include "engine/settings.h"
#include "platform/qt/qsettings_store.h"

namespace {

QString Company() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Halverd Software"); }
QString Conf() { return Company() + QStringLiteral("/Kravona.conf"); }

void FreshConfig()
{
    QDir(Company()).removeRecursively();
    QFile::remove(Company());
}

// What `run` writes on standard error.
QString StandardErrorOf(const std::function<void()>& run)
{
    QTemporaryFile capture;
    capture.open();
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    capture.seek(0);
    return QString::fromUtf8(capture.readAll());
}

// Starts the program and ends it again; what each step said on standard error.
QStringList StartAndExit()
{
    theSettings = Settings{};
    ClearPluginSlots();
    CKravonaApp app;
    QStringList said;
    bool started = false;
    said << StandardErrorOf([&] { started = app.InitInstance(); });
    if (!started)
        return {};
    said << StandardErrorOf([&] { app.ExitInstance(); });
    return said;
}

}  // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT
private slots:
    void theStoreNamesTheFileQtWrites();
    void aFifoIsNeverOpened();
    void aFailedWriteAtExitIsOneLine_data();
    void aFailedWriteAtExitIsOneLine();
};

void SettingsFileTest::theStoreNamesTheFileQtWrites()
{
    FreshConfig();
    const QStringList said = StartAndExit();
    QCOMPARE(said, QStringList({QString(), QString()}));
    QVERIFY(QFile::exists(krv::QSettingsProfileStore::FilePath()));
    QCOMPARE(krv::QSettingsProfileStore::FilePath(), Conf());
    QCOMPARE(QSettings(QStringLiteral("Halverd Software"), QStringLiteral("Kravona")).fileName(), Conf());
}

// Qt's reader would wait for a writer for ever.
void SettingsFileTest::aFifoIsNeverOpened()
{
    for (const QString& fifo : {Conf(), Company() + QStringLiteral(".conf")}) {
        FreshConfig();
        QVERIFY(QDir().mkpath(Company()));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        const QStringList said = StartAndExit();
        QFile::remove(fifo);
        QCOMPARE(said.size(), 2);
        QCOMPARE(said[0], QStringLiteral("kravona: %1 is not a regular file; starting with the default settings\n").arg(fifo));
        QCOMPARE(theSettings.Width, Settings{}.Width);
        QCOMPARE(said[1], QStringLiteral("kravona: the settings could not be written to %1\n").arg(Conf()));
    }
}

void SettingsFileTest::aFailedWriteAtExitIsOneLine_data()
{
    QTest::addColumn<bool>("companyIsAFile");
    QTest::newRow("the company folder replaced by a file") << true;
    QTest::newRow("the settings file replaced by a folder") << false;
}

// Running as root, a read-only folder would not make the write fail.
void SettingsFileTest::aFailedWriteAtExitIsOneLine()
{
    QFETCH(bool, companyIsAFile);
    FreshConfig();
    if (companyIsAFile) {
        QFile file(Company());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir().mkpath(Conf()));
    }
    const QStringList said = StartAndExit();
    FreshConfig();
    QCOMPARE(said.size(), 2);
    QCOMPARE(said[1], QStringLiteral("kravona: the settings could not be written to %1\n").arg(Conf()));
}

QTEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
