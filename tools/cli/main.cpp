// SPDX-License-Identifier: GPL-3.0-or-later
// kravona-cli: the program's own engine, search and fast play without a window.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>

#include "ai/placement_search.h"
#include "kravona/version.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/result_output.h"
#include "tools/cli/stop_signals.h"

namespace {

// The parser's messages on one line.
std::string OneLine(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

// A result that did not reach its file (a full disk, a closed pipe) is a
// failure, not a success. Results are written unbuffered to their own
// descriptor (see KeepResultsPrivate); this is for anything left in the
// streams, which go to standard error by then.
bool FlushStandardOutput()
{
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout) && std::cout.good())
        return true;
    const int error = errno;
    std::cerr << "kravona-cli: the output could not be written"
              << (error ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"kravona-cli: plan, score and play Kravona positions headless, with the program's own code.\n"
                 "Reads no settings file and writes none. Results are one JSON object on standard output."};
    app.footer("Exit status: 0 done; 2 a refused request (options, ranges, the board), reported in one line on "
               "standard error; 1 a failure while running (the result could not be written, a plug-in could not be copied); "
               "3 incomplete: stopped by a signal before the last game or generation, or merged files that lack seeds, "
               "with what finished written and printed.\n"
               "SIGINT, SIGTERM or SIGHUP stops a run at its next chance and still prints what finished; a second one "
               "ends it at once.");
    app.require_subcommand(1);
    // A mistyped variant would otherwise measure the wrong code without a word.
    if (const char* cpu = std::getenv("KRAVONA_SEARCH_CPU"); cpu && *cpu && !IsSearchCpuVariant(cpu)) {
        std::cerr << "kravona-cli: KRAVONA_SEARCH_CPU=" << OneLine(cpu)
                  << " names no search variant (baseline, x86-64-v2 or x86-64-v3)\n";
        return kExitRefused;
    }
    app.set_version_flag("--version",
                         std::string("kravona-cli " KRAVONA_VERSION " (commit " KRAVONA_COMMIT ", search ") +
                             SearchCpuVariant() + ")",
                         "print the version, the commit it was built from and the search's CPU variant, then exit");
    std::map<CLI::App*, CommandRun> runs;
    auto add = [&](CommandRun (*adder)(CLI::App&)) {
        const size_t before = app.get_subcommands({}).size();
        CommandRun run = adder(app);
        runs[app.get_subcommands({})[before]] = std::move(run);
    };
    add(&AddPlanCommand);
    add(&AddEvaluateCommand);
    add(&AddPlayCommand);
    add(&AddArenaCommand);
    add(&AddPluginsCommand);
    add(&AddMergeCommand);
    add(&AddTuneCommand);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0)  // --help and the like
            return app.exit(e);
        std::cerr << "kravona-cli: " << OneLine(e.what()) << "\n";
        return kExitRefused;
    }
    InstallStopSignals();
    KeepResultsPrivate();
    int status = kExitRefused;
    try {
        for (auto& [sub, run] : runs)
            if (sub->parsed())
                status = run();
    } catch (const UsageError& e) {
        std::cerr << "kravona-cli: " << e.what() << "\n";
        return kExitRefused;
    } catch (const RunFailure& e) {
        std::cerr << "kravona-cli: " << e.what() << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "kravona-cli: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "kravona-cli: " << OneLine(e.what()) << "\n";
        return 1;
    } catch (...) {
        std::cerr << "kravona-cli: failed with an unknown exception\n";
        return 1;
    }
    if (!FlushStandardOutput())
        return 1;
    return status;
}
