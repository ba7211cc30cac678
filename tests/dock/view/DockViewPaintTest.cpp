// The dock strip painted through the frame, face and shadow caches looks the
// same as the strip painted with them off, a repaint with nothing changed
// draws no picture afresh and blurs no shadow, and after each change of what
// the strip shows the kept pictures show the change.

#include "support/ImageDifference.h"
#include "foundation/Animation.h"
#include "dock/model/ProfileTestSupport.h"
#include "dock/apps/AppRailView.h"
#include "dock/model/RunningAppsService.h"
#include "dock/view/DockHostingView.h"
#include "dock/view/DockStripRow.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/view/DockTheme.h"
#include "dock/view/DockView.h"
#include "dock/services/DockMusicServices.h"
#include "music/NowPlayingService.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "platform/memory/MemoryWorkspace.h"
#include "support/PaintCounter.h"
#include "support/TestEnvironment.h"
#include "widgets/AreaWidgetServices.h"
#include "widgets/kit/NinePatchShadow.h"
#include "widgets/kit/WidgetFaceCache.h"
#include "widgets/LiveMediaWidget.h"
#include "widgets/ResourceWidgetFace.h"
#include "widgets/kit/WidgetShadowView.h"
#include "widgets/WidgetView.h"
#include "widgets/kit/CircularControl.h"

#include <QElapsedTimer>
#include <QEnterEvent>
#include <QPointer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

DockWidget stripWidget(WidgetKind kind, double width)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    return w;
}

QImage paintedStrip(DockView& view, qreal ratio)
{
    QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    return image;
}

// The strip painted with every kept picture and shadow drawn afresh.
QImage straightStrip(DockView& view, qreal ratio)
{
    WindowFacePictures::of(&view)->setCaching(false);
    view.shadowCache().setCaching(false);
    QImage image = paintedStrip(view, ratio);
    WindowFacePictures::of(&view)->setCaching(true);
    view.shadowCache().setCaching(true);
    return image;
}

int frameRenders(const DockView& view)
{
    int total = 0;
    for (WidgetView* widget : view.row()->widgetViews())
        total += widget->faceCache().renders();
    return total;
}

} // namespace

TEST(DockViewPaintTest, TheCachedStripLooksLikeTheStripPaintedStraight)
{
    MemorySystemAppearance appearance;
    appearance.set({true, true, false, false}); // dark, motion reduced
    NowPlayingService nowPlaying;
    StoreHarness harness;
    harness.appearance = &appearance;
    harness.musicPlayback = [&] { return DockMusicServices::playbackOf(nowPlaying.item()); };
    DockStore& store = harness.make();
    store.setOnboardingVisible(false);
    DockConfiguration configuration = store.configuration();
    // Segmented plates are solid, so their resting shadows show.
    configuration.segmented = true;
    configuration.widgets = {stripWidget(WidgetKind::clock, 120), stripWidget(WidgetKind::battery, 96),
                             stripWidget(WidgetKind::activity, 70), stripWidget(WidgetKind::cpu, 140)};
    configuration.shortcuts = {};
    configuration.autoWidth = false;
    configuration.widthLimit = 900;
    store.setConfiguration(configuration);
    auto view = std::make_unique<DockView>(store, store.runningApps(), store.theme(), &nowPlaying, 1000, false);
    view->setDefaults(&harness.defaults);
    view->show();
    const QList<WidgetView*> widgets = view->row()->widgetViews();
    ASSERT_EQ(widgets.size(), 4);
    // One widget hovered: its shadow is the larger, stronger one.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widgets[1], &enter);
    ASSERT_TRUE(widgets[1]->hovering());

    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        WindowFacePictures::of(view.get())->setCaching(false);
        view->shadowCache().setCaching(false);
        const QImage straight = paintedStrip(*view, ratio);
        WindowFacePictures::of(view.get())->setCaching(true);
        view->shadowCache().setCaching(true);
        view->shadowCache().reset();

        const QImage first = paintedStrip(*view, ratio);
        const int renders = frameRenders(*view);
        const long long pictures = WindowFacePictures::of(view.get())->renders();
        const NinePatchShadowCache::Statistics filled = view->shadowCache().statistics();
        EXPECT_GT(filled.blurs, 0) << "the shadows are painted";
        const QImage again = paintedStrip(*view, ratio);
        EXPECT_EQ(frameRenders(*view), renders) << "no frame drawn afresh";
        EXPECT_EQ(WindowFacePictures::of(view.get())->renders(), pictures) << "no face, icon or control drawn afresh";
        EXPECT_EQ(view->shadowCache().statistics().blurs, filled.blurs) << "no shadow blurred again";
        EXPECT_GT(view->shadowCache().statistics().hits, filled.hits);
        for (WidgetView* widget : widgets) {
            ASSERT_NE(widget->shadowView(), nullptr);
            EXPECT_EQ(&widget->shadowView()->cache(), &view->shadowCache()) << "every widget draws from the dock's";
        }

        EXPECT_LE(largestPixelDifference(first, straight), 3);
        EXPECT_LE(largestPixelDifference(again, straight), 3);
    }
    view.reset();
}

