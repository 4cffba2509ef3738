// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "ai/column_eval.h"
#include "ai/evaluator.h"
#include "ai/linear_evaluator.h"
#include "ai/placement_search.h"
#include "ai/plugins.h"
#include "engine/settings.h"
#include "literal_search.h"
#include "platform/random.h"
#include "random_positions.h"

// Run once for every CPU variant of the search (KRAVONA_SEARCH_CPU names it).

namespace {

// The optimised build compares every position, on every CPU variant; under
// the sanitizers, which look for what goes wrong in memory rather than in the
// plan, a quarter of them go through the same checks.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kShare = 4;
#else
constexpr int kShare = 1;
#endif

struct Outcome {
    int32_t columnOffset = 0;
    int32_t rotationCode = 0;
    uint64_t draws = 0;
    uint32_t state = 0;
};

using SearchFn = std::function<void(const CBoard&, int32_t&, int32_t&)>;

Outcome RunSearch(const SearchFn& search, const CBoard& board, uint32_t seed)
{
    krv::Srand(seed);
    const uint64_t before = krv::RandCalls();
    Outcome o;
    search(board, o.columnOffset, o.rotationCode);
    o.draws = krv::RandCalls() - before;
    o.state = krv::RandState();
    return o;
}

void Production(const CBoard& b, int32_t& o, int32_t& r) { PlacementSearch(b, o, r); }

void ExpectSame(const Outcome& fast, const Outcome& literal, const std::string& what)
{
    EXPECT_EQ(fast.columnOffset, literal.columnOffset) << what;
    EXPECT_EQ(fast.rotationCode, literal.rotationCode) << what;
    EXPECT_EQ(fast.draws, literal.draws) << what;
    EXPECT_EQ(fast.state, literal.state) << what;
}

void ExpectSameSearch(const CBoard& board, uint32_t seed, const std::string& what)
{
    const Outcome literal = RunSearch(LiteralPlacementSearch, board, seed);
    const int32_t kind = theSettings.EvalueateType;
    ExpectSame(RunSearch(Production, board, seed), literal, what);
    EXPECT_EQ(theSettings.EvalueateType, kind);
}

std::string Describe(const CBoard& b, int seedIndex)
{
    std::string s = "case " + std::to_string(seedIndex) + ": " + std::to_string(theSettings.Width) + "x" +
                    std::to_string(theSettings.Height) + " kind " + std::to_string(theSettings.EvalueateType) +
                    " current " + kPieceLetters[b.current.type] + " r" + std::to_string(b.current.rotation) + " at (" +
                    std::to_string(b.current.column) + "," + std::to_string(b.current.row) + ") next " +
                    kPieceLetters[b.next.type] + " r" + std::to_string(b.next.rotation) + " disabled ";
    for (int t = 0; t < kPieceTypeCount; ++t)
        if (theSettings.ShapeDisable[t])
            s += kPieceLetters[t];
    return s + "\n";
}

class SearchDifferential : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* forced = std::getenv("KRAVONA_SEARCH_CPU"); forced && std::strcmp(forced, SearchCpuVariant()))
            GTEST_SKIP() << "this CPU does not run the search variant " << forced;
        theSettings = Settings{};
        ClearPluginSlots();
    }
    void TearDown() override
    {
        theSettings = Settings{};
        ClearPluginSlots();
    }
};

TEST_F(SearchDifferential, AgreesWithTheLiteralSearchOnRandomPositions)
{
    std::mt19937 rng(20261218);
    for (int n = 0; n < 1500 / kShare; ++n) {
        const CBoard board = RandomPosition(rng);
        theSettings.EvalueateType = static_cast<int32_t>(rng() % 4);  // 3 acts as kind 0
        ExpectSameSearch(board, static_cast<uint32_t>(rng()), Describe(board, n));
        if (HasFailure())
            return;
    }
}

