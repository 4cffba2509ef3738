// SPDX-License-Identifier: GPL-3.0-or-later
// kravona-cli tune: the noisy cross-entropy method over the linear
// evaluator's weights, scored by whole seeded games.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "ai/linear_evaluator.h"
#include "lab/arena_log.h"
#include "lab/json_text.h"
#include "lab/safe_files.h"
#include "lab/time_left.h"
#include "lab/tune_checkpoint.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/cpu_count.h"
#include "lab/game_run.h"
#include "tools/cli/game_settings_options.h"
#include "tools/cli/result_output.h"
#include "tools/cli/safe_writes.h"
#include "tools/cli/stop_signals.h"
#include "tools/cli/tune_options.h"

namespace {

// A generator of our own (splitmix64 and Box-Muller) so that the candidates
// are the same with every standard library.
class Sampler {
public:
    // The state depends only on the seed and the generation, so a resumed run draws the same
    // numbers without the generator being saved. Unsigned arithmetic makes the overflow well
    // defined.
    Sampler(long long seed, int generation)
        : state_(static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15u + static_cast<uint64_t>(generation) + 1)
    {
    }

    // The polar form of Box-Muller: each accepted pair gives two normal values, one returned now
    // and one kept for the next call. With u = v = 0.5, s is 0.5 and f about 1.665, so both values
    // are about 0.833.
    double Normal()
    {
        if (spare_) {
            spare_ = false;
            return next_;
        }
        double u, v, s;
        // Points outside the unit circle would spoil the distribution, and s == 0 would take the
        // logarithm of 0 and divide by it.
        do {
            u = 2 * Uniform() - 1;
            v = 2 * Uniform() - 1;
            s = u * u + v * v;
        } while (s >= 1 || s == 0);
        const double f = std::sqrt(-2 * std::log(s) / s);
        next_ = v * f;
        spare_ = true;
        return u * f;
    }

private:
    // The top 53 bits fill a double's precision exactly, giving a value from 0 up to but not
    // including 1.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    uint64_t state_;
    // True while next_ holds the second value of a pair that has not been handed out.
    bool spare_ = false;
    double next_ = 0;
};

// Weights that grew past what the update can average end the run with a
// line, rather than go on as inf or nan.
void CheckRunWeights(int generation, const std::string& what, const LinearWeights& w)
{
    // The check reports a UsageError, but these weights came out of the run and not from the
    // command line, so it is rethrown as a RunFailure. Generations count from 0 inside and from 1
    // in messages.
    try {
        CheckTuneWeights("generation " + std::to_string(generation + 1) + ": " + what, w);
    } catch (const UsageError& e) {
        throw RunFailure(std::string(e.what()) + " (start from smaller weights or a smaller --sigma)");
    }
}

// Candidate 0 is the distribution's mean itself, so that every generation
// also measures the weights the run would hand out now.
std::vector<LinearWeights> Candidates(const TuneConfig& c, const TuneState& s)
{
    // Drawing runs candidate by candidate and weight by weight from a fresh sampler. That order is
    // part of the result: changing it, or drawing one extra number, gives other candidates for the
    // same seed and breaks the match with games already stored in a checkpoint.
    Sampler sampler(c.seed, s.generation);
    std::vector<LinearWeights> out(static_cast<size_t>(c.population));
    out[0] = s.mean;
    for (size_t k = 1; k < out.size(); ++k)
        for (int i = 0; i < kLinearFeatureCount; ++i)
            out[k][i] = s.mean[i] + s.sigma[i] * sampler.Normal();
    for (const LinearWeights& w : out)
        CheckRunWeights(s.generation, "a candidate's weights", w);
    return out;
}

// Tuning games draw their seeds from kFirstTuneSeed on, one block per
// generation, so that arena checks with the usual small seeds play games the
// tuner never saw.
uint32_t GameSeed(const TuneConfig& c, int generation, int game)
{
    // With 20 games per generation, generation 0 uses offsets 0 to 19 and game 3 of generation 2
    // uses offset 43. The candidate is not part of the sum, so all of them face the same games and
    // their scores compare fairly.
    return static_cast<uint32_t>(kFirstTuneSeed + static_cast<uint64_t>(generation) * c.games + game);
}

double MeanLines(const std::vector<long long>& lines)
{
    // The list must not be empty and must hold no -1 for an unplayed game; RunTune scores only
    // complete generations. The 0LL start keeps the sum in long long.
    return static_cast<double>(std::accumulate(lines.begin(), lines.end(), 0LL)) / static_cast<double>(lines.size());
}

std::string Bar(double fraction, int width)
{
    // Rounds down, so a bar of width 20 shows 19 marks at 0.999 and fills only at 1. The clamp
    // keeps both string lengths from going negative.
    const int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * width);
    return std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(width - filled), ' ');
}