// While a track with album colours plays, the glow behind the strip stays
// still from frame to frame: from its second frame on it is drawn from its
// kept gradient, landing the values filled straight on the first (the
// raster engine's steps through a radial gradient may differ by one level
// where a run of pixels starts elsewhere).
TEST(DockViewPaintTest, TheStillGlowDrawnFromItsKeptGradientLooksTheSameAsFilledStraight)
{
    MemorySystemAppearance appearance;
    appearance.set({true, true, false, false}); // dark, motion reduced
    NowPlayingService nowPlaying;
    StoreHarness harness;
    harness.appearance = &appearance;
    harness.musicPlayback = [&] { return DockMusicServices::playbackOf(nowPlaying.item()); };
    DockStore& store = harness.make();
    store.setOnboardingVisible(false);
    DockConfiguration configuration = store.configuration();
    configuration.widgets = {stripWidget(WidgetKind::clock, 120), stripWidget(WidgetKind::music, 240),
                             stripWidget(WidgetKind::battery, 96)};
    configuration.shortcuts = {};
    configuration.autoWidth = false;
    configuration.widthLimit = 900;
    store.setConfiguration(configuration);
    auto view = std::make_unique<DockView>(store, store.runningApps(), store.theme(), &nowPlaying, 1000, false);
    view->setDefaults(&harness.defaults);
    view->show();

    for (const qreal ratio : {2.0, 1.0}) {
        SCOPED_TRACE(ratio);
        nowPlaying.setPalette(std::nullopt);
        const QImage unlit = paintedStrip(*view, ratio);
        nowPlaying.setPalette(AlbumPalette{{0.9, 0.3, 0.1}, {0.2, 0.4, 0.8}});
        nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});

        const QImage first = paintedStrip(*view, ratio);
        ASSERT_GT(largestPixelDifference(first, unlit), 0) << "the glow shows";
        const long long pictures = WindowFacePictures::of(view.get())->renders();
        const QImage kept = paintedStrip(*view, ratio);
        EXPECT_EQ(WindowFacePictures::of(view.get())->renders(), pictures + 1) << "the glow's gradient is kept, nothing else drawn afresh";
        const QImage again = paintedStrip(*view, ratio);
        EXPECT_EQ(WindowFacePictures::of(view.get())->renders(), pictures + 1);

        EXPECT_LE(largestPixelDifference(kept, first), 1);
        EXPECT_LE(largestPixelDifference(again, first), 1);
    }
    view.reset();
}

// Two running applications (one frontmost later), a clock, a battery, a
// utility face, a photo tile and the music widget on a segmented strip.
struct ChangingStrip {
    MemorySystemAppearance appearance;
    // What plays, handed to the dock as the shell hands its own.
    NowPlayingService nowPlaying;
    StoreHarness harness;
    QTemporaryDir entries;
    MemoryWorkspace workspace;
    std::unique_ptr<RunningAppsService> running;
    std::unique_ptr<DockView> view;

