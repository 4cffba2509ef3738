// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <vector>

#include <QWidget>

#include "document/candidates_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// A tool window that lists the best pairs of placements at the position it
// is shown (CandidatesModel does the work), for the game's evaluator or one
// chosen here: a built-in kind, a loaded plug-in slot, or a weights file.
// The pair the evaluator plays is marked; selecting a row asks for both
// placements to be drawn as outlines. It keeps nothing in the settings.
class CandidatesPanel : public QWidget {
    Q_OBJECT
public:
    explicit CandidatesPanel(QWidget* parent = nullptr);

    CandidatesModel& Model() { return model_; }
    QTableWidget* Table() const { return table_; }
    QComboBox* EvaluatorBox() const { return evaluator_; }
    QLineEdit* WeightsEdit() const { return weights_; }
    QPushButton* BrowseButton() const { return browse_; }
    QSpinBox* CountBox() const { return count_; }
    QLabel* Status() const { return status_; }

public slots:
    // Shows the candidates of this position, scored anew.
    void ShowPosition(const CBoard& board, const Settings& rules);
    // No position to show (the game runs on, say).
    void ClearPosition();
    // The evaluator choices again, as the plug-in slots now are.
    void FillEvaluators();
    // Chooses an evaluator as if picked in the panel (a window that shows a
    // game of another evaluator picks that one); false when it cannot be used.
    bool ChooseEvaluator(const CandidatesModel::Evaluator& evaluator);
    // The same with a linear evaluator given whole.
    void ChooseLinear(std::shared_ptr<const LinearEvaluator> linear);

signals:
    // The cells of the selected pair's two placements; empty ones for none.
    void outlinesChanged(const CandidatesModel::Cells& cells);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void ApplyEvaluator();
    void Recompute();
    void ShowPairs();
    void OnSelection();

    CandidatesModel model_;
    std::vector<CandidatesModel::Evaluator> choices_;
    QComboBox* evaluator_;
    QLineEdit* weights_;
    QPushButton* browse_;
    QSpinBox* count_;
    QLabel* status_;
    QTableWidget* table_;
};
