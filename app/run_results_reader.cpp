// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/run_results_reader.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "lab/arena_log.h"
#include "lab/run_summary.h"

namespace {

QString Refusal(const QString& file)
{
    return QCoreApplication::translate("RunResults", "%1 不是竞技场的运行记录，也不是调优日志。").arg(file);
}

double Number(const Json& j) { return j.is_number() ? j.get<double>() : std::nan(""); }

// The figures of the arena's own summary, and each game by seed.
void FromArena(const Json& header, const std::vector<GameLine>& games, const Json& summary, RunResults& r)
{
    r.kind = RunResults::Kind::Arena;
    const int n = static_cast<int>(header.at("contestants").size());
    for (const GameLine& g : games)
        r.seeds.push_back(g.seed);
    std::sort(r.seeds.begin(), r.seeds.end());
    r.seeds.erase(std::unique(r.seeds.begin(), r.seeds.end()), r.seeds.end());
    r.linesBySeed.assign(static_cast<size_t>(n), std::vector<int>(r.seeds.size(), -1));
    for (const GameLine& g : games) {
        const size_t i = static_cast<size_t>(std::lower_bound(r.seeds.begin(), r.seeds.end(), g.seed) - r.seeds.begin());
        r.linesBySeed[static_cast<size_t>(g.contestant)][i] = g.lines;
    }
    for (const Json& e : summary.at("evaluators")) {
        RunResults::Contestant c;
        c.label = e.value("label", "");
        c.evaluator = e.value("evaluator", "");
        c.games = e.at("games").get<int>();
        c.mean = Number(e.at("meanLines"));
        c.ciLow = Number(e.at("ci95Low"));
        c.ciHigh = Number(e.at("ci95High"));
        c.median = Number(e.at("medianLines"));
        c.min = e.at("minLines").get<int>();
        c.max = e.at("maxLines").get<int>();
        c.gameOverShare = Number(e.at("gameOverShare"));
        c.limitShare = c.games ? static_cast<double>(e.at("stoppedByLimit").get<int>()) / c.games : 0;
        for (int lines : r.linesBySeed[r.contestants.size()])
            if (lines >= 0)
                c.sortedLines.push_back(lines);
        std::sort(c.sortedLines.begin(), c.sortedLines.end());
        c.lowerQuartile = Quantile(c.sortedLines, 0.25);
        c.upperQuartile = Quantile(c.sortedLines, 0.75);
        r.contestants.push_back(std::move(c));
    }
    for (const Json& c : summary.at("comparisons")) {
        RunResults::Pair p;
        p.a = c.at("a").get<int>();
        p.b = c.at("b").get<int>();
        p.pairs = c.at("pairs").get<int>();
        p.meanDifference = Number(c.at("meanDifference"));
        p.ciLow = Number(c.at("ci95Low"));
        p.ciHigh = Number(c.at("ci95High"));
        p.wins = c.at("wins").get<int>();
        p.losses = c.at("losses").get<int>();
        p.ties = c.at("ties").get<int>();
        r.pairs.push_back(p);
    }
    for (const Json& range : summary.at("missingSeeds"))
        r.missingSeeds.emplace_back(range.at(0).get<long long>(), range.at(1).get<long long>());
}

enum class FileKind { Run, TuneLog, Foreign };

// What a file says it is by its first line: a run file starts with its
// header record, a tuning log with its first generation. The lab's readers
// then read it whole; this only picks the reader, and gives a file that is
// neither one message rather than a parser's.
FileKind KindOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Run;  // the reader says why it cannot be read
    const QByteArray first = file.readLine(kRunLineLimit);
    const QJsonObject o = QJsonDocument::fromJson(first).object();
    if (o.value(QStringLiteral("type")) == QStringLiteral("header"))
        return FileKind::Run;
    if (o.contains(QStringLiteral("generation")) && o.contains(QStringLiteral("best")))
        return FileKind::TuneLog;
    return FileKind::Foreign;
}

}  // namespace

bool ReadRunResults(const QStringList& files, RunResults& r, QString& error)
{
    r = RunResults{};
    if (files.isEmpty())
        return false;
    const QString first = files.first();
    r.title = QFileInfo(first).fileName().toStdString();
    if (files.size() > 1)
        r.title += " (+" + std::to_string(files.size() - 1) + ")";
    for (const QString& f : files)
        if (KindOf(f) != FileKind::Run) {
            error = Refusal(f);
            return false;
        }
    try {
        std::vector<RunLog> logs;
        for (const QString& f : files)
            logs.push_back(ReadRunLog(f.toStdString()));
        const Json& header = logs.front().header;
        std::vector<GameLine> games;
        for (size_t i = 0; i < logs.size(); ++i) {
            const std::string why = HeaderMismatch(header, logs[i].header, false, first.toStdString(),
                                                   files.at(static_cast<qsizetype>(i)).toStdString());
            if (!why.empty()) {
                error = QCoreApplication::translate("RunResults", "%1 不是 %2 那次运行的一部分：%3")
                            .arg(files.at(static_cast<qsizetype>(i)), first, QString::fromStdString(why));
                return false;
            }
            const SeedRange part = ShardRange(logs[i].header);
            r.parts.push_back({files.at(static_cast<qsizetype>(i)).toStdString(), part.first, part.last});
            games.insert(games.end(), logs[i].games.begin(), logs[i].games.end());
        }
        const SeedRange expected = logs.size() > 1 ? WholeRange(header) : ShardRange(header);
        r.expectedSeeds = expected.Count();
        FromArena(header, games, Summarise(header, games, {expected}, Json::object()), r);
        return true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}
