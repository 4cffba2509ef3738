// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/candidate_pairs.h"
#include "ai/evaluator.h"
#include "ai/linear_evaluator.h"
#include "ai/placement_search.h"
#include "ai/plugins.h"
#include "engine/board_text.h"
#include "engine/settings.h"
#include "platform/random.h"
#include "random_positions.h"

namespace {

// The oracle: every pair made with the board's own operations, each move
// known by the cells its piece locks on, scored, sorted and listed once.
using Cells = std::set<std::pair<int32_t, int32_t>>;

// Reads the piece's 4x4 mask, where index m stands for row m / 4 and column m % 4: m = 6 is one
// row down and two columns right of the piece's corner. Rotation codes that fill the same cells
// give equal sets, which is how BruteForce recognises one move under two codes.
Cells CellsOf(const CPiece& p)
{
    Cells cells;
    for (int32_t m = 0; m < 16; ++m)
        if (ShapeTable[p.type][p.rotation][m])
            cells.insert({p.row + m / 4, p.column + m % 4});
    return cells;
}

using Scorer = std::function<int32_t(const CBoard&, int32_t, int32_t)>;

// Tries each rotation and reachable column of the current piece, then the same for the next piece
// on the resulting board. The nesting order matters: it decides which of several equally scored
// pairs comes first.
std::vector<CandidatePair> BruteForce(const CBoard& live, const Scorer& score)
{
    struct Seen {
        CandidatePair pair;
        Cells first, second;
    };
    std::vector<Seen> all;
    // Put back after the search, so that playing the moves out leaves the caller's generator state
    // unchanged.
    const uint32_t state = krv::RandState();
    for (int32_t j = 0; j < 4; ++j) {
        CBoard turned = live;
        if (!turned.ApplyRotationCode(j))
            continue;
        // Starting from the leftmost reachable column, the loop below needs only steps to the
        // right.
        while (turned.CanMove(kDirLeft))
            turned.Move(kDirLeft);
        for (;;) {
            CBoard dropped = turned;
            while (dropped.CanMove(kDirDown))
                dropped.Move(kDirDown);
            // Taken before Advance, after which current is the second piece.
            const Cells first = CellsOf(dropped.current);
            int32_t firstCleared = 0;
            // When Advance fails there is no second piece to place, so this first move gives no
            // pairs.
            if (dropped.Advance(firstCleared)) {
                for (int32_t i = 0; i < 4; ++i) {
                    CBoard second = dropped;
                    if (!second.ApplyRotationCode(i))
                        continue;
                    while (second.CanMove(kDirLeft))
                        second.Move(kDirLeft);
                    for (;;) {
                        CBoard last = second;
                        while (last.CanMove(kDirDown))
                            last.Move(kDirDown);
                        const Cells cells = CellsOf(last.current);
                        int32_t secondCleared = 0;
                        // The first offset counts from the live piece's column, the second from
                        // the spawn column, where the next piece starts. A piece that went from
                        // column 4 to column 1 has offset -3.
                        if (last.Advance(secondCleared))
                            all.push_back({{{turned.current.column - live.current.column, j},
                                            {second.current.column - live.spawnColumn, i},
                                            score(last, firstCleared, secondCleared),
                                            firstCleared,
                                            secondCleared},
                                           first,
                                           cells});
                        if (!second.CanMove(kDirRight))
                            break;
                        second.Move(kDirRight);
                    }
                }
            }
            // Tested after the drop, so the rightmost column is tried too.
            if (!turned.CanMove(kDirRight))
                break;
            turned.Move(kDirRight);
        }
    }
    krv::Srand(state);
    // The sort must be stable: ties keep the order in which they were found, and the filter below
    // then keeps the earliest of equal moves.
    std::stable_sort(all.begin(), all.end(), [](const Seen& a, const Seen& b) { return a.pair.score > b.pair.score; });
    std::vector<CandidatePair> out;
    std::set<std::pair<Cells, Cells>> listed;
    for (const Seen& s : all)
        if (listed.insert({s.first, s.second}).second)
            out.push_back(s.pair);
    return out;
}

// Offset and rotation code of both moves, the score, then rows cleared by each, as in "(-3,1)(2,0)
// 57 1+0".
std::string Text(const CandidatePair& p)
{
    return "(" + std::to_string(p.first.columnOffset) + "," + std::to_string(p.first.rotationCode) + ")(" +
           std::to_string(p.second.columnOffset) + "," + std::to_string(p.second.rotationCode) + ") " +
           std::to_string(p.score) + " " + std::to_string(p.firstCleared) + "+" + std::to_string(p.secondCleared);
}

// One pair per line in list order, so comparing two texts checks order as well as content.
std::string Text(const std::vector<CandidatePair>& list)
{
    std::string s;
    for (const CandidatePair& p : list)
        s += Text(p) + "\n";
    return s;
}

// LinearPlugIn has no parameter for an evaluator and reads it here. It points to a local of the
// running test, so it must be set before the first call and not used after that test.
const LinearEvaluator* pluggedLinear = nullptr;
int32_t LinearPlugIn(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared, int32_t secondCleared,
                     int32_t lowestHeight)
{
    return pluggedLinear->Score(ComputeLinearFeatures(cells, width, height, firstCleared, secondCleared, lowestHeight));
}

// Few distinct scores, so that most pairs tie with others.
int32_t CoarsePlugIn(const uint8_t* cells, int32_t width, int32_t height, int32_t firstCleared, int32_t secondCleared,
                     int32_t)
{
    // Stays at height on an empty field. Rows lie 20 cells apart whatever the width.
    int32_t top = height;
    for (int32_t r = 0; r < height && top == height; ++r)
        for (int32_t c = 0; c < width; ++c)
            if (cells[20 * r + c])
                top = r;
    // Top rows 12 to 14 all give 4; with one row cleared in total the score is 5.
    return top / 3 + firstCleared + secondCleared;
}

// The first three values are cast to EvaluatorKind and to the EvalueateType setting, so their
// order must not change.
enum class Source { kKind0, kKind1, kKind2, kLinear, kPlugin, kBuiltInBesidePlugin };

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique.
struct Case {
    const char* name;
    Source source;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A table of positions: hand-made ones full of ties (empty boards, the
// square's four equal codes, rows one cell short), then random ones. Each
// sets the settings' dimensions, so it is used before the next is made.
constexpr int kPositions = 28;
CBoard Position(std::mt19937& rng, int n)
{
    const auto make = [](std::vector<std::string> rows, int current, int next) {
        CBoard b = BoardFromRows(rows);
        b.current = CPiece{current, 0, b.spawnColumn, 0};
        b.next = CPiece{next, 0, 0, 0};
        return b;
    };
    switch (n) {
    case 0: return make(std::vector<std::string>(20, ".........."), 0, 0);
    case 1: return make(std::vector<std::string>(8, "......"), 3, 3);
    case 2: return make({"......", "......", "......", "......", "##.###", "##.###", "##.###", "##.###"}, 3, 0);
    case 3:
        return make({"........", "........", "........", "........", "#######.", "######..", "#.######", "######.#"},
                    6, 5);
    // From n = 4 on the three kinds take turns: 4 is Tall, 5 is Any, 6 has nearly full rows.
    default: return RandomPosition(rng, n % 3 == 0 ? Stack::NearlyFullRows : (n % 3 == 1 ? Stack::Tall : Stack::Any));
    }
}

class CandidatePairsTest : public ::testing::TestWithParam<Case> {
protected:
    // Settings and plug-in slots are shared state, so they are reset on both sides of a test.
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

// For each position the full list must equal the oracle's, a short list must be its beginning, and
// PlacementSearch must choose its first entry.
TEST_P(CandidatePairsTest, ListIsEveryPairScoredAndItsFirstEntryIsThePlan)
{
    const Source source = GetParam().source;
    const LinearEvaluator linear(ClassicLinearWeights());
    // Each source gets its own repeatable sequence of positions: seed 5 for the first, 7924 for
    // the second.
    std::mt19937 rng(static_cast<uint32_t>(source) * 7919 + 5);
    for (int n = 0; n < kPositions; ++n) {
        // Made first, because it sets the width and height that all scoring below reads.
        const CBoard board = Position(rng, n);
        ClearPluginSlots();
        CandidateEvaluator evaluator;
        Scorer score;
        // Measured once on the board before any move; every pair is scored against this same
        // value.
        const int32_t lowest = LowestHeight(board);
        switch (source) {
        case Source::kKind0:
        case Source::kKind1:
        case Source::kKind2:
            evaluator.kind = static_cast<EvaluatorKind>(static_cast<int>(source));
            theSettings.EvalueateType = static_cast<int>(source);
            // The kind is settled here from the starting position and does not change with the
            // boards being scored.
            score = [&, kind = SearchEvaluatorKind(board)](const CBoard& b, int32_t a, int32_t c) {
                return EvaluateSelected(kind, b, a, c, lowest);
            };
            break;
        case Source::kLinear:
            evaluator.linear = &linear;
            pluggedLinear = &linear;
            score = [&](const CBoard& b, int32_t a, int32_t c) {
                // Starts below the spawn rows, so the features see only the playing field.
                return LinearPlugIn(&b.grid[kSpawnRows][0], theSettings.Width, theSettings.Height, a, c, lowest);
            };
            break;
        case Source::kPlugin:
            evaluator.kind = EvaluatorKind::kOrvane;
            theSettings.EvalueateType = 1;
            PluginSlots[1] = PluginSlot{true, "coarse", &CoarsePlugIn};
            score = [&](const CBoard& b, int32_t a, int32_t c) {
                return EvaluateSelected(EvaluatorKind::kOrvane, b, a, c, lowest);
            };
            break;
        case Source::kBuiltInBesidePlugin:
            evaluator.kind = EvaluatorKind::kOrvaneAttack;
            evaluator.builtIn = true;
            theSettings.EvalueateType = 2;
            score = [&, kind = SearchEvaluatorKind(board)](const CBoard& b, int32_t a, int32_t c) {
                return EvaluatorOf(kind).score(b, a, c, lowest);
            };
            // Filled only after the oracle's kind is taken: the list must not use it.
            PluginSlots[2] = PluginSlot{true, "coarse", &CoarsePlugIn};
            PluginSlots[1] = PluginSlot{true, "coarse", &CoarsePlugIn};
            break;
        }
        const std::vector<CandidatePair> expected = BruteForce(board, score);

        krv::Srand(4242);
        const uint64_t calls = krv::RandCalls();
        // The limit is far above what a board yields: at width 10 each piece has at most 4 x 10
        // placements, so 1600 pairs.
        const std::vector<CandidatePair> all = BestPairs(board, evaluator, 100000);
        const std::vector<CandidatePair> top = BestPairs(board, evaluator, 5);
        EXPECT_EQ(krv::RandCalls(), calls);
        EXPECT_EQ(Text(all), Text(expected)) << "position " << n;
        // Lists shorter than five are compared whole.
        EXPECT_EQ(Text(top), Text(std::vector<CandidatePair>(
                                 expected.begin(), expected.begin() + std::min<size_t>(5, expected.size()))));

        // PlacementSearch is not told to keep to the built-in evaluators, so the slots must be
        // empty before it runs.
        if (source == Source::kBuiltInBesidePlugin)
            ClearPluginSlots();
        const ScopedSearchEvaluator scoped(evaluator.linear);
        const MovePlan plan = PlacementSearch(board);
        // A best score that does not exceed the search's starting score leaves the plan at no
        // shift and no turn, as does an empty list.
        if (!all.empty() && all[0].score > kSearchStartScore) {
            EXPECT_EQ(all[0].first.columnOffset, plan.columnOffset);
            EXPECT_EQ(all[0].first.rotationCode, plan.rotationCode);
        } else {
            EXPECT_EQ(plan.columnOffset, 0);
            EXPECT_EQ(plan.rotationCode, 0);
        }
        // Stops at the first failing position, so its message is not buried under later ones.
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Evaluators, CandidatePairsTest,
                         ::testing::Values(Case{"standard", Source::kKind0}, Case{"orvane", Source::kKind1},
                                           Case{"attack", Source::kKind2}, Case{"linear", Source::kLinear},
                                           Case{"plugin", Source::kPlugin},
                                           Case{"builtin_beside_plugin", Source::kBuiltInBesidePlugin}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Apart from the calling thread: its settings are used, its generator is not.
TEST(CandidatePairsApart, UsesTheCallersSettingsAndLeavesItsGeneratorAlone)
{
    theSettings = Settings{};
    ClearPluginSlots();
    CBoard board = BoardFromRows(std::vector<std::string>(12, "......"));
    board.current = CPiece{5, 0, board.spawnColumn, 0};
    board.next = CPiece{3, 0, 0, 0};
    theSettings.EvalueateType = 1;
    CandidateEvaluator evaluator;
    evaluator.kind = EvaluatorKind::kOrvane;
    krv::Srand(99);
    const uint32_t state = krv::RandState();
    // Both calls must agree on order and scores, not just on the set of moves.
    EXPECT_EQ(Text(BestPairsApart(board, evaluator, 8)), Text(BestPairs(board, evaluator, 8)));
    EXPECT_EQ(krv::RandState(), state);

    // This slot holds a function of the test program instead of a loaded plug-in file, and
    // BestPairsApart must throw for it.
    PluginSlots[1] = PluginSlot{true, "memory only", &CoarsePlugIn};
    EXPECT_THROW(BestPairsApart(board, evaluator, 8), PluginCopyError);
    // A plain TEST has no TearDown here, so it resets the shared state itself.
    ClearPluginSlots();
    theSettings = Settings{};
}

}  // namespace
