// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ai/plugins.h"
#include "lab/arena_log.h"
#include "lab/json_text.h"
#include "platform/module_loader.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/result_output.h"

namespace {

// Lists a plug-in folder by loading it and reporting what became of each file. AddPluginsCommand
// binds the options to a PluginsArgs and returns a closure. RunPlugins then settles the folder,
// hands it to LoadPluginsFrom, and turns the outcomes into one string, JSON or lines, for
// PrintResult. A bad folder named by the user is a UsageError, while a bad default folder is an
// ordinary result with no plug-ins.
struct PluginsArgs {
    std::string folder;
    bool json = false;
};

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so a bare file name comes back whole.
std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

int RunPlugins(const PluginsArgs& a, bool folderGiven)
{
    std::string folder = a.folder;
    if (!folderGiven) {
        // The folder the desktop program, installed beside this tool, would use.
        const PluginFolderChoice choice =
            ChoosePluginFolder(krv::ExecutableDirectory() + KRAVONA_APP_DIR_FROM_CLI "/",
                               std::getenv("KRAVONA_PLUGIN_DIR"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        folder = choice.folder;
        if (!choice.warning.empty())
            std::fprintf(stderr, "kravona-cli: %s\n", choice.warning.c_str());
    }
    struct stat st {};
    // A path that exists but is not a folder counts as missing too.
    const bool exists = stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!exists && folderGiven)
        throw UsageError("no such folder: " + folder);

    std::string folderError;
    const std::vector<PluginFileOutcome> outcomes = LoadPluginsFrom(folder, &folderError);
    // A folder that is there but cannot be listed is no folder of plug-ins either.
    const bool unreadable = exists && !folderError.empty();
    if (unreadable && folderGiven)
        throw UsageError("the folder " + folder + " cannot be read: " + folderError);
    std::string text;
    if (a.json) {
        nlohmann::ordered_json out;
        out["folder"] = folder;
        out["files"] = nlohmann::ordered_json::array();
        for (const PluginFileOutcome& o : outcomes) {
            nlohmann::ordered_json f;
            f["file"] = BaseName(o.path);
            // A slot of 0 or more means the file was loaded; a negative one must not index
            // PluginSlots, and the reason in skipped is shown instead.
            if (o.slot >= 0) {
                f["slot"] = o.slot;
                f["name"] = PluginDisplayName(PluginSlots[o.slot].name);
            } else {
                f["skipped"] = o.skipped;
            }
            out["files"].push_back(f);
        }
        text = JsonText(out) + "\n";
    } else {
        text = folder + "\n";
        if (!exists)
            text += "no such folder: no plug-ins\n";
        else if (unreadable)
            text += "cannot be read (" + folderError + "): no plug-ins\n";
        else if (outcomes.empty())
            text += "no *.dll files: no plug-ins\n";
        for (const PluginFileOutcome& o : outcomes) {
            // Slots count from 0 and the key shown is the slot plus 9, so slot 0 is listed as F9.
            if (o.slot >= 0)
                text += "slot " + std::to_string(o.slot) + " (F" + std::to_string(o.slot + 9) + ")  " + BaseName(o.path) +
                        "  " + PluginDisplayName(PluginSlots[o.slot].name) + "\n";
            else
                text += "skipped  " + BaseName(o.path) + "  " + o.skipped + "\n";
        }
    }
    PrintResult(text);
    return 0;
}

}  // namespace

CommandRun AddPluginsCommand(CLI::App& app)
{
    // The options write into these fields when the command line is parsed, after this function has
    // returned, so the closure shares ownership to keep them alive.
    auto args = std::make_shared<PluginsArgs>();
    CLI::App* sub = app.add_subcommand(
        "plugins", "List the *.dll files of a plug-in folder in load order: the slot each fills and its name, or why "
                   "it was skipped. Without DIR, the folder the desktop program would use.");
    sub->add_option("DIR", args->folder, "plug-in folder");
    sub->add_flag("--json", args->json, "one JSON object instead of the list");
    // Counting DIR, rather than testing for an empty string, makes an explicitly given empty DIR
    // an error instead of a request for the default.
    return [args, sub] { return RunPlugins(*args, sub->count("DIR") > 0); };
}
