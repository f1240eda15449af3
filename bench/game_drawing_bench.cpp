// The main window's text-roll tick and dissolve step beside one copy of a view-sized image,
// each with its paint and the flush to the screen in one turn of the event loop. Runs beside
// the game's dat/ and cg/, which the main window reads when it is created.

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>

#include "game/main_window.h"
#include "game/roll_state.h"
#include "toolkit/fonts.h"

namespace {

constexpr int ViewWidth = 240;
constexpr int ViewHeight = 320;

// The main window as a finished run leaves it: the picture and the roll shown on black.
std::unique_ptr<game::TForm1> MainWindowAfterARun() {
    auto window = std::make_unique<game::TForm1>();
    window->show();
    window->cg1->show();
    window->roll1->show();
    QApplication::processEvents();
    return window;
}

// Counts the paint events of the widgets it watches, so that a benchmark knows its steps
// reached the screen.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets) widget->installEventFilter(this);
    }
    int Paints() const { return paints_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints_;
        return false;
    }

private:
    int paints_ = 0;
};

// One turn of the event loop: the paints that the step asked for and the flush of the window.
void PaintAndFlush() { QApplication::processEvents(); }

void SkipUnlessPainted(benchmark::State& state, const PaintCounter& counter) {
    if (counter.Paints() == 0) state.SkipWithError("nothing was painted");
}

// Every tick kind in its share: the line drawings, the row feeds and the empty ticks. When the
// roll has met its end it starts over, so that no measured tick is an idle one for long.
void BM_RollTick(benchmark::State& state) {
    auto window = MainWindowAfterARun();
    const PaintCounter counter{window->roll1};
    game::WipeStep = -1;
    for (auto _ : state) {
        window->Timer1Timer();
        PaintAndFlush();
        if (!window->clear_b->isHidden()) {
            window->clear_b->hide();
            game::RollLine = game::RollStep = -1;
        }
    }
    SkipUnlessPainted(state, counter);
}
BENCHMARK(BM_RollTick);

// The sixteen steps of a dissolve, one after another, over and over.
void BM_WipeStep(benchmark::State& state) {
    auto window = MainWindowAfterARun();
    const PaintCounter counter{window->cg1};
    for (auto _ : state) {
        if (game::WipeStep == -1) game::WipeStep = 0;
        window->WipeTransition(window->cg1, 0, 0, window->bak_cg, 0, 0, ViewWidth, ViewHeight);
        PaintAndFlush();
    }
    SkipUnlessPainted(state, counter);
}
BENCHMARK(BM_WipeStep);

// A window that shows one view-sized image, as a picture view does.
class ImageWindow : public QWidget {
public:
    ImageWindow() : image(ViewWidth, ViewHeight, QImage::Format_RGB32) {
        image.fill(Qt::black);
        resize(ViewWidth, ViewHeight);
    }
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image); }
};

void BM_ImageCopy(benchmark::State& state) {
    QImage source(ViewWidth, ViewHeight, QImage::Format_RGB32);
    source.fill(0x336699);
    ImageWindow window;
    window.show();
    QApplication::processEvents();
    const PaintCounter counter{&window};
    for (auto _ : state) {
        QPainter painter(&window.image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, source);
        painter.end();
        window.update();
        PaintAndFlush();
    }
    SkipUnlessPainted(state, counter);
    state.SetBytesProcessed(int64_t(state.iterations() * source.sizeInBytes()));
}
BENCHMARK(BM_ImageCopy);

}  // namespace

int main(int argc, char** argv) {
    // Headless and silent unless told otherwise: the main window takes an audio device.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication application(argc, argv);
    toolkit::useTheNamedFaces();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
