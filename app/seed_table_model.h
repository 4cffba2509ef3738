// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>
#include <vector>

#include <QAbstractTableModel>

#include "app/run_results.h"

// The games of an arena run by seed: the seed, each contestant's lines and
// the winner. It sorts itself (an order of row numbers), which stays quick
// on a run of a hundred thousand seeds.
class SeedTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SeedTableModel(std::shared_ptr<const RunResults> results, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The index into the run's seeds that a row shows.
    size_t SeedIndex(int row) const { return order_[static_cast<size_t>(row)]; }
    // The contestant a column shows; -1 for the seed and the winner columns.
    int ContestantOf(int column) const;

private:
    // The value a column sorts by: the seed, the lines (-1 not played), the winner (-1 none).
    long long Key(size_t seedIndex, int column) const;

    std::shared_ptr<const RunResults> results_;
    std::vector<size_t> order_;
};