// Positions where what the search passes over decides the plan: the best pair
// clears rows with its second piece (a board whose bound lost can still win by
// a clear), the best score is reached by two first placements (the earlier one
// must win whatever order they are searched in), or a first placement leaves
// no second one that keeps the game going.
TEST_F(SearchDifferential, AgreesWhereClearsTiesAndGameOversDecide)
{
    struct Wanted {
        const char* what;
        Stack stack;
        std::function<bool(const LiteralPairs&)> holds;
        int found = 0;
    };
    const auto bestPair = [](const LiteralPairs& l) {
        const LiteralPair* best = nullptr;
        for (const LiteralPair& p : l.pairs)
            if (!best || p.score > best->score)
                best = &p;
        return best;
    };
    Wanted wanted[] = {
        {"a second clear wins", Stack::NearlyFullRows,
         [&](const LiteralPairs& l) {
             const LiteralPair* best = bestPair(l);
             return best && best->secondCleared > 0;
         }},
        {"two first placements tie", Stack::Any,
         [&](const LiteralPairs& l) {
             const LiteralPair* best = bestPair(l);
             if (!best)
                 return false;
             // Codes that turn the piece into the same cells tie always; those are not meant.
             for (const LiteralPair& p : l.pairs)
                 if (p.score == best->score && l.boards[p.first] != l.boards[best->first])
                     return true;
             return false;
         }},
        {"every second drop ends the game", Stack::Tall,
         [](const LiteralPairs& l) {
             std::vector<bool> scored(static_cast<size_t>(l.firsts), false);
             for (const LiteralPair& p : l.pairs)
                 scored[static_cast<size_t>(p.first)] = true;
             for (bool s : scored)
                 if (!s)
                     return true;
             return false;
         }},
    };
    std::mt19937 rng(4242);
    for (Wanted& w : wanted) {
        for (int tries = 0; tries < 3000 && w.found < 60 / kShare; ++tries) {
            const CBoard board = RandomPosition(rng, w.stack);
            theSettings.EvalueateType = static_cast<int32_t>(rng() % 3);
            const uint32_t seed = static_cast<uint32_t>(rng());
            if (!w.holds(LiteralPairsOf(board)))
                continue;
            ++w.found;
            ExpectSameSearch(board, seed, std::string(w.what) + ", " + Describe(board, tries));
            if (HasFailure())
                return;
        }
        EXPECT_EQ(w.found, 60 / kShare) << "too few positions where " << w.what;
    }
}

// Scores every cell by its place, so the plan depends on every cell a plug-in reads.
int32_t CellWeights(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared, int32_t secondCleared,
                    int32_t lowestHeight)
{
    int32_t score = 37 * firstCleared - 11 * secondCleared + lowestHeight;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t x = 0; x < width; ++x)
            if (cells[20 * r + x])
                score += (r * 7 + x * 13) % 23 - 11 + r;
    return score;
}

// Every call a plug-in receives: its arguments and a digest of the cells it can read.
struct Call {
    int32_t width, height, firstCleared, secondCleared, lowestHeight;
    uint64_t cells;
    bool operator==(const Call&) const = default;
};
std::vector<Call> calls;

int32_t RecordingPlugIn(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                        int32_t secondCleared, int32_t lowestHeight)
{
    uint64_t digest = 1469598103934665603u;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t x = 0; x < width; ++x)
            digest = (digest ^ cells[20 * r + x]) * 1099511628211u;
    calls.push_back({width, height, firstCleared, secondCleared, lowestHeight, digest});
    return CellWeights(cells, width, height, firstCleared, secondCleared, lowestHeight);
}

TEST_F(SearchDifferential, PlugInsGetTheLiteralSearchsCallsInItsOrder)
{
    std::mt19937 rng(77);
    for (int n = 0; n < 150 / kShare; ++n) {
        const int32_t kind = static_cast<int32_t>(rng() % 3);
        PluginSlots[kind] = PluginSlot{true, "recorder", &RecordingPlugIn};
        const CBoard board = RandomPosition(rng, n % 3 == 0 ? Stack::NearlyFullRows : Stack::Any);
        theSettings.EvalueateType = kind;
        const uint32_t seed = static_cast<uint32_t>(rng());
        calls.clear();
        const Outcome literal = RunSearch(LiteralPlacementSearch, board, seed);
        const std::vector<Call> literalCalls = calls;
        calls.clear();
        ExpectSame(RunSearch(Production, board, seed), literal, Describe(board, n));
        EXPECT_TRUE(calls == literalCalls) << Describe(board, n) << literalCalls.size() << " calls expected, "
                                           << calls.size() << " made";
        ClearPluginSlots();
        if (HasFailure())
            return;
    }
}

// From a spawn point inside the stack the next piece locks where it starts,
// over the board's cells: every later call still sees those cells.
TEST_F(SearchDifferential, PlugInsGetTheLiteralCallsWhenTheNextPieceStartsInsideTheStack)
{
    std::mt19937 rng(78);
    for (int n = 0; n < 60; ++n) {
        PluginSlots[0] = PluginSlot{true, "recorder", &RecordingPlugIn};
        CBoard board = RandomPosition(rng, n % 2 ? Stack::NearlyFullRows : Stack::Any);
        board.spawnRow = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(board.lastRow - 4));
        theSettings.EvalueateType = 0;
        const uint32_t seed = static_cast<uint32_t>(rng());
        calls.clear();
        const Outcome literal = RunSearch(LiteralPlacementSearch, board, seed);
        const std::vector<Call> literalCalls = calls;
        calls.clear();
        ExpectSame(RunSearch(Production, board, seed), literal, Describe(board, n));
        EXPECT_TRUE(calls == literalCalls) << Describe(board, n) << literalCalls.size() << " calls expected, "
                                           << calls.size() << " made";
        ClearPluginSlots();
        if (HasFailure())
            return;
    }
}

