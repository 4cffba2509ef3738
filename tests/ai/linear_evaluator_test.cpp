// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/linear_evaluator.h"

namespace {

// Rows from the top, '#' filled, '.' empty, in a plug-in's cell layout.
std::vector<uint8_t> Cells(const std::vector<std::string>& rows)
{
    // Each row takes 20 bytes whatever its width, so cell (r, c) lies at 20 * r + c and the bytes
    // past the width stay 0. Rows longer than 20 would run into the next one.
    std::vector<uint8_t> cells(20 * rows.size(), 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            cells[20 * r + c] = rows[r][c] == '#';
    return cells;
}

struct FeatureCase {
    const char* what;
    std::vector<std::string> rows;
    int32_t firstCleared, secondCleared, lowestHeight;
    // holes, rows with holes, hole depth, row transitions, column transitions,
    // cumulative wells, aggregate height, max height, bumpiness, cleared first,
    // cleared second, lowest rise
    LinearFeatureValues expected;
};

// The second board has heights 1, 2, 0, 1, so aggregate height 4 and bumpiness 1 + 2 + 1 = 4. Side
// walls count as filled for row transitions: its third row gives 4 and its bottom row 2, together
// 6. The floor counts as filled too, which is why an empty column still has one column transition.
// Lowest rise is the lowest column minus lowestHeight, as in 1 - 2 = -1 on the third board.
const FeatureCase kCases[] = {
    {"empty field: no row transitions above the stack, one column transition a column",
     {"....", "....", "....", "...."}, 0, 0, 0, {0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}},
    {"shallow wells beside the wall and between columns",
     {"....", "....", ".#..", "##.#"}, 1, 2, 0, {0, 0, 0, 6, 4, 2, 4, 2, 4, 1, 2, 0}},
    {"holes under one and two filled cells, in two rows",
     {".....", "#....", "#.#..", "..#.#", "##.##"}, 0, 0, 2, {2, 2, 4, 12, 9, 2, 11, 4, 8, 0, 0, -1}},
    {"a well four deep counts 1 + 2 + 3 + 4",
     {"....", "#.##", "#.##", "#.##", "#.##"}, 0, 0, 0, {0, 0, 0, 8, 4, 10, 12, 4, 8, 0, 0, 0}},
    {"a hole under a stack counts each filled cell above it, once per row",
     {"#...", "#...", "#...", ".#.."}, 0, 1, 1, {1, 1, 3, 10, 5, 0, 5, 4, 4, 0, 1, -1}},
};

TEST(LinearFeatures, OnHandMadeBoards)
{
    for (const FeatureCase& c : kCases) {
        const std::vector<uint8_t> cells = Cells(c.rows);
        const LinearFeatureValues got =
            ComputeLinearFeatures(cells.data(), static_cast<int32_t>(c.rows[0].size()),
                                  static_cast<int32_t>(c.rows.size()), c.firstCleared, c.secondCleared, c.lowestHeight);
        // Features are compared one by one, so a failure names the feature and not just the board.
        for (int i = 0; i < kLinearFeatureCount; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << c.what << ": " << kLinearFeatureNames[i];
    }
}

}  // namespace

namespace {

struct WeightsCase {
    const char* what;
    const char* text;
    const char* error;  // a part of the message, or nullptr when the text is good
};

TEST(LinearWeightsFile, ReadsGoodFilesAndRefusesBadOnesNamingTheLine)
{
    const WeightsCase cases[] = {
        {"comments, blank lines, signs and exponents; the rest weighs 0",
         "# tuned\n\nholes -7.5   # per hole\n  cleared_first\t+3e-1\r\n", nullptr},
        {"unknown feature", "holes -1\nlanding_height -4.5\n", "line 2: unknown feature 'landing_height'"},
        {"a feature twice", "holes -1\nholes -2\n", "line 2: feature 'holes' is given twice"},
        {"not a number", "holes -1.5x\n", "line 1: the weight of 'holes' is not a finite number: '-1.5x'"},
        {"not finite", "max_height inf\n", "not a finite number: 'inf'"},
        {"NaN", "max_height nan\n", "not a finite number"},
        {"no value", "\n\nbumpiness\n", "line 3: expected a feature name and a weight, found 'bumpiness'"},
    };
    for (const WeightsCase& c : cases) {
        LinearWeights w;
        // 99 is a marker no case sets, so a parser that stored weights before it found the error
        // would show up in w[0].
        w.fill(99);
        std::string error;
        const bool ok = ParseLinearWeights(c.text, w, error);
        EXPECT_EQ(ok, c.error == nullptr) << c.what << ": " << error;
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
            EXPECT_EQ(w[0], 99) << c.what << ": a refused file changes nothing";
        }
    }
    LinearWeights w;
    std::string error;
    using namespace std::string_view_literals;
    // The sv suffix keeps the length, so the zero bytes do not end the text early as they would in
    // a plain C string. The literal is split after \x7f because the E would otherwise be read as
    // another hex digit.
    EXPECT_FALSE(ParseLinearWeights("\x7f" "ELF\x02\x01\x01\0\0holes 1\n"sv, w, error));
    EXPECT_EQ(error, "not a weights file: it holds binary data");
    // The good text is parsed into the same w after a refusal, and features it leaves out must
    // come back as 0, not as whatever w held.
    ASSERT_TRUE(ParseLinearWeights(cases[0].text, w, error));
    LinearWeights expected{};
    expected[static_cast<int>(LinearFeature::Holes)] = -7.5;
    expected[static_cast<int>(LinearFeature::ClearedFirst)] = 0.3;
    EXPECT_EQ(w, expected);
}

TEST(LinearWeightsFile, WrittenFilesReadBackExactly)
{
    LinearWeights w = ClassicLinearWeights();
    // Has more digits than a double can hold; what must survive writing and reading is the nearest
    // double, bit for bit in value.
    w[static_cast<int>(LinearFeature::Bumpiness)] = -0.1234567890123456789;
    // A fixed number of decimals would write this as 0, so it checks that tiny weights keep their
    // exponent.
    w[static_cast<int>(LinearFeature::LowestRise)] = 1e-300;
    const std::string text = FormatLinearWeights(w, "two lines\nof comment");
    // Searching backwards from position 0 can match just at the start, so this tests a prefix:
    // each line of the comment must get its own mark, or the second would be read as a weight.
    EXPECT_EQ(text.rfind("# two lines\n# of comment\n", 0), 0u);
    LinearWeights back{};
    std::string error;
    ASSERT_TRUE(ParseLinearWeights(text, back, error)) << error;
    EXPECT_EQ(back, w);
}

TEST(LinearScore, DependsOnlyOnTheWeightsDirectionAndStaysAboveTheSearchBound)
{
    const LinearEvaluator classic(ClassicLinearWeights());
    LinearWeights doubled = ClassicLinearWeights();
    for (double& v : doubled)
        v *= 2;
    const LinearEvaluator twice(doubled);
    const std::vector<uint8_t> cells = Cells({".....", "#....", "#.#..", "..#.#", "##.##"});
    const LinearFeatureValues f = ComputeLinearFeatures(cells.data(), 5, 5, 1, 0, 2);
    EXPECT_EQ(classic.Score(f), twice.Score(f));
    // With all weights 0 there is no largest weight to scale by, and the score must still be a
    // plain 0.
    EXPECT_EQ(LinearEvaluator(LinearWeights{}).Score(f), 0);

    // Ever worse boards: the scores fall, squeezed, but never reach -100000.
    int32_t previous = classic.Score(LinearFeatureValues{});
    // Doubles from 1 up to 1048576 holes; twice that for the transitions still fits in 32 bits.
    for (int32_t holes = 1; holes <= 1 << 20; holes *= 2) {
        LinearFeatureValues bad{};
        bad[static_cast<int>(LinearFeature::Holes)] = holes;
        bad[static_cast<int>(LinearFeature::ColumnTransitions)] = 2 * holes;
        const int32_t score = classic.Score(bad);
        EXPECT_LE(score, previous) << holes;
        EXPECT_GT(score, -100000) << holes;
        // Below 4096 holes each doubling must still lower the score. Beyond that the squeezed
        // scores may round to the same integer, so just "not higher" is asked.
        if (holes < 1 << 12) {
            EXPECT_LT(score, previous) << holes;
        }
        previous = score;
    }
}

}  // namespace

namespace {

// The fixed-point weight of each feature: the score of one unit of it alone.
std::vector<int32_t> FixedPoint(const LinearWeights& w)
{
    const LinearEvaluator evaluator(w);
    std::vector<int32_t> fixed;
    for (int i = 0; i < kLinearFeatureCount; ++i) {
        // With a single feature at 1 and the rest at 0, the score shows that feature's weight
        // after scaling and rounding.
        LinearFeatureValues unit{};
        unit[i] = 1;
        fixed.push_back(evaluator.Score(unit));
    }
    return fixed;
}

// Takes the weights by value, so the caller's set stays as it was and can be multiplied again.
LinearWeights Times(LinearWeights w, double k)
{
    for (double& v : w)
        v *= k;
    return w;
}

// Long fractions of both signs, with -5.02 the largest in size, give rounding more to go wrong on
// than round numbers would.
LinearWeights Tuned()
{
    return {-1.8626139184726243, -5.022922713028067, -0.4291636194744778, -1.206262801587091,
            -1.2422667478956206, -2.1275510002600773, -0.5294015658590334, 1.3697625440784273,
            -0.19287772810210843, 0.29021605288152746, -1.1441916077052698, -0.5796960118240969};
}

}  // namespace

// Up to the largest finite multiple, where w * 1000 overflows a double.
TEST(LinearScore, EveryFiniteMultipleOfTheWeightsScoresAlike)
{
    for (const LinearWeights& w : {ClassicLinearWeights(), Tuned()}) {
        // The largest weight by size, sign aside. It sets the last factor below, which brings that
        // weight close to the largest finite double.
        double largest = 0;
        for (double v : w)
            largest = std::max(largest, std::fabs(v));
        const std::vector<int32_t> once = FixedPoint(w);
        for (double k : {1e-300, 1e-10, 1e10, 1e300, 1e305, 1e306, 1e307, 1.7976931348623157e308 / largest}) {
            const LinearWeights multiple = Times(w, k);
            // A factor that overflowed the weights themselves would make the comparison
            // meaningless, so it stops the test here.
            for (double v : multiple)
                ASSERT_TRUE(std::isfinite(v)) << k;
            EXPECT_EQ(FixedPoint(multiple), once) << "x " << k;
        }
        // Weights whose largest is 1, times 1e308.
        EXPECT_EQ(FixedPoint(Times(Times(w, 1 / largest), 1e308)), once);
    }
}

// 5.853 beside 6 is exactly -975.5 points, rounded to -976 by the formula
// times 1000 and then divided; dividing first gives -975, and that one point
// changes games. Power-of-two multiples are exact, so they round alike even
// where the product overflows.
TEST(LinearScore, KeepsTheRoundingOfWeightsThatNeverOverflowed)
{
    LinearWeights w{};
    w[static_cast<int>(LinearFeature::Holes)] = -5.853;
    w[static_cast<int>(LinearFeature::MaxHeight)] = -6;
    // The other features have weight 0 and must stay exactly 0 at every scale.
    std::vector<int32_t> expected(kLinearFeatureCount, 0);
    expected[static_cast<int>(LinearFeature::Holes)] = -976;
    expected[static_cast<int>(LinearFeature::MaxHeight)] = -1000;
    // Powers of two change just the exponent. At 0x1p1020 the weight 6 is still finite, but a
    // thousand times it is not; at 0x1p-1000 both weights still keep full precision.
    for (double k : {1.0, 0x1p-1000, 0x1p500, 0x1p1000, 0x1p1020})
        EXPECT_EQ(FixedPoint(Times(w, k)), expected) << "x " << k;
}
