// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QString>

#include "ai/placement_search.h"
#include "app/translations.h"
#include "kravona/version.h"

namespace {

// Deals with the parts of the command line and environment that are settled before the main
// program or in place of it. Functions that return an optional int give an exit code when the
// program should stop and nothing when it should go on. TakeWatchOptions removes its options and
// their values from the list, and has to run before FileArgument, which skips options but not
// their values: "--seed 5" left in the list would make 5 the document name.
bool Asked(int argc, char** argv, const char* shortName, const char* longName)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], shortName) == 0 || std::strcmp(argv[i], longName) == 0)
            return true;
    return false;
}

void Print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

}  // namespace

std::optional<int> RefuseUnknownSearchCpu()
{
    const char* cpu = std::getenv("KRAVONA_SEARCH_CPU");
    // An empty variable counts as unset and passes without a message.
    if (!cpu || !*cpu || IsSearchCpuVariant(cpu))
        return std::nullopt;
    // A copy, because the environment's own string must not be changed. The unsigned cast below
    // matters where char is signed: bytes of UTF-8 text above 0x7F would be negative there and
    // count as control characters.
    std::string name(cpu);
    // Control characters would break the one line.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    std::fprintf(stderr, "kravona: KRAVONA_SEARCH_CPU=%s names no search variant (baseline, x86-64-v2 or x86-64-v3)\n",
                 name.c_str());
    return 2;
}

std::optional<int> AnswerInfoOptions(int argc, char** argv)
{
    const bool help = Asked(argc, argv, "-h", "--help");
    const bool version = Asked(argc, argv, "-v", "--version");
    if (!help && !version)
        return std::nullopt;
    // No display is needed for either answer, only the translations.
    QCoreApplication core(argc, argv);
    Translations translations;
    translations.Install();
    // Help wins when both options are given.
    if (help)
        Print(QCoreApplication::translate(
                  "CommandLine",
                  "用法: kravona [选项] [文件]\n"
                  "会自动操作的方块游戏。\n"
                  "\n"
                  "选项:\n"
                  "  -h, --help     显示本帮助并退出\n"
                  "  -v, --version  显示版本信息并退出\n"
                  "  --chart 文件 --out 输出.svg|输出.png [--size 宽x高] [--which 名称|all] [--log]\n"
                  "                 把竞技场的运行记录（或一次运行的各部分）或调优日志的图写入文件，\n"
                  "                 不需要显示器；名称: box cdf shares pairs（运行记录），score weights（调优日志）；\n"
                  "                 --log: 行数用对数刻度\n"
                  "  --watch 运行记录 --seed N --evaluator 标签 [--at P] [--snapshot 图片.png]\n"
                  "                 观看竞技场运行记录中的一局 (从第 P 步开始); 有 --snapshot 时\n"
                  "                 写出第 P 步的画面后退出, 不需要显示器\n"
                  "\n"
                  "文件只作为文档名显示，程序不读也不写它的内容。\n"
                  "设置保存在 $XDG_CONFIG_HOME/Halverd Software/Kravona.conf 中（程序退出时写入）。\n"
                  "算法插件 (*.dll) 放在程序旁边的 PlugIn 文件夹中；那里没有插件时使用\n"
                  "$XDG_DATA_HOME/kravona/PlugIn；KRAVONA_PLUGIN_DIR 设为一个绝对路径时只用那个文件夹。\n"
                  "QT_QPA_PLATFORM 没有设置时使用 X11 (xcb)。\n"));
    else
        Print(QStringLiteral("kravona %1 (%2)\n")
                  .arg(QString::fromLatin1(KRAVONA_VERSION), QString::fromLatin1(KRAVONA_COMMIT)));
    // Output is buffered, so a failed write, to a full disk for example, may show only at the
    // flush; it turns the exit code into 1.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

QString FileArgument(const QStringList& arguments)
{
    // Cleared by the first "--", after which even "-x" is taken as a file name. A lone "-" is one
    // in either case.
    bool options = true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (options && a == QLatin1String("--"))
            options = false;
        else if (!options || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            return a;
    }
    return QString();
}

std::optional<WatchRequest> TakeWatchOptions(QStringList& arguments)
{
    std::optional<WatchRequest> request;
    QStringList kept;
    bool seedGiven = false, atGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        const bool known = a == QLatin1String("--watch") || a == QLatin1String("--seed") ||
                           a == QLatin1String("--evaluator") || a == QLatin1String("--at") ||
                           a == QLatin1String("--snapshot");
        // Index 0 is the program's name and stays in the list whatever it is.
        if (i == 0 || !known) {
            kept.append(a);
            continue;
        }
        // Any of the five options starts a request, so --seed without --watch ends in the error
        // below instead of being passed over.
        if (!request)
            request.emplace();
        if (i + 1 >= arguments.size()) {
            // Only the last argument can lack its value, so leaving the loop here skips nothing.
            request->error = QCoreApplication::translate("CommandLine", "%1 缺少它的值").arg(a);
            break;
        }
        const QString value = arguments.at(++i);
        bool ok = true;
        if (a == QLatin1String("--watch")) {
            request->runFiles.append(value);
        } else if (a == QLatin1String("--seed")) {
            // Read as 64 bits so that the range can be tested: 4294967295 passes, while 4294967296
            // and -1 are refused.
            request->seed = value.toLongLong(&ok);
            ok = ok && request->seed >= 0 && request->seed <= 0xFFFFFFFFLL;
            // Zero is a valid seed, so a flag records that one was given; --at does the same for
            // step 0.
            seedGiven = true;
        } else if (a == QLatin1String("--evaluator")) {
            request->label = value;
        } else if (a == QLatin1String("--at")) {
            request->at = value.toInt(&ok);
            ok = ok && request->at >= 0;
            atGiven = true;
        } else {
            request->snapshot = value;
        }
        // The first error is kept, and the loop goes on so that the remaining watch options still
        // leave the list.
        if (!ok && request->error.isEmpty())
            request->error = QCoreApplication::translate("CommandLine", "%1: %2 不是有效的值").arg(a, value);
    }
    // Written back after an error too, so the caller's list is free of the options and values
    // taken so far.
    arguments = kept;
    if (request && request->error.isEmpty()) {
        if (request->runFiles.isEmpty() || !seedGiven || request->label.isEmpty())
            request->error = QCoreApplication::translate("CommandLine", "--watch 需要 --seed N 和 --evaluator LABEL");
        else if (!request->snapshot.isEmpty() && !atGiven)
            request->error = QCoreApplication::translate("CommandLine", "--snapshot 需要 --at P");
    }
    return request;
}

void PreferX11Platform()
{
    // Must run before the application object is built, since Qt reads the variable then. Qt tries
    // the names in order, so wayland serves when xcb cannot start, and a value set by the user
    // stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}
