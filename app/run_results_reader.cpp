// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_results_reader.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFileInfo>

#include "lab/lab_file.h"
#include "lab/run_reader.h"
#include "lab/tune_log.h"

namespace {

// Turns the lab's files into the plain results that the charts draw. ReadRunResults empties the
// output and checks the kind of each file before it parses one. A single tuning log then goes
// through FromTuneLog, arena files through OpenRun and FromRun, and the kind set there tells the
// window which half of RunResults is filled. Whatever was filled in before a failure is not to be
// used.
QString Refusal(const QString& file)
{
    return QCoreApplication::translate("RunResults", "%1 不是竞技场的运行记录，也不是调优日志。").arg(file);
}

// Three files give the first one's name with " (+2)", the number of further files. The list must
// not be empty, which the caller checks first.
QString Title(const QStringList& files)
{
    QString title = QFileInfo(files.first()).fileName();
    if (files.size() > 1)
        title += QStringLiteral(" (+%1)").arg(files.size() - 1);
    return title;
}

// The lab's figures of the run, and each game by seed.
void FromRun(const ArenaRun& run, RunResults& r)
{
    r.kind = RunResults::Kind::Arena;
    r.expectedSeeds = run.seeds.Count();
    for (const RunPart& p : run.parts)
        r.parts.push_back({p.path, p.seeds.first, p.seeds.last});
    for (const GameLine& g : run.games)
        r.seeds.push_back(g.seed);
    // A seed turns up once for each game played on it. Sorting brings the repeats together for
    // unique and gives lower_bound below the order it needs.
    std::sort(r.seeds.begin(), r.seeds.end());
    r.seeds.erase(std::unique(r.seeds.begin(), r.seeds.end()), r.seeds.end());
    // Starts all cells as not played; 0 would be a real game without a line.
    r.linesBySeed.assign(run.contestants.size(), std::vector<int>(r.seeds.size(), -1));
    for (const GameLine& g : run.games) {
        // The search always hits, as the seeds were collected from these same games: with seeds 5,
        // 7, 9 a game on seed 7 goes to index 1.
        const auto i = std::lower_bound(r.seeds.begin(), r.seeds.end(), g.seed) - r.seeds.begin();
        r.linesBySeed[static_cast<size_t>(g.contestant)][static_cast<size_t>(i)] = g.lines;
    }
    for (const ContestantFigures& f : run.figures.contestants) {
        RunResults::Contestant c;
        // The figures name their contestant by its index in the run, which is also the first index
        // of linesBySeed. The window and the table use one index for both lists, so the figures
        // have to come in the run's order.
        const RunContestant& who = run.contestants.at(static_cast<size_t>(f.contestant));
        c.label = who.label;
        c.evaluator = who.evaluator;
        c.games = f.games;
        c.mean = f.meanLines;
        c.ciLow = f.ci95Low;
        c.ciHigh = f.ci95High;
        c.median = f.medianLines;
        c.min = f.minLines;
        c.max = f.maxLines;
        c.gameOverShare = f.gameOverShare;
        // The cast keeps the fraction, 3 of 12 giving 0.25, and a contestant without games gets 0
        // instead of a division by zero.
        c.limitShare = f.games ? static_cast<double>(f.stoppedByLimit) / f.games : 0;
        for (int lines : r.linesBySeed[static_cast<size_t>(f.contestant)])
            if (lines >= 0)
                c.sortedLines.push_back(lines);
        // The lines were gathered in seed order, and Quantile needs them ascending.
        std::sort(c.sortedLines.begin(), c.sortedLines.end());
        c.lowerQuartile = Quantile(c.sortedLines, 0.25);
        c.upperQuartile = Quantile(c.sortedLines, 0.75);
        r.contestants.push_back(std::move(c));
    }
    for (const PairFigures& f : run.figures.comparisons) {
        RunResults::Pair p;
        p.a = f.a;
        p.b = f.b;
        p.pairs = f.pairs;
        p.meanDifference = f.meanDifference;
        p.ciLow = f.ci95Low;
        p.ciHigh = f.ci95High;
        p.wins = f.wins;
        p.losses = f.losses;
        p.ties = f.ties;
        r.pairs.push_back(p);
    }
    for (const SeedRange& m : run.figures.missingSeeds)
        r.missingSeeds.emplace_back(m.first, m.last);
}

// The last run of the log: a fresh run appended to a log starts its generations again.
void FromTuneLog(const TuneLogRead& log, RunResults& r)
{
    r.kind = RunResults::Kind::Tune;
    for (std::string_view name : kLinearFeatureNames)
        r.weightNames.emplace_back(name);
    // Runs are numbered from 0, so a last entry of run 2 means three runs. A log without
    // generations counts as one run with nothing to draw.
    const int last = log.generations.empty() ? 0 : log.generations.back().run;
    r.tuneRuns = last + 1;
    for (const TuneGeneration& g : log.generations)
        if (g.run == last)
            r.generations.push_back({g.generation, g.best, g.mean, std::vector<double>(g.weights.begin(), g.weights.end())});
}

}  // namespace

bool ReadRunResults(const QStringList& files, RunResults& r, QString& error)
{
    r = RunResults{};
    if (files.isEmpty())
        return false;
    std::vector<std::string> paths;
    bool tuneLog = false;
    for (const QString& f : files) {
        const LabFileKindRead kind = KindOfLabFile(f.toStdString());
        if (!kind.Ok()) {
            // A file that can be read but is neither kind gets the program's
            // own words; one that cannot be read, the reason.
            const QFileInfo info(f);
            error = info.isFile() && info.isReadable() ? Refusal(f) : QString::fromStdString(kind.error);
            return false;
        }
        // One tuning log marks the whole list, but the loop goes on, so a later file of neither
        // kind is reported before the mix is.
        tuneLog = tuneLog || kind.kind == LabFileKind::TuneLog;
        paths.push_back(f.toStdString());
    }
    r.title = Title(files).toStdString();
    if (tuneLog) {
        if (files.size() > 1) {
            error = QCoreApplication::translate("RunResults", "调优日志只能单独打开：%1").arg(files.join(QStringLiteral(", ")));
            return false;
        }
        const TuneLogRead log = ReadTuneLog(paths.front());
        if (!log.Ok()) {
            error = QString::fromStdString(log.error);
            return false;
        }
        FromTuneLog(log, r);
        return true;
    }
    const RunOpened opened = OpenRun(paths);
    if (!opened.Ok()) {
        error = QString::fromStdString(opened.error);
        return false;
    }
    FromRun(opened.run, r);
    return true;
}
