// SPDX-License-Identifier: GPL-3.0-or-later
// One full paint of the view and one tick of a game with the automatic
// player on, both on the largest board (20 x 40).
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

#include "app/doc_shell.h"
#include "app/game_painter.h"
#include "app/kravona_app.h"
#include "app/kravona_view.h"
#include "engine/settings.h"

namespace {

CKravonaApp* app = nullptr;

// A running game on the largest board, its lower half a ragged stack.
void SetUpLargeGame()
{
    theSettings = Settings{};
    theSettings.Width = 20;
    theSettings.Height = 40;
    CKravonaDoc& doc = app->Doc();
    doc.OnNewDocument();
    app->Shell().FitWindow();
    doc.OnNewGame();
    for (int r = 24; r <= doc.board.lastRow; ++r)
        for (int c = 0; c < 20; ++c)
            doc.board.grid[r][c] = (r * 7 + c * 3) % 5 != 0;
    doc.lineStats.placements[1] = 1234;
    // A paint reaches the window only once the window is on the screen.
    while (!app->View()->window()->windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_PaintView(benchmark::State& state)
{
    SetUpLargeGame();
    CKravonaView* view = app->View();
    for (auto _ : state)
        view->repaint();
    state.counters["width"] = view->width();
    state.counters["height"] = view->height();
}
BENCHMARK(BM_PaintView)->Unit(benchmark::kMicrosecond);

void BM_DrawGameOffscreen(benchmark::State& state)
{
    SetUpLargeGame();
    const QSize size = app->View()->size();
    for (auto _ : state) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(0, 128, 96));
        QPainter p(&picture);
        DrawGame(p, app->Doc());
        p.end();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_DrawGameOffscreen)->Unit(benchmark::kMicrosecond);

// The argument is HelperSpeed: 1 plans on every tick, 2 (the first-run
// value) on every second one.
void BM_TickWithAutomaticPlayer(benchmark::State& state)
{
    SetUpLargeGame();
    CKravonaDoc& doc = app->Doc();
    theSettings.HelperOn = true;
    theSettings.HelperType = 0;
    theSettings.HelperSpeed = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        if (doc.state != GameState::kRunning) {
            state.PauseTiming();
            SetUpLargeGame();
            theSettings.HelperOn = true;
            theSettings.HelperSpeed = static_cast<int32_t>(state.range(0));
            state.ResumeTiming();
        }
        doc.Tick();
    }
}
BENCHMARK(BM_TickWithAutomaticPlayer)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // Never the user's settings, and no display needed.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    auto theApp = std::make_unique<CKravonaApp>();
    app = theApp.get();
    if (!app->InitInstance())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
