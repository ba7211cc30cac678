// Speed of the dock strip: the layout pass it makes on every published
// change (composition of a full strip, the widget centres, the row's plan and
// every widget's album tint) with 24 widgets and 40 running applications, the
// same pass through the real view (children updated in place), and the paint
// of one frame of the strip into an image, still and while the widgets' album
// tints fade.

#include "BenchApplication.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/RunningAppsService.h"
#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/model/DockStore.h"
#include "dock/services/DockLiveServices.h"
#include "dock/view/DockAlbumSpread.h"
#include "dock/view/DockStripRow.h"
#include "dock/view/DockMusicLayout.h"
#include "dock/view/DockView.h"
#include "dock/view/DockWidgetTint.h"
#include "music/NowPlayingService.h"
#include "widgets/kit/NinePatchShadow.h"
#include "widgets/kit/WidgetFaceCache.h"
#include "widgets/WidgetView.h"
#include "widgets/WidgetWashLayer.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWorkspace.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

constexpr int kRunningApps = 40;

// The widget maximum (24) with a music widget among them, on a wide screen.
DockConfiguration fullConfiguration()
{
    DockConfiguration configuration = DockConfiguration::standard();
    configuration.widgets.clear();
    const std::vector<WidgetKind> kinds = availableWidgetKinds();
    for (size_t i = 0; i < 24; ++i)
        configuration.widgets.append(DockWidget::create(kinds[(i * 7) % kinds.size()]));
    configuration.widgets[2] = DockWidget::create(WidgetKind::music);
    configuration.widgets[3].preserveWidth = true;
    configuration.shortcuts.clear();
    for (int i = 0; i < 8; ++i)
        configuration.shortcuts.append(
            AppShortcut::create(QStringLiteral("/usr/share/applications/app%1.desktop").arg(i)));
    configuration.widthLimit = 3400;
    configuration.autoWidth = false;
    return configuration;
}

// A store, 40 running applications in an in-memory workspace, a playing
// track with a palette, and the strip over them.
struct StripBench {
    QTemporaryDir folder;
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    MemoryWorkspace workspace;
    // The playing track, handed to the strip as the shell hands its player.
    NowPlayingService nowPlaying;
    std::unique_ptr<DockStore> store;
    // The faces' live and personal-timer services over the store.
    std::unique_ptr<DockLiveServices> live;
    std::unique_ptr<RunningAppsService> running;
    std::unique_ptr<DockView> view;

    explicit StripBench(double width)
    {
        ensureBenchApplication("dock_view_bench");
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        store = std::make_unique<DockStore>(false, folder.filePath(QStringLiteral("configuration.json")), environment);
        live = std::make_unique<DockLiveServices>(*store);
        store->setConfiguration(fullConfiguration());
        store->setOnboardingVisible(false); // the strip itself, not the first-run welcome over it

        for (int i = 0; i < kRunningApps; ++i) {
            const QString path = folder.filePath(QStringLiteral("running%1.desktop").arg(i));
            QFile entry(path);
            if (entry.open(QIODevice::WriteOnly))
                entry.close();
            workspace.applications.append(MemoryWorkspaceApplication::make(
                100 + i, QStringLiteral("App %1").arg(i), path, QStringLiteral("running%1.desktop").arg(i)));
        }
        RunningAppsService::Environment apps;
        apps.workspace = &workspace;
        apps.defaults = &defaults;
        apps.uptime = [] { return 100.0; };
        apps.clickInterval = [] { return 0.5; };
        apps.pathExists = [](const QString&) { return true; };
        apps.ownPID = 1;
        running = std::make_unique<RunningAppsService>(apps, nullptr);
        running->start();

        nowPlaying.setPalette(AlbumPalette{{0.9, 0.3, 0.1}, {0.2, 0.4, 0.8}});
        nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});
        WidgetServices faces;
        faces.nowPlaying = &nowPlaying;
        faces = withLiveServices(*live, faces);
        view = std::make_unique<DockView>(*store, running.get(), store->theme(), &nowPlaying, width, false,
                                          nullptr, std::nullopt, std::nullopt, nullptr, faces);
        view->setDefaults(&defaults);
        view->show();
    }
};

} // namespace

// The arithmetic of one layout pass: what the strip computes before it
// touches a view.
static void BM_StripLayoutPass(benchmark::State& state)
{
    const DockConfiguration configuration = fullConfiguration();
    const double width = static_cast<double>(state.range(0));
    DockWidgetTint::Inputs inputs;
    inputs.palette = AlbumPalette{{0.9, 0.3, 0.1}, {0.2, 0.4, 0.8}};
    inputs.panelConfiguration = configuration;
    for (auto _ : state) {
        const DockComposition composition =
            DockComposition::resolve(configuration, kRunningApps, width, DockLayoutContext{}, false);
        inputs.centers = DockAlbumSpread::widgetCenters(composition, composition.widgets, configuration);
        inputs.stripWidth = composition.width;
        const DockMusicLayout music = DockMusicLayout::make(composition, configuration, configuration.widgets[2],
                                                           inputs.centers, false);
        inputs.ambientSource =
            DockMusicMode::ambientSource(false, music, composition.widgets.visible, inputs.centers);
        const QList<DockStripRow::Item> plan = DockStripRow::plan(composition, configuration, composition.width - 12);
        int tinted = 0;
        for (const DockWidget& widget : composition.widgets.visible)
            tinted += DockWidgetTint::tint(widget, composition.widgets.widths.value(widget.id), inputs).has_value();
        benchmark::DoNotOptimize(plan);
        benchmark::DoNotOptimize(tinted);
    }
}
// A laptop screen (widgets overflow) and a wide one (most fit).
BENCHMARK(BM_StripLayoutPass)->Arg(1440)->Arg(3440);

