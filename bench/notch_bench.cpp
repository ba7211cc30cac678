// The notch's motion: one spring step, one outline path, and one whole frame
// of the open/close motion (a spring step, the outline at that step's
// progress and its fill into an offscreen image of the panel at its largest
// size), and one frame of the whole drawn surface half way open. The frame
// benches report the 99th percentile of single frames in
// milliseconds as the counter p99_ms; the budget at 120 Hz is 8 ms.

#include "BenchApplication.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchMotion.h"
#include "notch/NotchPresentation.h"
#include "notch/NotchSilhouette.h"
#include "notch/NotchSurface.h"
#include "clipboard/ClipboardManagerService.h"
#include "recorder/capture/RecorderServices.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/OverlayPrivacyController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace pierlane;

namespace {

const QRectF notchBenchScreen(0, 0, 3440, 1440);

// The resting outline and the panel at its largest (both adjustments at
// their maximum) on a display without a housing.
NotchGeometry notchBenchRest()
{
    return NotchGeometry::resolve(notchBenchScreen, 0, 0, false, 1, false, false, 0, 0);
}
NotchGeometry notchBenchLargest()
{
    return NotchGeometry::resolve(notchBenchScreen, 0, 0, true, 1, false, false,
                                  NotchGeometry::maximumWidthAdjustment, NotchGeometry::maximumHeightAdjustment);
}

void BM_NotchSpringStep(benchmark::State& state)
{
    const QRectF rest = notchBenchRest().frame;
    const QRectF open = notchBenchLargest().frame;
    NotchMotion motion(rest);
    QRectF target = open;
    for (auto _ : state) {
        if (motion.advance(target, 1.0 / 120, 0.30))
            target = target == open ? rest : open;
        benchmark::DoNotOptimize(motion.frame);
    }
}
BENCHMARK(BM_NotchSpringStep);

void BM_NotchSilhouettePath(benchmark::State& state)
{
    const QRectF open = notchBenchLargest().frame;
    double progress = 0;
    for (auto _ : state) {
        QPainterPath path = NotchSilhouette::path(open, progress);
        benchmark::DoNotOptimize(path);
        progress = progress >= 1 ? 0 : progress + 0.01;
    }
}
BENCHMARK(BM_NotchSilhouettePath);

// One frame of the open/close motion at 120 Hz, at a device pixel ratio of
// state.range(0).
void BM_NotchOpenCloseFrame(benchmark::State& state)
{
    ensureBenchApplication("notch_bench");
    const double ratio = double(state.range(0));
    const QRectF rest = notchBenchRest().frame;
    const QRectF open = notchBenchLargest().frame;
    QImage image((open.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);

    NotchMotion motion(rest);
    QRectF target = open;
    std::vector<double> frames;
    frames.reserve(1 << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (motion.advance(target, 1.0 / 120, target == open ? 0.30 : 0.32))
            target = target == open ? rest : open;
        const double progress = std::clamp((motion.frame.height() - rest.height()) / (open.height() - rest.height()),
                                           0.0, 1.0);
        const QRectF local(QPointF(0, 0), motion.frame.size());
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(NotchSilhouette::path(local, progress), QColor(Qt::black));
        }
        benchmark::DoNotOptimize(image.constBits());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (frames.size() < frames.capacity())
            frames.push_back(seconds);
    }
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        const std::size_t index = std::min(frames.size() - 1, frames.size() * 99 / 100);
        state.counters["p99_ms"] = frames[index] * 1000;
        state.counters["max_ms"] = frames.back() * 1000;
    }
}
BENCHMARK(BM_NotchOpenCloseFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame of the drawn surface (backing, tab bar and tab content, clipped
// to the outline) at the largest panel size, half way open (p = 0.5), after
// the presentation moved by one frame. The store is a preview store: it
// neither reads nor writes anything.
void BM_NotchSurfaceFrame(benchmark::State& state)
{
    ensureBenchApplication("notch_bench");
    const NotchGeometry rest = notchBenchRest();
    const NotchGeometry open = notchBenchLargest();
    DockStore store(true);
    RecorderServices recorder(*store.defaults());
    ClipboardManagerService clipboard;
    NotchPreferences preferences(nullptr);
    NotchPresentation presentation;
    presentation.setHeaderHeight(open.headerHeight);
    presentation.setCompactHeaderHeight(rest.frame.height());
    presentation.setContentWidth(open.frame.width());
    presentation.setContentHeight(open.frame.height() - open.headerHeight);
    presentation.setIdleWidth(rest.frame.width());
    presentation.setCompactWidth(rest.frame.width());
    presentation.setPlaybackWidth(rest.frame.width());
    presentation.setExpanded(true);
    presentation.setContentVisible(true);
    presentation.setIsAnimating(true);

    QWidget host;
    host.resize(open.frame.size().toSize());
    MemoryUserDefaults privacyDefaults;
    OverlayPrivacyController privacy(privacyDefaults);
    NotchSurface surface(store, recorder, clipboard, presentation, preferences, privacy, [] {}, nullptr, [] {}, &host,
                         withSessionServices(store));
    surface.resize(host.size());
    host.show();
    QImage image(host.size(), QImage::Format_ARGB32_Premultiplied);

    auto sizeAt = [&](double p) {
        return QSizeF(rest.frame.width() + p * (open.frame.width() - rest.frame.width()),
                      rest.frame.height() + p * (open.frame.height() - rest.frame.height()));
    };
    std::vector<double> frames;
    frames.reserve(1 << 16);
    bool flip = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Alternate between two neighbouring frames around p = 0.5.
        presentation.setSize(sizeAt(flip ? 0.5 : 0.49));
        flip = !flip;
        image.fill(Qt::transparent);
        host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (frames.size() < frames.capacity())
            frames.push_back(seconds);
    }
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        const std::size_t index = std::min(frames.size() - 1, frames.size() * 99 / 100);
        state.counters["p99_ms"] = frames[index] * 1000;
        state.counters["max_ms"] = frames.back() * 1000;
    }
}
BENCHMARK(BM_NotchSurfaceFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
