#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/linear_evaluator.h"

namespace {

// Rows from the top, '#' filled, '.' empty, in a plug-in's cell layout.
std::vector<uint8_t> Cells(const std::vector<std::string>& rows)
{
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
        for (int i = 0; i < kLinearFeatureCount; ++i)
            EXPECT_EQ(got[i], c.expected[i]) << c.what << ": " << kLinearFeatureNames[i];
    }
}

}  // namespace
