// kravona-cli tune: the noisy cross-entropy method over the linear
// evaluator's weights, scored by whole seeded games.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <numeric>
#include <sstream>
#include <thread>
#include <vector>

#include "ai/linear_evaluator.h"
#include "tools/cli/cli_options.h"
#include "tools/cli/commands.h"
#include "tools/cli/game_run.h"
#include "tools/cli/game_settings_options.h"
#include "tools/cli/stop_signals.h"

namespace {

// Tuning games draw their seeds from here on, one block per generation, so
// that arena checks with the usual small seeds play games the tuner never saw.
constexpr uint64_t kFirstTuneSeed = 3000000000;

struct TuneConfig {
    int population = 50;
    int generations = 40;
    int games = 20;
    int pieces = 1000000;
    long long seed = 1;
    double eliteShare = 0.2;
    double sigma = 1.0;
    double noise = 0.04;
    std::string start = "zeros";
    std::string out = "tuned.weights";
    std::string log = "tune.jsonl";
    std::string checkpoint = "tune-checkpoint.json";
    GameSettingsArgs game;
};

// Where a run stands after its last finished generation, plus the games of
// the generation in progress that already finished (-1: not played yet).
struct TuneState {
    int generation = 0;
    LinearWeights mean{}, sigma{};
    std::vector<std::vector<long long>> lines;
    double seconds = 0;
};

nlohmann::ordered_json WeightsJson(const LinearWeights& w)
{
    nlohmann::ordered_json j;
    for (int i = 0; i < kLinearFeatureCount; ++i)
        j[std::string(kLinearFeatureNames[i])] = w[i];
    return j;
}

LinearWeights WeightsFromJson(const nlohmann::json& j)
{
    LinearWeights w{};
    for (int i = 0; i < kLinearFeatureCount; ++i)
        w[i] = j.value(std::string(kLinearFeatureNames[i]), 0.0);
    return w;
}

nlohmann::ordered_json ConfigJson(const TuneConfig& c)
{
    const GameSettingsArgs& g = c.game;
    return {{"population", c.population}, {"generations", c.generations}, {"games", c.games},
            {"pieces", c.pieces},         {"seed", c.seed},               {"eliteShare", c.eliteShare},
            {"sigma", c.sigma},           {"noise", c.noise},             {"start", c.start},
            {"out", c.out},               {"log", c.log},                 {"width", g.width},
            {"height", g.height},         {"keepHeight", g.keepHeight},   {"emptyPerLine", g.emptyPerLine},
            {"disable", g.disable},       {"showInterval", g.showInterval}};
}

void ConfigFromJson(const nlohmann::json& j, TuneConfig& c)
{
    c.population = j.at("population");
    c.generations = j.at("generations");
    c.games = j.at("games");
    c.pieces = j.at("pieces");
    c.seed = j.at("seed");
    c.eliteShare = j.at("eliteShare");
    c.sigma = j.at("sigma");
    c.noise = j.at("noise");
    c.start = j.at("start");
    c.out = j.at("out");
    c.log = j.at("log");
    c.game.width = j.at("width");
    c.game.height = j.at("height");
    c.game.keepHeight = j.at("keepHeight");
    c.game.emptyPerLine = j.at("emptyPerLine");
    c.game.disable = j.at("disable");
    c.game.showInterval = j.at("showInterval");
}

std::string ReadWholeFile(const std::string& path, const std::string& option)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError(option + ": cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written beside the target and renamed over it, so an interrupted write
// never leaves half a file behind.
void WriteFileAtomically(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out)
            throw RunFailure("cannot write " + temporary);
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec)
        throw RunFailure("cannot write " + path + ": " + ec.message());
}

// A generator of our own (splitmix64 and Box-Muller) so that the candidates
// are the same with every standard library.
class Sampler {
public:
    Sampler(long long seed, int generation)
        : state_(static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15u + static_cast<uint64_t>(generation) + 1)
    {
    }

