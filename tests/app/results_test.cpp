// SPDX-License-Identifier: GPL-3.0-or-later
// The results window and `kravona --chart`: what the charts plot is what the
// arena itself reported for the fixture run and its games; files are written
// without a display; files that are no run are refused.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtCharts/QBoxPlotSeries>
#include <QtCharts/QBoxSet>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>

#include <algorithm>
#include <cmath>

#include "app/main_frame.h"
#include "app/results_window.h"
#include "app/run_results_reader.h"
#include "shell_fixture.h"

namespace {

// QStringLiteral takes only a literal, so KRAVONA_TEST_DATA has to be defined as a quoted string,
// which the compiler joins to the file name. The tests read both fixtures in place; a test that
// needs altered data writes it to a temporary folder.
const QString kRun = QStringLiteral(KRAVONA_TEST_DATA "/arena-run.jsonl");
const QString kTune = QStringLiteral(KRAVONA_TEST_DATA "/tune-log.jsonl");

// The fixture as the arena wrote it, read here with Qt's own JSON reader.
struct Fixture {
    // The whole JSON lines, kept as read, so that expected values come straight from the file and
    // not through the reader under test.
    QJsonObject header, summary;
    QList<QJsonObject> games;
        // Lines of contestant c by seed.
    std::map<long long, int> Lines(int c) const
    {
        // Ordered by seed, not by lines: a caller that needs ranks must sort the values itself. If
        // a seed came twice for one contestant, the later line would win.
        std::map<long long, int> out;
        for (const QJsonObject& g : games)
            if (g.value("contestant").toInt() == c)
                out[g.value("seed").toInteger()] = g.value("lines").toInt();
        return out;
    }
};

// Sorts the file's lines by their "type" into header, summary and games, without any check of
// their content.
Fixture ReadFixture(const QString& path)
{
    Fixture f;
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a value, so a file that cannot be opened
    // ends the whole test program here.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(path));
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Whatever is neither header nor summary is appended as a game, so this suits only a file
        // whose other lines are all games. A new entry is added only when that last branch is
        // taken.
        const QString type = o.value("type").toString();
        (type == "header" ? f.header : type == "summary" ? f.summary : f.games.emplace_back()) = o;
    }
    return f;
}

// Open() leaves the window loading, so each test waits here, up to 60 seconds, before it looks at
// charts or the table. False means either that loading did not end in time or that it ended
// without results.
bool Loaded(ResultsWindow& w) { return QTest::qWaitFor([&] { return !w.Loading(); }, 60000) && w.Results(); }

// The series whose class is exactly T, in the chart's own order, which the tests rely on when they
// index the result. The cast alone would also let through classes derived from T, such as a
// QSplineSeries when QLineSeries is asked for; comparing the meta-object keeps them out.
template <typename T>
QList<T*> SeriesOf(QChart* chart)
{
    QList<T*> out;
    for (QAbstractSeries* s : chart->series())
        if (auto* t = qobject_cast<T*>(s); t && s->metaObject() == &T::staticMetaObject)
            out << t;
    return out;
}

// The two-point series that draw intervals: (x, low) to (x, high) or the other way round.
QList<QLineF> Intervals(QChart* chart)
{
    // An interval is recognised only by its shape, a visible line of exactly two points. Any other
    // such line in the chart is returned too, as the zero line of the "pairs" chart is.
    QList<QLineF> out;
    for (QLineSeries* s : SeriesOf<QLineSeries>(chart))
        if (s->count() == 2 && s->isVisible())
            out << QLineF(s->at(0), s->at(1));
    return out;
}

// The form in which the charts name a contestant: label, a space, evaluator. Box labels, curve
// names and the SVG's text are all compared with it.
QString Name(const QJsonObject& e) { return e.value("label").toString() + " " + e.value("evaluator").toString(); }

