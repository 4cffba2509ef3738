// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/results_charts.h"

#include <algorithm>
#include <cmath>

#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

namespace {

// A logarithmic axis cannot show a game of no lines: it is drawn at one.
double OnAxis(double lines, bool log) { return log ? std::max(lines, 1.0) : lines; }

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Keeps contestant order, so entry c names the category at position c on the charts' axes.
QStringList ContestantNames(const RunResults& r)
{
    QStringList names;
    for (int c = 0; c < static_cast<int>(r.contestants.size()); ++c)
        names << Text(r.Name(c));
    return names;
}

// The chart has no parent here; Make hands it on to its caller, who must take ownership.
QChart* NewChart(const ResultsCharts::Options& o, const QString& title)
{
    auto* chart = new QChart;
    // The theme first: it colours the series added after it.
    chart->setTheme(o.dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setTitle(title);
    // The chart is drawn in its final state at once, with no transition to wait for.
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

// Leaves the range unset, because callers know the longest value only after filling their series.
// They find out which kind of axis they got with qobject_cast.
QAbstractAxis* LinesAxis(bool log, const QString& title)
{
    if (log) {
        auto* axis = new QLogValueAxis;
        axis->setBase(10);
        axis->setLabelFormat(QStringLiteral("%g"));
        axis->setMinorTickCount(0);
        axis->setTitleText(title);
        return axis;
    }
    auto* axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTitleText(title);
    return axis;
}

// Both axes must already have been added to the chart, and the series must join it before it can
// be attached to them. Joining also gives the series its theme colour, so colours are read after
// this call.
void Attach(QChart* chart, QAbstractSeries* s, QAbstractAxis* x, QAbstractAxis* y)
{
    chart->addSeries(s);
    s->attachAxis(x);
    s->attachAxis(y);
}

// Intervals drawn as one series each share one legend entry, the first's.
void HideFromLegend(QChart* chart, QAbstractSeries* s)
{
    // Markers exist only for a series already in the chart, so this must follow Attach.
    for (QLegendMarker* m : chart->legend()->markers(s))
        m->setVisible(false);
}

// Generations on whole numbers: ticks every 1, 2, 5, 10, ... generations.
QValueAxis* GenerationAxis(const RunResults& r, const QString& title)
{
    auto* x = new QValueAxis;
    x->setTitleText(title);
    x->setLabelFormat(QStringLiteral("%.0f"));
    const int first = r.generations.empty() ? 0 : r.generations.front().generation;
    // Keeps the range at least one generation wide: a single generation 5 gives 5 to 6, and no
    // generations give 0 to 1.
    const int last = r.generations.empty() ? 1 : std::max(r.generations.back().generation, first + 1);
    x->setRange(first, last);
    // The step grows until at most ten whole steps fit the span. For a span of 99 it goes 1, 2, 5,
    // 10 and stops, as 99 / 10 is 9. The factor 5 / 2 is applied only to 2, 20, 200 and so on, so
    // the integer division is exact.
    int step = 1;
    for (int i = 0; (last - first) / step > 10; ++i)
        step = i % 3 == 1 ? step * 5 / 2 : step * 2;
    x->setTickType(QValueAxis::TicksDynamic);
    // Ticks fall on multiples of the step even when the first generation is not one: starting at 1
    // with step 5, they stand at 5, 10, 15.
    x->setTickAnchor(0);
    x->setTickInterval(step);
    return x;
}

// The range of a value axis that shows all of `values` and zero with a margin.
void FitValueAxis(QValueAxis* axis, std::vector<double> values)
{
    // NaN would upset the comparisons below and an infinity would ruin the range. The vector is a
    // copy, so the caller's values stay intact.
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
                 values.end());
    // Besides keeping zero in view, this makes the list non-empty, so the iterators below can be
    // dereferenced.
    values.push_back(0);
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // Values 50 and 150 span 0 to 150 with the added zero, so the margin is 12 and the range -12
    // to 162 before rounding. When everything is zero, the margin of 1 avoids an empty range.
    const double margin = *hi > *lo ? (*hi - *lo) * 0.08 : 1.0;
    axis->setRange(*lo - margin, *hi + margin);
    axis->applyNiceNumbers();
}

}  // namespace

// These keys are what Make and TabTitle compare against, so a new chart needs an entry in all
// three. The pairs chart is offered only when there is at least one pair.
QStringList ResultsCharts::Names(const RunResults& r)
{
    if (r.kind == RunResults::Kind::Tune)
        return {QStringLiteral("score"), QStringLiteral("weights")};
    QStringList names = {QStringLiteral("box"), QStringLiteral("cdf"), QStringLiteral("shares")};
    if (!r.pairs.empty())
        names << QStringLiteral("pairs");
    return names;
}

// An unknown key comes back unchanged as its own title.
QString ResultsCharts::TabTitle(const QString& name)
{
    if (name == QLatin1String("box"))
        return tr("每局行数");
    if (name == QLatin1String("cdf"))
        return tr("累积分布");
    if (name == QLatin1String("shares"))
        return tr("结束方式");
    if (name == QLatin1String("pairs"))
        return tr("配对差");
    if (name == QLatin1String("score"))
        return tr("每代得分");
    if (name == QLatin1String("weights"))
        return tr("权重变化");
    return name;
}

// Compares background with text lightness, so it follows whatever palette is given without asking
// for the system theme.
bool ResultsCharts::IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QString ResultsCharts::LinesTitle(const Options& o)
{
    return o.logScale ? tr("每局消去的行数（对数刻度，0 画在 1 处）") : tr("每局消去的行数");
}

// Picks the chart by key alone without looking at the kind of run, and returns null for an unknown
// key.
QChart* ResultsCharts::Make(const RunResults& r, const QString& name, const Options& o)
{
    if (name == QLatin1String("box"))
        return BoxChart(r, o);
    if (name == QLatin1String("cdf"))
        return CdfChart(r, o);
    if (name == QLatin1String("shares"))
        return SharesChart(r, o);
    if (name == QLatin1String("pairs"))
        return PairsChart(r, o);
    if (name == QLatin1String("score"))
        return ScoreChart(r, o);
    if (name == QLatin1String("weights"))
        return WeightsChart(r, o);
    return nullptr;
}

// Draws boxes, mean markers and confidence intervals over the same two axes, then sets the range
// of the lines axis once all the heights are known.
QChart* ResultsCharts::BoxChart(const RunResults& r, const Options& o)
{
    const QString linesTitle = LinesTitle(o);
    const int n = static_cast<int>(r.contestants.size());
    const QStringList names = ContestantNames(r);
    QChart* chart = NewChart(o, tr("每局行数的分布：四分位、中位数、最小和最大；均值及其 95% 区间"));
    auto* boxes = new QBoxPlotSeries;
    boxes->setName(tr("四分位与范围"));
    // The order of appending decides each box's category, so it must match the order of the names.
    for (int c = 0; c < n; ++c) {
        const RunResults::Contestant& e = r.contestants[static_cast<size_t>(c)];
        auto* set = new QBoxSet(names[c]);
        set->setValue(QBoxSet::LowerExtreme, OnAxis(e.min, o.logScale));
        set->setValue(QBoxSet::LowerQuartile, OnAxis(e.lowerQuartile, o.logScale));
        set->setValue(QBoxSet::Median, OnAxis(e.median, o.logScale));
        set->setValue(QBoxSet::UpperQuartile, OnAxis(e.upperQuartile, o.logScale));
        set->setValue(QBoxSet::UpperExtreme, OnAxis(e.max, o.logScale));
        boxes->append(set);
    }
    auto* x = new QBarCategoryAxis;
    x->append(names);
    QAbstractAxis* y = LinesAxis(o.logScale, linesTitle);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(chart, boxes, x, y);
    auto* means = new QScatterSeries;
    means->setName(tr("均值及其 95% 区间"));
    means->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    means->setMarkerSize(9);
    // A category axis centres category c on the value c, which puts the marker in the middle of
    // its box.
    for (int c = 0; c < n; ++c)
        means->append(c, OnAxis(r.contestants[static_cast<size_t>(c)].mean, o.logScale));
    Attach(chart, means, x, y);
    for (int c = 0; c < n; ++c) {
        const RunResults::Contestant& e = r.contestants[static_cast<size_t>(c)];
        // A contestant without finite bounds keeps its mean marker but gets no interval.
        if (!std::isfinite(e.ciLow) || !std::isfinite(e.ciHigh))
            continue;
        // Each interval needs a series of its own, as a shared line series would join one
        // contestant's interval to the next.
        auto* interval = new QLineSeries;
        interval->append(c, OnAxis(e.ciLow, o.logScale));
        interval->append(c, OnAxis(e.ciHigh, o.logScale));
        interval->setPen(QPen(means->color(), 3));
        Attach(chart, interval, x, y);
        HideFromLegend(chart, interval);
    }
    // Room for the intervals, which can reach past the longest game.
    double top = 1;
    // An interval bound that is not finite counts as 0 here, so it cannot stretch the axis.
    for (const RunResults::Contestant& e : r.contestants)
        top = std::max({top, static_cast<double>(e.max), std::isfinite(e.ciHigh) ? e.ciHigh : 0.0});
    // For a top of 1000 the linear range is 0 to 1040 before rounding and the logarithmic one 1 to
    // 1500. The logarithmic axis starts at 1, where OnAxis puts zero, and spans at least one
    // decade.
    if (auto* v = qobject_cast<QValueAxis*>(y)) {
        v->setRange(0, top * 1.04);
        v->applyNiceNumbers();
    } else {
        static_cast<QLogValueAxis*>(y)->setRange(1, std::max(10.0, top * 1.5));
    }
    return chart;
}

// Draws one staircase per contestant: the height at x is the percentage of games that cleared at
// most x lines.
QChart* ResultsCharts::CdfChart(const RunResults& r, const Options& o)
{
    const QString linesTitle = LinesTitle(o);
    const int n = static_cast<int>(r.contestants.size());
    const QStringList names = ContestantNames(r);
    QChart* chart = NewChart(o, tr("最多消去这么多行的对局所占的比例"));
    QAbstractAxis* x = LinesAxis(o.logScale, linesTitle);
    auto* y = new QValueAxis;
    y->setRange(0, 100);
    y->setLabelFormat(QStringLiteral("%.0f%%"));
    y->setTitleText(tr("对局的比例"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    double top = 1;
    for (int c = 0; c < n; ++c) {
        // Must be in ascending order, since upper_bound searches it and an index stands for a
        // count of games.
        const std::vector<int>& lines = r.contestants[static_cast<size_t>(c)].sortedLines;
        auto* s = new QLineSeries;
        s->setName(names[c]);
        // A step at each distinct value, at most about 400 of them: the
        // curve of a long run looks the same and draws at once.
        const size_t step = std::max<size_t>(1, lines.size() / 400);
        double below = 0;
        // Lines {0, 0, 3, 7} give a step of 1. Value 0 ends at index 2, so the share is 50%; then
        // 3 gives 75% and 7 gives 100%. Because upTo is never below next, i always advances and
        // equal values are taken together. An empty list skips the loop, and with it the division
        // by its size.
        for (size_t i = 0; i < lines.size();) {
            const size_t next = std::min(lines.size(), i + step);
            const size_t upTo = static_cast<size_t>(
                std::upper_bound(lines.begin(), lines.end(), lines[next - 1]) - lines.begin());
            const double at = OnAxis(lines[next - 1], o.logScale);
            const double share = 100.0 * static_cast<double>(upTo) / static_cast<double>(lines.size());
            // Two points at the same x draw the riser; the line to the next pair draws the flat
            // tread.
            s->append(at, below);
            s->append(at, share);
            below = share;
            // Takes the unclamped value, since the range below has its own minimum for each axis
            // kind.
            top = std::max(top, static_cast<double>(lines[next - 1]));
            i = upTo;
        }
        Attach(chart, s, x, y);
    }
    // No margin is added, so the contestant with the longest game reaches 100% at the right edge,
    // unless the logarithmic axis is widened to 10.
    if (auto* v = qobject_cast<QValueAxis*>(x))
        v->setRange(0, top);
    else
        static_cast<QLogValueAxis*>(x)->setRange(1, std::max(10.0, top));
    return chart;
}

QChart* ResultsCharts::SharesChart(const RunResults& r, const Options& o)
{
    const QStringList names = ContestantNames(r);
    QChart* chart = NewChart(o, tr("对局怎样结束"));
    auto* series = new QHorizontalStackedBarSeries;
    auto* over = new QBarSet(tr("游戏结束"));
    auto* limit = new QBarSet(tr("达到放置上限"));
    // Values go in by contestant order, which must match the category names. The shares are
    // fractions, so 0.25 becomes 25.
    for (const RunResults::Contestant& e : r.contestants) {
        *over << 100 * e.gameOverShare;
        *limit << 100 * e.limitShare;
    }
    series->append(over);
    series->append(limit);
    series->setLabelsVisible(true);
    series->setLabelsFormat(QStringLiteral("@value%"));
    // Three significant digits: 33.333 is labelled 33.3%.
    series->setLabelsPrecision(3);
    auto* y = new QBarCategoryAxis;
    y->append(names);
    auto* x = new QValueAxis;
    x->setRange(0, 100);
    x->setLabelFormat(QStringLiteral("%.0f%%"));
    x->setTitleText(tr("对局的比例"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(chart, series, x, y);
    return chart;
}

QChart* ResultsCharts::PairsChart(const RunResults& r, const Options& o)
{
    QChart* chart = NewChart(o, tr("按种子配对的行数差（前者减后者）及其 95% 区间"));
    const int rows = static_cast<int>(r.pairs.size());
    auto* y = new QCategoryAxis;
    // Each category is one unit wide and centred on a whole number. With three pairs, the last
    // spans -0.5 to 0.5 around row 0 and the first 1.5 to 2.5 around row 2. Upper ends must rise
    // from one append to the next, so the loop below runs backwards.
    y->setStartValue(-0.5);
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    // The first pair on top, as the arena's table lists them.
    for (int i = rows - 1; i >= 0; --i) {
        const RunResults::Pair& p = r.pairs[static_cast<size_t>(i)];
        y->append(tr("%1 减 %2").arg(Text(r.contestants[static_cast<size_t>(p.a)].label),
                                     Text(r.contestants[static_cast<size_t>(p.b)].label)),
                  rows - i - 0.5);
    }
    y->setRange(-0.5, rows - 0.5);
    auto* x = new QValueAxis;
    x->setTitleText(tr("每局行数之差"));
    // The sign is shown even for positive values: plus means the first of the pair cleared more
    // lines.
    x->setLabelFormat(QStringLiteral("%+.0f"));
    std::vector<double> extent;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    auto* zero = new QLineSeries;
    zero->setName(tr("无差别"));
    zero->append(0, -0.5);
    zero->append(0, rows - 0.5);
    Attach(chart, zero, x, y);
    // Set after Attach, once the theme has given the series its colour, so this grey is the one
    // that stays.
    zero->setPen(QPen(o.dark ? Qt::lightGray : Qt::darkGray, 1.5, Qt::DashLine));
    auto* means = new QScatterSeries;
    means->setName(tr("平均差及其 95% 区间"));
    means->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    means->setMarkerSize(9);
    for (int i = 0; i < rows; ++i) {
        const RunResults::Pair& p = r.pairs[static_cast<size_t>(i)];
        // Pair i sits on row rows - 1 - i, the centre of its category; the intervals below must
        // use the same formula.
        means->append(p.meanDifference, rows - 1 - i);
        // Bounds that are not finite may go in, because FitValueAxis drops them.
        extent.insert(extent.end(), {p.meanDifference, p.ciLow, p.ciHigh});
    }
    Attach(chart, means, x, y);
    for (int i = 0; i < rows; ++i) {
        const RunResults::Pair& p = r.pairs[static_cast<size_t>(i)];
        if (!std::isfinite(p.ciLow) || !std::isfinite(p.ciHigh))
            continue;
        auto* interval = new QLineSeries;
        interval->append(p.ciLow, rows - 1 - i);
        interval->append(p.ciHigh, rows - 1 - i);
        interval->setPen(QPen(means->color(), 3));
        Attach(chart, interval, x, y);
        HideFromLegend(chart, interval);
    }
    // The fit includes zero, so the "no difference" line stays visible even when every difference
    // lies on one side.
    FitValueAxis(x, extent);
    return chart;
}

// Plots each generation's best and mean score; with no generations the lines are empty but the
// axes still get valid ranges.
QChart* ResultsCharts::ScoreChart(const RunResults& r, const Options& o)
{
    QChart* chart = NewChart(o, tr("每一代的最好得分和平均得分"));
    auto* best = new QLineSeries;
    best->setName(tr("最好"));
    auto* mean = new QLineSeries;
    mean->setName(tr("平均"));
    std::vector<double> extent;
    for (const RunResults::Generation& g : r.generations) {
        best->append(g.generation, g.best);
        mean->append(g.generation, g.mean);
        extent.insert(extent.end(), {g.best, g.mean});
    }
    auto* x = GenerationAxis(r, tr("代"));
    auto* y = new QValueAxis;
    y->setTitleText(tr("每局平均消去的行数"));
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Attach(chart, best, x, y);
    Attach(chart, mean, x, y);
    FitValueAxis(y, extent);
    // FitValueAxis leaves a margin below zero; this cuts it off so the scores start at the axis.
    y->setMin(0);
    return chart;
}

// Draws one line per weight name across the generations.
QChart* ResultsCharts::WeightsChart(const RunResults& r, const Options& o)
{
    QChart* chart = NewChart(o, tr("每一代之后的平均权重"));
    auto* x = GenerationAxis(r, tr("代"));
    auto* y = new QValueAxis;
    y->setTitleText(tr("权重"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    std::vector<double> extent;
    for (size_t w = 0; w < r.weightNames.size(); ++w) {
        auto* s = new QLineSeries;
        s->setName(Text(r.weightNames[w]));
        // A generation with fewer weights than names adds no point to the missing ones, and the
        // line joins its neighbours directly.
        for (const RunResults::Generation& g : r.generations)
            if (w < g.weights.size()) {
                s->append(g.generation, g.weights[w]);
                extent.push_back(g.weights[w]);
            }
        Attach(chart, s, x, y);
        // More weights than the theme has colours: a colour of their own each.
        static const QRgb colours[] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b,
                                       0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf, 0xaec7e8, 0xffbb78};
        // Replaces the colour the theme gave in Attach. The remainder keeps the index inside the
        // table of twelve, so a thirteenth weight starts again at the first colour.
        s->setPen(QPen(QColor(colours[w % std::size(colours)]), 2));
    }
    // Unlike the score chart, the lower end is not raised to zero, so negative weights stay in
    // view.
    FitValueAxis(y, extent);
    // With one entry per weight the legend can grow long, and at the side the entries stack
    // downwards instead of taking height from the plot.
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
}
