// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/candidates_panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ai/evaluator.h"
#include "ai/plugins.h"
#include "app/plugin_texts.h"

namespace {

// Lists the model's ranked pairs of placements in a table and lets the user or other code choose
// the evaluator that ranks them. A choice goes through ApplyEvaluator into the model, except a
// linear evaluator handed over whole, which goes in directly; Recompute then refreshes the model
// and ShowPairs fills the table. Entries of choices_ and items of the evaluator box share their
// indices, and table rows are indices into the model's pairs, so neither may be sorted or filled
// alone. Listeners get empty outlines whenever the list is replaced or cleared.
QString PlacementText(const MovePlan& p)
{
    return CandidatesPanel::tr("转 %1，移 %2").arg(p.rotationCode).arg(p.columnOffset);
}

}  // namespace

CandidatesPanel::CandidatesPanel(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("candidatesPanel"));
    // The game keeps the keys when the panel opens.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(tr("候选走法"));
    evaluator_ = new QComboBox(this);
    weights_ = new QLineEdit(this);
    weights_->setPlaceholderText(tr("权重文件的路径"));
    browse_ = new QPushButton(tr("浏览..."), this);
    count_ = new QSpinBox(this);
    count_->setRange(1, 200);
    // Set before valueChanged is connected, so taking over the model's count starts no recompute.
    count_->setValue(model_.Count());
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    table_ = new QTableWidget(0, 5, this);
    table_->setHorizontalHeaderLabels({tr("名次"), tr("第一块"), tr("第二块"), tr("分数"), tr("消行")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* form = new QFormLayout;
    form->addRow(tr("算法"), evaluator_);
    auto* file = new QHBoxLayout;
    file->addWidget(weights_, 1);
    file->addWidget(browse_);
    form->addRow(tr("权重文件"), file);
    form->addRow(tr("列出"), count_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(table_, 1);
    resize(420, 420);

    FillEvaluators();
    // The activated signal comes only from the user's own picks. Code that calls setCurrentIndex
    // must therefore call ApplyEvaluator itself, as the handlers below do.
    connect(evaluator_, &QComboBox::activated, this, [this] { ApplyEvaluator(); });
    connect(weights_, &QLineEdit::returnPressed, this, [this] {
        // The weights file is the last item, since FillEvaluators adds it after all the others; a
        // new entry placed behind it would break this.
        evaluator_->setCurrentIndex(evaluator_->count() - 1);
        ApplyEvaluator();
    });
    connect(browse_, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, tr("线性权重文件"), weights_->text(),
                                                            tr("权重文件 (*.weights);;所有文件 (*)"));
        // A cancelled dialog gives an empty string; the evaluator and the path then stay as they
        // were.
        if (chosen.isEmpty())
            return;
        weights_->setText(chosen);
        evaluator_->setCurrentIndex(evaluator_->count() - 1);
        ApplyEvaluator();
    });
    connect(count_, &QSpinBox::valueChanged, this, [this](int k) {
        model_.SetCount(k);
        Recompute();
    });
    connect(table_, &QTableWidget::itemSelectionChanged, this, &CandidatesPanel::OnSelection);
    ClearPosition();
}

void CandidatesPanel::FillEvaluators()
{
    // Read before clear(), which sets the index to -1. On the first fill the box is still empty,
    // so this is -1 and the game's evaluator, item 0, gets chosen.
    const int before = evaluator_->currentIndex();
    choices_.clear();
    evaluator_->clear();
    using Source = CandidatesModel::Evaluator::Source;
    choices_.push_back({Source::kGame, EvaluatorKind::kStandard, {}});
    evaluator_->addItem(tr("游戏所用的算法"));
    for (const EvaluatorInfo& e : Evaluators()) {
        choices_.push_back({Source::kBuiltIn, e.kind, {}});
        evaluator_->addItem(QCoreApplication::translate("Evaluators", e.name));
    }
    for (int k = 0; k < kEvaluatorKinds; ++k) {
        const PluginSlot& slot = PluginSlots[k];
        if (!slot.loaded)
            continue;
        // The slot number doubles as the evaluator kind, and ChooseEvaluator finds the entry by
        // it. The label counts from F9, so slot 0 reads F9 and slot 1 reads F10.
        choices_.push_back({Source::kPlugin, static_cast<EvaluatorKind>(k), {}});
        evaluator_->addItem(tr("插件 F%1: %2").arg(k + 9).arg(PluginUiName(slot)));
    }
    choices_.push_back({Source::kLinear, EvaluatorKind::kStandard, {}});
    evaluator_->addItem(tr("线性权重文件"));
    evaluator_->setCurrentIndex(before >= 0 && before < evaluator_->count() - 1 ? before : 0);
}

