// The main window's text-roll tick and dissolve step beside one copy of a view-sized image.
// Runs beside the game's dat/ and cg/, which the main window reads when it is created.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <memory>

#include "game/main_window.h"
#include "game/roll_state.h"
#include "toolkit/fonts.h"

namespace {

constexpr int ViewWidth = 240;
constexpr int ViewHeight = 320;

std::unique_ptr<game::TForm1> MainWindowAfterARun() {
    auto window = std::make_unique<game::TForm1>();
    window->show();
    QApplication::processEvents();
    return window;
}

// Every tick kind in its share: the line drawings, the row feeds and the empty ticks. When the
// roll has met its end it starts over, so that no measured tick is an idle one for long.
void BM_RollTick(benchmark::State& state) {
    auto window = MainWindowAfterARun();
    game::WipeStep = -1;
    for (auto _ : state) {
        window->Timer1Timer();
        if (!window->clear_b->isHidden()) {
            window->clear_b->hide();
            game::RollLine = game::RollStep = -1;
        }
    }
}
BENCHMARK(BM_RollTick);

// The sixteen steps of a dissolve, one after another, over and over.
void BM_WipeStep(benchmark::State& state) {
    auto window = MainWindowAfterARun();
    for (auto _ : state) {
        if (game::WipeStep == -1) game::WipeStep = 0;
        window->WipeTransition(window->cg1, 0, 0, window->bak_cg, 0, 0, ViewWidth, ViewHeight);
    }
}
BENCHMARK(BM_WipeStep);

void BM_ImageCopy(benchmark::State& state) {
    QImage source(ViewWidth, ViewHeight, QImage::Format_RGB32);
    source.fill(0x336699);
    QImage target(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, source);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * source.sizeInBytes()));
}
BENCHMARK(BM_ImageCopy);

}  // namespace

int main(int argc, char** argv) {
    // Headless and silent unless told otherwise: the main window takes an audio device.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication application(argc, argv);
    toolkit::registerFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
