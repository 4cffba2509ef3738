// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/candidate_pairs.h"
#include "ai/linear_evaluator.h"
#include "ai/placement_search.h"
#include "ai/plugins.h"
#include "engine/settings.h"
#include "lab/arena_log.h"
#include "lab/json_text.h"
#include "platform/random.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/result_output.h"

namespace {

// Plans the falling piece on a board read from standard input and prints the placement as JSON,
// with the best pairs of placements on request. AddPlanCommand registers the options, and its
// closure hands the parsed values to RunPlan. RunPlan fills the global settings, prepares the
// evaluator, reads the board and sets the piece on it, then seeds the generator and runs the
// search. The search comes after all of these because the settings, the generator and the search
// evaluator are set up outside its argument list.
struct PlanArgs {
    std::string current, next, plugins, disable, linear;
    int rotation = 0, row = 0, evaluator = 0, top = 0;
    int column = 0;
    bool columnGiven = false;
    long long seed = 1;
    bool requirePlugin = false;
};

int RunPlan(const PlanArgs& a)
{
    // The letters are parsed before standard input is read, so a wrong one is refused without
    // waiting for a board.
    const int currentType = ParsePieceLetter("--current", a.current);
    const int nextType = ParsePieceLetter("--next", a.next);
    // The settings are global: they are reset first, then the disabled shapes and the evaluator
    // kind are put on top of the defaults.
    theSettings = Settings{};
    ApplyDisabledShapes(a.disable, theSettings.ShapeDisable);
    theSettings.EvalueateType = a.evaluator;
    if (!a.plugins.empty())
        LoadPluginFolder(a.plugins, {a.evaluator}, a.requirePlugin);
    // Stays null without --linear. The raw pointer is lent to the scoped evaluator and to the pair
    // evaluator below; both are declared later and so are destroyed before it.
    std::unique_ptr<LinearEvaluator> linear;
    if (!a.linear.empty())
        linear = std::make_unique<LinearEvaluator>(ReadLinearWeightsFile("--linear", a.linear));
    const BoardText text = ReadBoardFromStdin();

    // The pieces get their types first; the falling piece's position waits until the text is
    // loaded, because the limits and the spawn column are read from the text and the loaded board.
    CBoard board{};
    board.current = CPiece{currentType, 0, 0, 0};
    board.next = CPiece{nextType, 0, 0, 0};
    LoadBoardText(text, board);
    // The 4x4 mask may start left of the board; ranges first, so that the
    // cell arithmetic below stays within int.
    RequireRange("--column", a.column, -3, text.width - 1);
    // The parser's 0..43 does not know the board; lastRow is this board's own limit.
    RequireRange("--row", a.row, 0, board.lastRow);
    board.current.rotation = a.rotation;
    // Column 0 is a valid request, so a separate flag, not the value, tells whether --column was
    // given.
    board.current.column = a.columnGiven ? a.column : board.spawnColumn;
    board.current.row = a.row;
    // Fits tests the cells one row below, so ask it from one row above.
    CPiece above = board.current;
    // For --row 0 the copy moves to row -1 and the test covers row 0 itself. Moving a copy leaves
    // board.current where the search has to start.
    --above.row;
    if (!board.Fits(above, kDirDown))
        throw UsageError("the current piece " + a.current + " in rotation " + std::to_string(a.rotation) +
                         " does not fit at column " + std::to_string(board.current.column) + ", row " +
                         std::to_string(a.row) + " (rows count from the top of the spawn zone)");

    // The parser keeps the seed within 0..0xFFFFFFFF, so the cast loses nothing. Seeding after the
    // loading above means that nothing done there can shift the numbers the search draws.
    krv::Srand(static_cast<uint32_t>(a.seed));
    // The count is taken after seeding and subtracted below, so randCalls covers the search alone,
    // whatever the counter held before.
    const uint64_t before = krv::RandCalls();
    // Stays in force until the function returns, so it covers the search and the listing of pairs.
    const ScopedSearchEvaluator scoped(linear.get());
    const MovePlan plan = PlacementSearch(board);
    nlohmann::ordered_json out;
    out["columnOffset"] = plan.columnOffset;
    out["rotationCode"] = plan.rotationCode;
    // Read before the --top work, so calls made while listing the pairs are not counted.
    out["randCalls"] = krv::RandCalls() - before;
    // 0 means that --top was not given, since the parser refuses values below 1.
    if (a.top > 0) {
        CandidateEvaluator evaluator;
        evaluator.kind = EvaluatorKindOf(a.evaluator);
        evaluator.linear = linear.get();
        std::vector<CandidatePair> pairs;
        try {
            // A fresh instance of a plug-in, which sees the calls the plan's instance saw.
            pairs = BestPairsApart(board, evaluator, static_cast<size_t>(a.top));
        } catch (const PluginCopyError& e) {
            // As a RunFailure it ends with exit status 1 and one line on standard error. The plan
            // found above is not printed either, because PrintResult comes last.
            throw RunFailure(e.what());
        }
        // Made an array explicitly: a default JSON value is null, and an empty list of pairs would
        // print as null instead of [].
        nlohmann::ordered_json top = nlohmann::ordered_json::array();
        for (const CandidatePair& p : pairs) {
            nlohmann::ordered_json entry;
            // A braced list of pairs that each start with a string becomes a JSON object, not an
            // array.
            entry["first"] = {{"rotationCode", p.first.rotationCode}, {"columnOffset", p.first.columnOffset}};
            entry["second"] = {{"rotationCode", p.second.rotationCode}, {"columnOffset", p.second.columnOffset}};
            entry["score"] = p.score;
            entry["firstCleared"] = p.firstCleared;
            entry["secondCleared"] = p.secondCleared;
            top.push_back(std::move(entry));
        }
        out["top"] = std::move(top);
    }
    PrintResult(JsonText(out) + "\n");
    return 0;
}

}  // namespace

