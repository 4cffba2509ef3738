// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file when it is not what the program expects: a FIFO is
// never read, and a write that fails at exit is reported in one line on
// standard error (no message box).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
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

// Sets (or, for a null value, unsets) the variables and the working folder
// for one test, and puts them back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const QByteArray& home, const QByteArray& xdgConfigHome, const QString& workingFolder)
        : home_(Saved("HOME")), xdg_(Saved("XDG_CONFIG_HOME")), folder_(QDir::currentPath())
    {
        Set("HOME", home);
        Set("XDG_CONFIG_HOME", xdgConfigHome);
        QDir::setCurrent(workingFolder);
    }
    ~ScopedEnvironment()
    {
        QDir::setCurrent(folder_);
        Set("HOME", home_);
        Set("XDG_CONFIG_HOME", xdg_);
    }

private:
    static QByteArray Saved(const char* name) { return qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray(); }
    static void Set(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray home_, xdg_;
    QString folder_;
};

// Every file below `folder`, relative to it.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

}  // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT
private slots:
    void theStoreNamesTheFileQtWrites();
    void aFifoIsNeverOpened();
    void aFailedWriteAtExitIsOneLine_data();
    void aFailedWriteAtExitIsOneLine();
    void onlyAnAbsoluteFolderKeepsTheSettings_data();
    void onlyAnAbsoluteFolderKeepsTheSettings();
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

void SettingsFileTest::onlyAnAbsoluteFolderKeepsTheSettings_data()
{
    QTest::addColumn<QByteArray>("home");  // "@" stands for the test's own absolute folder
    QTest::addColumn<QByteArray>("xdgConfigHome");
    QTest::addColumn<QString>("said");  // empty: the settings are kept in @/.config
    const QString none = QStringLiteral("; starting with the default settings, saving none\n");
    QTest::newRow("both unset") << QByteArray() << QByteArray()
                                << "kravona: no folder for the settings: HOME is not set, XDG_CONFIG_HOME is not set" + none;
    QTest::newRow("both empty") << QByteArray("") << QByteArray("")
                                << "kravona: no folder for the settings: HOME is empty, XDG_CONFIG_HOME is empty" + none;
    QTest::newRow("HOME relative") << QByteArray("rel") << QByteArray()
                                   << "kravona: no folder for the settings: HOME \"rel\" is not an absolute folder, "
                                      "XDG_CONFIG_HOME is not set" + none;
    QTest::newRow("both relative") << QByteArray("rel") << QByteArray("rel/.config")
                                   << "kravona: no folder for the settings: HOME \"rel\" is not an absolute folder, "
                                      "XDG_CONFIG_HOME \"rel/.config\" is not an absolute folder" + none;
    QTest::newRow("XDG_CONFIG_HOME relative, HOME absolute") << QByteArray("@") << QByteArray("rel/.config") << QString();
}

// Qt would keep the settings in /.config without a HOME, and below the
// working folder with a relative one. A settings file there with another
// width shows whether it was read.
void SettingsFileTest::onlyAnAbsoluteFolderKeepsTheSettings()
{
    QFETCH(QByteArray, home);
    QFETCH(QByteArray, xdgConfigHome);
    QFETCH(QString, said);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString planted = work.path() + QStringLiteral("/rel/.config/Halverd Software/Kravona.conf");
    QVERIFY(QDir().mkpath(QFileInfo(planted).path()));
    {
        QFile conf(planted);
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[Options]\nWidth=7\n");
    }
    const QStringList before = FilesBelow(work.path());
    const ScopedEnvironment environment(home == "@" ? QFile::encodeName(work.path()) : home, xdgConfigHome,
                                        work.path());
    if (!said.isEmpty()) {
        // Checked before the program runs, so that a store that still chose
        // a folder never writes into / .
        krv::QSettingsProfileStore store;
        QVERIFY(store.Settings() == nullptr);
        QCOMPARE(store.GetProfileInt(kSettingsSection, "Width", -1), -1);
        QVERIFY(!store.WriteProfileInt(kSettingsSection, "Width", 8));
    }
    const QStringList ran = StartAndExit();
    QCOMPARE(theSettings.Width, Settings{}.Width);
    if (said.isEmpty()) {
        QCOMPARE(ran, QStringList({QString(), QString()}));
        QStringList kept = QStringList(before) << QStringLiteral(".config/Halverd Software/Kravona.conf");
        kept.sort();
        QCOMPARE(FilesBelow(work.path()), kept);
    } else {
        QCOMPARE(ran, QStringList({said, QString()}));
        QCOMPARE(FilesBelow(work.path()), before);
    }
}

QTEST_MAIN(SettingsFileTest)
#include "settings_file_test.moc"
