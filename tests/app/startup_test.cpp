// SPDX-License-Identifier: GPL-3.0-or-later
// What the program does before it has a window: the answers to --help and
// --version without any display, the platform it asks Qt for, and the
// language it picks from the user's locale.
#include <QProcess>
#include <QTest>

#include "app/command_line.h"
#include "app/translations.h"

// Checks decisions made at start-up in two ways: by running the built program as a child process
// and by calling its helper functions directly. The child gets an edited copy of the environment,
// so the test process keeps its own variables, and is judged by its exit code and output. Slots
// ending in _data fill a table, and QtTest runs the slot of the same name once for each row. The
// main at the end creates no GUI application, so no slot may create a widget.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void infoOptionsNeedNoDisplay_data();
    void infoOptionsNeedNoDisplay();
    void searchCpuVariant_data();
    void searchCpuVariant();
    void x11UnlessThePlatformWasChosen();
    void languageFromTheLocale_data();
    void languageFromTheLocale();
    void fileFromTheCommandLine();
    void watchRequestRefusedInTheLocalesLanguage_data();
    void watchRequestRefusedInTheLocalesLanguage();
};

void StartupTest::infoOptionsNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("answer");
    // The literals join to "kravona <version> (", and the test looks for that anywhere in the
    // output, so the text after the parenthesis is left open.
    QTest::newRow("--version") << "--version" << "kravona " KRAVONA_TEST_VERSION " (";
    QTest::newRow("-v") << "-v" << "kravona " KRAVONA_TEST_VERSION " (";
    // The help rows look for one option name that the help must list, not for its wording.
    QTest::newRow("--help") << "--help" << "--version";
    QTest::newRow("-h") << "-h" << "--help";
}

void StartupTest::infoOptionsNeedNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, answer);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KRAVONA_PROGRAM), {option});
    // This is also false when the program could not be started, so a missing binary fails here.
    QVERIFY(program.waitForFinished(30000));
    // The exit code means nothing after a crash, so the kind of exit is checked first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.contains(answer), qPrintable(out));
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

void StartupTest::searchCpuVariant_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    QTest::newRow("baseline") << "baseline" << false;
    // Here the variable is set to an empty string, which is not the same as leaving it unset.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("unknown") << "x86-64-v4" << true;
    // Names are matched with their case: "baseline" is accepted and "Baseline" is not.
    QTest::newRow("case") << "Baseline" << true;
    QTest::newRow("two lines") << "baseline\nx" << true;
}

// An unknown variant is refused in one line, before any other answer; a
// variant's name or an empty value lets the program go on.
void StartupTest::searchCpuVariant()
{
    QFETCH(QString, value);
    QFETCH(bool, refused);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("KRAVONA_SEARCH_CPU"), value);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KRAVONA_PROGRAM), {QStringLiteral("--version")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QByteArray out = program.readAllStandardOutput(), err = program.readAllStandardError();
    if (refused) {
        QCOMPARE(program.exitCode(), 2);
        QCOMPARE(out, QByteArray());
        QString shown = value;
        // The message must stay on one line, so a line break in the value is expected back as a
        // question mark: "baseline\nx" is shown as baseline?x.
        shown.replace(QLatin1Char('\n'), QLatin1Char('?'));
        QCOMPARE(QString::fromUtf8(err), QStringLiteral("kravona: KRAVONA_SEARCH_CPU=%1 names no search variant "
                                                        "(baseline, x86-64-v2 or x86-64-v3)\n")
                                             .arg(shown));
    } else {
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(out.startsWith("kravona "), out.constData());
        QCOMPARE(err, QByteArray());
    }
}

void StartupTest::x11UnlessThePlatformWasChosen()
{
    // A null before stands for an unset variable and "" for one that is set but empty; both must
    // give the default. Qt tries the names in a list split by semicolons in order, so xcb comes
    // first and wayland is the fallback. A platform already chosen stays as it is.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{nullptr, "xcb;wayland"}, {"", "xcb;wayland"}, {"wayland", "wayland"}, {"offscreen", "offscreen"}};
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    for (const auto& c : cases) {
        if (c.before)
            qputenv("QT_QPA_PLATFORM", c.before);
        else
            qunsetenv("QT_QPA_PLATFORM");
        PreferX11Platform();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray(c.after));
    }
    qputenv("QT_QPA_PLATFORM", saved);
}

