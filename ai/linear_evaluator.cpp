// SPDX-License-Identifier: GPL-3.0-or-later
#include "ai/linear_evaluator.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The baseline target has no population-count instruction, and the library
// call std::popcount then makes is slower than this.
int32_t Count(uint64_t v)
{
    // Sums bits in place: first per pair, then per four bits, then per byte, and the
    // multiplication adds all bytes into the top one. The total is at most 64, so it fits a byte.
    // For 0xFF the low byte goes 0xAA, 0x44, 0x08, giving 8.
    v = v - ((v >> 1) & 0x5555555555555555u);
    v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int32_t>((v * 0x0101010101010101u) >> 56);
}

// Each well cell counts its depth from the well's top: 1 + 2 + ... + d per well.
int32_t CumulativeDepth(uint64_t wellCells)
{
    int32_t sum = 0;
    // Each pass takes one cell off every run of set bits, so a run of 3 adds 3 + 2 + 1 = 6. The
    // shift brings in zeros at the top, so the loop ends even if all bits are set.
    for (uint64_t run = wellCells; run; run &= run >> 1)
        sum += Count(run);
    return sum;
}

}  // namespace

LinearWeights ClassicLinearWeights()
{
    // Features not named here keep weight zero and add nothing to the score.
    LinearWeights w{};
    w[static_cast<int>(LinearFeature::ClearedFirst)] = 3.4181268;
    w[static_cast<int>(LinearFeature::ClearedSecond)] = 3.4181268;
    w[static_cast<int>(LinearFeature::RowTransitions)] = -3.2178882;
    w[static_cast<int>(LinearFeature::ColumnTransitions)] = -9.3486953;
    w[static_cast<int>(LinearFeature::Holes)] = -7.8992654;
    w[static_cast<int>(LinearFeature::CumulativeWells)] = -3.3855972;
    return w;
}

// Bit 0 of a column is the bottom row. One loop gathers the terms of single columns and of
// neighbouring heights; row transitions need a second loop because their row limit, the tallest
// column, is known only after the first. LinearDropScorer computes the same features
// incrementally, so a change of definition here must be made there too.
LinearFeatureValues ComputeLinearFeatures(const uint64_t* columns, int32_t width, int32_t height,
                                          int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    const uint64_t field = height >= 64 ? ~uint64_t{0} : (uint64_t{1} << height) - 1;
    int32_t holes = 0, holeDepth = 0, rowTransitions = 0, columnTransitions = 0, wells = 0;
    int32_t aggregate = 0, maxHeight = 0, bumpiness = 0, minHeight = height;
    uint64_t rowsWithHoles = 0;
    int32_t previousHeight = 0;
    for (int32_t c = 0; c < width; ++c) {
        // Bits above the field are dropped first, or they would raise the column's height.
        const uint64_t col = columns[c] & field;
        const int32_t h = static_cast<int32_t>(std::bit_width(col));
        // An empty column has no top cell, and the guard avoids a negative shift. For 0b11001, h
        // is 5 and below is 0b1111, so bits 1 and 2 are holes.
        const uint64_t below = h > 0 ? (uint64_t{1} << (h - 1)) - 1 : 0;
        const uint64_t holeBits = ~col & below;
        holes += Count(holeBits);
        rowsWithHoles |= holeBits;
        // Each hole adds the number of filled cells above it, not just one: in 0b11001 both holes
        // have two, giving a depth of 4.
        for (uint64_t b = holeBits; b; b &= b - 1)
            holeDepth += Count(col >> (std::countr_zero(b) + 1));
        // Compares each cell with the one under it, the floor counting as filled. An empty column
        // thus has one transition and 0b11001 has three if the field is taller than it; a column
        // that fills the field to its top has no change there.
        columnTransitions += Count((col ^ ((col << 1) | 1)) & field);
        const uint64_t left = c > 0 ? columns[c - 1] : ~uint64_t{0};
        const uint64_t right = c + 1 < width ? columns[c + 1] : ~uint64_t{0};
        // Only empty cells above the column's own top count, with both neighbours filled in that
        // row; walls count as filled. Covered gaps are holes, not wells.
        wells += CumulativeDepth(~col & left & right & field & ~((uint64_t{1} << h) - 1));
        aggregate += h;
        maxHeight = h > maxHeight ? h : maxHeight;
        minHeight = h < minHeight ? h : minHeight;
        if (c > 0)
            bumpiness += h > previousHeight ? h - previousHeight : previousHeight - h;
        previousHeight = h;
    }
    // Only the rows up to the tallest column: counting the empty rows above
    // it (two wall changes each) would make clearing a row cost transitions.
    const uint64_t stack = (uint64_t{1} << maxHeight) - 1;
    // Each column is compared with its right neighbour and the last one with the wall; the line
    // after the loop adds the left wall, so no border is counted twice.
    for (int32_t c = 0; c < width; ++c) {
        const uint64_t right = c + 1 < width ? columns[c + 1] : ~uint64_t{0};
        rowTransitions += Count((columns[c] ^ right) & stack);
    }
    rowTransitions += Count(~columns[0] & stack);
    LinearFeatureValues f{};
    f[static_cast<int>(LinearFeature::Holes)] = holes;
    f[static_cast<int>(LinearFeature::RowsWithHoles)] = Count(rowsWithHoles);
    f[static_cast<int>(LinearFeature::HoleDepth)] = holeDepth;
    f[static_cast<int>(LinearFeature::RowTransitions)] = rowTransitions;
    f[static_cast<int>(LinearFeature::ColumnTransitions)] = columnTransitions;
    f[static_cast<int>(LinearFeature::CumulativeWells)] = wells;
    f[static_cast<int>(LinearFeature::AggregateHeight)] = aggregate;
    f[static_cast<int>(LinearFeature::MaxHeight)] = maxHeight;
    f[static_cast<int>(LinearFeature::Bumpiness)] = bumpiness;
    f[static_cast<int>(LinearFeature::ClearedFirst)] = firstCleared;
    f[static_cast<int>(LinearFeature::ClearedSecond)] = secondCleared;
    // Positive when the lowest column stands above the caller's lowestHeight, negative when below
    // it.
    f[static_cast<int>(LinearFeature::LowestRise)] = minHeight - lowestHeight;
    return f;
}