    // The entry of an application with the theme icon `icon`.
    QString entry(const QString& name, const QString& icon = QStringLiteral("utilities-terminal")) const
    {
        const QString path = entries.filePath(name + QStringLiteral(".desktop"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=true\nIcon=" + icon.toUtf8() + "\n");
        return path;
    }

    std::shared_ptr<MemoryWorkspaceApplication> launch(qint32 pid, const QString& name)
    {
        auto app = MemoryWorkspaceApplication::make(pid, name, entry(name), name + QStringLiteral(".desktop"));
        workspace.applications.append(app);
        emit workspace.didLaunchApplication(app);
        return app;
    }

    ChangingStrip()
    {
        appearance.set({true, true, false, false}); // dark, motion reduced: every change lands at once
        harness.appearance = &appearance;
        harness.musicPlayback = [this] { return DockMusicServices::playbackOf(nowPlaying.item()); };
        DockStore& store = harness.make();
        store.setOnboardingVisible(false);
        DockConfiguration configuration = store.configuration();
        configuration.segmented = true;
        configuration.widgets = {stripWidget(WidgetKind::clock, 120), stripWidget(WidgetKind::music, 240),
                                 stripWidget(WidgetKind::battery, 96), stripWidget(WidgetKind::wordCount, 130),
                                 stripWidget(WidgetKind::photo, 150)};
        configuration.shortcuts = {};
        configuration.autoWidth = false;
        configuration.widthLimit = 1300;
        store.setConfiguration(configuration);
        nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});

        workspace.applications = {
            MemoryWorkspaceApplication::make(20, QStringLiteral("Mail"), entry(QStringLiteral("Mail")),
                                             QStringLiteral("Mail.desktop")),
            MemoryWorkspaceApplication::make(21, QStringLiteral("Terminal"), entry(QStringLiteral("Terminal")),
                                             QStringLiteral("Terminal.desktop"))};
        RunningAppsService::Environment environment;
        environment.workspace = &workspace;
        environment.defaults = &harness.defaults;
        environment.uptime = [] { return 10.0; };
        environment.clickInterval = [] { return 0.5; };
        environment.ownPID = 1;
        running = std::make_unique<RunningAppsService>(environment, nullptr);
        running->start();
        view = std::make_unique<DockView>(store, running.get(), store.theme(), &nowPlaying, 1400, false);
        view->setDefaults(&harness.defaults);
        view->show();
    }

    ~ChangingStrip() { view.reset(); }

    int runningSlots() const
    {
        return view->runningRail() ? int(view->runningRail()->currentContent().icons.size()) : 0;
    }

    // The music widget's face: in the row, or in the music overlay while
    // music mode plays.
    LiveMediaWidget* media() const
    {
        for (LiveMediaWidget* face : view->findChildren<LiveMediaWidget*>()) {
            if (face->isVisible())
                return face;
        }
        return nullptr;
    }
};

