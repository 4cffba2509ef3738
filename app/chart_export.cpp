// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/chart_export.h"

#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QtCharts/QChart>

#include "app/run_results_reader.h"
#include "app/translations.h"

namespace {

// Turns the results of a run into one SVG or PNG picture of its charts. The command-line path
// parses the request, reads the run files, checks the chart names and then writes; WriteCharts
// checks the names again because it can be called without that path. Both formats share DrawSheet,
// which lays the charts out in a grid of one or two columns. Failures carry a one-line reason, and
// the exit code is 2 for a refused request and 1 for a failed write. The limit here bounds each
// side that --size accepts.
constexpr int kMaxSide = 16384;


}  // namespace

bool ParseChartRequest(const QStringList& arguments, ChartRequest& request, QString& error)
{
    request = ChartRequest{};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Takes the following argument and moves i past it, so the loop does not see it again; a
        // value is taken as it stands, even when it begins with a dash.
        auto value = [&](QString& into) {
            if (i + 1 >= arguments.size()) {
                error = QCoreApplication::translate("ChartExport", "%1 后面缺少它的值").arg(a);
                return false;
            }
            into = arguments.at(++i);
            return true;
        };
        QString v;
        if (a == QLatin1String("--chart")) {
            if (!value(v))
                return false;
            request.files << v;
        } else if (a == QLatin1String("--out")) {
            if (!value(request.out))
                return false;
        } else if (a == QLatin1String("--which")) {
            if (!value(v))
                return false;
            // "all" becomes the empty list, which WriteCharts takes as every chart the run has;
            // "box,cdf" becomes two names.
            request.which = v == QLatin1String("all") ? QStringList() : v.split(QLatin1Char(','));
        } else if (a == QLatin1String("--size")) {
            if (!value(v))
                return false;
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^([0-9]{1,5})[xX]([0-9]{1,5})$")).match(v);
            // At most five digits keep toInt in range. A value of the wrong form gives 0 by 0,
            // which the lower bound refuses, so one test covers both form and range.
            const int w = m.hasMatch() ? m.captured(1).toInt() : 0, h = m.hasMatch() ? m.captured(2).toInt() : 0;
            if (w < 100 || h < 100 || w > kMaxSide || h > kMaxSide) {
                error = QCoreApplication::translate("ChartExport", "--size 应为 宽x高，每边 100 到 %1 像素，而不是 %2")
                            .arg(kMaxSide)
                            .arg(v);
                return false;
            }
            request.size = QSize(w, h);
        } else if (a == QLatin1String("--log")) {
            request.logScale = true;
        } else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-")) {
            error = QCoreApplication::translate("ChartExport", "不认识的选项 %1").arg(a);
            return false;
        } else {
            // The further parts of one run follow the first.
            request.files << a;
        }
    }
    if (request.files.isEmpty() || request.out.isEmpty()) {
        error = QCoreApplication::translate("ChartExport", "用法: kravona --chart 文件 --out 输出.svg|输出.png [--size 宽x高] [--which 名称|all] [--log]");
        return false;
    }
    // Compared in lower case, so OUT.SVG passes. WriteCharts chooses its format in the same way
    // and writes a PNG for anything that is not svg, so other suffixes have to be stopped here.
    const QString suffix = QFileInfo(request.out).suffix().toLower();
    if (suffix != QLatin1String("svg") && suffix != QLatin1String("png")) {
        error = QCoreApplication::translate("ChartExport", "--out 的文件名应以 .svg 或 .png 结尾：%1").arg(request.out);
        return false;
    }
    return true;
}

QSize DefaultChartSize(int charts)
{
    if (charts <= 1)
        return {800, 500};
    // Two charts to a row, with an odd count rounded up: 3 charts need (3 + 1) / 2 = 2 rows, which
    // gives 1400 x 900.
    return {1400, 450 * ((charts + 1) / 2)};
}