CommandRun AddPlanCommand(CLI::App& app)
{
    // The closure below holds a share of this block, so the fields the options point to outlive
    // this function.
    auto args = std::make_shared<PlanArgs>();
    CLI::App* sub = app.add_subcommand("plan", "Plan the falling piece on a board read from standard input: "
                                               "Height lines of Width characters, '#' filled, '.' empty, top first.\n"
                                               "Prints {\"columnOffset\", \"rotationCode\", \"randCalls\"}, and with --top K "
                                               "\"top\": the K best pairs of placements of the falling and the next piece, best "
                                               "first (equal scores in the order the search meets them, so the first is the plan), "
                                               "each {\"first\", \"second\" (rotationCode, columnOffset from the piece's column; "
                                               "the next piece's from the spawn column), \"score\", \"firstCleared\", "
                                               "\"secondCleared\"}.");
    sub->add_option("--current", args->current, "falling piece: O S Z I L T J")->required();
    sub->add_option("--next", args->next, "next piece: O S Z I L T J")->required();
    sub->add_option("--rotation", args->rotation, "rotation of the falling piece, 0..3 (default 0)")
        ->check(IntegerIn(0, 3));
    // -3..19 fits the widest board of 20 columns; RunPlan narrows it to the board it reads, so a
    // width of 10 allows -3..9.
    sub->add_option("--column", args->column, "column of the piece's 4x4 mask, -3..Width-1 (default: the spawn column, Width/2-2)")
        ->check(IntegerIn(-3, 19));
    sub->add_option("--row", args->row, "row of the piece's mask, counted from the top of the spawn zone (default 0)")
        ->check(IntegerIn(0, 43));
    CLI::Option* evaluator =
        sub->add_option("--evaluator", args->evaluator, "evaluator kind 0..2 (standard, Orvane, Orvane attack; default 0)")
            ->check(IntegerIn(0, 2));
    CLI::Option* plugins =
        sub->add_option("--plugins", args->plugins, "load evaluator plug-ins (*.dll) from this folder into the slots");
    // A linear evaluator replaces both the kind and the plug-ins, so the parser refuses the
    // combination. The two options have to be registered first, as excludes takes their pointers.
    sub->add_option("--linear", args->linear, "a .weights file: plan with the linear evaluator with these weights")
        ->excludes(evaluator)
        ->excludes(plugins);
    sub->add_option("--top", args->top,
                    "also list the K best pairs of placements with their scores, 1..10000 (the plan is the first); "
                    "a plug-in gets a fresh instance for them")
        ->check(IntegerIn(1, 10000));
    sub->add_flag("--require-plugin", args->requirePlugin,
                  "with --plugins, refuse to run when the evaluator's slot gets no plug-in");
    sub->add_option("--disable", args->disable, "letters of shapes the generator never draws, e.g. SZ");
    sub->add_option("--seed", args->seed, "seed of the generator before the search (default 1)")
        ->check(IntegerIn(0, 0xFFFFFFFFLL));
    // Whether --column was given is known once parsing is done, so the closure asks for it at run
    // time. The app owns sub and has to outlive the closure.
    return [args, sub] {
        args->columnGiven = sub->count("--column") > 0;
        return RunPlan(*args);
    };
}
