// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// An evaluator that scores a candidate board by a weighted sum of named board
// features. It is plain code over the cells: the weights travel with the
// evaluator object, so candidates with different weights can be scored on
// different threads at once, and the linear plug-in compiles the same files.

enum class LinearFeature : int32_t {
    Holes,              // empty cells below the top cell of their column
    RowsWithHoles,      // rows holding at least one hole
    HoleDepth,          // for every hole, the filled cells above it in its column
    RowTransitions,     // filled/empty changes along each row up to the tallest column, walls counted as filled
    ColumnTransitions,  // filled/empty changes up each column from the floor (counted as filled)
    CumulativeWells,    // open well cells (empty, both sides filled or wall), 1 + 2 + ... + depth per well
    AggregateHeight,    // sum of the column heights
    MaxHeight,          // the tallest column
    Bumpiness,          // sum of the height differences of neighbouring columns
    ClearedFirst,       // rows the falling piece's placement cleared
    ClearedSecond,      // rows the next piece's placement cleared
    LowestRise,         // height of the lowest column minus the lowest column height before the two placements
    Count
};

inline constexpr int32_t kLinearFeatureCount = static_cast<int32_t>(LinearFeature::Count);

// The names the weights files use, in the order of LinearFeature.
inline constexpr std::array<std::string_view, kLinearFeatureCount> kLinearFeatureNames = {
    "holes",           "rows_with_holes",  "hole_depth",     "row_transitions",
    "column_transitions", "cumulative_wells", "aggregate_height", "max_height",
    "bumpiness",       "cleared_first",    "cleared_second", "lowest_rise"};

using LinearWeights = std::array<double, kLinearFeatureCount>;
using LinearFeatureValues = std::array<int32_t, kLinearFeatureCount>;

// The classic one-piece weights on these features (both placements' clears
// weighted as "rows cleared"); also what the plug-in plays without a weights file.
LinearWeights ClassicLinearWeights();

// The board as one bit mask per column of the playing field: bit b is the cell
// b rows above the floor. `height` is 1 to 63 rows, `width` 1 to 20 columns.
LinearFeatureValues ComputeLinearFeatures(const uint64_t* columns, int32_t width, int32_t height,
                                          int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);

// The same from a plug-in's view of the field: `height` rows from the top,
// 20 bytes apart, 0 empty.
LinearFeatureValues ComputeLinearFeatures(const uint8_t* cells, int32_t width, int32_t height,
                                          int32_t firstCleared, int32_t secondCleared, int32_t lowestHeight);

class LinearEvaluator {
public:
    explicit LinearEvaluator(const LinearWeights& weights);

    const LinearWeights& Weights() const { return weights_; }

    // The search's integer score: the weighted sum in fixed point, where the
    // largest weight counts 1000 points per unit, so that weights and any
    // positive multiple of them play alike. Scores below -50000 are squeezed
    // (monotonically) to stay above the search's starting bound of -100000.
    int32_t Score(const LinearFeatureValues& features) const;
    int32_t Score(const uint64_t* columns, int32_t width, int32_t height, int32_t firstCleared,
                  int32_t secondCleared, int32_t lowestHeight) const
    {
        return Score(ComputeLinearFeatures(columns, width, height, firstCleared, secondCleared, lowestHeight));
    }

private:
    LinearWeights weights_;
    std::array<int64_t, kLinearFeatureCount> fixed_;
};

// Weights files: one "name value" pair a line, '#' starts a comment, blank
// lines are ignored. A feature the file does not name weighs 0, so files
// written before a feature was added keep working.
// Returns false and a message naming the line for an unknown or repeated
// name, a value that is not a finite number, or a line of another form.
bool ParseLinearWeights(std::string_view text, LinearWeights& weights, std::string& error);

// A weights file is a few hundred bytes; a file larger than this is not one.
inline constexpr size_t kLinearWeightsFileLimit = size_t{1} << 20;

// Every feature on its own line, in the order above; ParseLinearWeights reads
// back exactly these values.
std::string FormatLinearWeights(const LinearWeights& weights, std::string_view comment = {});