namespace {

// Lays each chart out in its own scene and draws it into its cell of the sheet.
void DrawSheet(QPainter& painter, const RunResults& r, const QStringList& names, QSize size,
               const ResultsCharts::Options& options)
{
    const int columns = names.size() > 1 ? 2 : 1;
    // Rounds up as DefaultChartSize does: 3 names in 2 columns give (3 + 2 - 1) / 2 = 2 rows, with
    // the last cell left empty.
    const int rows = static_cast<int>((names.size() + columns - 1) / columns);
    const QSizeF cell(static_cast<double>(size.width()) / columns, static_cast<double>(size.height()) / rows);
    for (qsizetype i = 0; i < names.size(); ++i) {
        QGraphicsScene scene;
        QChart* chart = ResultsCharts::Make(r, names.at(i), options);
        chart->setBackgroundRoundness(0);
        // The scene takes ownership of the chart, so each chart is deleted with its scene at the
        // end of its pass.
        scene.addItem(chart);
        chart->setGeometry(QRectF(QPointF(0, 0), cell));
        // Forces the layout that would otherwise wait for the event loop; the scene is rendered a
        // few lines on, before control gets back to any loop.
        chart->layout()->activate();
        // The series lay themselves out on the events that the geometry posted.
        QCoreApplication::sendPostedEvents();
        // Cells fill row by row: with two columns, chart 2 goes to column 0 of row 1.
        const QRectF target(QPointF(cell.width() * static_cast<double>(i % columns),
                                    cell.height() * static_cast<double>(i / columns)),
                            cell);
        scene.render(&painter, target, QRectF(QPointF(0, 0), cell));
    }
}

}  // namespace

bool WriteCharts(const RunResults& r, const QStringList& names, const QString& out, QSize size,
                 const ResultsCharts::Options& options, QString& error)
{
    const QStringList have = ResultsCharts::Names(r);
    for (const QString& n : names)
        if (!have.contains(n)) {
            error = QCoreApplication::translate("ChartExport", "这个文件没有名为 %1 的图；它有：%2")
                        .arg(n, have.join(QStringLiteral(", ")));
            return false;
        }
    const QStringList drawn = names.isEmpty() ? have : names;
    // isEmpty() holds when either side is zero or less, so a half-given size also falls back to
    // the default.
    if (size.isEmpty())
        size = DefaultChartSize(static_cast<int>(drawn.size()));
    // Written beside the target and renamed over it: a failed run leaves no half picture.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QCoreApplication::translate("ChartExport", "无法写入 %1：%2").arg(out, file.errorString());
        return false;
    }
    if (QFileInfo(out).suffix().toLower() == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QString::fromStdString(r.title));
        svg.setDescription(drawn.join(QStringLiteral(", ")));
        // Declared after the generator, so it is destroyed first. That ends the drawing and
        // completes the SVG text before commit() below.
        QPainter painter(&svg);
        DrawSheet(painter, r, drawn, size, options);
    } else {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(options.dark ? Qt::black : Qt::white);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            DrawSheet(painter, r, drawn, size, options);
        }
        if (!image.save(&file, "PNG")) {
            error = QCoreApplication::translate("ChartExport", "无法写入 %1：%2").arg(out, file.errorString());
            file.cancelWriting();
            return false;
        }
    }
    // Only commit() puts the new file in place of the old one, and write errors held back until
    // then, such as a full disk, show up here.
    if (!file.commit()) {
        error = QCoreApplication::translate("ChartExport", "无法写入 %1：%2").arg(out, file.errorString());
        return false;
    }
    return true;
}

std::optional<int> AnswerChartOption(int argc, char** argv)
{
    bool asked = false;
    // Looks at the raw arguments before any application object exists, so a start without --chart
    // goes on unchanged. The platform variable below also has to be set before QApplication is
    // built, as Qt reads it there.
    for (int i = 1; i < argc; ++i)
        asked = asked || std::strcmp(argv[i], "--chart") == 0;
    if (!asked)
        return std::nullopt;
    // Files for reports, also where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    Translations translations;
    translations.Install();
    auto fail = [](const QString& why, int code) {
        std::fprintf(stderr, "kravona: %s\n", qUtf8Printable(why));
        return code;
    };
    ChartRequest request;
    QString error;
    if (!ParseChartRequest(QApplication::arguments().mid(1), request, error))
        return fail(error, 2);
    // A refused file or chart is a refused request, as kravona-cli and --watch say it.
    RunResults results;
    if (!ReadRunResults(request.files, results, error))
        return fail(error, 2);
    // WriteCharts would find a wrong name too, but its failures return 1; checking first makes it
    // a refused request with code 2.
    const QStringList have = ResultsCharts::Names(results);
    for (const QString& n : request.which)
        if (!have.contains(n))
            return fail(QCoreApplication::translate("ChartExport", "这个文件没有名为 %1 的图；它有：%2")
                            .arg(n, have.join(QStringLiteral(", "))),
                        2);
    ResultsCharts::Options options;
    options.dark = ResultsCharts::IsDark(QApplication::palette());
    options.logScale = request.logScale;
    if (!WriteCharts(results, request.which, request.out, request.size, options, error))
        return fail(error, 1);
    return 0;
}
