// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QCoreApplication>
#include <QPalette>
#include <QStringList>

#include "app/run_results.h"

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

// The charts of a run, built from its RunResults alone: the results window
// shows them and `kravona --chart` writes them, so that both draw the same.
// Each has a name, as `--which` takes it:
//   box      lines per game per contestant: quartiles, median, range, mean and its 95 % interval
//   cdf      the share of games with at most so many lines
//   shares   the share of games that ended and of those stopped at the placement limit
//   pairs    the paired differences with their 95 % intervals, zero marked
//   score    a tuning run's best and mean score per generation
//   weights  each weight's path over the generations
class ResultsCharts {
    Q_DECLARE_TR_FUNCTIONS(ResultsCharts)
public:
    struct Options {
        bool logScale = false;  // lines on a logarithmic axis (box and cdf)
        bool dark = false;      // the dark chart theme
    };

    // The names of the charts this run has, in the order they are shown.
    static QStringList Names(const RunResults& r);
    // The chart of that name (one of Names(r)); the caller owns it.
    static QChart* Make(const RunResults& r, const QString& name, const Options& options);
    // What a chart of that name is called on its tab.
    static QString TabTitle(const QString& name);

    // Whether a palette is a dark one: light text on a dark window.
    static bool IsDark(const QPalette& palette);

private:
    static QString LinesTitle(const Options& o);
    static QChart* BoxChart(const RunResults& r, const Options& o);
    static QChart* CdfChart(const RunResults& r, const Options& o);
    static QChart* SharesChart(const RunResults& r, const Options& o);
    static QChart* PairsChart(const RunResults& r, const Options& o);
    static QChart* ScoreChart(const RunResults& r, const Options& o);
    static QChart* WeightsChart(const RunResults& r, const Options& o);
};