// Replaces a file that is already there, which lets one folder be split into parts twice. A failed
// check marks the test as failed but leaves only this function, not its caller.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The fixture cut into two parts of one run, as `arena --shard I/2` writes them.
QStringList SplitIntoParts(const Fixture& f, const QString& dir, long long dropSeedOfContestant1 = -1)
{
    const long long first = f.header.value("seeds").toObject().value("first").toInteger();
    const long long games = f.header.value("seeds").toObject().value("games").toInteger();
    QStringList files;
    for (int i = 0; i < 2; ++i) {
        QJsonObject header = f.header;
        // Both ends are inclusive, and the parts meet without gap or overlap even for an odd
        // count. With first 1 and 5 games, part 0 gets seeds 1 to 2 and part 1 gets 3 to 5.
        const long long lo = first + games * i / 2, hi = first + games * (i + 1) / 2 - 1;
        header["shard"] = QJsonObject{{"index", i}, {"count", 2}, {"first", lo}, {"last", hi}};
        // A part gets the header and its games but no summary line, so whatever is charted from
        // parts has to be worked out from the games.
        QByteArray text = QJsonDocument(header).toJson(QJsonDocument::Compact) + "\n";
        for (const QJsonObject& g : f.games) {
            const long long seed = g.value("seed").toInteger();
            // Only contestant 1 loses the game of the dropped seed; the others keep theirs, so the
            // seed is incomplete rather than absent. The default of -1 drops nothing as long as no
            // seed has that number.
            if (seed >= lo && seed <= hi && !(seed == dropSeedOfContestant1 && g.value("contestant").toInt() == 1))
                text += QJsonDocument(g).toJson(QJsonDocument::Compact) + "\n";
        }
        files << dir + QStringLiteral("/part-%1.jsonl").arg(i);
        WriteFile(files.last(), text);
    }
    return files;
}

// Runs the real program and waits up to 60 seconds for it to end; its exit code and output can
// then be read from the returned process. The caller owns that process, and the tests hold it in a
// unique_ptr.
QProcess* RunProgram(const QStringList& arguments)
{
    auto* program = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without these the program finds no display, and it does not inherit the platform plugin
    // chosen for the test itself.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // As a desktop session has it; Qt warns without it.
    static QTemporaryDir runtime;
    // Qt also warns when the runtime folder is open to others, and the tests compare standard
    // error exactly. The folder is static, so all runs share it and it goes when the test program
    // ends.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    program->setProcessEnvironment(env);
    program->start(QStringLiteral(KRAVONA_PROGRAM), arguments);
    program->waitForFinished(60000);
    return program;
}

}  // namespace

// Each slot builds its own windows, files and processes, so the slots do not depend on one another
// or on their order. Expected values come from the fixture's JSON or are computed in the test.
class ResultsTest : public QObject {
    Q_OBJECT
private slots:
    void chartsPlotTheArenasOwnFigures();
    void partsOfOneRunAndTheirMissingSeeds();
    void tuneLogPerGeneration();
    void logScaleAndDarkPalette();
    void theCommandOpensAFileAndShowsIt();
    void openingARowWatchesThatGame();
    void foreignFilesAreRefused_data();
    void foreignFilesAreRefused();
    void damagedRunFileSaysWhere();
    void chartFilesWithoutADisplay();
};