    double Normal()
    {
        if (spare_) {
            spare_ = false;
            return next_;
        }
        double u, v, s;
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
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    uint64_t state_;
    bool spare_ = false;
    double next_ = 0;
};

// Candidate 0 is the distribution's mean itself, so that every generation
// also measures the weights the run would hand out now.
std::vector<LinearWeights> Candidates(const TuneConfig& c, const TuneState& s)
{
    Sampler sampler(c.seed, s.generation);
    std::vector<LinearWeights> out(static_cast<size_t>(c.population));
    out[0] = s.mean;
    for (size_t k = 1; k < out.size(); ++k)
        for (int i = 0; i < kLinearFeatureCount; ++i)
            out[k][i] = s.mean[i] + s.sigma[i] * sampler.Normal();
    return out;
}

uint32_t GameSeed(const TuneConfig& c, int generation, int game)
{
    return static_cast<uint32_t>(kFirstTuneSeed + static_cast<uint64_t>(generation) * c.games + game);
}

double MeanLines(const std::vector<long long>& lines)
{
    return static_cast<double>(std::accumulate(lines.begin(), lines.end(), 0LL)) / static_cast<double>(lines.size());
}

std::string Bar(double fraction, int width)
{
    const int filled = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * width);
    return std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(width - filled), ' ');
}

struct GenerationOutcome {
    bool complete = false;
    long long games = 0, placements = 0;
};

// Plays the generation's missing games on `threads` threads; finished games
// go into state.lines. Games cut short by an interrupt are dropped.
GenerationOutcome PlayGeneration(const TuneConfig& c, const Settings& base, TuneState& s,
                                 const std::vector<LinearEvaluator>& evaluators, int threads,
                                 const std::function<void(long long)>& tick)
{
    std::vector<std::pair<int, int>> todo;
    for (int k = 0; k < c.population; ++k)
        for (int g = 0; g < c.games; ++g)
            if (s.lines[static_cast<size_t>(k)][static_cast<size_t>(g)] < 0)
                todo.emplace_back(k, g);
    std::atomic<size_t> next{0};
    std::atomic<long long> placements{0}, done{0};
    auto worker = [&] {
        for (size_t u; (u = next.fetch_add(1)) < todo.size() && !StopRequested();) {
            const auto [k, g] = todo[u];
            PlayOptions options;
            options.seed = GameSeed(c, s.generation, g);
            options.pieces = c.pieces;
            options.settings = base;
            options.linear = &evaluators[static_cast<size_t>(k)];
            const PlayResult r = PlayGame(options, &stopRequested);
            if (StopRequested() && !r.gameOver && r.placements < c.pieces)
                continue;
            s.lines[static_cast<size_t>(k)][static_cast<size_t>(g)] = r.lines;  // own slot per game
            placements += r.placements;
            ++done;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::min<int>(threads, static_cast<int>(todo.size())); ++t)
        pool.emplace_back(worker);
    while (done < static_cast<long long>(todo.size()) && !StopRequested()) {
        tick(done);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (std::thread& t : pool)
        t.join();
    GenerationOutcome o;
    o.games = done;
    o.placements = placements;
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
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[a] > scores[b]; });
    const int elites = std::max(2, static_cast<int>(std::lround(c.eliteShare * c.population)));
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
        s.sigma[i] = std::sqrt(variance + noise);
    }
}

void WriteCheckpoint(const TuneConfig& c, const TuneState& s, const std::string& path)
{
    nlohmann::ordered_json j;
    j["kind"] = "kravona-cli tune checkpoint";
    j["config"] = ConfigJson(c);
    j["generation"] = s.generation;
    j["seconds"] = s.seconds;
    j["mean"] = WeightsJson(s.mean);
    j["sigma"] = WeightsJson(s.sigma);
    j["lines"] = s.lines;
    WriteFileAtomically(path, j.dump(1) + "\n");
}

void WriteWeights(const TuneConfig& c, const TuneState& s)
{
    std::ostringstream comment;
    comment << "kravona-cli tune: after " << s.generation << " of " << c.generations << " generations, "
            << c.population << " candidates, " << c.games << " games each on " << c.game.width << "x"
            << c.game.height << (c.game.keepHeight ? " with garbage" : "") << ", seed " << c.seed;
    WriteFileAtomically(c.out, FormatLinearWeights(s.mean, comment.str()));
}

