// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/candidates_model.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "ai/linear_evaluator.h"
#include "ai/plugins.h"

namespace {

// Sets the rules as the calling thread's settings while it lives.
class ScopedRules {
public:
    // saved_ is initialised before the body runs, so it holds the old settings by the time they
    // are overwritten.
    explicit ScopedRules(const Settings& rules) : saved_(theSettings) { theSettings = rules; }
    // Runs on every way out of the scope, early returns and exceptions included.
    ~ScopedRules() { theSettings = saved_; }
    // A copy would put the old settings back a second time, possibly after others had been set.
    ScopedRules(const ScopedRules&) = delete;
    ScopedRules& operator=(const ScopedRules&) = delete;

private:
    Settings saved_;
};

// The cells of a piece that turns by `code` where it stands, slides by
// `offset` and drops; empty when a turn is refused.
std::vector<std::array<int32_t, 2>> Placed(CBoard board, CPiece piece, MovePlan plan)
{
    // `board` is a copy, so the moves below leave the caller's position alone.
    board.current = piece;
    if (!board.ApplyRotationCode(plan.rotationCode))
        return {};
    const Direction side = plan.columnOffset < 0 ? kDirLeft : kDirRight;
    // Slides one cell at a time and tests each step: an offset of -3 is three steps to the left,
    // and a blocked one gives no cells at all.
    for (int32_t n = plan.columnOffset < 0 ? -plan.columnOffset : plan.columnOffset; n > 0; --n) {
        if (!board.CanMove(side))
            return {};
        board.Move(side);
    }
    while (board.CanMove(kDirDown))
        board.Move(kDirDown);
    std::vector<std::array<int32_t, 2>> cells;
    const CPiece& p = board.current;
    // The shape is a 4 x 4 mask read row by row: m = 6 is one row down and two columns right of
    // the piece's corner.
    for (int32_t m = 0; m < 16; ++m)
        if (ShapeTable[p.type][p.rotation][m])
            cells.push_back({p.row + m / 4, p.column + m % 4});
    return cells;
}

}  // namespace

CandidatesModel::CandidatesModel() = default;
CandidatesModel::~CandidatesModel() = default;

// The old pairs belong to the old board, so they go; Pairs() stays empty until the next Refresh.
void CandidatesModel::SetPosition(const CBoard& board, const Settings& rules)
{
    board_ = board;
    rules_ = rules;
    hasPosition_ = true;
    pairs_.clear();
}

void CandidatesModel::ClearPosition()
{
    hasPosition_ = false;
    pairs_.clear();
}

// On failure the previous evaluator stays in force, but the pairs are already gone.
bool CandidatesModel::SetEvaluator(const Evaluator& evaluator)
{
    pairs_.clear();
    if (evaluator.source != Evaluator::Source::kLinear) {
        evaluator_ = evaluator;
        linear_.reset();
        return true;
    }
    std::ifstream in(evaluator.weightsFile, std::ios::binary);
    std::ostringstream text;
    // Streaming an empty file inserts nothing and sets the fail bit, so an empty file is refused
    // here too.
    if (!in || !(text << in.rdbuf()) || text.str().size() > kLinearWeightsFileLimit) {
        error_ = evaluator.weightsFile + ": cannot be read as a weights file";
        return false;
    }
    LinearWeights weights{};
    if (!ParseLinearWeights(text.str(), weights, error_)) {
        error_ = evaluator.weightsFile + ": " + error_;
        return false;
    }
    // Stored only once the weights have parsed, so evaluator_ and linear_ change together.
    evaluator_ = evaluator;
    linear_ = std::make_shared<const LinearEvaluator>(weights);
    return true;
}

void CandidatesModel::SetLinear(std::shared_ptr<const LinearEvaluator> linear)
{
    pairs_.clear();
    evaluator_ = Evaluator{};
    evaluator_.source = Evaluator::Source::kLinear;
    linear_ = std::move(linear);
}

bool CandidatesModel::Refresh()
{
    pairs_.clear();
    error_.clear();
    if (!hasPosition_) {
        error_ = "no position";
        return false;
    }
    CandidateEvaluator e;
    switch (evaluator_.source) {
    // The kind comes from the position's rules, not from theSettings, which still holds the
    // caller's values here.
    case Evaluator::Source::kGame: e.kind = EvaluatorKindOf(rules_.EvalueateType); break;
    case Evaluator::Source::kBuiltIn:
        e.kind = evaluator_.kind;
        // Tells a built-in evaluator from a plug-in of the same kind, which sets only the kind.
        e.builtIn = true;
        break;
    case Evaluator::Source::kPlugin: e.kind = evaluator_.kind; break;
    // A borrowed pointer: linear_ keeps the evaluator alive during the scoring.
    case Evaluator::Source::kLinear: e.linear = linear_.get(); break;
    }
    if (evaluator_.source == Evaluator::Source::kPlugin && !SlotOf(evaluator_.kind).loaded) {
        error_ = "no plug-in in that slot";
        return false;
    }
    // Outlives the try block, so the caller's settings return after a failure as well.
    const ScopedRules rules(rules_);
    try {
        // If this throws, the assignment never happens and pairs_ stays empty. SetCount keeps
        // count_ at 1 or more, so the cast cannot wrap.
        pairs_ = BestPairsApart(board_, e, static_cast<size_t>(count_));
    } catch (const std::exception& failure) {
        error_ = failure.what();
        return false;
    }
    return true;
}

// The comparison is strict: a first pair that only equals the search's starting score counts as
// not played.
int CandidatesModel::PlayedRow() const { return !pairs_.empty() && pairs_[0].score > kSearchStartScore ? 0 : -1; }

CandidatesModel::Cells CandidatesModel::CellsOf(int row) const
{
    if (row < 0 || row >= static_cast<int>(pairs_.size()))
        return {};
    const ScopedRules rules(rules_);
    const CandidatePair& pair = pairs_[static_cast<size_t>(row)];
    Cells cells;
    cells.first = Placed(board_, board_.current, pair.first);
    // The board the first placement leaves: its cells locked, full rows
    // cleared; no lock of the board's own, which would draw a piece.
    CBoard after = board_;
    for (const auto& [r, c] : cells.first)
        after.grid[r][c] = 1;
    // r stays put after a clearing, because the row above has moved into it. With rows 18 and 19
    // full, clearing 19 brings the old 18 down to 19, where it is tested and cleared in turn.
    for (int32_t r = after.lastRow; r >= 0;) {
        bool full = true;
        for (int32_t c = 0; c < rules_.Width && full; ++c)
            full = after.grid[r][c] != 0;
        if (!full) {
            --r;
            continue;
        }
        // Copies from the bottom up; the other way round, row 0 would be repeated all the way
        // down.
        for (int32_t above = r; above > 0; --above)
            std::memcpy(after.grid[above], after.grid[above - 1], sizeof after.grid[above]);
        std::memset(after.grid[0], 0, sizeof after.grid[0]);
    }
    // Only type and rotation are taken from the board's next piece; it is placed from the spawn
    // point, as a piece that has just appeared.
    CPiece next = board_.next;
    next.column = board_.spawnColumn;
    next.row = board_.spawnRow;
    cells.second = Placed(after, next, pair.second);
    return cells;
}