// Takes each contestant's figures from the summary where it has them and works out quartiles,
// steps and winners from the single games. Index c means the same contestant in every chart, in
// the summary and in the table.
void ResultsTest::chartsPlotTheArenasOwnFigures()
{
    const Fixture f = ReadFixture(kRun);
    const QJsonArray evaluators = f.summary.value("evaluators").toArray();
    const int n = static_cast<int>(evaluators.size());
    QVERIFY(n >= 3);
    ResultsWindow w;
    w.Open({kRun});
    QVERIFY(Loaded(w));

    // Box plot: range and median of the summary, quartiles of the games, the
    // mean and its interval beside each box.
    QChart* box = w.Chart("box");
    QVERIFY(box);
    // The sets, the means and the intervals are each expected in contestant order, with contestant
    // c drawn at x = c.
    const QList<QBoxSet*> sets = SeriesOf<QBoxPlotSeries>(box).value(0)->boxSets();
    QCOMPARE(sets.size(), n);
    const QList<QPointF> means = SeriesOf<QScatterSeries>(box).value(0)->points();
    const QList<QLineF> intervals = Intervals(box);
    QCOMPARE(means.size(), n);
    QCOMPARE(intervals.size(), n);
    for (int c = 0; c < n; ++c) {
        const QJsonObject e = evaluators[c].toObject();
        QCOMPARE(sets[c]->label(), Name(e));
        QCOMPARE(sets[c]->at(QBoxSet::LowerExtreme), e.value("minLines").toDouble());
        QCOMPARE(sets[c]->at(QBoxSet::Median), e.value("medianLines").toDouble());
        QCOMPARE(sets[c]->at(QBoxSet::UpperExtreme), e.value("maxLines").toDouble());
        std::vector<int> lines;
        for (const auto& [seed, l] : f.Lines(c))
            lines.push_back(l);
        // Lines() yields the values in seed order; the ranks below and the binary searches further
        // down need them ascending.
        std::sort(lines.begin(), lines.end());
        QCOMPARE(static_cast<int>(lines.size()), e.value("games").toInt());
        // Between the two ranks that a quarter of the way falls between (12 games: the 3rd and 4th).
        const double at = 0.25 * (lines.size() - 1);
        // For 12 games, at = 0.25 * 11 = 2.75, so k = 2 and the lower quartile lies 0.75 of the
        // way from lines[2] to lines[3]. This reads lines[k + 1] and so needs at least two games.
        const size_t k = static_cast<size_t>(at);
        QCOMPARE(sets[c]->at(QBoxSet::LowerQuartile), lines[k] + (at - k) * (lines[k + 1] - lines[k]));
        // The mirror image, counted from the top: for 12 games u = 9, and the upper quartile lies
        // 0.75 of the way down from lines[9] to lines[8].
        const size_t u = lines.size() - 1 - k;
        QCOMPARE(sets[c]->at(QBoxSet::UpperQuartile), lines[u] - (at - k) * (lines[u] - lines[u - 1]));
        QCOMPARE(means[c], QPointF(c, e.value("meanLines").toDouble()));
        QCOMPARE(intervals[c], QLineF(c, e.value("ci95Low").toDouble(), c, e.value("ci95High").toDouble()));

        // The cumulative distribution as steps: at each point the share of
        // games with fewer lines, then with at most so many.
        const QList<QLineSeries*> curves = SeriesOf<QLineSeries>(w.Chart("cdf"));
        QCOMPARE(curves.size(), n);
        QCOMPARE(curves[c]->name(), Name(e));
        const QList<QPointF> steps = curves[c]->points();
        QCOMPARE(steps.first(), QPointF(lines.front(), 0));
        QCOMPARE(steps.last(), QPointF(lines.back(), 100));
        // Points come in pairs at the same x, the even one at the foot of the step and the odd one
        // at its top. For games of 3, 5, 5 and 8 lines they are (3, 0), (3, 25), (5, 25), (5, 75),
        // (8, 75), (8, 100).
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const int x = static_cast<int>(steps[i].x());
            // A step may stand only at a number of lines that some game really reached.
            QVERIFY(std::binary_search(lines.begin(), lines.end(), x));
            const auto fewer = std::lower_bound(lines.begin(), lines.end(), x) - lines.begin();
            const auto upTo = std::upper_bound(lines.begin(), lines.end(), x) - lines.begin();
            QCOMPARE(steps[i].y(), 100.0 * static_cast<double>(i % 2 ? upTo : fewer) / lines.size());
        }

        const QList<QBarSet*> shares = SeriesOf<QHorizontalStackedBarSeries>(w.Chart("shares")).value(0)->barSets();
        QCOMPARE(shares.size(), 2);
        // The summary gives this share as a fraction, while the chart plots per cent.
        QCOMPARE(shares[0]->at(c), 100 * e.value("gameOverShare").toDouble());
        // The second share is worked out from two counts; the 100.0 makes the division a
        // floating-point one.
        QCOMPARE(shares[1]->at(c), 100.0 * e.value("stoppedByLimit").toInt() / e.value("games").toInt());
    }

    // One row per pair, the first on top, zero marked.
    const QJsonArray comparisons = f.summary.value("comparisons").toArray();
    QChart* pairs = w.Chart("pairs");
    const QList<QPointF> differences = SeriesOf<QScatterSeries>(pairs).value(0)->points();
    QCOMPARE(differences.size(), comparisons.size());
    QList<QLineF> spans = Intervals(pairs);
    // The zero line has two points as well and comes first among them. It must be taken out, or
    // spans[i] would not belong to comparisons[i].
    const QLineF zero = spans.takeFirst();
    QCOMPARE(zero.x1(), 0.0);
    QCOMPARE(zero.x2(), 0.0);
    for (qsizetype i = 0; i < comparisons.size(); ++i) {
        const QJsonObject c = comparisons[i].toObject();
        // The y axis grows upwards, so the first pair needs the highest value: of three
        // comparisons, number 0 is at y = 2 and number 2 at y = 0.
        const double row = static_cast<double>(comparisons.size() - 1 - i);
        QCOMPARE(differences[i], QPointF(c.value("meanDifference").toDouble(), row));
        QCOMPARE(spans[i], QLineF(c.value("ci95Low").toDouble(), row, c.value("ci95High").toDouble(), row));
    }

    // The games by seed, sortable; the winner has the most lines.
    QTableView* table = w.SeedTable();
    QVERIFY(table);
    QAbstractItemModel* model = table->model();
    const long long games = f.header.value("seeds").toObject().value("games").toInteger();
    QCOMPARE(model->rowCount(), games);
    // Column 1 holds the lines of contestant 0 and is sorted downwards; column 0 holds the seeds
    // and is sorted upwards. Every cell is checked under both orders, so a sort that moved only
    // some of a row's cells would show.
    for (int column : {1, 0}) {
        table->sortByColumn(column, column ? Qt::DescendingOrder : Qt::AscendingOrder);
        // The start value lets the first row pass whichever way the column is sorted.
        long long previous = column ? LLONG_MAX : LLONG_MIN;
        for (int row = 0; row < model->rowCount(); ++row) {
            const long long seed = model->index(row, 0).data().toLongLong();
            int most = -1, winner = -1;
            for (int c = 0; c < n; ++c) {
                // at() throws for a seed the contestant did not play, so this relies on the
                // fixture being a complete run.
                const int lines = f.Lines(c).at(seed);
                QCOMPARE(model->index(row, c + 1).data().toInt(), lines);
                // Must come before `most` is updated, as it compares with the best so far. For 10,
                // 14, 14 the winner goes 0, 1, then -1 for a draw; for 14, 14, 20 it goes 0, -1,
                // then 2. Starting from -1 lets a game of no lines win too.
                winner = lines > most ? c : lines == most ? -1 : winner;
                most = std::max(most, lines);
            }
            QCOMPARE(model->index(row, n + 1).data().toString(),
                     winner < 0 ? QStringLiteral("平局") : evaluators[winner].toObject().value("label").toString());
            const long long key = model->index(row, column).data().toLongLong();
            // Seeds are unique and must rise strictly; two games may have equally many lines, so
            // that column need only not rise.
            QVERIFY(column ? key <= previous : key > previous);
            previous = key;
        }
    }
}

