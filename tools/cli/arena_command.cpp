#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ai/plugins.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_run.h"
#include "tools/cli/game_settings_options.h"

namespace {

struct ArenaArgs {
    int games = 20;
    long long seed = 1;
    int pieces = 100000;
    std::vector<int> evaluators;
    int threads = 0;
    bool json = false;
    bool threadsGiven = false;
    GameSettingsArgs game;
};

// Pads UTF-8 text to a number of terminal columns; CJK characters take two.
std::string PadToColumns(const std::string& text, int columns)
{
    int width = 0;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        width += length >= 3 ? 2 : 1;
        i += static_cast<size_t>(length);
    }
    return text + std::string(static_cast<size_t>(std::max(0, columns - width)), ' ');
}

struct EvaluatorRun {
    int kind = 0;
    std::string name;
    std::vector<PlayResult> games;  // in seed order
    std::vector<char> finished;  // not vector<bool>: threads set neighbouring entries
    double seconds = 0;
};

struct Summary {
    int finishedGames = 0;
    double meanLines = 0, medianLines = 0, gameOverShare = 0, meanPlacements = 0, placementsPerSecond = 0;
    int minLines = 0, maxLines = 0;
};

Summary Summarise(const EvaluatorRun& run)
{
    Summary s;
    std::vector<int> lines;
    long long placements = 0;
    int over = 0;
    for (size_t g = 0; g < run.games.size(); ++g) {
        if (!run.finished[g])
            continue;
        lines.push_back(run.games[g].lines);
        placements += run.games[g].placements;
        over += run.games[g].gameOver;
    }
    s.finishedGames = static_cast<int>(lines.size());
    if (lines.empty())
        return s;
    std::sort(lines.begin(), lines.end());
    const size_t n = lines.size();
    long long total = 0;
    for (int l : lines)
        total += l;
    s.meanLines = static_cast<double>(total) / n;
    s.medianLines = n % 2 ? lines[n / 2] : (lines[n / 2 - 1] + lines[n / 2]) / 2.0;
    s.minLines = lines.front();
    s.maxLines = lines.back();
    s.gameOverShare = static_cast<double>(over) / n;
    s.meanPlacements = static_cast<double>(placements) / n;
    s.placementsPerSecond = run.seconds > 0 ? placements / run.seconds : 0;
    return s;
}

void DrawProgress(int done, int total, long long placements, double elapsed, double fraction)
{
    const int width = 30;
    const int filled = static_cast<int>(fraction * width);
    const double rate = elapsed > 0 ? placements / elapsed : 0;
    const double left = fraction > 0.001 ? elapsed / fraction - elapsed : 0;
    std::fprintf(stderr, "\r[%-*s] %d/%d games  %.0f placements/s  %.0f s left ", width,
                 std::string(static_cast<size_t>(filled), '#').c_str(), done, total, rate, left);
    std::fflush(stderr);
}