void StartupTest::languageFromTheLocale_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<int>("chosen");
    // Kept as int to match the type of the column, which QtTest checks; the test casts the result
    // of Choose in the same way.
    const int zh = Translations::kChinese;
    const int en = Translations::kEnglish;
    QTest::newRow("Chinese") << QStringList{"zh-CN"} << zh;
    QTest::newRow("Chinese, Taiwan") << QStringList{"zh-TW", "en"} << zh;
    QTest::newRow("English") << QStringList{"en-US", "en"} << en;
    QTest::newRow("British English") << QStringList{"en-GB"} << en;
    // C and POSIX name no language and give Chinese, as the empty list does, while a real language
    // without a translation gives English.
    QTest::newRow("C locale") << QStringList{"C"} << zh;
    QTest::newRow("POSIX locale") << QStringList{"POSIX"} << zh;
    QTest::newRow("untranslated") << QStringList{"de-DE", "de-Latn-DE", "de"} << en;
    QTest::newRow("untranslated, then English") << QStringList{"de-DE", "en-GB"} << en;
    // Untranslated entries are passed over until a translated one is found: de and de-DE are
    // skipped and zh-CN decides.
    QTest::newRow("untranslated, then Chinese") << QStringList{"de", "de-DE", "zh-CN", "zh"} << zh;
    QTest::newRow("nothing") << QStringList{} << zh;
}

void StartupTest::languageFromTheLocale()
{
    QFETCH(QStringList, languages);
    QFETCH(int, chosen);
    QCOMPARE(int(Translations::Choose(languages)), chosen);
}

void StartupTest::fileFromTheCommandLine()
{
    // The first argument is the program's name and is never the file. The first later one that is
    // not an option wins: with -x, game.krv, other.krv the answer is game.krv. After "--" even a
    // name with a leading dash counts, and a lone "-" is a file name too.
    const struct {
        QStringList arguments;
        const char* file;
    } cases[] = {
        {{"kravona"}, ""},
        {{"kravona", "game.krv"}, "game.krv"},
        {{"kravona", "-x", "game.krv", "other.krv"}, "game.krv"},
        {{"kravona", "--", "-odd name"}, "-odd name"},
        {{"kravona", "-"}, "-"},
        {{"kravona", "--only-options"}, ""},
    };
    for (const auto& c : cases)
        QCOMPARE(FileArgument(c.arguments), QString::fromUtf8(c.file));
}

void StartupTest::watchRequestRefusedInTheLocalesLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refusal");
    // This list lacks only --at and the next one only --seed, so each can be refused for one
    // reason.
    const QStringList noAt{"--watch", "run.jsonl", "--seed", "1", "--evaluator", "0", "--snapshot", "a.png"};
    const QStringList noSeed{"--watch", "run.jsonl", "--evaluator", "0"};
    QTest::newRow("Chinese") << "zh_CN" << noAt << QStringLiteral("--snapshot 需要 --at P");
    QTest::newRow("English, no --at") << "en_GB" << noAt << QStringLiteral("--snapshot needs --at P");
    QTest::newRow("English, no seed") << "en_GB" << noSeed
                                      << QStringLiteral("--watch needs --seed N and --evaluator LABEL");
}

// A watch the command line cannot make is refused in one line, without a
// display, in the language the program would speak.
void StartupTest::watchRequestRefusedInTheLocalesLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL and LC_MESSAGES outrank LANG, so a value inherited from the user would override the
    // language set below.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    // LANGUAGE is consulted ahead of LANG for messages, so both are set to the same language.
    env.insert(QStringLiteral("LANGUAGE"), language);
    env.insert(QStringLiteral("LANG"), language + QStringLiteral(".UTF-8"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KRAVONA_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 2);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // Only the end is compared, so warnings that a library printed earlier do not matter.
    QVERIFY2(err.endsWith(QStringLiteral("kravona: %1\n").arg(refusal)), qPrintable(err));
}

QTEST_GUILESS_MAIN(StartupTest)
#include "startup_test.moc"