// Loads the run whole, in two parts, and in two parts with one game missing, and compares the
// results.
void ResultsTest::partsOfOneRunAndTheirMissingSeeds()
{
    const Fixture f = ReadFixture(kRun);
    QTemporaryDir dir;
    ResultsWindow whole;
    whole.Open({kRun});
    QVERIFY(Loaded(whole));

    // The two parts of the run together: the same figures as the whole file.
    ResultsWindow parts;
    parts.Open(SplitIntoParts(f, dir.path()));
    QVERIFY(Loaded(parts));
    QVERIFY(parts.Results()->missingSeeds.empty());
    for (const QString& chart : QStringList{"box", "cdf", "shares", "pairs"})
        for (int s = 0; s < whole.Chart(chart)->series().size(); ++s) {
            // Box and bar series are no QXYSeries, so the cast gives null and they are passed
            // over. The box chart is still compared through its means and intervals.
            auto* a = qobject_cast<QXYSeries*>(whole.Chart(chart)->series()[s]);
            auto* b = qobject_cast<QXYSeries*>(parts.Chart(chart)->series()[s]);
            if (a && b)
                QCOMPARE(a->points(), b->points());
        }
    QCOMPARE(parts.SeedTable()->model()->rowCount(), whole.SeedTable()->model()->rowCount());

    // A part without one game: that seed is said to be missing, its cell is empty.
    ResultsWindow incomplete;
    // Writes over the part files of the first split, which is possible because the window `parts`
    // has finished loading them.
    incomplete.Open(SplitIntoParts(f, dir.path(), 9));
    QVERIFY(Loaded(incomplete));
    // Missing seeds are given as ranges with both ends included, so a single seed is the pair {9,
    // 9}.
    QCOMPARE(incomplete.Results()->missingSeeds, (std::vector<std::pair<long long, long long>>{{9, 9}}));
    const QString about = incomplete.findChild<QLabel*>()->text();
    QVERIFY2(about.contains(QStringLiteral("不完整")) && about.endsWith(QStringLiteral("：9")), qPrintable(about));
    QAbstractItemModel* model = incomplete.SeedTable()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toLongLong() == 9) {
            // Column 0 is the seed, so contestant 1, whose game was dropped, is in column 2. With
            // a game missing, the last column names neither a winner nor a draw.
            QCOMPARE(model->index(row, 2).data().toString(), QStringLiteral("未下"));
            QCOMPARE(model->index(row, model->columnCount() - 1).data().toString(), QString());
        }
}

