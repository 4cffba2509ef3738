// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board.h"
#include "engine/board_text.h"
#include "engine/settings.h"

// Evaluator tests change Width and Height through BoardFromRows.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override { theSettings = Settings{}; }
    void TearDown() override { theSettings = Settings{}; }
};

// A 10 x 20 board whose bottom rows are `bottom` (the last one at the very
// bottom); the rows above are empty.
inline CBoard Field10x20(const std::vector<std::string>& bottom)
{
    std::vector<std::string> rows(20 - bottom.size(), std::string(10, '.'));
    rows.insert(rows.end(), bottom.begin(), bottom.end());
    return BoardFromRows(rows);
}

// Heights [6,2,3,2,0,2,2,4,2,0]; column 2 has its hole two rows up, column 7
// at the bottom, so the topmost hole and the sum of holes differ.
inline const std::vector<std::string> kTwoHoles = {
    "#.........", "#.........", "#......#..", "#.#....#..", "##.#.####.", "####.##.#.",
};
