// One frame of the system readouts' roll: a new figure rolls in over the old
// one at 60 frames a second for 0.3 s after each sample, and every frame
// repaints the readout alone. Measured: the paint of that frame, across the
// moments of the roll, for the processor's readout (right of "CPU", above
// its graph) and the memory's (over its bar). An idle dock with twenty
// widgets draws about 190 of these frames every 30 s, so a frame should cost
// well under 0.1 ms.

#include "BenchApplication.h"

#include "foundation/Animation.h"
#include "platform/AppNotifications.h"
#include "widgets/ResourceWidgetFace.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>


using namespace pierlane;

namespace {

void BM_ReadoutRollFrame(benchmark::State& state)
{
    ensureBenchApplication("resource_face_bench");
    AppNotifications notifications;
    const WidgetKind kind = state.range(0) == 0 ? WidgetKind::cpu : WidgetKind::memory;
    ResourceWidgetFace face;
    face.kind = kind;
    face.value = 12;
    face.history = {10, 40, 12};
    face.metrics = WidgetMetrics{64, 120};
    ResourceWidgetFaceView view(face, notifications);
    view.resize(120, 64);
    face.value = 47;
    face.history = {10, 40, 12, 47};
    view.setFace(face);
    auto* roll = view.findChild<Animator*>(QString(), Qt::FindDirectChildrenOnly);
    if (!roll) {
        state.SkipWithError("the view has no roll");
        return;
    }
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    view.render(&frame);
    int step = 0;
    for (auto _ : state) {
        // The eighteen moments of a roll, over and over.
        roll->jumpTo(double(step % 18) / 18.0);
        ++step;
        const QRect readout = view.readoutRect().toAlignedRect();
        frame.fill(Qt::black);
        view.render(&frame, readout.topLeft(), QRegion(readout));
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(kind == WidgetKind::cpu ? "processor" : "memory");
}
BENCHMARK(BM_ReadoutRollFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A window like the dock's row: a surface, forty widgets beside one another
// and the memory face inside one of them.
class BenchSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 44, 52));
    }
};

// A frame of the running roll as the dock draws it, inside a window of many
// widgets: what the roll's move to the next moment costs, window picture and
// its sending included. A new reading starts a new roll whenever the last one
// has ended.
void BM_ReadoutRollFrameInWindow(benchmark::State& state)
{
    ensureBenchApplication("resource_face_bench");
    AppNotifications notifications;
    BenchSurface window;
    window.resize(1400, 80);
    ResourceWidgetFaceView* view = nullptr;
    int x = 4;
    for (int i = 0; i < 40; ++i) {
        auto* slot = new BenchSurface(&window);
        const int width = i == 20 ? 120 : 22;
        slot->setGeometry(x, 8, width, 64);
        x += width + 4;
        if (i == 20) {
            ResourceWidgetFace face;
            face.kind = WidgetKind::memory;
            face.value = 12;
            face.metrics = WidgetMetrics{64, 120};
            view = new ResourceWidgetFaceView(face, notifications, slot);
            view->resize(120, 64);
        }
    }
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto* roll = view->findChild<Animator*>(QString(), Qt::FindDirectChildrenOnly);
    if (!roll) {
        state.SkipWithError("the view has no roll");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        if (!roll->isRunning()) {
            state.PauseTiming();
            ResourceWidgetFace face = view->face();
            face.value = (step++ % 2) ? 12 : 47;
            view->setFace(face);
            // The roll's start paints the whole face first.
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        // The move the animation timer makes at each frame.
        emit roll->valueChanged(roll->value());
    }
}
BENCHMARK(BM_ReadoutRollFrameInWindow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