int RunTune(TuneConfig c, const std::string& resume, int threads, bool threadsGiven)
{
    TuneState s;
    std::string checkpoint = c.checkpoint;
    if (!resume.empty()) {
        nlohmann::json j;
        try {
            j = nlohmann::json::parse(ReadWholeFile(resume, "--resume"));
            if (j.value("kind", "") != "kravona-cli tune checkpoint")
                throw UsageError("--resume: " + resume + " is not a tune checkpoint");
            ConfigFromJson(j.at("config"), c);
            s.generation = j.at("generation");
            s.seconds = j.at("seconds");
            s.mean = WeightsFromJson(j.at("mean"));
            s.sigma = WeightsFromJson(j.at("sigma"));
            s.lines = j.at("lines").get<std::vector<std::vector<long long>>>();
        } catch (const nlohmann::json::exception& e) {
            throw UsageError("--resume: " + resume + " is not a readable checkpoint: " + e.what());
        }
        checkpoint = resume;
    }
    RequireRange("--population", c.population, 4, 10000);
    RequireRange("--generations", c.generations, 1, 100000);
    RequireRange("--games", c.games, 1, 100000);
    RequireRange("--pieces", c.pieces, 1, 1000000000);
    RequireRange("--seed", c.seed, 0, 0xFFFFFFFFLL);
    if (!(c.eliteShare > 0 && c.eliteShare <= 0.5))
        throw UsageError("--elite-share: must lie in (0, 0.5]");
    if (!(c.sigma > 0 && std::isfinite(c.sigma)))
        throw UsageError("--sigma: must be a positive number");
    if (!(c.noise >= 0 && std::isfinite(c.noise)))
        throw UsageError("--noise: must be zero or positive");
    if (static_cast<uint64_t>(c.generations) * c.games > 0xFFFFFFFFu - kFirstTuneSeed)
        throw UsageError("--generations x --games: more games than the tuning seed range holds");
    if (!threadsGiven)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    RequireRange("--threads", threads, 1, 1024);
    if (!c.game.plugins.empty())
        throw UsageError("--plugins: tune plays only the linear evaluator");
    const Settings base = c.game.ToSettings();
    if (resume.empty()) {
        if (c.start != "zeros")
            s.mean = ReadLinearWeightsFile("--start", c.start);
        s.sigma.fill(c.sigma);
    }
    if (s.lines.size() != static_cast<size_t>(c.population))
        s.lines.assign(static_cast<size_t>(c.population), std::vector<long long>(static_cast<size_t>(c.games), -1));

    const bool bar = isatty(STDERR_FILENO);
    const uint64_t lastSeed = kFirstTuneSeed + static_cast<uint64_t>(c.generations) * c.games - 1;
    std::fprintf(stderr,
                 "tune: %d generations x %d candidates x %d games on %dx%d, %d threads; game seeds %llu..%llu\n",
                 c.generations, c.population, c.games, base.Width, base.Height, threads,
                 static_cast<unsigned long long>(kFirstTuneSeed), static_cast<unsigned long long>(lastSeed));

    std::ofstream log(c.log, std::ios::app);
    if (!log)
        throw UsageError("--log: cannot write " + c.log);
    const auto runStart = std::chrono::steady_clock::now();
    const int firstGeneration = s.generation;
    long long gamesPlayed = 0, placementsPlayed = 0;
    double lastBest = 0, lastMean = 0;
    nlohmann::ordered_json curve = nlohmann::ordered_json::array();
    while (s.generation < c.generations) {
        const std::vector<LinearWeights> candidates = Candidates(c, s);
        const std::vector<LinearEvaluator> evaluators(candidates.begin(), candidates.end());
        const auto genStart = std::chrono::steady_clock::now();
        const long long total = static_cast<long long>(c.population) * c.games;
        auto tick = [&](long long done) {
            if (!bar)
                return;
            // Time left from this run's pace: later generations play longer games, so it is a lower bound.
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
            const double part = (s.generation - firstGeneration + static_cast<double>(done) / total) /
                                (c.generations - firstGeneration);
            const double left = part > 0 ? elapsed / part - elapsed : 0;
            std::fprintf(stderr, "\rgeneration %d/%d [%s] best %.1f mean %.1f  %.0f s left ", s.generation + 1,
                         c.generations, Bar(static_cast<double>(done) / total, 20).c_str(), lastBest, lastMean, left);
            std::fflush(stderr);
        };
        const GenerationOutcome o = PlayGeneration(c, base, s, evaluators, threads, tick);
        gamesPlayed += o.games;
        placementsPlayed += o.placements;
        const double genSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - genStart).count();
        s.seconds += genSeconds;
        if (!o.complete)
            break;
        std::vector<double> scores(candidates.size());
        for (size_t k = 0; k < candidates.size(); ++k)
            scores[k] = MeanLines(s.lines[k]);
        const size_t best = static_cast<size_t>(std::max_element(scores.begin(), scores.end()) - scores.begin());
        lastBest = scores[best];
        lastMean = std::accumulate(scores.begin(), scores.end(), 0.0) / static_cast<double>(scores.size());
        nlohmann::ordered_json line;
        line["generation"] = s.generation + 1;
        line["seeds"] = {GameSeed(c, s.generation, 0), GameSeed(c, s.generation, c.games - 1)};
        line["best"] = lastBest;
        line["mean"] = lastMean;
        line["meanWeightsScore"] = scores[0];
        line["seconds"] = genSeconds;
        line["bestWeights"] = WeightsJson(candidates[best]);
        Update(c, s, candidates, scores);
        ++s.generation;
        line["weights"] = WeightsJson(s.mean);
        line["sigma"] = WeightsJson(s.sigma);
        for (auto& l : s.lines)
            std::fill(l.begin(), l.end(), -1);
        WriteCheckpoint(c, s, checkpoint);
        WriteWeights(c, s);
        log << line.dump() << "\n";
        log.flush();
        curve.push_back(
            {{"generation", s.generation}, {"best", lastBest}, {"mean", lastMean}, {"meanWeightsScore", scores[0]}});
        if (!bar)
            std::fprintf(stderr, "generation %d/%d: best %.1f mean %.1f (mean weights %.1f) %.1f s\n", s.generation,
                         c.generations, lastBest, lastMean, scores[0], genSeconds);
    }
    if (bar)
        std::fprintf(stderr, "\r%*s\r", 90, "");
    if (s.generation < c.generations) {
        WriteCheckpoint(c, s, checkpoint);
        std::fprintf(stderr, "tune: interrupted in generation %d; resume with --resume %s\n", s.generation + 1,
                     checkpoint.c_str());
    }
    const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    nlohmann::ordered_json out;
    out["generations"] = s.generation;
    out["complete"] = s.generation == c.generations;
    out["weightsFile"] = c.out;
    out["weights"] = WeightsJson(s.mean);
    out["threads"] = threads;
    out["seconds"] = runSeconds;
    out["gamesPerSecond"] = runSeconds > 0 ? gamesPlayed / runSeconds : 0;
    out["candidatesPerSecond"] = runSeconds > 0 ? static_cast<double>(gamesPlayed) / c.games / runSeconds : 0;
    out["placementsPerSecond"] = runSeconds > 0 ? placementsPlayed / runSeconds : 0;
    out["curve"] = curve;
    std::cout << out.dump() << "\n";
    return 0;
}

}  // namespace

