// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ai/linear_evaluator.h"
#include "ai/placement_search.h"
#include "ai/plugins.h"
#include "kravona/version.h"
#include "lab/arena_log.h"
#include "lab/game_queue.h"
#include "lab/run_reader.h"
#include "lab/run_summary.h"
#include "lab/safe_files.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/cpu_count.h"
#include "lab/game_run.h"
#include "tools/cli/game_settings_options.h"
#include "tools/cli/result_output.h"

namespace {

// Plays the same range of seeds once per contestant and reports how the contestants compare.
// AddArenaCommand binds these options to the command line and returns the closure that calls
// RunArena. RunArena checks the options, loads plug-ins, builds the contestants and the header,
// opens or resumes the output, then lets worker threads draw games from one shared queue. A
// finished game becomes a JSON line, goes to the output at once and is kept in memory for the
// summary. Plug-ins must be loaded before contestants are built, and the workers joined before
// results are read.
struct ArenaArgs {
    int games = 20;
    long long seed = 1;
    int pieces = 100000;
    std::vector<int> evaluators;
    std::vector<std::string> linear;  // weights files of linear contestants
    int threads = 0;
    bool json = false;
    bool threadsGiven = false;
    std::string jsonl, resume, shard;
    GameSettingsArgs game;
};

// One side of the arena: what the header says about it and how it plays a
// seeded game. Evaluator kinds are one source; others add their own.
struct Contestant {
    // RunArena copies this into the header, adding file and hash for a plug-in, so it has to be
    // complete before any game starts.
    Json info;  // label, source, evaluator (its name), and what identifies it
    std::function<PlayResult(PlayOptions& options, const std::atomic<bool>* stop)> play;
};

// Reads PluginSlots to tell a plug-in from the built-in evaluator, so call it only after
// ToSettings has loaded the plug-ins. The kind is used as an index without a check here; the
// --evaluator validator keeps it within 0..2.
Contestant EvaluatorKind(int kind)
{
    Contestant c;
    c.info["label"] = std::to_string(kind);
    c.info["source"] = PluginSlots[kind].loaded ? "plug-in" : "built-in";
    c.info["kind"] = kind;
    c.info["evaluator"] = EvaluatorName(EvaluatorKindOf(kind));
    c.play = [kind](PlayOptions& options, const std::atomic<bool>* stop) {
        // Changes this game's own copy of the settings: the worker fills a new PlayOptions for
        // each game, so contestants do not disturb each other.
        options.settings.EvalueateType = kind;
        // Plug-ins may keep state: each game gets instances of its own, so
        // that it plays as `play` with its seed on any thread count.
        const FreshPluginInstances instances(kind);
        return PlayGame(options, stop);
    };
    return c;
}

// The linear evaluator with a weights file's weights, as the n-th such contestant.
Contestant LinearContestant(const std::string& file, size_t n)
{
    // Shared rather than owned alone because std::function needs a copyable closure. The closure's
    // capture keeps the weights alive, which matters because options.linear is only a raw pointer.
    // All threads play with this one const object.
    auto evaluator = std::make_shared<const LinearEvaluator>(ReadLinearWeightsFile("--linear", file));
    Contestant c;
    // Counted from 1 and apart from the evaluator kinds: the first weights file is L1 even when it
    // is contestant 3.
    c.info["label"] = "L" + std::to_string(n + 1);
    c.info["source"] = "linear";
    c.info["evaluator"] = "线性评估 " + std::filesystem::path(file).stem().string();
    c.info["weights"] = {{"file", file}, {"sha256", FileSha256(file)}};
    c.play = [evaluator](PlayOptions& options, const std::atomic<bool>* stop) {
        options.settings.EvalueateType = 0;
        options.linear = evaluator.get();
        return PlayGame(options, stop);
    };
    return c;
}

// Letters of the disabled shapes in the order O S Z I L T J, so that "ZS"
// and "SZ" make the same header.
std::string DisabledLetters(const Settings& s)
{
    // The position of a letter is its index in ShapeDisable. With entries 1 and 2 set the result
    // is "SZ", in whichever order the user typed them; with nothing disabled it is empty.
    static const char letters[] = "OSZILTJ";
    std::string out;
    for (int t = 0; t < 7; ++t)
        if (s.ShapeDisable[t])
            out += letters[t];
    return out;
}

// The files a run reads while it plays: each loaded plug-in with the files
// beside it that share its stem (every game copies them) and the weights
// files. Its output must be none of them.
void RefuseInputAsOutput(const std::string& option, const std::string& path, FileIdentity output,
                         const std::vector<std::string>& weightsFiles)
{
    // Compares file identities instead of path texts, so the answer does not hinge on how either
    // path is spelt. The caller passes the identity of the descriptor it already opened, which is
    // the very file it will write.
    auto refuse = [&](const std::string& input, const char* what) {
        if (IdentityOf(input) == output)
            throw UsageError(option + ": " + path + " is " + what + " of this run: " + input);
    };
    for (const std::string& file : weightsFiles)
        refuse(file, "a --linear weights file");
    for (const PluginSlot& slot : PluginSlots) {
        if (!slot.loaded)
            continue;
        const std::filesystem::path plugin = slot.path;
        refuse(plugin.string(), "a plug-in");
        std::error_code ec;
        // The plug-in's own file matches its stem too, but the call above has already tested it
        // and names it more exactly.
        for (const auto& entry : std::filesystem::directory_iterator(plugin.parent_path(), ec))
            if (entry.path().stem() == plugin.stem())
                refuse(entry.path().string(), "a file of a plug-in");
    }
}

// The leading carriage return redraws the same terminal line. A fraction of 0.5 fills 15 of the 30
// cells; the caller caps the fraction at 1 so that the bar cannot outgrow its width.
void DrawProgress(int done, int total, long long placements, double elapsed, double fraction)
{
    const int width = 30;
    const int filled = static_cast<int>(fraction * width);
    const double rate = elapsed > 0 ? placements / elapsed : 0;
    // Assumes the rest goes at the pace so far: 60 s at a fraction of 0.25 gives 60 / 0.25 - 60 =
    // 180 s left. Below a thousandth the quotient would be huge and erratic, so 0 is shown.
    const double left = fraction > 0.001 ? elapsed / fraction - elapsed : 0;
    std::fprintf(stderr, "\r[%-*s] %d/%d games  %.0f placements/s  %.0f s left ", width,
                 std::string(static_cast<size_t>(filled), '#').c_str(), done, total, rate, left);
    std::fflush(stderr);
}

// CPU time of the calling thread alone, so games on other threads do not count. Only the
// difference between two readings on the same thread has a meaning.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

Json GameJson(int contestant, const PlayResult& r, double cpuSeconds)
{
    Json line;
    line["type"] = "game";
    line["contestant"] = contestant;
    line["seed"] = r.seed;
    // The fields of the result join the line at top level. A key that is already set takes the
    // value from ToJson, while cpuSeconds is set after the loop and so stands.
    const Json played = ToJson(r);
    for (auto it = played.begin(); it != played.end(); ++it)
        line[it.key()] = it.value();
    line["cpuSeconds"] = cpuSeconds;
    return line;
}

// Refuses bad options with UsageError before any game is played; a plug-in copy or an output that
// fails later ends in RunFailure. Otherwise the return value is the exit status, which depends on
// whether the summary counts the run as complete.
int RunArena(ArenaArgs& a)
{
    // Seeds are 32 bits: the games' seeds must not wrap around to 0.
    if (a.seed + a.games - 1 > 0xFFFFFFFFLL)
        throw UsageError("--seed: " + std::to_string(a.seed) + " with --games " + std::to_string(a.games) +
                         " runs past the last seed, 4294967295");
    // Copied before the default is filled in: pluginKinds stays empty when no --evaluator was
    // given, which keeps "not asked for" distinct from "asked for all three".
    a.game.pluginKinds = a.evaluators;
    if (a.evaluators.empty())
        a.evaluators = {0, 1, 2};
    // A set drops repeats, so {0, 1, 1} shrinks from three entries to two and is refused.
    if (std::set<int>(a.evaluators.begin(), a.evaluators.end()).size() != a.evaluators.size())
        throw UsageError("--evaluator: a kind is given twice");
    if (!a.threadsGiven)
        a.threads = UsableCpus();
    // The option's validator sees only what the user typed; this also covers the count taken from
    // UsableCpus.
    RequireRange("--threads", a.threads, 1, 1024);
    const ShardSpec shard = a.shard.empty() ? ShardSpec{} : ParseShard(a.shard);
    if (!a.resume.empty() && !a.jsonl.empty())
        throw UsageError("--resume appends to its own file: leave out --jsonl");
    if (a.json && a.jsonl == "-")
        throw UsageError("--json and --jsonl - both want standard output");
    const Settings base = a.game.ToSettings();  // loads the plug-ins once, before any thread starts

    std::vector<Contestant> contestants;
    for (int k : a.evaluators)
        contestants.push_back(EvaluatorKind(k));
    // Linear contestants follow the kinds. With kinds 0, 1, 2 and two weights files they have
    // indices 3 and 4. Game lines refer to contestants by this index, so the order is part of the
    // file's meaning.
    for (size_t n = 0; n < a.linear.size(); ++n)
        contestants.push_back(LinearContestant(a.linear[n], n));

    // Built in full before the output is opened, so a refusal up to this point leaves an existing
    // file untouched.
    Json header;
    header["type"] = "header";
    header["program"] = "kravona-cli arena";
    header["version"] = KRAVONA_VERSION;
    header["commit"] = KRAVONA_COMMIT;
    header["threads"] = a.threads;
    header["startTime"] = TimestampNow();
    header["searchCpu"] = SearchCpuVariant();  // for information: another machine may resume the run
    header["rules"] = {{"width", base.Width},
                       {"height", base.Height},
                       {"keepHeight", base.KeepHeight},
                       {"emptyPerLine", base.EmptyPerLine},
                       {"disable", DisabledLetters(base)},
                       {"showInterval", base.QuickPlayShowInterval},
                       {"pieces", a.pieces}};
    header["seeds"] = {{"first", a.seed}, {"games", a.games}};
    // The part of the seeds this process plays. The header's "seeds" still gives the whole range,
    // beside the shard's own first and last seed.
    const SeedRange part = ShardOf(a.seed, a.games, shard.index, shard.count);
    header["shard"] = {{"index", shard.index}, {"count", shard.count}, {"first", part.first}, {"last", part.last}};
    header["contestants"] = Json::array();
    for (size_t i = 0; i < contestants.size(); ++i) {
        Json info = contestants[i].info;
        if (info["source"] == "plug-in") {
            const PluginSlot& slot = PluginSlots[info["kind"].get<int>()];
            const std::string file = slot.path;
            info["plugin"] = {{"file", file}, {"sha256", FileSha256(file)}};
        }
        header["contestants"].push_back(info);
    }

    // The games already in a file being resumed, and where new lines go.
    std::vector<GameLine> games;
    std::vector<Json> full;  // the game lines themselves, for --json
    std::set<std::pair<int, long long>> done;
    Json resumedHeader;
    FileDescriptor output;
    int out = -1;  // where the lines go: output's descriptor or standard output
    if (!a.resume.empty()) {
        RunOpened opened;
        try {
            // Read and appended to through one descriptor: the file resumed is the file that was read.
            output = OpenRegularFile(a.resume, O_RDWR | O_APPEND);
            // Reading moves the file offset, but O_APPEND sends every later write to the end of
            // the file, also after the cut below. Whole game lines are kept only when --json will
            // print them.
            opened = ReadRun(output.get(), a.resume, a.json ? GameLines::Json : GameLines::Values);
        } catch (const std::exception& e) {
            throw UsageError(std::string("--resume: ") + e.what());
        }
        if (!opened.Ok())
            throw UsageError("--resume: " + opened.error);
        const ArenaRun& log = opened.run;
        const RunPart& file = log.parts.front();
        resumedHeader = log.header;
        // Checked before the file is changed in any way, so a file written with other options is
        // refused with its contents intact.
        const std::string why = HeaderMismatch(header, log.header, true, "these options", "the file");
        if (!why.empty())
            throw UsageError("--resume: " + a.resume + " was written with other options: " + why);
        for (size_t i = 0; i < log.games.size(); ++i) {
            const GameLine& g = log.games[i];
            // The pair identifies a game: the same seed is played by each contestant. GameQueue
            // gets this set so that games already in the file are not played again.
            done.insert({g.contestant, g.seed});
            games.push_back(g);
            if (a.json)
                full.push_back(log.lines[i]);
        }
        // Cut a torn last line and end a header that lacks its end, so that
        // new lines start on a line of their own.
        if (ftruncate(output.get(), static_cast<off_t>(file.completeBytes)) != 0 ||
            (file.headerUnended && !WriteWhole(output.get(), "\n")))
            throw UsageError("--resume: " + a.resume + " cannot be written: " + std::strerror(errno));
        out = output.get();
    } else if (a.jsonl == "-") {
        out = ResultDescriptor();
    } else if (!a.jsonl.empty()) {
        // Emptied only once it is known to be none of the run's inputs.
        output = FileDescriptor(open(a.jsonl.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
        if (output.get() < 0)
            throw UsageError("--jsonl: " + a.jsonl + " cannot be written: " + std::strerror(errno));
        RefuseInputAsOutput("--jsonl", a.jsonl, IdentityOf(output.get()), a.linear);
        struct stat st {};
        // Only a regular file is emptied. A pipe or a terminal is a valid target as well, but
        // ftruncate would fail on it.
        if (fstat(output.get(), &st) == 0 && S_ISREG(st.st_mode) && ftruncate(output.get(), 0) != 0)
            throw UsageError("--jsonl: " + a.jsonl + " cannot be written: " + std::strerror(errno));
        out = output.get();
    }
    // Held for a whole line, so lines from different threads do not mix. It also guards
    // writeError; writeBroken is atomic so that workers can test it without the lock.
    std::mutex writing;
    std::string writeError;  // the first failed write's reason
    std::atomic<bool> writeBroken{false};  // no use playing on then
    auto emit = [&](const Json& line) {
        if (out < 0)
            return;
        std::lock_guard<std::mutex> lock(writing);
        // After the first failure nothing more is written, so no line can follow a torn one. errno
        // is read at once, before another call can change it.
        if (writeError.empty() && !WriteWhole(out, JsonText(line) + "\n")) {
            writeError = std::strerror(errno);
            writeBroken = true;
        }
    };
    // A resumed file already starts with its header.
    if (a.resume.empty())
        emit(header);

    const std::vector<QueuedGame> queue = GameQueue(part, static_cast<int>(contestants.size()), done);

    const bool showProgress = isatty(STDERR_FILENO);
    // Counts only the games still to be played, so the progress of a resumed run starts again at
    // 0.
    const int total = static_cast<int>(queue.size());
    std::atomic<long long> placementsDone{0};
    std::atomic<int> gamesDone{0};
    std::atomic<size_t> next{0};
    // Guards games, full and failure. Workers take it after emit has released the other mutex, so
    // a thread does not hold both.
    std::mutex recording;
    std::string failure;  // set once; every thread stops at its next game
    std::atomic<bool> failed{false};
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    auto worker = [&] {
        // fetch_add hands each index to one thread, so no game is played twice. Stop, failure and
        // a broken output are tested between games; only the stop flag also reaches into a running
        // game, through play.
        for (size_t i; (i = next.fetch_add(1)) < queue.size() && !StopRequested() && !failed && !writeBroken;) {
            const QueuedGame game = queue[i];
            PlayOptions options;
            options.seed = static_cast<uint32_t>(game.seed);
            options.pieces = a.pieces;
            options.settings = base;
            options.progress = &placementsDone;
            // Taken outside play, so the time includes making the plug-in instances for this game.
            const double cpuBefore = ThreadCpuSeconds();
            PlayResult r;
            try {
                r = contestants[static_cast<size_t>(game.contestant)].play(options, &stopRequested);
            } catch (const PluginCopyError& e) {
                const std::lock_guard<std::mutex> hold(recording);
                // Only the first thread to set the flag stores its message; later failures would
                // otherwise overwrite the cause.
                if (!failed.exchange(true))
                    failure = e.what();
                break;
            }
            const double cpu = ThreadCpuSeconds() - cpuBefore;
            // A game that ended by itself or reached its placement limit still counts when the
            // stop came late. With --pieces 100000, one halted at 40000 placements is dropped, and
            // a later --resume can play it from its seed.
            if (StopRequested() && !r.gameOver && r.placements < a.pieces)
                continue;  // cut short: not a finished game
            const Json line = GameJson(game.contestant, r, cpu);
            emit(line);
            {
                std::lock_guard<std::mutex> lock(recording);
                // Parsed back from the line just emitted, so new games have the same form in
                // memory as games read from a resumed file.
                games.push_back(ParseGameLine(line, static_cast<int>(contestants.size())));
                if (a.json)
                    full.push_back(line);
            }
            ++gamesDone;
        }
    };
    std::vector<std::thread> pool;
    // At least one worker runs even if no game is left; it finds the queue empty and returns. The
    // pool gets n - 1 threads because one more worker runs below, on this thread or on the one
    // called last.
    const int n = std::max(1, std::min(a.threads, total));
    for (int t = 1; t < n; ++t)
        pool.emplace_back(worker);
    if (showProgress) {
        std::atomic<bool> finished{false};
        // This worker gets a thread of its own so that the calling thread is free to draw. It
        // refers to finished, which therefore has to outlive the join below.
        std::thread last([&] {
            worker();
            finished = true;
        });
        // Widened before multiplying, since 30000 games of 100000 pieces already exceed an int.
        // The minimum of 1 avoids dividing by zero when nothing is left to play.
        const long long planned = std::max(1LL, static_cast<long long>(total) * a.pieces);
        while (!finished) {
            // Games that end early make the placement share an underestimate.
            const double fraction = std::max(static_cast<double>(gamesDone) / std::max(1, total),
                                             static_cast<double>(placementsDone) / planned);
            // The larger share wins: with 30 of 60 games over after a tenth of the planned
            // placements, the bar shows 0.5 instead of 0.1.
            DrawProgress(gamesDone, total, placementsDone, elapsed(), std::min(1.0, fraction));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        last.join();
    } else {
        worker();
    }
    // Has to come before any throw below, because destroying a thread that was not joined
    // terminates the program. From here on the shared results are read without locks.
    for (std::thread& t : pool)
        t.join();
    if (showProgress)
        std::fprintf(stderr, "\r%*s\r", 90, "");
    // Leaves without a summary line. Lines of games that finished earlier have already gone to the
    // output.
    if (failed)
        throw RunFailure(failure);

    // A resumed file's run began with its first attempt.
    const Json& begun = a.resume.empty() ? header : resumedHeader;
    // The summary covers resumed and new games together, but "seconds" and "threads" describe this
    // attempt only.
    const Json summary = Summarise(header, games, {part},
                                   {{"threads", a.threads},
                                    {"seconds", elapsed()},
                                    {"startTime", begun.value("startTime", header["startTime"].get<std::string>())},
                                    {"endTime", TimestampNow()}});
    emit(summary);
    // Closing can report a write that failed late. An earlier write error is kept, since it is the
    // first cause.
    if (!output.Close() && writeError.empty())
        writeError = std::strerror(errno);
    if (!writeError.empty())
        throw RunFailure((a.resume.empty() ? a.jsonl : a.resume) + " could not be written: " + writeError);

    std::string text;
    if (a.jsonl == "-") {
        // The lines were the output.
    } else if (a.json) {
        Json j = summary;
        j.erase("type");
        for (const char* key : {"version", "commit", "rules", "seeds", "shard"})
            j[key] = header[key];
        // Each game in full, as play gives it, in seed order.
        std::sort(full.begin(), full.end(), [](const Json& x, const Json& y) {
            return x["seed"].get<long long>() < y["seed"].get<long long>();
        });
        for (Json& e : j["evaluators"])
            e["games"] = Json::array();
        for (Json game : full) {
            // Read before the key is erased. It indexes the summary's evaluators, which stand in
            // contestant order.
            const size_t c = game["contestant"].get<size_t>();
            for (const char* key : {"type", "contestant", "cpuSeconds"})
                game.erase(key);
            j["evaluators"][c]["games"].push_back(std::move(game));
        }
        text = JsonText(j) + "\n";
    } else {
        text = FormatTable(header, summary);
        // The mark goes at the end of the table's first line.
        if (StopRequested())
            text.insert(text.find('\n'), " (interrupted)");
    }
    PrintResult(text);
    return summary["complete"].get<bool>() ? 0 : kExitIncomplete;
}

}  // namespace

CommandRun AddArenaCommand(CLI::App& app)
{
    // The parser writes into these fields after this function has returned, so they live on the
    // heap and the returned closure keeps them alive.
    auto args = std::make_shared<ArenaArgs>();
    CLI::App* sub = app.add_subcommand(
        "arena", "Compare evaluators: play --games seeded games (seeds S, S+1, ...) per evaluator kind, each exactly "
                 "as kravona-cli play does, on --threads threads drawing from one queue of games. The same options "
                 "give the same numbers on every run, whatever the thread count. Prints each evaluator's lines per "
                 "game with their spread and 95 % interval, and a paired comparison of every two evaluators on the "
                 "same seeds. SIGINT, SIGTERM or SIGHUP stops the games at their next display point, writes and prints those "
                 "that finished, marked incomplete with the seeds that are missing, and exits with status 3; a second "
                 "signal ends it at once.");
    sub->add_option("--games", args->games, "games per evaluator (default 20)")->check(IntegerIn(1, kMaxArenaGames));
    sub->add_option("--seed", args->seed, "seed of the first game (default 1); the last game's seed is at most 4294967295")
        ->check(IntegerIn(0, 0xFFFFFFFFLL));
    sub->add_option("--pieces", args->pieces, "placements after which a game stops (default 100000)")
        ->check(IntegerIn(1, 1000000000));
    sub->add_option("--evaluator", args->evaluators,
                    "evaluator kind 0..2, repeatable (default all three); with --plugins, a kind whose slot holds a "
                    "plug-in uses it")
        ->check(IntegerIn(0, 2));
    sub->add_option("--linear", args->linear,
                    "a .weights file: the linear evaluator with these weights plays as one more contestant on the "
                    "same seeds, beside the evaluator kinds; repeatable");
    sub->add_option("--threads", args->threads, "threads to play on (default: the CPUs this process may run on, lowered to its cgroup's CPU "
                    "quota, as taskset, a batch system or a container limit sets them)")
        ->check(IntegerIn(1, 1024));
    sub->add_flag("--json", args->json, "one JSON object instead of the table");
    sub->add_option("--jsonl", args->jsonl,
                    "also write the run to FILE (- for standard output, instead of the table) as JSON lines: a "
                    "header, one line per game as it finishes, a summary");
    sub->add_option("--resume", args->resume,
                    "play only the games FILE (an earlier --jsonl of the same options) lacks, appending to it");
    sub->add_option("--shard", args->shard,
                    "I/N: play only the I-th (0 to N-1) of N contiguous parts of the seeds; merge the parts' --jsonl "
                    "files with kravona-cli merge");
    args->game.Register(*sub, false);
    return [args, sub] {
        // The count is known only after parsing, hence here and not above. It tells a missing
        // --threads from a given one, so RunArena knows when to use the CPU count.
        args->threadsGiven = sub->count("--threads") > 0;
        return RunArena(*args);
    };
}