int RunArena(ArenaArgs& a)
{
    // Seeds are 32 bits: the games' seeds must not wrap around to 0.
    if (a.seed + a.games - 1 > 0xFFFFFFFFLL)
        throw UsageError("--seed: " + std::to_string(a.seed) + " with --games " + std::to_string(a.games) +
                         " runs past the last seed, 4294967295");
    if (a.evaluators.empty())
        a.evaluators = {0, 1, 2};
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!a.threadsGiven)
        a.threads = cores;
    RequireRange("--threads", a.threads, 1, 1024);
    const Settings base = a.game.ToSettings();  // loads the plug-ins once, before any thread starts

    std::vector<EvaluatorRun> runs;
    for (int k : a.evaluators) {
        EvaluatorRun run;
        run.kind = k;
        run.name = EvaluatorName(EvaluatorKindOf(k));
        run.games.resize(static_cast<size_t>(a.games));
        run.finished.assign(static_cast<size_t>(a.games), 0);
        runs.push_back(std::move(run));
    }

    const bool showProgress = isatty(STDERR_FILENO);
    const int totalGames = a.games * static_cast<int>(runs.size());
    std::atomic<long long> placementsDone{0};
    std::atomic<int> gamesDone{0};
    std::mutex failureLock;
    std::string failure;  // set once; every thread stops at its next game
    std::atomic<bool> failed{false};
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    // Evaluators run one after the other so each gets the machine to itself
    // and its placements per second mean something; a batch's games share the threads.
    for (EvaluatorRun& run : runs) {
        if (StopRequested() || failed)
            break;
        std::atomic<int> nextGame{0};
        const auto batchStart = std::chrono::steady_clock::now();
        auto worker = [&] {
            for (int g; (g = nextGame.fetch_add(1)) < a.games && !StopRequested() && !failed;) {
                PlayOptions options;
                options.seed = static_cast<uint32_t>(a.seed + g);
                options.pieces = a.pieces;
                options.settings = base;
                options.settings.EvalueateType = run.kind;
                options.progress = &placementsDone;
                PlayResult r;
                try {
                    // Plug-ins may keep state: each game gets instances of its own, so
                    // that it plays as `play` with its seed on any thread count.
                    const FreshPluginInstances instances;
                    r = PlayGame(options, &stopRequested);
                } catch (const PluginCopyError& e) {
                    const std::lock_guard<std::mutex> hold(failureLock);
                    if (!failed.exchange(true))
                        failure = e.what();
                    break;
                }
                if (StopRequested() && !r.gameOver && r.placements < a.pieces)
                    continue;  // cut short: not a finished game
                run.games[static_cast<size_t>(g)] = std::move(r);
                run.finished[static_cast<size_t>(g)] = 1;  // each game its own slot; read after the join
                ++gamesDone;
            }
        };
        std::vector<std::thread> pool;
        const int n = std::min(a.threads, a.games);
        for (int t = 1; t < n; ++t)
            pool.emplace_back(worker);
        if (showProgress) {
            std::atomic<bool> batchDone{false};
            std::thread last([&] {
                worker();
                batchDone = true;
            });
            const long long planned = static_cast<long long>(totalGames) * a.pieces;
            while (!batchDone) {
                // Games that end early make the placement share an underestimate.
                const double fraction = std::max(static_cast<double>(gamesDone) / totalGames,
                                                 static_cast<double>(placementsDone) / planned);
                DrawProgress(gamesDone, totalGames, placementsDone, elapsed(), std::min(1.0, fraction));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            last.join();
        } else {
            worker();
        }
        for (std::thread& t : pool)
            t.join();
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - batchStart).count();
    }
    if (showProgress)
        std::fprintf(stderr, "\r%*s\r", 90, "");
    if (failed)
        throw RunFailure(failure);
    const double seconds = elapsed();

    if (a.json) {
        nlohmann::ordered_json out;
        out["threads"] = a.threads;
        out["seconds"] = seconds;
        out["evaluators"] = nlohmann::ordered_json::array();
        for (const EvaluatorRun& run : runs) {
            const Summary s = Summarise(run);
            nlohmann::ordered_json e;
            e["evaluator"] = run.name;
            e["kind"] = run.kind;
            e["meanLines"] = s.meanLines;
            e["medianLines"] = s.medianLines;
            e["minLines"] = s.minLines;
            e["maxLines"] = s.maxLines;
            e["gameOverShare"] = s.gameOverShare;
            e["meanPlacements"] = s.meanPlacements;
            e["placementsPerSecond"] = s.placementsPerSecond;
            e["games"] = nlohmann::ordered_json::array();
            for (size_t g = 0; g < run.games.size(); ++g) {
                if (!run.finished[g])
                    continue;
                nlohmann::ordered_json game;
                game["seed"] = run.games[g].seed;
                const nlohmann::ordered_json played = ToJson(run.games[g]);
                for (auto it = played.begin(); it != played.end(); ++it)
                    game[it.key()] = it.value();
                e["games"].push_back(game);
            }
            out["evaluators"].push_back(e);
        }
        std::cout << out.dump() << "\n";
    } else {
        std::printf("%d games per evaluator, seeds %lld..%lld, up to %d placements, %dx%d, %d threads, %.1f s%s\n",
                    a.games, a.seed, a.seed + a.games - 1, a.pieces, base.Width, base.Height, a.threads, seconds,
                    StopRequested() ? " (interrupted)" : "");
        std::printf("%-24s %5s %10s %10s %8s %8s %9s %12s %12s\n", "evaluator", "games", "mean", "median", "min",
                    "max", "ended", "placements", "placements/s");
        for (const EvaluatorRun& run : runs) {
            const Summary s = Summarise(run);
            std::printf("%s %5d %10.1f %10.1f %8d %8d %8.0f%% %12.1f %12.0f\n",
                        PadToColumns(std::to_string(run.kind) + " " + run.name, 24).c_str(), s.finishedGames, s.meanLines,
                        s.medianLines, s.minLines, s.maxLines, 100 * s.gameOverShare, s.meanPlacements,
                        s.placementsPerSecond);
        }
        std::printf("(lines per game: mean, median, min, max; ended: games over before %d placements)\n", a.pieces);
    }
    return 0;
}

}  // namespace

CommandRun AddArenaCommand(CLI::App& app)
{
    auto args = std::make_shared<ArenaArgs>();
    CLI::App* sub = app.add_subcommand(
        "arena", "Compare evaluators: play --games seeded games (seeds S, S+1, ...) per evaluator kind, each exactly "
                 "as kravona-cli play does, on --threads threads. The same options give the same numbers on every "
                 "run, whatever the thread count. SIGINT or SIGTERM stops the games at their next display point and "
                 "prints those that finished; a second one ends it at once.");
    sub->add_option("--games", args->games, "games per evaluator (default 20)")->check(IntegerIn(1, 1000000));
    sub->add_option("--seed", args->seed, "seed of the first game (default 1); the last game's seed is at most 4294967295")
        ->check(IntegerIn(0, 0xFFFFFFFFLL));
    sub->add_option("--pieces", args->pieces, "placements after which a game stops (default 100000)")
        ->check(IntegerIn(1, 1000000000));
    sub->add_option("--evaluator", args->evaluators,
                    "evaluator kind 0..2, repeatable (default all three); with --plugins, a kind whose slot holds a "
                    "plug-in uses it")
        ->check(IntegerIn(0, 2));
    sub->add_option("--threads", args->threads, "threads to play on (default: the machine's cores)")
        ->check(IntegerIn(1, 1024));
    sub->add_flag("--json", args->json, "one JSON object instead of the table");
    args->game.Register(*sub, false);
    return [args, sub] {
        args->threadsGiven = sub->count("--threads") > 0;
        return RunArena(*args);
    };
}
