// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/watch_run.h"

#include "ai/linear_evaluator.h"
#include "ai/plugins.h"
#include "lab/safe_files.h"

// Loads an arena run and rebuilds one of its games so that it can be played again. ReadWatchRun
// fills a WatchRun; GameOfRun then finds the contestant by label and the game by seed, copies the
// header's rules into settings and settles which evaluator plays. Each check that fails throws
// WatchRefused, since a different evaluator would play another game. GameOfRun names files.front()
// in its messages, so it needs the non-empty list that ReadWatchRun insists on.
WatchRun ReadWatchRun(const std::vector<std::string>& files)
{
    if (files.empty())
        throw WatchRefused("no run file given");
    RunOpened opened = OpenRun(files, GameLines::Json);
    if (!opened.Ok())
        throw WatchRefused(opened.error);
    if (opened.run.games.empty())
        throw WatchRefused(files.front() + ": the run holds no finished game");
    WatchRun w;
    w.files = files;
    w.run = std::move(opened.run);
    return w;
}

// The index returned is the one games carry in their contestant field. With equal labels the first
// wins.
int ContestantOf(const WatchRun& run, const std::string& label)
{
    for (size_t i = 0; i < run.run.contestants.size(); ++i)
        if (run.run.contestants[i].label == label)
            return static_cast<int>(i);
    return -1;
}

WatchedRunGame GameOfRun(const WatchRun& run, long long seed, const std::string& label)
{
    const int c = ContestantOf(run, label);
    if (c < 0)
        throw WatchRefused(run.files.front() + ": no evaluator labelled \"" + label + "\" in the run");
    WatchedRunGame g;
    // games and lines run in parallel, so the index of a match picks its line. The loop does not
    // stop at a match: with duplicates the last one is kept. A line still null afterwards means
    // that none matched.
    for (size_t i = 0; i < run.run.games.size(); ++i)
        if (run.run.games[i].contestant == c && run.run.games[i].seed == seed)
            g.line = run.run.lines[i];
    if (g.line.is_null())
        throw WatchRefused(run.files.front() + ": the run holds no game of seed " + std::to_string(seed) +
                           " for evaluator " + label);
    const RunContestant& who = run.run.contestants[static_cast<size_t>(c)];
    g.label = label;
    g.evaluator = who.evaluator;

    const RunRules& rules = run.run.rules;
    Settings s;
    s.Width = rules.width;
    s.Height = rules.height;
    s.KeepHeight = rules.keepHeight;
    s.EmptyPerLine = rules.emptyPerLine;
    s.QuickPlayShowInterval = rules.showInterval;
    // A piece type is disabled when its letter occurs anywhere in the header's string, so order
    // and repeats do not matter.
    for (int t = 0; t < kPieceTypeCount; ++t)
        s.ShapeDisable[t] = rules.disable.find(kPieceLetters[t]) != std::string::npos;
    g.spec.settings = s;
    g.spec.pieces = rules.pieces;
    g.spec.seed = static_cast<uint32_t>(seed);

    if (who.source == "linear") {
        // The hash is compared before the weights are parsed, so an edited file is refused even if
        // it is still valid.
        if (who.file.empty() || FileSha256(who.file) != who.sha256)
            throw WatchRefused("evaluator " + label + ": the weights file " + who.file +
                               " is missing or no longer holds the weights the run played");
        std::string text, error;
        try {
            text = ReadRegularFile(who.file, size_t{1} << 20);
        } catch (const std::exception& e) {
            throw WatchRefused("evaluator " + label + ": " + e.what());
        }
        LinearWeights weights{};
        if (!ParseLinearWeights(text, weights, error))
            throw WatchRefused("evaluator " + label + ": " + who.file + ": " + error);
        g.spec.linear = std::make_shared<const LinearEvaluator>(weights);
        g.spec.linearFile = who.file;
        // WatchedGame looks at the plug-in slots just when no linear evaluator is set, so the kind
        // picks no player here. Returning now also skips the slot checks below.
        g.spec.settings.EvalueateType = 0;
        return g;
    }
    const int kind = who.kind;
    // Must precede the lookup in PluginSlots, which kind indexes directly.
    if (kind < 0 || kind >= kEvaluatorKinds)
        throw WatchRefused(run.files.front() + ": evaluator " + label + " is of no kind this program plays");
    g.spec.settings.EvalueateType = kind;
    const PluginSlot& slot = PluginSlots[kind];
    // Kind 0 is named F9, kind 1 F10, and so on.
    const std::string fkey = "F" + std::to_string(9 + kind);
    if (who.source == "plug-in") {
        // A plug-in is matched by its contents, so the same file under another path is accepted.
        // The hash is taken only when the slot is loaded.
        if (!slot.loaded || FileSha256(slot.path) != who.sha256)
            throw WatchRefused("evaluator " + label + " is the plug-in " + who.file + ", and slot " + fkey +
                               " holds " + (slot.loaded ? std::string("another one, ") + slot.path : std::string("none")) +
                               ": load it from the plug-in folder (KRAVONA_PLUGIN_DIR)");
    } else if (slot.loaded) {
        throw WatchRefused("evaluator " + label + " is the built-in " + g.evaluator + ", and slot " + fkey +
                           " holds the plug-in " + slot.path + " in its place");
    }
    return g;
}