void ResultsTest::tuneLogPerGeneration()
{
    QList<QJsonObject> generations;
    QFile file(kTune);
    QVERIFY(file.open(QIODevice::ReadOnly));
    while (!file.atEnd())
        generations << QJsonDocument::fromJson(file.readLine()).object();
    ResultsWindow w;
    w.Open({kTune});
    QVERIFY(Loaded(w));
    // A tuning log has generations instead of games by seed, so there is no table to show.
    QVERIFY(!w.SeedTable());
    const QList<QLineSeries*> score = SeriesOf<QLineSeries>(w.Chart("score"));
    QCOMPARE(score.size(), 2);
    const QList<QLineSeries*> weights = SeriesOf<QLineSeries>(w.Chart("weights"));
    const QJsonObject firstWeights = generations[0].value("weights").toObject();
    QCOMPARE(weights.size(), firstWeights.size());
    for (qsizetype g = 0; g < generations.size(); ++g) {
        const QJsonObject line = generations[g];
        // The x value is the generation number written in the line, not the line's position in the
        // file.
        const double at = line.value("generation").toInt();
        QCOMPARE(score[0]->at(static_cast<int>(g)), QPointF(at, line.value("best").toDouble()));
        QCOMPARE(score[1]->at(static_cast<int>(g)), QPointF(at, line.value("mean").toDouble()));
        // Each weight's series is looked up by its name, so the order in which the chart adds them
        // does not matter.
        for (QLineSeries* s : weights)
            QCOMPARE(s->at(static_cast<int>(g)), QPointF(at, line.value("weights").toObject().value(s->name()).toDouble()));
    }

    // A fresh run appended to the same log: the last run is shown, and said to be.
    QTemporaryDir dir;
    QFile::copy(kTune, dir.filePath("tune.jsonl"));
    QFile twice(dir.filePath("tune.jsonl"));
    QVERIFY(twice.open(QIODevice::Append));
    // The first two generations again: nothing but the generation number falling back separates
    // the two runs in the file.
    for (qsizetype g = 0; g < 2; ++g)
        twice.write(QJsonDocument(generations[g]).toJson(QJsonDocument::Compact) + "\n");
    // Closing writes out what is still buffered, so that the window reads both added lines.
    twice.close();
    ResultsWindow appended;
    appended.Open({twice.fileName()});
    QVERIFY(Loaded(appended));
    // Two points, not the whole log's count, show that only the appended run is plotted.
    QCOMPARE(SeriesOf<QLineSeries>(appended.Chart("score"))[0]->count(), 2);
    const QString about = appended.findChild<QLabel*>()->text();
    QVERIFY2(about.contains(QStringLiteral("2 次运行")), qPrintable(about));
}

void ResultsTest::logScaleAndDarkPalette()
{
    ResultsWindow w;
    w.Open({kRun});
    QVERIFY(Loaded(w));
    // Checked before the palette changes, so that the dark theme at the end can only come from
    // that change.
    QCOMPARE(w.Chart("box")->theme(), QChart::ChartThemeLight);
    w.LogScale()->setChecked(true);
    for (const char* chart : {"box", "cdf"}) {
        const auto axes = w.Chart(chart)->axes();
        // Any axis of the chart will do, since the lines lie along a different axis in each of the
        // two charts.
        QVERIFY(std::any_of(axes.begin(), axes.end(), [](QAbstractAxis* a) { return qobject_cast<QLogValueAxis*>(a); }));
    }
    QPalette dark = w.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // The theme is compared straight afterwards, without waiting, so the charts have to follow the
    // palette change at once.
    w.setPalette(dark);
    for (const QString& chart : QStringList{"box", "cdf", "shares", "pairs"})
        QCOMPARE(w.Chart(chart)->theme(), QChart::ChartThemeDark);
}