bool CandidatesPanel::ChooseEvaluator(const CandidatesModel::Evaluator& evaluator)
{
    using Source = CandidatesModel::Evaluator::Source;
    for (size_t i = 0; i < choices_.size(); ++i) {
        const CandidatesModel::Evaluator& c = choices_[i];
        // Built-in and plug-in entries can be several to a source, so the kind must match too. The
        // game and linear entries stand once each, and their kStandard is only filler that must
        // not be compared.
        const bool byKind = c.source == Source::kBuiltIn || c.source == Source::kPlugin;
        if (c.source != evaluator.source || (byKind && c.kind != evaluator.kind))
            continue;
        evaluator_->setCurrentIndex(static_cast<int>(i));
        if (c.source == Source::kLinear)
            weights_->setText(QString::fromStdString(evaluator.weightsFile));
        ApplyEvaluator();
        // The result is read back from the model, because the evaluator may be refused or, with a
        // position set, the recompute may fail after it was accepted.
        return model_.CurrentEvaluator().source == evaluator.source && model_.Error().empty();
    }
    // No entry matches, as with a plug-in slot that is not loaded; the current choice is left
    // alone.
    return false;
}

void CandidatesPanel::ChooseLinear(std::shared_ptr<const LinearEvaluator> linear)
{
    evaluator_->setCurrentIndex(evaluator_->count() - 1);
    weights_->clear();
    // Set directly, since ApplyEvaluator would ask the model for an evaluator from the path in the
    // edit, and this one comes without a path.
    model_.SetLinear(std::move(linear));
    Recompute();
}

void CandidatesPanel::ApplyEvaluator()
{
    const int index = evaluator_->currentIndex();
    if (index < 0 || index >= static_cast<int>(choices_.size()))
        return;
    // A copy, so the path typed at this moment goes to the model while the stored entry stays free
    // of any path.
    CandidatesModel::Evaluator e = choices_[static_cast<size_t>(index)];
    if (e.source == CandidatesModel::Evaluator::Source::kLinear)
        e.weightsFile = weights_->text().toStdString();
    // When the evaluator is refused, rows and outlines go as well, so that no result of the
    // previous one stands beside the error text.
    if (!model_.SetEvaluator(e)) {
        table_->setRowCount(0);
        status_->setText(QString::fromStdString(model_.Error()));
        emit outlinesChanged({});
        return;
    }
    Recompute();
}

void CandidatesPanel::ShowPosition(const CBoard& board, const Settings& rules)
{
    model_.SetPosition(board, rules);
    Recompute();
}

void CandidatesPanel::ClearPosition()
{
    model_.ClearPosition();
    table_->setRowCount(0);
    status_->setText(tr("暂停游戏后，这里列出当前局面的候选走法。"));
    emit outlinesChanged({});
}

void CandidatesPanel::Recompute()
{
    // Without a position a new evaluator or count is only kept in the model; ShowPosition does the
    // scoring later.
    if (!model_.HasPosition())
        return;
    if (!model_.Refresh()) {
        table_->setRowCount(0);
        status_->setText(QString::fromStdString(model_.Error()));
        emit outlinesChanged({});
        return;
    }
    ShowPairs();
}

void CandidatesPanel::ShowPairs()
{
    const std::vector<CandidatePair>& pairs = model_.Pairs();
    // Keeps OnSelection from running while the selection is cleared and the rows are replaced,
    // when row numbers and pairs may not agree.
    const QSignalBlocker quiet(table_);
    table_->clearSelection();
    table_->setRowCount(static_cast<int>(pairs.size()));
    for (int r = 0; r < static_cast<int>(pairs.size()); ++r) {
        const CandidatePair& p = pairs[static_cast<size_t>(r)];
        const bool played = r == model_.PlayedRow();
        const QString cells[5] = {played ? tr("%1 ◀ 所走").arg(r + 1) : QString::number(r + 1), PlacementText(p.first),
                                  PlacementText(p.second), QString::number(p.score),
                                  QStringLiteral("%1 + %2").arg(p.firstCleared).arg(p.secondCleared)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (played) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            table_->setItem(r, c, item);
        }
    }
    status_->setText(pairs.empty() ? tr("没有能让游戏继续的走法。")
                                   : tr("第一块和第二块：旋转码与列偏移；消行：第一块 + 第二块。"));
    // The table's signals are still blocked here, so the loss of the old selection has to be
    // announced by hand. The blocker silences the table, not the panel.
    emit outlinesChanged({});
}

void CandidatesPanel::OnSelection()
{
    // Whole rows are selected, one at a time, so the items all lie in one row and the first is
    // enough to find the pair.
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    emit outlinesChanged(selected.isEmpty() ? CandidatesModel::Cells{} : model_.CellsOf(selected.first()->row()));
}

void CandidatesPanel::hideEvent(QHideEvent* event)
{
    // Closed, it draws nothing over the game.
    ClearPosition();
    QWidget::hideEvent(event);
}
