// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/watch_run.h"

#include <set>

#include "ai/linear_evaluator.h"
#include "ai/plugins.h"
#include "lab/safe_files.h"

WatchRun ReadWatchRun(const std::vector<std::string>& files)
{
    if (files.empty())
        throw WatchRefused("no run file given");
    WatchRun run;
    run.files = files;
    std::set<std::pair<long long, long long>> seen;
    for (const std::string& file : files) {
        RunLog log;
        try {
            log = ReadRunLog(file, true);
        } catch (const std::exception& e) {
            throw WatchRefused(std::string(e.what()) + " (not an arena run file)");
        }
        if (!log.header.is_object())
            throw WatchRefused(file + ": no header (not an arena run file)");
        if (run.header.is_null()) {
            run.header = log.header;
        } else {
            const std::string why = HeaderMismatch(run.header, log.header, false, files.front(), file);
            if (!why.empty())
                throw WatchRefused(file + " is not part of the run of " + files.front() + ": " + why);
        }
        for (size_t i = 0; i < log.games.size(); ++i)
            if (seen.insert({log.games[i].contestant, log.games[i].seed}).second)
                run.games.push_back(log.lines[i]);
    }
    if (run.games.empty())
        throw WatchRefused(files.front() + ": the run holds no finished game");
    return run;
}

int ContestantOf(const WatchRun& run, const std::string& label)
{
    const Json& contestants = run.header.at("contestants");
    for (size_t i = 0; i < contestants.size(); ++i)
        if (contestants[i].value("label", "") == label)
            return static_cast<int>(i);
    return -1;
}

namespace {

std::string Hex(const Json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

}  // namespace

WatchedRunGame GameOfRun(const WatchRun& run, long long seed, const std::string& label)
{
    const int c = ContestantOf(run, label);
    if (c < 0)
        throw WatchRefused(run.files.front() + ": no evaluator labelled \"" + label + "\" in the run");
    WatchedRunGame g;
    for (const Json& line : run.games)
        if (line.value("contestant", -1) == c && line.value("seed", -1LL) == seed)
            g.line = line;
    if (g.line.is_null())
        throw WatchRefused(run.files.front() + ": the run holds no game of seed " + std::to_string(seed) +
                           " for evaluator " + label);
    const Json& who = run.header["contestants"][static_cast<size_t>(c)];
    g.label = label;
    g.evaluator = who.value("evaluator", label);

    try {
        const Json& rules = run.header.at("rules");
        Settings s;
        s.Width = rules.at("width").get<int32_t>();
        s.Height = rules.at("height").get<int32_t>();
        s.KeepHeight = rules.at("keepHeight").get<int32_t>();
        s.EmptyPerLine = rules.at("emptyPerLine").get<int32_t>();
        s.QuickPlayShowInterval = rules.at("showInterval").get<int32_t>();
        const std::string disabled = rules.at("disable").get<std::string>();
        for (int t = 0; t < kPieceTypeCount; ++t)
            s.ShapeDisable[t] = disabled.find(kPieceLetters[t]) != std::string::npos;
        g.spec.pieces = rules.at("pieces").get<int32_t>();
        g.spec.settings = s;
    } catch (const std::exception& e) {
        throw WatchRefused(run.files.front() + ": the header's rules cannot be read: " + e.what());
    }
    g.spec.seed = static_cast<uint32_t>(seed);

    const std::string source = who.value("source", "");
    if (source == "linear") {
        const std::string file = who.contains("weights") ? who["weights"].value("file", "") : "";
        if (FileSha256(file) != Hex(who["weights"].value("sha256", Json())))
            throw WatchRefused("evaluator " + label + ": the weights file " + file +
                               " is missing or no longer holds the weights the run played");
        std::string text, error;
        try {
            text = ReadRegularFile(file, size_t{1} << 20);
        } catch (const std::exception& e) {
            throw WatchRefused("evaluator " + label + ": " + e.what());
        }
        LinearWeights weights{};
        if (!ParseLinearWeights(text, weights, error))
            throw WatchRefused("evaluator " + label + ": " + file + ": " + error);
        g.spec.linear = std::make_shared<const LinearEvaluator>(weights);
        g.spec.settings.EvalueateType = 0;
        return g;
    }
    const int kind = who.value("kind", -1);
    if (kind < 0 || kind >= kEvaluatorKinds)
        throw WatchRefused(run.files.front() + ": evaluator " + label + " is of no kind this program plays");
    g.spec.settings.EvalueateType = kind;
    const PluginSlot& slot = PluginSlots[kind];
    const std::string fkey = "F" + std::to_string(9 + kind);
    if (source == "plug-in") {
        const std::string wanted = who.contains("plugin") ? Hex(who["plugin"].value("sha256", Json())) : "";
        if (!slot.loaded || FileSha256(slot.path) != wanted)
            throw WatchRefused("evaluator " + label + " is the plug-in " +
                               (who.contains("plugin") ? who["plugin"].value("file", "") : std::string()) +
                               ", and slot " + fkey + " holds " +
                               (slot.loaded ? std::string("another one, ") + slot.path : std::string("none")) +
                               ": load it from the plug-in folder (KRAVONA_PLUGIN_DIR)");
    } else if (slot.loaded) {
        throw WatchRefused("evaluator " + label + " is the built-in " + g.evaluator + ", and slot " + fkey +
                           " holds the plug-in " + slot.path + " in its place");
    }
    return g;
}
