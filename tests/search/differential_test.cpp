#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "ai/placement_search.h"
#include "ai/plugins.h"
#include "engine/settings.h"
#include "literal_search.h"
#include "platform/random.h"
#include "random_positions.h"

namespace {

struct Outcome {
    int32_t columnOffset = 0;
    int32_t rotationCode = 0;
    uint64_t draws = 0;
    uint32_t state = 0;
};

template <typename SearchFn>
Outcome RunSearch(SearchFn search, const CBoard& board, uint32_t seed)
{
    krv::Srand(seed);
    const uint64_t before = krv::RandCalls();
    Outcome o;
    search(board, o.columnOffset, o.rotationCode);
    o.draws = krv::RandCalls() - before;
    o.state = krv::RandState();
    return o;
}

void ExpectSameSearch(const CBoard& board, uint32_t seed, const std::string& what)
{
    const Outcome literal = RunSearch(LiteralPlacementSearch, board, seed);
    const int32_t kind = theSettings.EvalueateType;
    const auto production = [](const CBoard& b, int32_t& o, int32_t& r) { PlacementSearch(b, o, r); };
    const Outcome fast = RunSearch(production, board, seed);
    EXPECT_EQ(fast.columnOffset, literal.columnOffset) << what;
    EXPECT_EQ(fast.rotationCode, literal.rotationCode) << what;
    EXPECT_EQ(fast.draws, literal.draws) << what;
    EXPECT_EQ(fast.state, literal.state) << what;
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
    for (int n = 0; n < 1500; ++n) {
        const CBoard board = RandomPosition(rng);
        theSettings.EvalueateType = static_cast<int32_t>(rng() % 4);  // 3 acts as kind 0
        ExpectSameSearch(board, static_cast<uint32_t>(rng()), Describe(board, n));
        if (HasFailure())
            return;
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

TEST_F(SearchDifferential, AgreesThroughAPlugInSlot)
{
    std::mt19937 rng(77);
    for (int n = 0; n < 150; ++n) {
        const int32_t kind = static_cast<int32_t>(rng() % 3);
        PluginSlots[kind] = PluginSlot{true, "weights", &CellWeights};
        const CBoard board = RandomPosition(rng);
        theSettings.EvalueateType = kind;
        ExpectSameSearch(board, static_cast<uint32_t>(rng()), Describe(board, n));
        ClearPluginSlots();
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
            out.push_back(RunSearch([](const CBoard& b, int32_t& o, int32_t& r) { PlacementSearch(b, o, r); }, board,
                              static_cast<uint32_t>(rng())));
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
