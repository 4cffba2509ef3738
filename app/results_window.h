// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QStringList>
#include <QWidget>

#include "app/results_charts.h"
#include "app/run_results.h"

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QTabWidget;
class QTableView;
class QThread;
QT_END_NAMESPACE
class SeedTableModel;

// The results of a run in a window of their own: a tab per chart, and for
// an arena run the games by seed. Files are read off the UI thread, so that
// a long run's file does not hold up the game's window while it loads.
class ResultsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ResultsWindow(QWidget* parent = nullptr);
    ~ResultsWindow() override;

    // Starts reading; loaded() or refused() follows.
    void Open(const QStringList& files);
    // Shows results already read.
    void Show(RunResults results);

    bool Loading() const { return loader_ != nullptr; }
    const RunResults* Results() const { return results_.get(); }
    // The chart on the tab of that name (ResultsCharts::Names); null when there is none.
    QChart* Chart(const QString& name) const;
    QTableView* SeedTable() const { return table_; }
    QCheckBox* LogScale() const { return logScale_; }
    QTabWidget* Tabs() const { return tabs_; }

    // Watches the game of a run file's seed with the contestant of that label;
    // opening a row of the table calls it. Unset: rows open nothing.
    std::function<void(const std::string& file, long long seed, const std::string& label)> watch;

signals:
    void loaded();
    void refused(const QString& why);

protected:
    void changeEvent(QEvent* event) override;

private:
    void Finished();
    void BuildCharts();
    void OpenRow(const QModelIndex& index);
    ResultsCharts::Options ChartOptions() const;

    std::shared_ptr<const RunResults> results_;
    QThread* loader_ = nullptr;
    QLabel* about_ = nullptr;
    QCheckBox* logScale_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableView* table_ = nullptr;
    SeedTableModel* model_ = nullptr;
    std::map<QString, QChartView*> views_;
};