LinearFeatureValues ComputeLinearFeatures(const uint8_t* cells, int32_t width, int32_t height,
                                          int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight)
{
    // The cells are stored top row first with a stride of 20 whatever the width, so rows are
    // flipped: at height 20, row 19 becomes bit 0 and row 0 bit 19. The width must not exceed 20.
    uint64_t columns[20] = {};
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            if (cells[20 * r + c])
                columns[c] |= uint64_t{1} << (height - 1 - r);
    return ComputeLinearFeatures(columns, width, height, firstCleared, secondCleared, lowestHeight);
}

namespace {

// Each weight as w * 1000 / largest, rounded. Where w * 1000 would overflow
// (the largest weight above DBL_MAX / 1000), every weight is first scaled by
// the same power of two, which is exact: the result is what the formula gives
// with no bound on the exponent. Dividing first instead would round some
// hand-written weights differently (5.853 beside 6 gives -975, not -976).
std::array<int64_t, kLinearFeatureCount> FixedPointWeights(const LinearWeights& weights)
{
    double largest = 0;
    for (double w : weights)
        largest = std::fabs(w) > largest ? std::fabs(w) : largest;
    std::array<int64_t, kLinearFeatureCount> fixed{};
    // With no weight above zero in magnitude there is nothing to divide by, so every fixed weight
    // stays 0. A NaN fails the comparison above and never becomes the largest.
    if (!(largest > 0))
        return fixed;
    const int exponentShift = std::isfinite(largest * 1000.0) ? 0 : -64;
    const double scaledLargest = std::ldexp(largest, exponentShift);
    for (int32_t i = 0; i < kLinearFeatureCount; ++i) {
        const double scaled = std::ldexp(weights[i], exponentShift) * 1000.0 / scaledLargest;
        // Only weights that are not finite (which no weights file holds) get here without a number.
        fixed[i] = std::isfinite(scaled) ? std::llround(scaled) : 0;
    }
    return fixed;
}

}  // namespace

// The fixed-point weights are derived once here, and Score reads only them. The largest becomes
// 1000 in magnitude, so multiplying all weights by one positive factor leaves scores the same
// apart from rounding.
LinearEvaluator::LinearEvaluator(const LinearWeights& weights) : weights_(weights), fixed_(FixedPointWeights(weights))
{
}