void ResultsTest::theCommandOpensAFileAndShowsIt()
{
    Shell shell;
    CMainFrame* frame = shell.app->Frame();
    const QList<QAction*> menu = frame->menuBar()->actions().at(1)->menu()->actions();
    QCOMPARE(menu.at(menu.size() - 3), frame->Action(ID_RUN_RESULTS));  // then a separator and the watch
    QCOMPARE(menu.last(), frame->Action(ID_WATCH_GAME));
    // Set up before the command runs, because the file dialog is opened and answered inside
    // RunCommand().
    WhenModal<QFileDialog>([](QFileDialog* dlg) {
        ChooseFileAndAccept(dlg, kRun);
    });
    frame->RunCommand(ID_RUN_RESULTS);
    ResultsWindow* w = frame->findChild<ResultsWindow*>();
    QVERIFY(w);
    QVERIFY(Loaded(*w));
    QVERIFY(w->isVisible());
    QCOMPARE(w->Results()->contestants.size(), size_t{3});
}

void ResultsTest::openingARowWatchesThatGame()
{
    // Of the two parts of a run, the one that holds the row's seed.
    const Fixture f = ReadFixture(kRun);
    QTemporaryDir dir;
    const QStringList parts = SplitIntoParts(f, dir.path());
    ResultsWindow w;
    std::string file, label;
    long long seed = -1;
    // Stands in for the program's own handler and just records what the window asks to have
    // watched.
    w.watch = [&](const std::string& runFile, long long s, const std::string& l) {
        file = runFile;
        seed = s;
        label = l;
    };
    w.Open(parts);
    QVERIFY(Loaded(w));
    QTableView* table = w.SeedTable();
    QAbstractItemModel* model = table->model();
    // The highest seed is now in row 0 and belongs to part 1, the lowest is in the last row and
    // belongs to part 0. The two activations below therefore expect different files.
    table->sortByColumn(0, Qt::DescendingOrder);
    // A contestant's cell: that contestant's game; the seed's cell: the winner's.
    emit table->activated(model->index(0, 3));
    QCOMPARE(QString::fromStdString(file), parts[1]);
    QCOMPARE(seed, model->index(0, 0).data().toLongLong());
    // Column 3 is contestant 2, whose label in the fixture is "2".
    QCOMPARE(label, std::string("2"));
    const int last = model->rowCount() - 1;
    const QString winner = model->index(last, model->columnCount() - 1).data().toString();
    emit table->activated(model->index(last, 0));
    QCOMPARE(QString::fromStdString(file), parts[0]);
    QCOMPARE(seed, model->index(last, 0).data().toLongLong());
    // A draw has no winner to watch, so the game expected then is the one labelled "0".
    QCOMPARE(QString::fromStdString(label), winner == QStringLiteral("平局") ? QStringLiteral("0") : winner);
}

void ResultsTest::foreignFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("a shopping list\nbread\n");
    QTest::newRow("other JSON lines") << QByteArray("{\"type\":\"note\",\"text\":\"hi\"}\n{\"a\":1}\n");
    // The length is given because the bytes contain zeros; without it the array would end at the
    // first one, after 8 bytes instead of 16.
    QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

void ResultsTest::foreignFilesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath("notes.jsonl");
    // The name ends like a real run file's, so only the content can give it away.
    WriteFile(file, bytes);
    const QString message = QStringLiteral("%1 不是竞技场的运行记录，也不是调优日志。").arg(file);

    // In the program: one message box, and no results window stays.
    Shell shell;
    QString shown;
    // Set up before the file is opened and given a long limit, since the box appears only once the
    // file has been read. Accepting it lets the program go on.
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->accept();
    }, 60000);
    // The window may be deleted once the message is closed; the QPointer then becomes null, and
    // the check below accepts that as well as a hidden window.
    QPointer<ResultsWindow> w = shell.app->OpenRunResults({file});
    QVERIFY(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 60000));
    QCOMPARE(shown, message);
    QTRY_VERIFY(!w || !w->isVisible());

    // On the command line: one line on standard error, a failing status, no picture.
    std::unique_ptr<QProcess> program(RunProgram({"--chart", file, "--out", dir.filePath("out.svg")}));
    // Tells a refusal from a crash, for which the exit code would mean nothing.
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 2);
    QCOMPARE(QString::fromUtf8(program->readAllStandardError()), QStringLiteral("kravona: %1\n").arg(message));
    QVERIFY(!QFile::exists(dir.filePath("out.svg")));
}