// The same pass through the real strip: composition, rails, widget cells
// updated in place, tints, notices.
static void BM_StripRelayout(benchmark::State& state)
{
    StripBench bench(static_cast<double>(state.range(0)));
    for (auto _ : state)
        bench.view->relayout();
    state.counters["widgets"] = static_cast<double>(bench.view->currentComposition().widgets.visible.size());
    state.counters["running"] = static_cast<double>(bench.view->currentComposition().runningVisible);
}
BENCHMARK(BM_StripRelayout)->Arg(1440)->Arg(3440)->Unit(benchmark::kMicrosecond);

// How often the widget frames of the strip were drawn afresh.
static int stripFaceRenders(const DockView& view)
{
    int total = 0;
    for (const WidgetView* widget : view.row()->widgetViews())
        total += widget->faceCache().renders();
    return total;
}

// One frame of the strip painted offscreen into an image at scale 2. The
// counters say how many widget frames and how many kept pictures of any kind
// (faces, icons, controls) were drawn afresh and how many shadows blurred per
// frame after the first (all 0 while nothing changes).
static void BM_StripPaintFrame(benchmark::State& state)
{
    StripBench bench(static_cast<double>(state.range(0)));
    const QSize size = bench.view->size();
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const auto paintFrame = [&] {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        bench.view->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    };
    // The first two frames make the kept pictures (a still glow is kept
    // from its second frame on).
    paintFrame();
    paintFrame();
    const int rendersBefore = stripFaceRenders(*bench.view);
    WindowFacePictures* pictures = WindowFacePictures::of(bench.view.get());
    const long long picturesBefore = pictures->renders();
    const int blursBefore = bench.view->shadowCache().statistics().blurs;
    for (auto _ : state)
        paintFrame();
    const double frames = std::max<double>(static_cast<double>(state.iterations()), 1);
    state.counters["width"] = size.width();
    state.counters["faceRenders"] = (stripFaceRenders(*bench.view) - rendersBefore) / frames;
    state.counters["pictureRenders"] = double(pictures->renders() - picturesBefore) / frames;
    state.counters["shadowBlurs"] = (bench.view->shadowCache().statistics().blurs - blursBefore) / frames;
}
BENCHMARK(BM_StripPaintFrame)->Arg(1440)->Arg(3440)->Unit(benchmark::kMillisecond);

// One frame of music mode's fade: every widget's album tint changes, so
// every frame is drawn afresh (the kept pictures cannot help).
static void BM_StripPaintTintedFrame(benchmark::State& state)
{
    StripBench bench(static_cast<double>(state.range(0)));
    const QSize size = bench.view->size();
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const QList<WidgetView*> widgets = bench.view->row()->widgetViews();
    int step = 0;
    for (auto _ : state) {
        WidgetAmbientTint tint;
        tint.color = QColor(220, 90, 40);
        tint.strength = 0.2 + 0.6 * ((step++ % 50) / 50.0);
        tint.spread = 1;
        for (WidgetView* widget : widgets)
            widget->setAmbientTint(tint);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        bench.view->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["widgets"] = static_cast<double>(widgets.size());
}
BENCHMARK(BM_StripPaintTintedFrame)->Arg(3440)->Unit(benchmark::kMillisecond);

// The same fade as the strip hands it out while music plays: each widget
// takes its own part of the dock-wide glow. With `kept` 0 every tint is
// filled through its frame's rounded clip, as before the frames kept the
// coverage of their shapes.
static void BM_StripPaintGlowTintedFrame(benchmark::State& state)
{
    StripBench bench(static_cast<double>(state.range(0)));
    const QSize size = bench.view->size();
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    const QList<WidgetView*> widgets = bench.view->row()->widgetViews();
    for (WidgetView* widget : widgets)
        widget->washLayer().setKeeping(state.range(1) != 0);
    int step = 0;
    for (auto _ : state) {
        const double strength = 0.2 + 0.6 * ((step++ % 50) / 50.0);
        for (WidgetView* widget : widgets) {
            WidgetAmbientTint tint;
            tint.color = QColor(220, 90, 40);
            tint.strength = strength;
            tint.spread = 1;
            AlbumAmbientRegion region;
            region.palette = AlbumPalette{{0.9, 0.3, 0.1}, {0.2, 0.4, 0.8}};
            region.source = QPointF(0.4, 0.5);
            region.dockSize = QSizeF(size);
            region.origin = QPointF(widget->mapTo(bench.view.get(), QPoint()));
            tint.region = region;
            widget->setAmbientTint(tint);
        }
        image.fill(Qt::transparent);
        QPainter painter(&image);
        bench.view->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["widgets"] = static_cast<double>(widgets.size());
}
BENCHMARK(BM_StripPaintGlowTintedFrame)
    ->ArgNames({"width", "kept"})
    ->Args({3440, 1})
    ->Args({3440, 0})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
