// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a long arena run in the results window: a run file of 100 000
// games (two contestants on 50 000 seeds, each line a full game line as the
// arena writes it), read, summarised and shown. The argument is the seeds;
// the window must not wait for the file, so the time to aim at is that of
// the whole open, under 2 s.
#include <benchmark/benchmark.h>

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include "app/results_window.h"
#include "app/run_results_reader.h"

namespace {

QTemporaryDir* folder = nullptr;

// A run file of `seeds` seeds per contestant, written once per size.
QString RunFile(long long seeds)
{
    const QString path = folder->filePath(QStringLiteral("run-%1.jsonl").arg(seeds));
    if (QFile::exists(path))
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(QStringLiteral(R"({"type":"header","program":"kravona-cli arena","version":"2.0","commit":"0","threads":8,)"
                           R"("startTime":"2026-12-19T06:00:00.000Z","searchCpu":"x86-64-v3","rules":{"width":10,)"
                           R"("height":20,"keepHeight":0,"emptyPerLine":1,"disable":"","showInterval":1,"pieces":100000},)"
                           R"("seeds":{"first":1,"games":%1},"shard":{"index":0,"count":1,"first":1,"last":%1},)"
                           R"("contestants":[{"label":"0","source":"built-in","kind":0,"evaluator":"A"},)"
                           R"({"label":"1","source":"built-in","kind":1,"evaluator":"B"}]})"
                           "\n")
                .arg(seeds)
                .toUtf8());
    // Spread over two orders of magnitude, as long runs' lines are.
    unsigned state = 1;
    for (long long s = 1; s <= seeds; ++s)
        for (int c = 0; c < 2; ++c) {
            state = state * 214013u + 2531011u;
            const int lines = static_cast<int>(((state >> 16) & 0x7FFF) % 100) * (((state >> 8) & 7) + 1) * (c + 3);
            f.write(QStringLiteral(R"({"type":"game","contestant":%1,"seed":%2,"placements":%3,"cleared":[%4,1,2,3,0],)"
                                   R"("rowsRaised":0,"lines":%4,"gameOver":true,"randCalls":46463,"board":["##.#######",)"
                                   R"("##.#######","###.######","###.######","####.#####",".###.#####",".#########",)"
                                   R"(".#########",".####.####","###.######"],"current":{"type":"Z","rotation":0,)"
                                   R"("column":1,"row":2},"next":"I","seconds":0.0123,"cpuSeconds":0.0121})"
                                   "\n")
                        .arg(c)
                        .arg(s)
                        .arg(lines * 5 / 2 + 3)
                        .arg(lines)
                        .toUtf8());
        }
    return path;
}

void BM_ReadRun(benchmark::State& state)
{
    const QString file = RunFile(state.range(0));
    for (auto _ : state) {
        RunResults r;
        QString error;
        if (!ReadRunResults({file}, r, error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(r.contestants.data());
    }
    state.counters["games"] = static_cast<double>(2 * state.range(0));
    state.counters["MB"] = static_cast<double>(QFile(file).size()) / 1e6;
}
BENCHMARK(BM_ReadRun)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// From choosing the file to the window showing every chart and the table.
void BM_OpenInWindow(benchmark::State& state)
{
    const QString file = RunFile(state.range(0));
    for (auto _ : state) {
        ResultsWindow w;
        w.Open({file});
        while (w.Loading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!w.Results())
            state.SkipWithError("not loaded");
        w.show();
        QApplication::processEvents();
    }
    state.counters["games"] = static_cast<double>(2 * state.range(0));
}
BENCHMARK(BM_OpenInWindow)->Arg(50000)->Arg(150000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Sorting the games by seed of a long run by one contestant's lines, as a
// click on the column's header does.
void BM_SortSeedTable(benchmark::State& state)
{
    ResultsWindow w;
    w.Open({RunFile(state.range(0))});
    while (w.Loading())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    bool descending = false;
    for (auto _ : state) {
        w.SeedTable()->sortByColumn(1, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        descending = !descending;
    }
    state.counters["rows"] = static_cast<double>(w.SeedTable()->model()->rowCount());
}
BENCHMARK(BM_SortSeedTable)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The longest the window's thread is busy while a run opens: the event
// loop's longest gap between two timer ticks of 10 ms.
void BM_LongestStallWhileOpening(benchmark::State& state)
{
    const QString file = RunFile(state.range(0));
    double worst = 0;
    for (auto _ : state) {
        ResultsWindow w;
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, static_cast<double>(clock.elapsed() - last));
            last = clock.elapsed();
        });
        tick.start(10);
        w.Open({file});
        w.show();
        while (w.Loading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QApplication::processEvents();
    }
    state.counters["longest_gap_ms"] = worst;
}
BENCHMARK(BM_LongestStallWhileOpening)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    QTemporaryDir runs;
    folder = &runs;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