// At `ratio`: a strip painted through its kept pictures, then, after each
// change, painted again through them and afresh.
void expectEachChangeShows(qreal ratio)
{
    ChangingStrip strip;
    ASSERT_TRUE(strip.entries.isValid());
    ASSERT_TRUE(waitUntil([&] { return strip.runningSlots() == 2; }));
    ASSERT_NE(strip.media(), nullptr);
    ASSERT_NE(strip.media()->transport(), nullptr);
    ASSERT_EQ(strip.view->row()->widgetViews().first()->widget().kind, WidgetKind::clock);

    struct Change {
        const char* what;
        std::function<void()> apply;
        std::function<bool()> landed; // the strip has taken the change
    };
    int clockHeight = 0;
    QString overflowText;
    std::shared_ptr<MemoryWorkspaceApplication> launched;
    const std::vector<Change> changes{
        {"the light appearance", [&] { strip.appearance.set({false, true, false, false}); }, [] { return true; }},
        {"a taller strip",
         [&] {
             clockHeight = strip.view->row()->widgetViews().first()->height();
             DockConfiguration configuration = strip.harness.store->configuration();
             configuration.height += 8;
             strip.harness.store->setConfiguration(configuration);
         },
         [&] { return strip.view->row()->widgetViews().first()->height() == clockHeight + 8; }},
        {"another track",
         [&] { strip.nowPlaying.setItem(PlayingItem{QStringLiteral("Another Song"), true}); },
         [] { return true; }},
        {"a launched application", [&] { launched = strip.launch(22, QStringLiteral("Notes")); },
         [&] { return strip.runningSlots() == 3; }},
        {"the frontmost application",
         [&] {
             strip.workspace.frontmost = launched;
             emit strip.workspace.didActivateApplication(launched);
         },
         [&] {
             const QList<AppRailView::Slot>& icons = strip.view->runningRail()->currentContent().icons;
             return std::any_of(icons.begin(), icons.end(), [](const AppRailView::Slot& icon) { return icon.active; });
         }},
        {"an overflowing rail",
         [&] {
             for (int i = 0; i < 40; ++i)
                 strip.launch(30 + i, QStringLiteral("App%1").arg(i));
         },
         [&] { return strip.view->runningRail()->overflowButton() != nullptr; }},
        {"one more application in the overflow",
         [&] {
             overflowText = strip.view->runningRail()->overflowButton()->text();
             strip.launch(80, QStringLiteral("Extra"));
         },
         [&] {
             const QToolButton* overflow = strip.view->runningRail()->overflowButton();
             return overflow && overflow->text() != overflowText;
         }},
        {"a hovered control",
         [&] {
             QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
             QCoreApplication::sendEvent(strip.media()->transport()->playPauseControl(), &enter);
         },
         [&] { return strip.media()->transport()->playPauseControl()->hoverProgress() == 1; }},
    };

    paintedStrip(*strip.view, ratio); // every picture kept at this ratio
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const QImage before = paintedStrip(*strip.view, ratio);
        change.apply();
        ASSERT_TRUE(waitUntil(change.landed));
        spinFor(20); // the notices of the change settle
        if (!change.landed()) {
            // On a busy machine a relayout the last change set off can come
            // this late and take a hover back (a control shown again is
            // no longer hovered): the change is made once more.
            change.apply();
            ASSERT_TRUE(waitUntil(change.landed));
            spinFor(20);
        }
        // Some changes reach the picture through a notice of their own a
        // moment later (a new track, a new appearance): on a busy machine
        // that moment can outlast the settling above, and a late relayout
        // can still take a hover back meanwhile (made once more then).
        QImage after;
        const bool shows = waitUntil([&] {
            if (!change.landed())
                change.apply();
            after = paintedStrip(*strip.view, ratio);
            return largestPixelDifference(before, after) > 3;
        });
        const QImage straight = straightStrip(*strip.view, ratio);
        EXPECT_TRUE(shows) << "the change shows";
        EXPECT_LE(largestPixelDifference(after, straight), 3) << "the kept pictures show it as drawn afresh";
    }
}

TEST(DockViewPaintTest, TheKeptPicturesShowEachChangeOfTheStrip)
{
    for (const qreal ratio : {2.0, 1.0}) {
        SCOPED_TRACE(ratio);
        expectEachChangeShows(ratio);
    }
}

