// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/cli/game_settings_options.h"

#include "tools/cli/cli_options.h"

// Registers the game options on a subcommand and later turns the parsed values into the Settings
// of a game. Register ties each option to a field of this object, so the object must stay at its
// address until parsing is over. ToSettings comes after that: it checks the values, copies them
// and loads the plug-ins, using the hasEvaluator that Register stored to decide which kinds to ask
// for.
void GameSettingsArgs::Register(CLI::App& sub, bool withEvaluator)
{
    hasEvaluator = withEvaluator;
    sub.add_option("--width", width, "board width 4..20 (default 10)")->check(IntegerIn(4, 20));
    sub.add_option("--height", height, "playing-field height 4..40 (default 20)")->check(IntegerIn(4, 40));
    if (withEvaluator)
        sub.add_option("--evaluator", evaluator, "evaluator kind 0..2 (standard, Orvane, Orvane attack; default 0)")
            ->check(IntegerIn(0, 2));
    // The limit here is the greatest height, because --height may follow on the command line. With
    // --height 10, a --keep-height of 15 passes the parser and is refused in ToSettings.
    sub.add_option("--keep-height", keepHeight, "bottom rows kept occupied by garbage rows, 0..height (default 0: off)")
        ->check(IntegerIn(0, 40));
    sub.add_option("--empty-per-line", emptyPerLine, "holes in each garbage row, 1..100 (default 1)")
        ->check(IntegerIn(1, 100));
    sub.add_option("--disable", disable, "letters of shapes the generator never draws, e.g. SZ");
    sub.add_option("--plugins", plugins, "load evaluator plug-ins (*.dll) from this folder into the slots");
    sub.add_flag("--require-plugin", requirePlugin,
                 withEvaluator ? "with --plugins, refuse to run when the evaluator's slot gets no plug-in"
                               : "with --plugins, refuse to run when an evaluator asked for (or, without --evaluator, "
                                 "a slot one of the folder's files would fill) gets no plug-in");
    sub.add_option("--show-interval", showInterval,
                   "display point every this many placements, 0 after every move (default 1)")
        ->check(IntegerIn(0, 99999));
}

// Checks the ranges again because the fields may have been filled from a GameOptions instead of
// the parser. Loading plug-ins comes last, so a refused value or shape letter stops the command
// before a plug-in is touched.
Settings GameSettingsArgs::ToSettings() const
{
    RequireRange("--width", width, 4, 20);
    RequireRange("--height", height, 4, 40);
    RequireRange("--evaluator", evaluator, 0, 2);
    // The height has passed its own check by now, so the upper limit is the height itself.
    RequireRange("--keep-height", keepHeight, 0, height < 100 ? height : 100);
    RequireRange("--empty-per-line", emptyPerLine, 1, 100);
    RequireRange("--show-interval", showInterval, 0, 99999);
    Settings s;
    s.Width = width;
    s.Height = height;
    s.EvalueateType = evaluator;
    s.KeepHeight = keepHeight;
    s.EmptyPerLine = emptyPerLine;
    s.QuickPlayShowInterval = showInterval;
    ApplyDisabledShapes(disable, s.ShapeDisable);
    if (!plugins.empty())
        LoadPluginFolder(plugins, hasEvaluator ? std::vector<int>{evaluator} : pluginKinds, requirePlugin);
    return s;
}
