// The designer window's interactive paths, measured in-process on the window itself:
// each iteration delivers the user's event, runs the handler (render included) and lets
// the event loop repaint what changed.
//
// Run: QT_QPA_PLATFORM=offscreen ./tessaly_gui_bench --benchmark_repetitions=5
// (or under Xvfb with QT_QPA_PLATFORM=xcb). Needs tessaly2.opt in the working
// directory to start without an error box; the program creates one in a temporary
// folder itself.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "../tests/gui/findcontrol.h"
#include "app/widgets/errorbox.h"
#include "app/widgets/scrollbar.h"
#include "app/widgets/shapewidget.h"
#include "app/window/designerwindow.h"

namespace {

DesignerWindow* gForm = nullptr;
// The controls the benchmarks drive, found once by their names.
ScrollBar* gWidth = nullptr;
ScrollBar* gHeight = nullptr;
ShapeWidget* gShape1 = nullptr;
QLineEdit* gEdit8 = nullptr;

/// Lets the window paint the rectangle the handler invalidated.
void repaint() {
    QCoreApplication::processEvents();
}

void setSize(uint32_t width, uint32_t height) {
    gWidth->setValue(static_cast<int>(width));
    gHeight->setValue(static_cast<int>(height));
    repaint();
}

void mouse(QEvent::Type type, QWidget* target, QPoint pos) {
    QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press on the button in the preview (pressed render), its release (normal render),
// each followed by the repaint.
void BM_PressRelease(benchmark::State& state) {
    setSize(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    const QPoint centre(112, 82);
    for (auto _ : state) {
        mouse(QEvent::MouseButtonPress, gShape1, centre);
        repaint();
        mouse(QEvent::MouseButtonRelease, gShape1, centre);
        repaint();
    }
    if (gForm->state().render.pressedshown) {
        state.SkipWithError("the release did not restore the normal look");
    }
}
BENCHMARK(BM_PressRelease)->Args({80, 50})->Args({200, 150})->Unit(benchmark::kMicrosecond);

// A move of the Width slider by one step in Button mode: depth derived, whole render.
void BM_SliderMoveButtonMode(benchmark::State& state) {
    setSize(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    const int base = static_cast<int>(state.range(0));
    int step = 0;
    for (auto _ : state) {
        step ^= 1;
        gWidth->triggerAction(step ? QAbstractSlider::SliderSingleStepSub
                                   : QAbstractSlider::SliderSingleStepAdd);
        repaint();
    }
    if (gWidth->value() != base && gWidth->value() != base - 1) {
        state.SkipWithError("the slider did not move as expected");
    }
}
BENCHMARK(BM_SliderMoveButtonMode)->Args({80, 50})->Args({200, 150})->Unit(benchmark::kMicrosecond);

// A key release in the caption box: the caption stored, face and caption redrawn.
void BM_CaptionKeyRelease(benchmark::State& state) {
    setSize(80, 50);
    gEdit8->setText(QStringLiteral("text"));
    for (auto _ : state) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
        QApplication::sendEvent(gEdit8, &release);
        repaint();
    }
}
BENCHMARK(BM_CaptionKeyRelease)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    QFile options(QStringLiteral("tessaly2.opt"));
    if (!options.open(QIODevice::WriteOnly) || options.write("\0\0\0\0\r\n", 6) != 6) {
        return 1;
    }
    options.close();
    ErrorBox::setSink([](QWidget*, const QString&, const QString& text) {
        qFatal("error box during the benchmark: %s", qPrintable(text));
    });
    auto form = std::make_unique<DesignerWindow>();
    gForm = form.get();
    gWidth = ctl<ScrollBar>(*gForm, "ScrollBar1");
    gHeight = ctl<ScrollBar>(*gForm, "ScrollBar2");
    gShape1 = ctl<ShapeWidget>(*gForm, "Shape1");
    gEdit8 = ctl<QLineEdit>(*gForm, "Edit8");
    form->show();
    repaint();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
