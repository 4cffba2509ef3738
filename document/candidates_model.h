// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/candidate_pairs.h"
#include "engine/board.h"
#include "engine/settings.h"

class LinearEvaluator;

// The candidates of one position for the shell's panel: the position and its
// rules, the evaluator they are scored with, the best pairs and, for a chosen
// one, the cells its two placements take. Whoever shows a position (the
// paused game, a watched game) hands it over; nothing of it reaches back
// into that game: the pairs are scored apart (BestPairsApart).
class CandidatesModel {
public:
    // What scores the pairs.
    struct Evaluator {
        enum class Source { kGame, kBuiltIn, kPlugin, kLinear };
        Source source = Source::kGame;  // kGame: the kind the rules select, as the search plays it
        EvaluatorKind kind = EvaluatorKind::kStandard;
        std::string weightsFile;  // for kLinear
    };

    CandidatesModel();
    ~CandidatesModel();

    // The position (the falling piece where it stands) and the rules it is played under.
    void SetPosition(const CBoard& board, const Settings& rules);
    bool HasPosition() const { return hasPosition_; }
    void ClearPosition();
    const CBoard& Board() const { return board_; }
    const Settings& Rules() const { return rules_; }

    // Weights are read here; false with the reason in Error() when the file cannot be used.
    bool SetEvaluator(const Evaluator& evaluator);
    // A linear evaluator given whole (a watched game's), not read from a file.
    void SetLinear(std::shared_ptr<const LinearEvaluator> linear);
    const Evaluator& CurrentEvaluator() const { return evaluator_; }
    void SetCount(int count) { count_ = count < 1 ? 1 : count; }
    int Count() const { return count_; }

    // Scores the position; false with the reason in Error() when it cannot be (no position, a plug-in copy).
    bool Refresh();
    const std::vector<CandidatePair>& Pairs() const { return pairs_; }
    // The row the evaluator plays, -1 when it plays none of them (no pair keeps the game going).
    int PlayedRow() const;
    const std::string& Error() const { return error_; }

    // Board cells (grid row, column) of a pair's placements: the first on
    // the position's board, the second on the board the first leaves (after
    // its clearing). Empty for a row out of range.
    struct Cells {
        std::vector<std::array<int32_t, 2>> first, second;
    };
    Cells CellsOf(int row) const;

private:
    CBoard board_{};
    Settings rules_{};
    bool hasPosition_ = false;
    Evaluator evaluator_;
    std::shared_ptr<const LinearEvaluator> linear_;
    int count_ = 10;
    std::vector<CandidatePair> pairs_;
    std::string error_;
};
