// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>

#include "ai/linear_evaluator.h"
#include "lab/arena_log.h"
#include "lab/json_text.h"
#include "lab/safe_files.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "lab/game_run.h"
#include "tools/cli/game_settings_options.h"
#include "tools/cli/result_output.h"
#include "tools/cli/safe_writes.h"

namespace {

// Plays one seeded game without a window and prints its result as JSON, with an optional trace of
// the placements. AddPlayCommand registers its own options and lets GameSettingsArgs add the
// shared ones. RunPlay turns them into PlayOptions, which point to a linear evaluator and a trace
// observer that it owns, so both must live until PlayGame returns. A stop request ends the game
// early but still leads to a printed result.
struct PlayArgs {
    long long seed = 0;
    int pieces = 1000;
    std::string linear, trace;
    bool evaluatorGiven = false;
    GameSettingsArgs game;
};

// One trace line: what a viewer needs to replay the placement on its own board.
std::string TraceLine(const PlacementRecord& p)
{
    // An ordered object keeps the keys in the order of insertion, which is the order the help text
    // of --trace lists.
    nlohmann::ordered_json j;
    j["placement"] = p.number;
    j["piece"] = std::string(1, kPieceLetters[p.pieceType]);
    j["rotationCode"] = p.plan.rotationCode;
    j["columnOffset"] = p.plan.columnOffset;
    j["rotation"] = p.rotation;
    j["column"] = p.column;
    j["row"] = p.row;
    j["rowsCleared"] = p.rowsCleared;
    j["lines"] = p.lines;
    return JsonText(j) + "\n";
}

int RunPlay(const PlayArgs& a)
{
    // Checked here by whether the option was given, not by its value, so --linear with an explicit
    // --evaluator 0 is refused too.
    if (!a.linear.empty() && a.evaluatorGiven)
        throw UsageError("--linear plays instead of an evaluator kind: leave out --evaluator");
    PlayOptions options;
    options.seed = static_cast<uint32_t>(a.seed);
    options.pieces = a.pieces;
    // Throws on a value out of range and loads the plug-ins, so a refusal comes before the weights
    // are read or a trace file is opened.
    options.settings = a.game.ToSettings();
    std::optional<LinearEvaluator> linear;
    if (!a.linear.empty()) {
        // As arena plays a linear contestant.
        linear.emplace(ReadLinearWeightsFile("--linear", a.linear));
        options.settings.EvalueateType = 0;
        options.linear = &*linear;
    }

    std::unique_ptr<AppendFile> traceFile;
    PlacementObserver trace;
    if (a.trace == "-") {
        // Written straight to the result descriptor, since main has sent the ordinary output
        // streams to standard error by now. Throwing from the observer ends the game at the first
        // line that cannot be written.
        trace = [](const PlacementRecord& p) {
            if (!WriteWhole(ResultDescriptor(), TraceLine(p)))
                throw RunFailure(std::string("--trace: cannot write standard output: ") + std::strerror(errno));
        };
    } else if (!a.trace.empty()) {
        if (!a.linear.empty()) {
            // Compared before the trace file is opened for writing, so the weights are not written
            // over. The test of weights itself matters: two empty optionals compare equal and
            // would refuse files that are not the same.
            const std::optional<FileIdentity> weights = IdentityOf(a.linear);
            if (weights && weights == IdentityOf(a.trace))
                throw UsageError("--trace: " + a.trace + " is the --linear weights file");
        }
        traceFile = std::make_unique<AppendFile>("--trace", a.trace, true);
        // Capturing the local pointer by reference works because the observer is called during
        // PlayGame, while this function is still running.
        trace = [&traceFile](const PlacementRecord& p) { traceFile->Write(TraceLine(p)); };
    }
    // An empty std::function tests false, so without --trace no observer is handed over.
    if (trace)
        options.placed = &trace;

    const PlayResult result = PlayGame(options, &stopRequested);
    // Closed before the result is printed, so a reader who waits for the result finds the trace
    // finished.
    if (traceFile)
        traceFile->Close();
    PrintResult(JsonText(ToJson(result)) + "\n");
    // A signal alone does not make the run incomplete. With --pieces 1000, a stop after 400
    // placements gives the incomplete status, while one that arrives when the game is over or all
    // 1000 are made gives 0.
    const bool cutShort = StopRequested() && !result.gameOver && result.placements < a.pieces;
    return cutShort ? kExitIncomplete : 0;
}

}  // namespace

CommandRun AddPlayCommand(CLI::App& app)
{
    // Shared with the closure below; the shared game options also write into its game member.
    auto args = std::make_shared<PlayArgs>();
    CLI::App* sub = app.add_subcommand(
        "play", "Play one seeded game with the automatic player in the extremely fast mode, as the program does, "
                "until the game is over or --pieces placements were made (checked at each display point).\n"
                "SIGINT or SIGTERM stops at the next display point and still prints the result so far, with exit status 3.");
    sub->add_option("--seed", args->seed, "what the clock reads at the new game, so the generator's seed")
        ->required()
        ->check(IntegerIn(0, 0xFFFFFFFFLL));
    sub->add_option("--pieces", args->pieces, "stop after this many placements (default 1000)")
        ->check(IntegerIn(0, 1000000000));
    sub->add_option("--linear", args->linear,
                    "a .weights file: the linear evaluator with these weights plays, exactly as arena --linear "
                    "plays it, instead of an evaluator kind");
    sub->add_option("--trace", args->trace,
                    "write one JSON line per placement to FILE (- for standard output, before the result) as the "
                    "game goes: placement, piece, rotationCode, columnOffset, rotation, column, row, rowsCleared, lines");
    args->game.Register(*sub);
    return [args, sub] {
        // The count is right only after parsing, so it is taken when the command runs.
        args->evaluatorGiven = sub->count("--evaluator") > 0;
        return RunPlay(*args);
    };
}