CommandRun AddTuneCommand(CLI::App& app)
{
    auto c = std::make_shared<TuneConfig>();
    auto resume = std::make_shared<std::string>();
    auto threads = std::make_shared<int>(0);
    CLI::App* sub = app.add_subcommand(
        "tune",
        "Tune the linear evaluator's weights with the noisy cross-entropy method. Every generation scores each "
        "candidate by its mean lines over --games seeded games, the same seeds for every candidate of the "
        "generation, new seeds for the next one. Writes the current weights (--out) and a checkpoint after every "
        "generation and one JSON line per generation to --log. The same options give the same weights on any "
        "thread count. Ctrl+C or SIGTERM stops soon, keeps what finished in the checkpoint; --resume goes on.");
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
    sub->add_option("--sigma", c->sigma, "starting spread of every weight (default 1)");
    sub->add_option("--noise", c->noise,
                    "variance added to each weight's spread, fading to 0 over the run (default 0.04)");
    sub->add_option("--out", c->out, "weights file written after every generation (default tuned.weights)");
    sub->add_option("--log", c->log, "JSON lines, one per generation, appended (default tune.jsonl)");
    sub->add_option("--checkpoint", c->checkpoint,
                    "checkpoint written after every generation (default tune-checkpoint.json)");
    sub->add_option("--resume", *resume, "go on from a checkpoint; its options hold, only --threads may change");
    sub->add_option("--threads", *threads, "threads to play on (default: the machine's cores)")
        ->check(IntegerIn(1, 1024));
    c->game.Register(*sub, false);
    return [c, resume, threads, sub] {
        if (!resume->empty())
            for (const CLI::Option* o : sub->get_options())
                if (o->count() > 0 && o->get_name() != "--resume" && o->get_name() != "--threads")
                    throw UsageError(o->get_name() + ": not with --resume (the checkpoint's options hold)");
        return RunTune(*c, *resume, *threads, sub->count("--threads") > 0);
    };
}
