// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "ai/plugins.h"
#include "engine/settings.h"
#include "lab/arena_log.h"
#include "lab/json_text.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/result_output.h"

namespace {

// Scores one board read from standard input and prints a JSON object with the score.
// AddEvaluateCommand ties the options to a shared argument block and returns a closure, which main
// calls once parsing has succeeded. RunEvaluate then resets the global settings, loads plug-ins if
// a folder was named, reads the board and hands it to the chosen evaluator kind. The result is
// printed last, so a refusal on the way prints no score.
struct EvaluateArgs {
    int evaluator = 0, firstCleared = 0, secondCleared = 0, lowestHeight = 0;
    std::string plugins;
    bool requirePlugin = false;
};

int RunEvaluate(const EvaluateArgs& a)
{
    theSettings = Settings{};
    if (!a.plugins.empty())
        LoadPluginFolder(a.plugins, {a.evaluator}, a.requirePlugin);
    const BoardText text = ReadBoardFromStdin();
    // The parser could check no more than 0..40, since the board's height is known once its text
    // is read: 25 passes there but is refused here for a board of 20 lines.
    RequireRange("--lowest-height", a.lowestHeight, 0, text.height);
    CBoard board{};
    // The command takes no pieces, so both get type 0 with their other fields 0.
    board.current = board.next = CPiece{0, 0, 0, 0};
    LoadBoardText(text, board);
    nlohmann::ordered_json out;
    out["score"] = EvaluateSelected(a.evaluator, board, a.firstCleared, a.secondCleared, a.lowestHeight);
    PrintResult(JsonText(out) + "\n");
    return 0;
}

}  // namespace

CommandRun AddEvaluateCommand(CLI::App& app)
{
    // The options write into these fields during parsing, after this function has returned; the
    // returned closure shares ownership and so keeps them alive until the run.
    auto args = std::make_shared<EvaluateArgs>();
    CLI::App* sub = app.add_subcommand("evaluate", "Score a board read from standard input (same text as plan) "
                                                   "with an evaluator kind, as the search would.\n"
                                                   "Prints {\"score\"}.");
    sub->add_option("--evaluator", args->evaluator, "evaluator kind 0..2 (default 0); a plug-in in that slot serves it")
        ->check(IntegerIn(0, 2));
    sub->add_option("--plugins", args->plugins, "load evaluator plug-ins (*.dll) from this folder into the slots");
    sub->add_flag("--require-plugin", args->requirePlugin,
                  "with --plugins, refuse to run when the evaluator's slot gets no plug-in");
    sub->add_option("--first-cleared", args->firstCleared, "rows the first placement cleared, 0..4 (default 0)")
        ->check(IntegerIn(0, 4));
    sub->add_option("--second-cleared", args->secondCleared, "rows the second placement cleared, 0..4 (default 0)")
        ->check(IntegerIn(0, 4));
    sub->add_option("--lowest-height", args->lowestHeight,
                    "height of the lowest column before the placements, 0 when one was empty (default 0)")
        ->check(IntegerIn(0, 40));
    return [args] { return RunEvaluate(*args); };
}
