// The welcome tour on a real X server (Xvfb with openbox), beside an empty
// QWidget of the same size driven by the same 16 ms precise timer in the
// same server:
//  - one frame: a step of the playback and the card's repaint, flushed to
//    the server; the 99th percentile over the whole 19.5 s tour in p99_ms,
//    and the empty widget's for comparison (goal: within 2 ms of it); the
//    same by kind of frame (steady_, fade_ and change_: between scene
//    changes, in the scenes' cross-fade, the step that changes the scene);
//  - playing: the real player's frame loop for 4 s; cpu_percent is the
//    process's processor time over the wall time (goal: at most 25 % of a
//    core), paints the frames drawn;
//  - held (paused): 3 s of the event loop; cpu_percent and paints (goal:
//    idle, no frame drawn).

#include "onboarding/OnboardingPlayback.h"
#include "onboarding/OnboardingSceneCanvas.h"
#include "onboarding/OnboardingTourView.h"
#include "platform/SystemAppearance.h"
#include "platform/linux/X11ImageTransport.h"
#include "platform/x11/XServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

constexpr QSize panelSize(832, 552);

double processSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Tour {
    MemorySystemAppearance appearance;
    OnboardingPlayer player{false};
    OnboardingStagePresentation presentation{player};
    std::unique_ptr<QWidget> panel;
    OnboardingTourView* view = nullptr;

    Tour()
    {
        appearance.set({true, false, false, false});
        presentation.scale = 1;
        presentation.glass = QSizeF(760, 480);
        presentation.anchor = QPointF(0.5, -0.3);
        presentation.collapsed = QSizeF(200.0 / 760, 32.0 / 480);
        panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        panel->setGeometry(QRect(QPoint(40, 40), panelSize));
        view = new OnboardingTourView(presentation, appearance, {}, true, panel.get());
        view->setGeometry(panel->rect());
        panel->show();
        presentation.setPresented(true);
        QEventLoop loop;
        QTimer::singleShot(1200, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

double percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[size_t(double(samples.size() - 1) * fraction)];
}

// One frame sample per 16 ms tick: `frame` is timed, its spread reported.
// `frame` returns the kind of frame it was; each kind named in `kinds` gets
// its own spread and count beside the whole one's.
void timedFrames(benchmark::State& state, int frames, const std::function<int()>& frame,
                 const std::vector<const char*>& kinds = {})
{
    std::vector<double> samples;
    std::vector<std::vector<double>> byKind(kinds.size());
    samples.reserve(size_t(frames));
    for (auto _ : state) {
        samples.clear();
        for (auto& kind : byKind)
            kind.clear();
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(OnboardingPlayer::frameInterval);
        QEventLoop loop;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QElapsedTimer clock;
            clock.start();
            const int kind = frame();
            const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
            samples.push_back(milliseconds);
            if (kind >= 0 && size_t(kind) < byKind.size())
                byKind[size_t(kind)].push_back(milliseconds);
            if (int(samples.size()) >= frames)
                loop.quit();
        });
        timer.start();
        loop.exec();
        double total = 0;
        for (double sample : samples)
            total += sample;
        state.SetIterationTime(total / 1000 / double(samples.size()));
    }
    state.counters["p99_ms"] = percentile(samples, 0.99);
    state.counters["p50_ms"] = percentile(samples, 0.5);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string name = kinds[i];
        state.counters[name + "_p99_ms"] = percentile(byKind[i], 0.99);
        state.counters[name + "_p50_ms"] = percentile(byKind[i], 0.5);
        state.counters[name + "_max_ms"] = byKind[i].empty() ? 0 : *std::max_element(byKind[i].begin(), byKind[i].end());
        state.counters[name + "_frames"] = double(byKind[i].size());
    }
}

