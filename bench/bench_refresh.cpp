// What one slider step and one typed digit cost in the main window: the whole
// nested chain of refreshComponent and applyComponentText that updates the
// sample, the swatch, the field and the status line. The chain itself only
// schedules painting; the repainted variant also runs the event loop that paints.
// The last step has the contrast window open beside it.

#include "app/frmMain.h"
#include "contrast/frmContrast.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

frmMain *window = nullptr;

// Moves sldRed by one step each time, back and forth, so that every step is a
// real change and runs the chain.
void sliderStep(benchmark::State &state, bool repaint)
{
    int value = 100;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        window->sldRed->setValue(value);
        if (repaint)
            QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(window->sldRed->value());
}

void BM_SliderStep(benchmark::State &state)
{
    sliderStep(state, false);
}

void BM_SliderStepRepainted(benchmark::State &state)
{
    sliderStep(state, true);
}

// The same step with Edit > Contrast... open, which follows the main
// window's colour: its ratio, checks, Lc and sample brought up to date too.
void BM_SliderStepWithContrast(benchmark::State &state)
{
    window->mnuContrast->trigger();
    sliderStep(state, false);
    if (auto *contrast = window->findChild<frmContrast *>())
        contrast->close();
}

void pressKey(QWidget *target, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Types into txtGreen through its own key handling, alternating a digit and a
// backspace between "1" and "12", so each key changes the slider.
void BM_TypedDigit(benchmark::State &state)
{
    QLineEdit *field = window->txtGreen;
    field->setText(QStringLiteral("1"));
    field->end(false);
    bool typeDigit = true;
    for (auto _ : state) {
        if (typeDigit)
            pressKey(field, Qt::Key_2, QStringLiteral("2"));
        else
            pressKey(field, Qt::Key_Backspace, QString());
        typeDigit = !typeDigit;
    }
    if (window->sldGreen->value() != 1 && window->sldGreen->value() != 12)
        state.SkipWithError("typing did not reach the slider");
}

BENCHMARK(BM_SliderStep);
BENCHMARK(BM_SliderStepRepainted);
BENCHMARK(BM_TypedDigit);
BENCHMARK(BM_SliderStepWithContrast);

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto main = std::make_unique<frmMain>();
    if (!main->loaded()) {
        std::fprintf(stderr, "bench_refresh: the main window did not load; is config.ini here?\n");
        return 1;
    }
    main->show();
    window = main.get();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
