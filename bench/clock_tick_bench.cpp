// One second of the dock's clock (179.5 x 52 points, its dial with a seconds
// hand): the tick within a minute and the repaint it asks for. Reported: the
// time of a tick with its paint, and the pixels each repaint covers (the
// path of the seconds hand, not the whole face or the whole dial).

#include "BenchApplication.h"

#include "widgets/ClockWidget.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

using namespace pierlane;

namespace {

// Adds up what the face's paint events cover.
class PaintedArea : public QObject {
public:
    long long pixels = 0;
    long long paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(r.width()) * r.height();
            ++paints;
        }
        return false;
    }
};

void BM_DockClockSecond(benchmark::State& state)
{
    ensureBenchApplication("clock_tick_bench");
    // A millisecond before each second, so that the next tick is due at once.
    QDateTime now(QDate(2026, 9, 26), QTime(10, 8, 1, 999), Qt::UTC);
    ClockWidget clock(179.5, 52);
    clock.setClock([&now] { return now; });
    clock.resize(180, 52);
    clock.show();
    QCoreApplication::processEvents();
    PaintedArea painted;
    clock.installEventFilter(&painted);
    int second = 1;
    for (auto _ : state) {
        // Seconds 1 to 59 and back: always within the one minute.
        second = second % 59 + 1;
        now = QDateTime(QDate(2026, 9, 26), QTime(10, 8, second, 999), Qt::UTC);
        while (clock.shownDate() != now)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
    clock.removeEventFilter(&painted);
    state.counters["repaints"] = double(painted.paints);
    state.counters["pixels per repaint"] = painted.paints ? double(painted.pixels) / double(painted.paints) : 0;
    state.counters["face pixels"] = 180 * 52;
}
BENCHMARK(BM_DockClockSecond)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
