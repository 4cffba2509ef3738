// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/seed_table_model.h"

#include <algorithm>
#include <numeric>

// Shows an arena run's games as a sortable table without copying or reordering the results. order_
// maps each row to a seed index, and sorting rearranges only that. Both data and sort take a
// cell's value from Key, so the rows are ordered by what the cells stand for.
SeedTableModel::SeedTableModel(std::shared_ptr<const RunResults> results, QObject* parent)
    : QAbstractTableModel(parent), results_(std::move(results)), order_(results_->seeds.size())
{
    // Row and seed index are the same until the first sort. The size of order_ is read from
    // results_, as the parameter has been moved from by then, so results_ must stay declared
    // before order_.
    std::iota(order_.begin(), order_.end(), size_t{0});
}

int SeedTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int SeedTableModel::columnCount(const QModelIndex& parent) const
{
    // Three contestants make five columns: 0 the seed, 1 to 3 the contestants, 4 the winner. A
    // valid parent has no rows or columns, as the table is flat.
    return parent.isValid() ? 0 : static_cast<int>(results_->contestants.size()) + 2;
}

int SeedTableModel::ContestantOf(int column) const
{
    return column >= 1 && column <= static_cast<int>(results_->contestants.size()) ? column - 1 : -1;
}

long long SeedTableModel::Key(size_t seedIndex, int column) const
{
    if (column == 0)
        return results_->seeds[seedIndex];
    const int c = ContestantOf(column);
    if (c >= 0)
        return results_->linesBySeed[static_cast<size_t>(c)][seedIndex];
    return results_->Winner(seedIndex);
}

QVariant SeedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const size_t i = SeedIndex(index.row());
    const long long key = Key(i, index.column());
    if (role == Qt::TextAlignmentRole)
        return index.column() == columnCount() - 1 ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return key;
    if (ContestantOf(index.column()) >= 0)
        return key < 0 ? QVariant(tr("未下")) : QVariant(key);
    if (key >= 0)
        return QString::fromStdString(results_->contestants[static_cast<size_t>(key)].label);
    // No winner means either a game not played, which leaves the cell blank, or a real tie.
    for (const std::vector<int>& lines : results_->linesBySeed)
        if (lines[i] < 0)
            return QString();
    return tr("平局");
}

QVariant SeedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return tr("种子");
    const int c = ContestantOf(section);
    if (c >= 0)
        return QString::fromStdString(results_->Name(c));
    return tr("胜者");
}

void SeedTableModel::sort(int column, Qt::SortOrder order)
{
    // Views may store persistent indexes in answer to this signal, so it has to go out before the
    // list is taken.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<size_t> rowOf(order_.size());
    // The persistent indexes still hold rows of the old order, which is needed to find their
    // seeds.
    std::vector<size_t> was = order_;
    // Stable, and by seed within equal keys: the same click gives the same table.
    std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        const long long ka = Key(a, column), kb = Key(b, column);
        if (ka != kb)
            return order == Qt::AscendingOrder ? ka < kb : ka > kb;
        return a < b;
    });
    for (size_t row = 0; row < order_.size(); ++row)
        rowOf[order_[row]] = row;
    QModelIndexList after;
    // If the order 0, 1, 2 becomes 2, 0, 1, an index on row 2 stood for seed index 2 and moves to
    // row 0, so a selection stays with its seed.
    for (const QModelIndex& p : before)
        after << index(static_cast<int>(rowOf[was[static_cast<size_t>(p.row())]]), p.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