// A grid scorer sees every pair too; with a built-in evaluator's scores it plans as that evaluator.
size_t gridCalls = 0;
int32_t BuiltinOnGrid(const void* context, const ColumnGrid& grid, const GridShape& shape, int32_t firstCleared,
                      int32_t secondCleared, int32_t lowestHeight)
{
    const auto* kind = static_cast<const int32_t*>(context);
    ++gridCalls;
    return EvaluatorOf(EvaluatorKindOf(*kind)).searchScore(grid, shape, firstCleared, secondCleared, lowestHeight);
}

TEST_F(SearchDifferential, GridScorersAgreeWithTheLiteralSearch)
{
    std::mt19937 rng(99);
    for (int n = 0; n < 150 / kShare; ++n) {
        const CBoard board = RandomPosition(rng, n % 3 == 0 ? Stack::NearlyFullRows : Stack::Any);
        const int32_t kind = static_cast<int32_t>(rng() % 2);  // kinds the search never replaces
        theSettings.EvalueateType = kind;
        const uint32_t seed = static_cast<uint32_t>(rng());
        const Outcome literal = RunSearch(LiteralPlacementSearch, board, seed);
        const size_t pairs = LiteralPairsOf(board).pairs.size();
        gridCalls = 0;
        const GridScorer scorer{&BuiltinOnGrid, &kind};
        const auto onGrid = [&](const CBoard& b, int32_t& o, int32_t& r) {
            const MovePlan plan = PlacementSearch(b, scorer);
            o = plan.columnOffset;
            r = plan.rotationCode;
        };
        ExpectSame(RunSearch(onGrid, board, seed), literal, Describe(board, n));
        EXPECT_EQ(gridCalls, pairs) << Describe(board, n);
        if (HasFailure())
            return;
    }
}

// The linear evaluator searched best first plans as the literal search with
// the same evaluator as a plug-in, which sees every pair: for the shipped
// kind of weights and for random ones of either sign.
const LinearEvaluator* pluggedLinear = nullptr;
int32_t LinearPlugIn(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared,
                     int32_t secondCleared, int32_t lowestHeight)
{
    return pluggedLinear->Score(
        ComputeLinearFeatures(cells, width, height, firstCleared, secondCleared, lowestHeight));
}

TEST_F(SearchDifferential, LinearEvaluatorAgreesWithTheLiteralSearch)
{
    std::mt19937 rng(123);
    std::uniform_real_distribution<double> weight(-1.0, 1.0);
    for (int n = 0; n < 600 / kShare; ++n) {
        LinearWeights w = ClassicLinearWeights();
        if (n % 2) {
            for (double& x : w)
                x = rng() % 4 == 0 ? 0.0 : weight(rng);
        }
        const LinearEvaluator evaluator(w);
        const CBoard board = RandomPosition(rng, n % 3 == 0 ? Stack::NearlyFullRows : Stack::Any);
        const uint32_t seed = static_cast<uint32_t>(rng());
        theSettings.EvalueateType = 0;
        pluggedLinear = &evaluator;
        PluginSlots[0] = PluginSlot{true, "linear", &LinearPlugIn};
        const Outcome literal = RunSearch(LiteralPlacementSearch, board, seed);
        ClearPluginSlots();
        const ScopedSearchEvaluator scoped(&evaluator);
        ExpectSame(RunSearch(Production, board, seed), literal, Describe(board, n));
        if (HasFailure())
            return;
    }
}

// The arena searches on many threads at once; each thread has its own
// settings and generator, and the search must share nothing else.
TEST_F(SearchDifferential, ThreadsSearchingAtOnceGetTheSingleThreadResults)
{
    constexpr int kThreads = 4, kPositions = 60;
    const auto play = [](int seed, std::vector<Outcome>& out) {
        std::mt19937 rng(static_cast<uint32_t>(seed));
        for (int n = 0; n < kPositions; ++n) {
            const CBoard board = RandomPosition(rng);
            theSettings.EvalueateType = static_cast<int32_t>(rng() % 3);
            out.push_back(RunSearch(Production, board, static_cast<uint32_t>(rng())));
        }
    };
    std::vector<std::vector<Outcome>> together(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(play, 100 + t, std::ref(together[t]));
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t) {
        std::vector<Outcome> alone;
        play(100 + t, alone);
        for (int n = 0; n < kPositions; ++n) {
            EXPECT_EQ(together[t][n].columnOffset, alone[n].columnOffset) << "thread " << t << " position " << n;
            EXPECT_EQ(together[t][n].rotationCode, alone[n].rotationCode) << "thread " << t << " position " << n;
            EXPECT_EQ(together[t][n].state, alone[n].state) << "thread " << t << " position " << n;
        }
    }
}

}  // namespace