int32_t LinearEvaluator::Score(const LinearFeatureValues& features) const
{
    // A fixed weight is at most 1000 in magnitude and a feature fits 32 bits, so 64 bits hold the
    // sum with ample room.
    int64_t sum = 0;
    for (int32_t i = 0; i < kLinearFeatureCount; ++i)
        sum += fixed_[i] * features[i];
    constexpr int64_t kKnee = -50000, kFloor = -99999;
    if (sum >= kKnee)
        return static_cast<int32_t>(sum < std::numeric_limits<int32_t>::max() ? sum
                                                                              : std::numeric_limits<int32_t>::max());
    // Below the knee the distance shrinks 1024 times, so very bad boards still rank, though close
    // sums can tie: -152400 becomes -50100. No step reverses the order of two sums, which
    // LinearDropScorer::Bound relies on.
    const int64_t squeezed = kKnee + (sum - kKnee) / 1024;
    return static_cast<int32_t>(squeezed > kFloor ? squeezed : kFloor);
}

namespace {

// Returns a view into the same characters, so the text must outlive it. Dropping '\r' lets lines
// with Windows endings parse.
std::string_view Trim(std::string_view s)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// Reads one name and weight per line. The result is built in a local copy, so weights changes only
// on success and error only on failure. Features left out get weight zero, and an empty text is
// accepted as all zeros.
bool ParseLinearWeights(std::string_view text, LinearWeights& weights, std::string& error)
{
    if (text.find('\0') != std::string_view::npos) {
        error = "not a weights file: it holds binary data";
        return false;
    }
    LinearWeights parsed{};
    bool seen[kLinearFeatureCount] = {};
    int lineNumber = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // text.
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (const size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = Trim(line);
        if (line.empty())
            continue;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        const size_t gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos) {
            error = where + "expected a feature name and a weight, found '" + std::string(line) + "'";
            return false;
        }
        const std::string_view name = line.substr(0, gap);
        // The line is already trimmed, so something other than a blank follows the gap: value is
        // not empty and its first character can be read below.
        const std::string_view value = Trim(line.substr(gap));
        int index = -1;
        for (int i = 0; i < kLinearFeatureCount; ++i)
            if (kLinearFeatureNames[i] == name)
                index = i;
        if (index < 0) {
            error = where + "unknown feature '" + std::string(name) + "'";
            return false;
        }
        if (seen[index]) {
            error = where + "feature '" + std::string(name) + "' is given twice";
            return false;
        }
        double w = 0;
        const char* first = value.data();
        const char* last = value.data() + value.size();
        if (*first == '+')
            ++first;  // from_chars takes no plus sign
        const auto [ptr, ec] = std::from_chars(first, last, w);
        // The whole value must be consumed, so "1.5x" and "1 2" fail. from_chars accepts "inf" and
        // "nan", hence the separate finiteness test.
        if (ec != std::errc{} || ptr != last || !std::isfinite(w)) {
            error = where + "the weight of '" + std::string(name) + "' is not a finite number: '" +
                    std::string(value) + "'";
            return false;
        }
        seen[index] = true;
        parsed[index] = w;
    }
    weights = parsed;
    return true;
}

// Writes text that ParseLinearWeights reads back: each comment line gets a '#', and to_chars
// without a precision gives the shortest digits that restore the same finite double.
std::string FormatLinearWeights(const LinearWeights& weights, std::string_view comment)
{
    std::string out;
    if (!comment.empty()) {
        std::string_view rest = comment;
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            out += "# ";
            out += rest.substr(0, end);
            out += '\n';
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
    }
    for (int i = 0; i < kLinearFeatureCount; ++i) {
        char number[64];
        const auto result = std::to_chars(number, number + sizeof number, weights[i]);
        out += kLinearFeatureNames[i];
        // Pads the name to 24 characters to align the weights. Names must be shorter than that, or
        // no blank would separate name and weight.
        out.append(static_cast<size_t>(24 - kLinearFeatureNames[i].size()), ' ');
        out.append(number, result.ptr);
        out += '\n';
    }
    return out;
}