// Counts only what this call played, not games already found in a checkpoint. A generation is
// complete once none of its missing games is left.
struct GenerationOutcome {
    bool complete = false;
    long long games = 0, placements = 0;
};

// Plays the generation's missing games on `threads` threads; finished games
// go into state.lines. Games cut short by an interrupt are dropped.
GenerationOutcome PlayGeneration(const TuneConfig& c, const Settings& base, TuneState& s,
                                 const std::vector<LinearEvaluator>& evaluators, int threads,
                                 const std::function<void(long long, long long)>& tick)
{
    // A negative entry in state.lines marks a game still to play: every one in a fresh generation,
    // only the rest in a resumed one.
    std::vector<std::pair<int, int>> todo;
    for (int k = 0; k < c.population; ++k)
        for (int g = 0; g < c.games; ++g)
            if (s.lines[static_cast<size_t>(k)][static_cast<size_t>(g)] < 0)
                todo.emplace_back(k, g);
    std::atomic<size_t> next{0};
    std::atomic<long long> placements{0}, done{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto play = [&] {
        // fetch_add hands each index to one thread. A worker that takes an index and then sees a
        // stop leaves that game at -1, to be played after a resume.
        for (size_t u; (u = next.fetch_add(1)) < todo.size() && !StopRequested() && !failed;) {
            const auto [k, g] = todo[u];
            PlayOptions options;
            options.seed = GameSeed(c, s.generation, g);
            options.pieces = c.pieces;
            options.settings = base;
            // Only a pointer is passed on, so the evaluators must outlive the threads; they do, as
            // all threads are joined before this function returns.
            options.linear = &evaluators[static_cast<size_t>(k)];
            const PlayResult r = PlayGame(options, &stopRequested);
            // A stop may have cut this game off, and its lines would then understate the
            // candidate. A game that ended by itself or reached its full number of pieces counts
            // even if the signal came meanwhile.
            if (StopRequested() && !r.gameOver && r.placements < c.pieces)
                continue;
            s.lines[static_cast<size_t>(k)][static_cast<size_t>(g)] = r.lines;  // own slot per game
            placements += r.placements;
            ++done;
        }
    };
    // A failure in a game (out of memory, say) ends the run with its line, not with std::terminate.
    auto worker = [&] {
        try {
            play();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            // Only the first failure is kept; the flag makes the other workers quit before their
            // next game.
            if (!failure)
                failure = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> pool;
    // Fewer threads than asked play the same games; none at all is a failure.
    std::string noThread;
    // More threads than games would have nothing to do. If a checkpoint already holds every game,
    // the pool stays empty and the generation is complete at once.
    const int poolSize = std::min<int>(threads, static_cast<int>(todo.size()));
    pool.reserve(static_cast<size_t>(poolSize));  // no reallocation can throw once threads run
    for (int t = 0; t < poolSize; ++t)
        try {
            pool.emplace_back(worker);
        } catch (const std::exception& e) {
            noThread = e.what();
            break;
        }
    // Throwing is possible here because no thread is running; destroying a joinable std::thread
    // would end the process.
    if (pool.empty() && !todo.empty())
        throw RunFailure("tune: cannot start a thread: " + noThread);
    // Progress is reported from the calling thread alone, so tick needs no lock. The loop looks
    // again every 200 ms and also ends on a stop or a failure, when done would never reach the
    // total.
    while (done < static_cast<long long>(todo.size()) && !StopRequested() && !failed) {
        tick(done, placements);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The workers use this function's locals by reference, so every one must have ended before
    // anything below returns or throws. After the joins the lines can be read without a lock.
    for (std::thread& t : pool)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
    GenerationOutcome o;
    o.games = done;
    o.placements = placements;
    // Judged by the count and not by the stop flag, so a signal that arrives after the last game
    // does not discard the generation.
    o.complete = done == static_cast<long long>(todo.size());
    return o;
}

// The cross-entropy update: the mean and spread of the best candidates, the
// spread widened by noise that fades over the run so that it cannot collapse early.
void Update(const TuneConfig& c, TuneState& s, const std::vector<LinearWeights>& candidates,
            const std::vector<double>& scores)
{
    std::vector<int> order(candidates.size());
    std::iota(order.begin(), order.end(), 0);
    // Ranks candidate indices from best to worst. The stable sort leaves equal scores in index
    // order, so ties do not depend on the library's sort.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[a] > scores[b]; });
    // A share of 0.2 takes 10 of 50 candidates. With 4 candidates it rounds to 1 and is raised to
    // 2, since a single elite has no spread.
    const int elites = std::max(2, static_cast<int>(std::lround(c.eliteShare * c.population)));
    // Falls in a straight line: with 0.04 over 40 generations it is 0.04 at first, 0.02 at
    // generation index 20 and 0.001 at the last, index 39.
    const double noise = c.noise * std::max(0.0, 1.0 - static_cast<double>(s.generation) / c.generations);
    for (int i = 0; i < kLinearFeatureCount; ++i) {
        double mean = 0;
        for (int e = 0; e < elites; ++e)
            mean += candidates[static_cast<size_t>(order[e])][i];
        mean /= elites;
        double variance = 0;
        for (int e = 0; e < elites; ++e) {
            const double d = candidates[static_cast<size_t>(order[e])][i] - mean;
            variance += d * d;
        }
        variance /= elites;
        s.mean[i] = mean;
        // The noise is a variance, so it is added before the root. Two elites at 1 and 3 have mean
        // 2 and variance 1; with noise 0.04 the new sigma is about 1.02.
        s.sigma[i] = std::sqrt(variance + noise);
    }
    // RunTune writes its files only after this returns, so weights that fail the check leave the
    // previous generation's checkpoint in place.
    CheckRunWeights(s.generation, "the mean", s.mean);
    CheckRunWeights(s.generation, "the spread", s.sigma);
}

// The path is passed separately because a resumed run writes back to the file it was resumed from,
// whatever c.checkpoint says.
void WriteCheckpoint(const TuneConfig& c, const TuneState& s, const std::string& path)
{
    WriteFileAtomically("--checkpoint", path, TuneCheckpointText(c, s));
}

// Saves the distribution's mean, not the best single candidate. It is called after the generation
// has been counted, so the comment gives the number of finished ones.
void WriteWeights(const TuneConfig& c, const TuneState& s)
{
    std::ostringstream comment;
    comment << "kravona-cli tune: after " << s.generation << " of " << c.generations << " generations, "
            << c.population << " candidates, " << c.games << " games each on " << c.game.width << "x"
            << c.game.height << (c.game.keepHeight ? " with garbage" : "") << ", seed " << c.seed;
    WriteFileAtomically("--out", c.out, FormatLinearWeights(s.mean, comment.str()));
}

// A resumed run writes beside its checkpoint under the names the run had, so
// that a checkpoint from elsewhere cannot choose which file is overwritten.
std::string BesideCheckpoint(const std::string& checkpoint, const std::string& stored, const char* fallback)
{
    // Only the last part of the stored path survives: "/a/best.weights" with the checkpoint
    // "/b/run.json" becomes "/b/best.weights". A stored path without a usable file name gets the
    // fallback.
    const std::filesystem::path name = std::filesystem::path(stored).filename();
    const std::string plain = name.empty() || name == "." || name == ".." ? fallback : name.string();
    return (std::filesystem::path(checkpoint).parent_path() / plain).string();
}

// Unset means not given, which a plain string holding a default could not tell. Only a resumed run
// looks at these.
struct CommandLinePaths {
    std::optional<std::string> out, log;
};

// Builds the state fresh or from a checkpoint, settles all outputs, then repeats sampling,
// playing, scoring and updating until the last generation or a stop. The configuration is taken by
// value because a checkpoint replaces its contents.
int RunTune(TuneConfig c, const std::string& resume, const CommandLinePaths& given, int threads, bool threadsGiven)
{
    TuneState s;
    std::string checkpoint = c.checkpoint;
    if (!resume.empty()) {
        std::string text;
        try {
            text = ReadRegularFile(resume, kTuneCheckpointLimit);
        } catch (const FileRefused& e) {
            throw UsageError("--resume: " + std::string(e.what()));
        }
        std::string error;
        if (!ParseTuneCheckpoint(text, c, s, error, CheckTuneConfig))
            throw UsageError("--resume: " + resume + ": " + error);
        checkpoint = resume;
        // By now c.out and c.log hold the checkpoint's names, so paths from this command line have
        // to come in through given.
        c.out = given.out ? *given.out : BesideCheckpoint(resume, c.out, "tuned.weights");
        c.log = given.log ? *given.log : BesideCheckpoint(resume, c.log, "tune.jsonl");
    }
    CheckTuneConfig(c);
    if (!threadsGiven)
        threads = UsableCpus();
    // Applies to the detected CPU count as well, which has not passed the option's own range
    // check.
    RequireRange("--threads", threads, 1, 1024);
    const Settings base = GameSettingsArgs(c.game).ToSettings();
    if (resume.empty()) {
        if (c.start != "zeros") {
            s.mean = ReadLinearWeightsFile("--start", c.start);
            CheckTuneWeights("--start: " + c.start, s.mean);
        }
        s.sigma.fill(c.sigma);
        // -1 marks a game as not played, since 0 lines is a valid result.
        s.lines.assign(static_cast<size_t>(c.population), std::vector<long long>(static_cast<size_t>(c.games), -1));
    }

    // Every output is checked before the first game, and no two are one file.
    const std::string outTarget = RegularOutputPath("--out", c.out);
    const std::string checkpointTarget = RegularOutputPath("--checkpoint", checkpoint);
    const std::string logTarget = RegularOutputPath("--log", c.log);
    // The comparison uses resolved paths, so "x" and "./x", or a symlink and its target, are
    // recognised as one file.
    if (outTarget == checkpointTarget || outTarget == logTarget)
        throw UsageError("--out: " + c.out + " is also the " + (outTarget == logTarget ? "log" : "checkpoint"));
    if (logTarget == checkpointTarget)
        throw UsageError("--log: " + c.log + " is also the checkpoint");
    // Opened without startEmpty, so lines from earlier runs stay and a resumed run adds its own
    // below them.
    AppendFile log("--log", c.log);

    const bool bar = isatty(STDERR_FILENO);
    // The last seed is included: 40 generations of 20 games use 800 seeds, ending at the first
    // plus 799.
    const uint64_t lastSeed = kFirstTuneSeed + static_cast<uint64_t>(c.generations) * c.games - 1;
    std::fprintf(stderr,
                 "tune: %d generations x %d candidates x %d games on %dx%d, %d threads; game seeds %llu..%llu\n",
                 c.generations, c.population, c.games, base.Width, base.Height, threads,
                 static_cast<unsigned long long>(kFirstTuneSeed), static_cast<unsigned long long>(lastSeed));

    const auto runStart = std::chrono::steady_clock::now();
    auto clock = [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    TimeLeft timeLeft(static_cast<long long>(c.population) * c.games, threads, c.pieces);
    long long gamesPlayed = 0, placementsPlayed = 0;
    double lastBest = 0, lastMean = 0;
    nlohmann::ordered_json curve = nlohmann::ordered_json::array();
    while (s.generation < c.generations) {
        // Rebuilt from the mean, the spread, the seed and the generation. After a resume in
        // mid-generation these are the same candidates as before, so the scores already in s.lines
        // still belong to them.
        const std::vector<LinearWeights> candidates = Candidates(c, s);
        const std::vector<LinearEvaluator> evaluators(candidates.begin(), candidates.end());
        const auto genStart = std::chrono::steady_clock::now();
        const long long total = static_cast<long long>(c.population) * c.games;
        long long doneBefore = 0;  // by the run a checkpoint was taken from
        for (const auto& l : s.lines)
            doneBefore += std::count_if(l.begin(), l.end(), [](long long v) { return v >= 0; });
        timeLeft.Begin(clock(), doneBefore);
        // Does nothing unless standard error is a terminal. The count it receives covers this call
        // only, so the games from the checkpoint are added for the bar.
        auto tick = [&](long long done, long long placements) {
            if (!bar)
                return;
            const double left = timeLeft.Seconds(clock(), doneBefore + done, placements, c.generations - s.generation - 1);
            std::fprintf(stderr, "\rgeneration %d/%d [%s] best %.1f mean %.1f  %s left ", s.generation + 1,
                         c.generations, Bar(static_cast<double>(doneBefore + done) / total, 20).c_str(), lastBest,
                         lastMean, left < 0 ? "? s" : (std::to_string(std::lround(left)) + " s").c_str());
            std::fflush(stderr);
        };
        const GenerationOutcome o = PlayGeneration(c, base, s, evaluators, threads, tick);
        gamesPlayed += o.games;
        placementsPlayed += o.placements;
        const double genSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - genStart).count();
        s.seconds += genSeconds;
        // Leaves before scoring, as the -1 entries would be averaged in as results. The finished
        // games stay in s.lines for the checkpoint below.
        if (!o.complete)
            break;
        timeLeft.End(clock(), o.placements);
        std::vector<double> scores(candidates.size());
        for (size_t k = 0; k < candidates.size(); ++k)
            scores[k] = MeanLines(s.lines[k]);
        const size_t best = static_cast<size_t>(std::max_element(scores.begin(), scores.end()) - scores.begin());
        lastBest = scores[best];
        lastMean = std::accumulate(scores.begin(), scores.end(), 0.0) / static_cast<double>(scores.size());
        nlohmann::ordered_json line;
        line["generation"] = s.generation + 1;
        // Taken before s.generation moves on, or the log would name the next generation's seeds.
        line["seeds"] = {GameSeed(c, s.generation, 0), GameSeed(c, s.generation, c.games - 1)};
        line["best"] = lastBest;
        line["mean"] = lastMean;
        // Candidate 0 is the mean the generation started from, so this scores the weights before
        // the update, while "weights" below holds those after it.
        line["meanWeightsScore"] = scores[0];
        line["seconds"] = genSeconds;
        line["bestWeights"] = WeightsJson(candidates[best]);
        Update(c, s, candidates, scores);
        ++s.generation;
        line["weights"] = WeightsJson(s.mean);
        line["sigma"] = WeightsJson(s.sigma);
        // Without this the next generation would find no game to play and would be scored with
        // these results. It comes before the checkpoint, so that the saved lines match the saved
        // generation number.
        for (auto& l : s.lines)
            std::fill(l.begin(), l.end(), -1);
        // The checkpoint follows the weights: if the run dies between the two, a resume repeats
        // this generation and writes the same weights again. The log line comes last, so a
        // generation is logged only once its checkpoint exists.
        WriteWeights(c, s);
        WriteCheckpoint(c, s, checkpoint);
        log.Write(JsonText(line) + "\n");
        // s.generation has already been raised, so it counts from 1 like the log. The curve holds
        // only the generations finished by this process, not those before a resume.
        curve.push_back(
            {{"generation", s.generation}, {"best", lastBest}, {"mean", lastMean}, {"meanWeightsScore", scores[0]}});
        if (!bar) {
            std::fprintf(stderr, "generation %d/%d: best %.1f mean %.1f (mean weights %.1f) %.1f s", s.generation,
                         c.generations, lastBest, lastMean, scores[0], genSeconds);
            if (s.generation < c.generations)
                std::fprintf(stderr, ", about %.0f s left",
                             timeLeft.Seconds(clock(), 0, 0, c.generations - s.generation - 1));
            std::fprintf(stderr, "\n");
        }
    }
    // Overwrites the progress line with 90 blanks and returns to its start, so that the next
    // message does not mix with what is left of it.
    if (bar)
        std::fprintf(stderr, "\r%*s\r", 90, "");
    // Reached with generations left only through the break above. This checkpoint adds the
    // finished games of the broken-off generation, which the last one could not hold.
    if (s.generation < c.generations) {
        WriteCheckpoint(c, s, checkpoint);
        std::fprintf(stderr, "tune: interrupted in generation %d; resume with --resume %s\n", s.generation + 1,
                     checkpoint.c_str());
    }
    // Closed by hand because the destructor drops a close error, while Close throws it before a
    // result is printed.
    log.Close();
    const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    nlohmann::ordered_json out;
    out["generations"] = s.generation;
    out["complete"] = s.generation == c.generations;
    out["weightsFile"] = c.out;
    out["weights"] = WeightsJson(s.mean);
    out["threads"] = threads;
    out["seconds"] = runSeconds;
    // The rates cover this process alone, as do the game counts and runSeconds. The test avoids a
    // division by zero.
    out["gamesPerSecond"] = runSeconds > 0 ? gamesPlayed / runSeconds : 0;
    // Games divided by games per candidate gives candidates: 400 games at 20 each in 10 seconds
    // are 2 per second.
    out["candidatesPerSecond"] = runSeconds > 0 ? static_cast<double>(gamesPlayed) / c.games / runSeconds : 0;
    out["placementsPerSecond"] = runSeconds > 0 ? placementsPlayed / runSeconds : 0;
    out["curve"] = curve;
    PrintResult(JsonText(out) + "\n");
    return s.generation == c.generations ? 0 : kExitIncomplete;
}

}  // namespace

CommandRun AddTuneCommand(CLI::App& app)
{
    // The options point into these objects and are filled in after this function has returned; the
    // closure shares ownership to keep them alive.
    auto c = std::make_shared<TuneConfig>();
    auto resume = std::make_shared<std::string>();
    auto threads = std::make_shared<int>(0);
    auto game = std::make_shared<GameSettingsArgs>();
    CLI::App* sub = app.add_subcommand(
        "tune",
        "Tune the linear evaluator's weights with the noisy cross-entropy method. Every generation scores each "
        "candidate by its mean lines over --games seeded games, the same seeds for every candidate of the "
        "generation, new seeds for the next one. Writes the current weights (--out) and a checkpoint after every "
        "generation and one JSON line per generation to --log. The same options give the same weights on any "
        "thread count. Ctrl+C or SIGTERM stops soon, keeps what finished in the checkpoint and exits with status 3 "
        "before the last generation; --resume goes on.");
    sub->add_option("--population", c->population,
                    "candidates per generation, the current mean among them (default 50)")
        ->check(IntegerIn(4, 10000));
    sub->add_option("--generations", c->generations, "generations (default 40)")->check(IntegerIn(1, 100000));
    sub->add_option("--games", c->games, "games per candidate (default 20)")->check(IntegerIn(1, 100000));
    sub->add_option("--pieces", c->pieces, "placements after which a game stops (default 1000000)")
        ->check(IntegerIn(1, 1000000000));
    sub->add_option("--start", c->start, "start weights: a .weights file, or 'zeros' (default)");
    sub->add_option("--seed", c->seed, "seed of the candidates' sampling (default 1)")
        ->check(IntegerIn(0, 0xFFFFFFFFLL));
    sub->add_option("--elite-share", c->eliteShare,
                    "share of the candidates the next distribution is fitted to (default 0.2)");
    sub->add_option("--sigma", c->sigma, "starting spread of every weight, at most 1e100 (default 1)");
    sub->add_option("--noise", c->noise,
                    "variance added to each weight's spread, fading to 0 over the run, at most 1e200 (default 0.04)");
    sub->add_option("--out", c->out, "weights file written after every generation (default tuned.weights)");
    sub->add_option("--log", c->log, "JSON lines, one per generation, appended (default tune.jsonl)");
    sub->add_option("--checkpoint", c->checkpoint,
                    "checkpoint written after every generation (default tune-checkpoint.json)");
    sub->add_option("--resume", *resume,
                    "go on from a checkpoint; its options hold, only --threads, --out and --log may be given "
                    "(by default the weights and the log go beside the checkpoint, under the run's file names)");
    sub->add_option("--threads", *threads,
                    "threads to play on (default: the CPUs this process may run on, lowered to its cgroup's CPU quota)")
        ->check(IntegerIn(1, 1024));
    game->Register(*sub, false);
    return [c, resume, threads, game, sub] {
        c->game = *game;
        CommandLinePaths given;
        if (!resume->empty()) {
            // Refuses options that the checkpoint would silently override: --sigma beside --resume
            // is an error, whatever its value.
            for (const CLI::Option* o : sub->get_options()) {
                const std::string name = o->get_name();
                if (o->count() > 0 && name != "--resume" && name != "--threads" && name != "--out" && name != "--log")
                    throw UsageError(name + ": not with --resume (the checkpoint's options hold)");
            }
            if (sub->count("--out") > 0)
                given.out = c->out;
            if (sub->count("--log") > 0)
                given.log = c->log;
        }
        // Also catches a std::bad_alloc from a game thread, which PlayGeneration rethrows on this
        // one.
        try {
            return RunTune(*c, *resume, given, *threads, sub->count("--threads") > 0);
        } catch (const std::bad_alloc&) {
            // Said without allocating: there may be no memory left for a message.
            static const char kLine[] = "kravona-cli: tune: out of memory\n";
            (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
            return 1;
        }
    };
}