void BM_EmptyWidgetFrame(benchmark::State& state)
{
    QWidget widget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    widget.setGeometry(QRect(QPoint(40, 40), panelSize));
    widget.show();
    QCoreApplication::processEvents();
    timedFrames(state, 1219, [&] {
        widget.update();
        QCoreApplication::sendPostedEvents(&widget, QEvent::UpdateRequest);
        return 0;
    });
}
BENCHMARK(BM_EmptyWidgetFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TourFrame(benchmark::State& state)
{
    Tour tour;
    // The kinds of frame: a step between scene changes, a step of the
    // scenes' cross-fade, and the step that changes the scene.
    enum Kind { steady, crossFade, sceneChange };
    constexpr qint64 crossFadeMilliseconds = 350;
    QElapsedTimer sinceChange;
    // The whole tour, 19.5 s at 16 ms a step, every scene drawn.
    timedFrames(state, 1219, [&] {
        const int scene = int(tour.player.playback().scene());
        tour.player.advance(0.016);
        if (tour.player.playback().isCompleted)
            tour.player.jumpTo(0);
        // The view asks for what changed; the repaint is flushed at once.
        QCoreApplication::sendPostedEvents(tour.panel.get(), QEvent::UpdateRequest);
        if (int(tour.player.playback().scene()) != scene) {
            sinceChange.start();
            return int(sceneChange);
        }
        return int(sinceChange.isValid() && sinceChange.elapsed() <= crossFadeMilliseconds ? crossFade : steady);
    }, {"steady", "fade", "change"});
}
BENCHMARK(BM_TourFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// One scene's frame alone, drawn into a picture of the stage at its size on
// screen: where a frame's time goes.
void BM_SceneFrame(benchmark::State& state)
{
    const auto scene = OnboardingScene(state.range(0));
    QImage image(680, 326, QImage::Format_ARGB32_Premultiplied);
    OnboardingSymbolPictures symbols;
    const QPixmap backdrop = OnboardingCanvas::backdrop(symbols, QSizeF(680, 326), 1);
    double t = 0;
    for (auto _ : state) {
        QPainter painter(&image);
        OnboardingSceneView::paint(painter, symbols, QRectF(0, 0, 680, 326), scene, t, &backdrop);
        t = t > 5 ? 0 : t + 0.016;
    }
}
BENCHMARK(BM_SceneFrame)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void processorShare(benchmark::State& state, bool held)
{
    Tour tour;
    PaintCounter counter;
    tour.view->installEventFilter(&counter);
    if (held)
        tour.player.togglePause();
    tour.player.start();
    const int milliseconds = held ? 3000 : 4000;
    for (auto _ : state) {
        counter.paints = 0;
        const double cpu = processSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["cpu_percent"] = 100 * (processSeconds() - cpu) / (double(wall.nsecsElapsed()) / 1e9);
        state.counters["paints"] = counter.paints;
        state.counters["ticking"] = tour.player.isTicking() ? 1 : 0;
    }
    tour.player.stop();
}

void BM_TourPlaying(benchmark::State& state)
{
    processorShare(state, false);
}
BENCHMARK(BM_TourPlaying)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TourHeld(benchmark::State& state)
{
    processorShare(state, true);
}
BENCHMARK(BM_TourHeld)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The benchmarks run in a child of this program on the private server:
    // the server's helpers need an application of their own before the
    // measured one can start on its display.
    if (qEnvironmentVariableIsEmpty("PIERLANE_TOUR_BENCH_DISPLAY")) {
        QCoreApplication parent(argc, argv);
        testsupport::XServer server;
        if (server.display().isEmpty() || !server.windowManagerRunning()) {
            std::fprintf(stderr, "no X server with a window manager\n");
            return 1;
        }
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("PIERLANE_TOUR_BENCH_DISPLAY"), server.display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
        if (!child.waitForStarted(10000) || !child.waitForFinished(-1))
            return 1;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
    }
    // Pixels reach the server as the application sends them: through the
    // socket, not shared memory.
    X11ImageTransport::preferSocket();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