// A dark dock on the solid surface (no compositor) with three segmented
// faces that draw nothing new on their own while a test watches: a battery,
// the processor reading between, a battery; on screen in `width` points.
struct SolidStripDock {
    SolidStripDock(int width, bool translucent)
    {
        appearance.set({true, false, false, false}); // dark, with motion
        harness.appearance = &appearance;
        compositing.setRunning(false);
        DockStore& store = harness.make();
        live = std::make_unique<DockLiveServices>(store);
        store.setOnboardingVisible(false);
        configuration = store.configuration();
        configuration.segmented = true; // solid plates, with their shadows
        configuration.widgets = {stripWidget(WidgetKind::battery, 96), stripWidget(WidgetKind::cpu, 140),
                                 stripWidget(WidgetKind::battery, 96)};
        configuration.shortcuts = {};
        configuration.autoWidth = false;
        configuration.widthLimit = width;
        store.setConfiguration(configuration);
        if (translucent)
            panel.setAttribute(Qt::WA_TranslucentBackground);
        panel.resize(width, int(configuration.height));
        if (!translucent)
            panel.winId();
        view = new DockView(store, store.runningApps(), store.theme(), nullptr, width, true, nullptr,
                            std::nullopt, std::nullopt, nullptr, withLiveServices(*live));
        surface = new DockSurfaceView(harness.notifications, new DockHostingView(view), &compositing);
        surface->update(DockTheme(configuration.appearance, true).surfaceConfiguration(configuration), false, false);
        surface->mount(panel);
        view->setPanelSurface(surface);
        view->setDefaults(&harness.defaults);
        panel.show();
    }

    MemorySystemAppearance appearance;
    StoreHarness harness;
    // The store's live and personal-timer services the faces draw from.
    std::unique_ptr<DockLiveServices> live;
    MemoryWindowCompositing compositing;
    DockConfiguration configuration;
    QWidget panel;
    QPointer<DockView> view;
    QPointer<DockSurfaceView> surface;
};

// A new processor reading rolls in over 0.3 s at the display's frame rate:
// each frame redraws the face, not the dock drawn beneath it (the panel's
// surface, the widgets' shadows and the edge along the outline), which is
// drawn again at most once, when the roll has ended. That holds for frames
// drawn straight into the window over what lay beneath the readings, and for
// frames composed through the window because something is laid over them.
TEST(DockViewPaintTest, AFacesRollRepaintsTheFaceNotTheDockBeneath)
{
    struct Case {
        const char* name;
        bool layerOverReadings;
    };
    const Case cases[] = {{"straight into the window", false}, {"composed under a layer over the readings", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidStripDock dock(900, false);
        QWidget& panel = dock.panel;
        DockView* view = dock.view;
        const QList<WidgetView*> widgets = view->row()->widgetViews();
        ASSERT_EQ(widgets.size(), 3);
        auto* face = widgets[1]->findChild<ResourceWidgetFaceView*>();
        ASSERT_NE(face, nullptr);
        const auto settle = [](int milliseconds) {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < milliseconds)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        };
        if (c.layerOverReadings) {
            auto* layer = new QWidget(&panel);
            layer->setAttribute(Qt::WA_TransparentForMouseEvents);
            layer->setAttribute(Qt::WA_TranslucentBackground);
            layer->setGeometry(QRect(face->mapTo(&panel, QPoint()), face->size()));
            layer->show();
            layer->raise();
        }
        // Everything is on screen and composed once.
        settle(600);

        PaintCounter chrome;
        for (WidgetShadowView* shadow : panel.findChildren<WidgetShadowView*>())
            chrome.watch(shadow);
        const QList<DockSolidRootView*> roots = panel.findChildren<DockSolidRootView*>();
        ASSERT_FALSE(roots.isEmpty());
        for (DockSolidRootView* root : roots)
            chrome.watch(root);
        QWidget* edge = panel.findChild<QWidget*>(QStringLiteral("dock-boundary-edge"));
        ASSERT_NE(edge, nullptr);
        chrome.watch(edge);
        chrome.watch(widgets[0]);
        chrome.watch(widgets[2]);
        PaintCounter facePaints;
        facePaints.watch(face);
        auto* roll = face->findChild<Animator*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(roll, nullptr);
        int frames = 0;
        QObject::connect(roll, &Animator::valueChanged, face, [&] { frames += roll->isRunning(); });

        ResourceWidgetFace next = face->face();
        next.value = next.value.value_or(0) + 37;
        ASSERT_TRUE(face->setFace(next));
        ASSERT_TRUE(face->readingTransitionRunning());
        EXPECT_TRUE(widgets[1]->paintsKeptBackdrop());
        settle(200);
        const int chromeDuringRoll = chrome.paints;
        const int framesDuringRoll = frames;
        const int facePaintsDuringRoll = facePaints.paints;
        settle(500);
        EXPECT_FALSE(face->readingTransitionRunning());
        EXPECT_FALSE(widgets[1]->paintsKeptBackdrop());
        EXPECT_GE(framesDuringRoll, 4) << "the roll was not drawn frame by frame";
        // Under the layer every frame is a paint of the face through the
        // window; otherwise only the roll's first, composed one is.
        if (c.layerOverReadings)
            EXPECT_GE(facePaintsDuringRoll, framesDuringRoll);
        else
            EXPECT_LE(facePaintsDuringRoll, 1);
        EXPECT_EQ(chromeDuringRoll, 0) << "the dock beneath was drawn again with the face's frames";
        // Once the roll ended, the frame is composed over the dock again: each
        // piece beneath it is drawn once for that.
        EXPECT_LE(chrome.paints - chromeDuringRoll, 4);
        panel.hide();
        delete dock.surface.data();
    }
}

