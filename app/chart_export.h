// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <optional>

#include <QSize>
#include <QString>
#include <QStringList>

#include "app/results_charts.h"

// `kravona --chart FILE... --out OUT.svg|OUT.png [--size WxH] [--which NAME|all] [--log]`:
// the results window's charts written to a file, without a display.

struct ChartRequest {
    QStringList files;  // one run file, the parts of one run, or one tuning log
    QString out;
    QStringList which;  // chart names; empty for all the run has
    QSize size;         // of the whole picture; empty for the default
    bool logScale = false;
};

// Reads the options after the program's name; false with a one-line reason.
bool ParseChartRequest(const QStringList& arguments, ChartRequest& request, QString& error);

// The picture's size when none is asked for: a chart 800 x 500, a sheet two
// charts wide.
QSize DefaultChartSize(int charts);

// Draws the named charts of r (a sheet when there are several) into OUT,
// an SVG or PNG file by its suffix; false with a one-line reason.
bool WriteCharts(const RunResults& r, const QStringList& names, const QString& out, QSize size,
                 const ResultsCharts::Options& options, QString& error);

// Answers --chart when it is given: the exit code. Nothing when it is not.
std::optional<int> AnswerChartOption(int argc, char** argv);