void ResultsTest::damagedRunFileSaysWhere()
{
    // A run file with a line that is no game: the reader's own reason, naming the line.
    const Fixture f = ReadFixture(kRun);
    QTemporaryDir dir;
    const QString file = dir.filePath("run.jsonl");
    WriteFile(file, QJsonDocument(f.header).toJson(QJsonDocument::Compact) + "\n" +
                        QJsonDocument(f.games[0]).toJson(QJsonDocument::Compact) + "\n{\"type\":\"game\"}\n");
    RunResults r;
    QString error;
    QVERIFY(!ReadRunResults({file}, r, error));
    // Lines are counted from 1, and the file's full path comes first.
    QVERIFY2(error.startsWith(file + QStringLiteral(":3:")), qPrintable(error));
}

void ResultsTest::chartFilesWithoutADisplay()
{
    const Fixture f = ReadFixture(kRun);
    QTemporaryDir dir;

    // A sheet of every chart as SVG: it parses, and names every contestant.
    const QString svg = dir.filePath("run.svg");
    std::unique_ptr<QProcess> program(RunProgram({"--chart", kRun, "--out", svg}));
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(program->readAllStandardError(), QByteArray());
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString texts;
    bool root = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // The first element met is the document's root.
        if (xml.isStartElement() && !root) {
            QCOMPARE(xml.name(), QLatin1String("svg"));
            root = true;
        }
        // A text of mixed scripts comes as one <text> per font within its group.
        if (xml.isStartElement() && xml.name() == QLatin1String("g"))
            texts += QLatin1Char('\n');
        if (xml.isCharacters() && !xml.isWhitespace())
            texts += xml.text().toString();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(root);
    for (const QJsonValue& e : f.header.value("contestants").toArray())
        QVERIFY2(texts.contains(Name(e.toObject())), qPrintable(Name(e.toObject())));
    QVERIFY(texts.contains(QStringLiteral("配对差")) || texts.contains(QStringLiteral("减")));

    // A tuning log's sheet names its series.
    const QString tuneSvg = dir.filePath("tune.svg");
    program.reset(RunProgram({"--chart", kTune, "--out", tuneSvg}));
    QCOMPARE(program->exitCode(), 0);
    QFile tuneFile(tuneSvg);
    QVERIFY(tuneFile.open(QIODevice::ReadOnly));
    const QString tuneText = QString::fromUtf8(tuneFile.readAll());
    // The angle brackets make the name the whole text of an element; as part of a longer text it
    // would not count.
    for (const char* name : {">最好<", ">平均<", ">holes<"})
        QVERIFY2(tuneText.contains(QString::fromUtf8(name)), name);

    // One chart as PNG of the size asked for, with something drawn on it.
    const QString png = dir.filePath("cdf.png");
    program.reset(RunProgram({"--chart", kTune, "--which", "weights", "--size", "640x360", "--out", png}));
    QCOMPARE(program->exitCode(), 0);
    const QImage image(png);
    QCOMPARE(image.size(), QSize(640, 360));
    QSet<QRgb> colours;
    // Every fourth pixel each way is enough to tell a drawn chart from an empty sheet, which would
    // have only a few colours.
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    QVERIFY(colours.size() > 10);

    // A chart the file does not have, and a size out of range: refused in a line.
    for (const QStringList& args : {QStringList{"--chart", kTune, "--which", "box", "--out", png},
                                    QStringList{"--chart", kRun, "--size", "20x20", "--out", png}}) {
        program.reset(RunProgram(args));
        QCOMPARE(program->exitCode(), 2);
        // Exactly one line break means the refusal is a single line with no Qt warning beside it.
        QCOMPARE(program->readAllStandardError().count('\n'), 1);
    }
}

// Supplies main() with a QApplication, which the widgets need. The .moc file after it holds the
// meta-object code of the class above, as a class with Q_OBJECT in a .cpp file requires.
QTEST_MAIN(ResultsTest)
#include "results_test.moc"
