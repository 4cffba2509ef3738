// kravona-cli: the program's own engine, search and fast play without a window.
#include <csignal>
#include <iostream>
#include <map>

#include "kravona/version.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"

std::atomic<bool> interrupted{false};

namespace {
void OnInterrupt(int) { interrupted.store(true); }
}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"kravona-cli: plan, score and play Kravona positions headless, with the program's own code.\n"
                 "Reads no settings file and writes none. Results are one JSON object on standard output."};
    app.require_subcommand(1);
    app.set_version_flag("--version", "kravona-cli " KRAVONA_VERSION " (" KRAVONA_COMMIT ")",
                         "print the version and the commit it was built from, then exit");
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

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    // Answer Ctrl+C even when started with SIGINT blocked.
    std::signal(SIGINT, OnInterrupt);
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    try {
        for (auto& [sub, run] : runs)
            if (sub->parsed())
                return run();
    } catch (const UsageError& e) {
        std::cerr << "kravona-cli: " << e.what() << "\n";
        return 2;
    }
    return 2;
}