// A repaint of a few pixels over the dock (a clock's seconds hand, a
// reading's digit) draws each widget beneath only where it reaches: the
// rounded surface's straight part as a plain fill, a shadow's bands that
// the repaint reaches. The result, for parts inside a face, across a
// shadow's edge, on the dock's corners and along its edges, at pixel
// ratios 1 and 2, is the whole dock drawn at once, pixel for pixel.
TEST(DockViewPaintTest, ASmallRepaintOverTheDockLooksLikeTheWholeDockDrawn)
{
    SolidStripDock dock(600, true);
    QWidget& panel = dock.panel;
    DockView* view = dock.view;
    ASSERT_FALSE(panel.findChildren<DockSolidRootView*>().isEmpty());
    ASSERT_FALSE(panel.findChildren<WidgetShadowView*>().isEmpty());
    const QList<WidgetView*> widgets = view->row()->widgetViews();
    ASSERT_EQ(widgets.size(), 3);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    const QRect middle(widgets[1]->mapTo(&panel, QPoint(20, 14)), QSize(14, 8));
    const QRect besideFrame(widgets[1]->mapTo(&panel, QPoint(-9, widgets[1]->height() - 10)), QSize(18, 16));
    const QRect belowFrame(widgets[0]->mapTo(&panel, QPoint(30, widgets[0]->height() - 3)), QSize(12, 9));
    const QRect parts[] = {
        middle,
        besideFrame,
        belowFrame,
        QRect(0, 0, 26, 26),                                   // the dock's top-left corner
        QRect(panel.width() - 30, panel.height() - 20, 30, 20), // and bottom-right one
        QRect(0, panel.height() / 2, panel.width(), 2),        // a line across the whole dock
        QRect(panel.width() / 3, 0, 5, panel.height()),        // and one from top to bottom
    };
    for (const qreal ratio : {1.0, 2.0}) {
        QImage whole(panel.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(ratio);
        whole.fill(Qt::transparent);
        panel.render(&whole);
        for (const QRect& part : parts) {
            QImage kept = whole;
            {
                QPainter clear(&kept);
                clear.setCompositionMode(QPainter::CompositionMode_Source);
                clear.fillRect(part, Qt::transparent);
            }
            panel.render(&kept, part.topLeft(), QRegion(part));
            int differing = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x)
                    differing += kept.pixel(x, y) != whole.pixel(x, y);
            EXPECT_EQ(differing, 0) << "ratio " << ratio << " part " << part.x() << "," << part.y() << " "
                                    << part.width() << "x" << part.height();
        }
    }
    panel.hide();
    delete dock.surface.data();
}
