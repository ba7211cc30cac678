// Which services run for which widgets, and starting and stopping them.

#include "dock/model/DockStoreTestFixture.h"

#include "dock/model/NativeDockPreviewLayout.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/PermissionMonitor.h"
#include "dock/model/WidgetServiceDemand.h"
#include "dock/model/FolderPins.h"
#include "platform/AppNotifications.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// What plays, as the store is told it: a titled track, playing or paused.
DockMusicPlayback playing(bool isPlaying)
{
    DockMusicPlayback playback;
    playback.present = true;
    playback.titled = true;
    playback.playing = isPlaying;
    return playback;
}

QSet<WidgetKind> servicesKindsOf(const QList<DockWidget>& widgets)
{
    // A set drops order and repeats, so comparisons built on this helper check only which kinds
    // occur, not how many widgets there are or where they stand.
    QSet<WidgetKind> kinds;
    for (const DockWidget& widget : widgets)
        kinds.insert(widget.kind);
    return kinds;
}

} // namespace

TEST_F(DockStoreFixture, NothingRunsBeforeStartOrAfterStop)
{
    auto store = makeStore();
    const QList<WidgetKind> demanding{WidgetKind::github, WidgetKind::cpu, WidgetKind::weather, WidgetKind::downloads};
    store->setConfiguration(withWidgets(store->configuration(), demanding));
    store->syncServices();
    // The store has widgets configured and was asked to synchronise, but without a start the
    // request must not reach the folders.
    EXPECT_EQ(store->folders()->syncCount(), 0);

    store->startServices(true);

    store->stopServices();
    // The count is taken after the stop, so syncs made while the services ran do not matter; only
    // a later one would break the final comparison.
    const int syncsAfterStop = store->folders()->syncCount();
    store->setConfiguration(withWidgets(store->configuration(), demanding + QList<WidgetKind>{WidgetKind::memory}));
    store->syncServices();
    // The wait runs 150 ms past the debounce interval, so a sync triggered by the delayed save
    // would already be counted when the check is made.
    spinFor(DockStore::saveDebounceMs + 150); // the debounced save also tries to synchronise
    EXPECT_EQ(store->folders()->syncCount(), syncsAfterStop);
}

TEST_F(DockStoreFixture, StartServicesStartsEverything)
{
    auto store = makeStore();
    store->startServices(true);
    EXPECT_TRUE(store->servicesRunning());
    EXPECT_TRUE(store->permissions()->isStarted());
    EXPECT_TRUE(store->runningApps()->isStarted());

    // Without personal timers the permission monitor stays as it was.
    auto plain = makeStore();
    plain->startServices(false);
    EXPECT_TRUE(plain->servicesRunning());
    EXPECT_FALSE(plain->permissions()->isStarted());
}

TEST_F(DockStoreFixture, StopServicesStopsEverything)
{
    auto store = makeStore();
    store->setConfiguration(withWidgets(store->configuration(),
                                        {WidgetKind::github, WidgetKind::cpu, WidgetKind::calendar,
                                         WidgetKind::weather, WidgetKind::downloads, WidgetKind::tokens}));
    store->startServices(true);

    store->stopServices();
    EXPECT_FALSE(store->servicesRunning());
    EXPECT_FALSE(store->permissions()->isStarted());
    EXPECT_FALSE(store->runningApps()->isStarted());
    // The downloads widget is still in the configuration here, so the folder list has to be
    // emptied by the stop itself.
    EXPECT_TRUE(store->folders()->urls().isEmpty());
}

TEST_F(DockStoreFixture, AppLayoutNeedsNoWidgetServices)
{
    auto store = makeStore();
    store->startServices(false);
    DockConfiguration apps = withWidgets(store->configuration(), {WidgetKind::github, WidgetKind::folder});
    // The widgets stay in the configuration; only the layout changes, so the empty results below
    // come from the layout and not from missing widgets.
    apps.appLayout = DockAppLayout::apps;
    store->setConfiguration(apps);
    store->syncServices();
    EXPECT_TRUE(store->serviceWidgets().isEmpty());
    // An empty optional would mean that no sync was recorded, while an empty list means a sync
    // that asked for nothing. The assertion tells the two apart and guards the dereference that
    // follows.
    ASSERT_TRUE(store->folders()->lastSync().has_value());
    EXPECT_TRUE(store->folders()->lastSync()->isEmpty());

    // A system Dock preview with widgets still adds them.
    const DockConfiguration preview = withWidgets(DockConfiguration::standard(), {WidgetKind::github, WidgetKind::folder});
    // No syncServices() call follows, so setting the preview on a running store must itself bring
    // the folders up to date.
    store->setNativeDockPreview(preview);
    EXPECT_EQ(servicesKindsOf(*store->folders()->lastSync()), (QSet<WidgetKind>{WidgetKind::github, WidgetKind::folder}));
}

TEST_F(DockStoreFixture, ServiceWidgetsKeepTheFirstOfEachIdentifier)
{
    auto store = makeStore();
    const DockConfiguration live = withWidgets(store->configuration(), {WidgetKind::github, WidgetKind::cpu});
    store->setConfiguration(live);
    DockConfiguration preview = withWidgets(DockConfiguration::standard(), {WidgetKind::weather});
    // Copying the live widget keeps its identifier, which creates the duplicate between the live
    // configuration and the preview.
    DockWidget shared = live.widgets[0];
    shared.kind = WidgetKind::downloads; // same id, other kind
    preview.widgets.append(shared);
    store->setNativeDockPreview(preview);

    const QList<DockWidget> widgets = store->serviceWidgets();
    // Two live widgets and two preview widgets make four entries, of which one repeats an
    // identifier, leaving three. Live widgets come first, so the shared identifier keeps the
    // github kind and the downloads copy is dropped. The size is asserted first because the next
    // lines index the list.
    ASSERT_EQ(widgets.size(), 3);
    EXPECT_EQ(widgets[0], live.widgets[0]);
    EXPECT_EQ(widgets[1], live.widgets[1]);
    EXPECT_EQ(widgets[2], preview.widgets[0]);

    // The preview's apps layout hides its widgets from the services.
    preview.appLayout = DockAppLayout::apps;
    store->setNativeDockPreview(preview);
    EXPECT_EQ(store->serviceWidgets().size(), 2);
    // ... but they still count for the music flag of the demand.
    preview.widgets.append(DockWidget::create(WidgetKind::music));
    store->setNativeDockPreview(preview);
    EXPECT_TRUE(store->widgetServiceDemand().music());
}

TEST_F(DockStoreFixture, HiddenDockDemandsNothing)
{
    auto store = makeStore();
    store->setConfiguration(withWidgets(store->configuration(),
                                        {WidgetKind::github, WidgetKind::downloads, WidgetKind::cpu,
                                         WidgetKind::calendar, WidgetKind::weather, WidgetKind::recording}));
    store->startServices(false);

    // The services are running and six kinds are configured, so it is hiding the dock that has to
    // empty the demand.
    store->setDockVisible(false);
    store->syncServices();
    EXPECT_TRUE(store->widgetServiceDemand().kinds().isEmpty());
}

TEST_F(DockStoreFixture, RenderedContentInMusicModeIsTheMusicWidget)
{
    DockMusicPlayback playback;
    // The lambda captures the local by reference, so assigning to playback later changes what the
    // existing store sees without building a new one.
    musicPlayback = [&] { return playback; };
    auto store = makeStore();
    const DockConfiguration live =
        withWidgets(store->configuration(), {WidgetKind::clock, WidgetKind::music, WidgetKind::cpu});
    store->setConfiguration(live);
    // With no running apps and a width of 4000 all three widgets fit, which the assertion below
    // confirms before the identifiers are compared.
    const DockComposition composition = DockComposition::resolve(live, 0, 4000, store->layoutContext());
    ASSERT_EQ(composition.widgets.visible.size(), 3);

    QSet<QUuid> all;
    for (const DockWidget& widget : live.widgets)
        all.insert(widget.id);
    EXPECT_EQ(store->renderedContentIDs(composition, 64, std::nullopt), all);

    store->setMusicMode(true);
    EXPECT_EQ(store->renderedContentIDs(composition, 64, std::nullopt), all); // not playing
    playback = playing(true);
    // Music mode and a playing track together narrow the result from three identifiers to the one
    // at index 1, the music widget.
    EXPECT_EQ(store->renderedContentIDs(composition, 64, std::nullopt), QSet<QUuid>{live.widgets[1].id});

    // Without a music widget in the configuration it is the fallback's.
    DockConfiguration noMusic = live;
    noMusic.widgets.removeAt(1);
    store->setConfiguration(noMusic);
    // The composition passed in was resolved from the earlier configuration and still shows its
    // music widget. Expecting the fallback's identifier shows that the lookup goes by the store's
    // current configuration instead.
    EXPECT_EQ(store->renderedContentIDs(composition, 64, std::nullopt),
              QSet<QUuid>{store->fallbackMusicWidget().id});
}

TEST_F(DockStoreFixture, RenderedContentAddsThePreviewWidgetsThatFit)
{
    auto store = makeStore();
    const DockConfiguration live = withWidgets(store->configuration(), {WidgetKind::clock});
    store->setConfiguration(live);
    const DockComposition composition = DockComposition::resolve(live, 0, 4000, store->layoutContext());

    DockConfiguration preview = withWidgets(DockConfiguration::standard(), {WidgetKind::weather});
    // Together with the weather widget this makes 21 preview widgets, more than a plain bar of 600
    // points may show if the comparison below is to hold.
    for (int i = 0; i < 20; ++i)
        preview.widgets.append(DockWidget::create(WidgetKind::reminders));
    store->setNativeDockPreview(preview);

    // The preview strip is laid out wider than the room and scrolls, so it
    // shows more widgets than a bar of 600 points would.
    const int running = static_cast<int>(store->runningApps()->rightApps(preview).size());
    const QSet<QUuid> narrow = store->renderedContentIDs(composition, 64, 600.0);
    EXPECT_TRUE(narrow.contains(live.widgets[0].id));
    EXPECT_TRUE(narrow.contains(preview.widgets[0].id));
    const DockComposition plain = DockComposition::resolve(preview, running, 600, store->layoutContext(), true);
    // The added 1 stands for the live clock, which is part of the result but not of the plain
    // preview bar. If that bar showed 5 widgets, the result would need at least 7 identifiers: the
    // clock and 6 from the preview.
    EXPECT_GT(narrow.size(), plain.widgets.visible.size() + 1);

    // Without a width argument the underlying bar's width is the room.
    const QSet<QUuid> wide = store->renderedContentIDs(composition, 64, std::nullopt);
    // The expected set is built with the same layout type, using the width of the live composition
    // as the room, and then joined with the clock of the underlying bar.
    const NativeDockPreviewLayout expected(preview, running, composition.width, 64.0, store->layoutContext());
    QSet<QUuid> expectedIDs{live.widgets[0].id};
    for (const DockWidget& widget : expected.composition.widgets.visible)
        expectedIDs.insert(widget.id);
    EXPECT_EQ(wide, expectedIDs);
}

TEST_F(DockStoreFixture, PreviewStoreRunsNoService)
{
    // Passing true builds a preview store; neither an explicit start nor a sync may set its
    // services running.
    auto store = makeStore(true);
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::github, WidgetKind::cpu}));
    store->startServices(true);
    store->syncServices();
    EXPECT_FALSE(store->servicesRunning());
}

// Whoever owns an area's services follows the store's turns: told of the
// start with its personal timers, of each re-decision with what the dock
// then asks for, and of the stop.
TEST_F(DockStoreFixture, OwnersOfServicesAreToldEachTurnWithWhatTheDockAsks)
{
    auto store = makeStore();
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::weather, WidgetKind::cpu}));
    // The spies are attached before the first call because a QSignalSpy records only signals
    // emitted after it was created.
    QSignalSpy started(store.get(), &DockStore::servicesStarted);
    QSignalSpy synced(store.get(), &DockStore::servicesSynced);
    QSignalSpy stopped(store.get(), &DockStore::servicesStopped);

    store->syncServices();
    EXPECT_EQ(synced.count(), 0) << "nothing is re-decided before the start";

    store->startServices(false);
    ASSERT_EQ(started.count(), 1);
    // The first index picks the emission and the second its argument, the personal timers flag
    // given to startServices(). The count is asserted beforehand so that an emission exists to be
    // read.
    EXPECT_FALSE(started.at(0).at(0).toBool());
    EXPECT_EQ(synced.count(), 1) << "the start is followed by the first decision";

    store->setDockVisible(true);
    store->setNotchVisible(true);
    store->setNotchAgendaVisible(true);
    // The setters above may cause turns of their own, so the count is read after them and the
    // explicit sync must add exactly one.
    const int before = synced.count();
    store->syncServices();
    EXPECT_EQ(synced.count(), before + 1);
    const DockServiceState state = store->serviceState();
    EXPECT_TRUE(state.dockVisible);
    EXPECT_TRUE(state.notchVisible);
    EXPECT_TRUE(state.notchAgendaVisible);
    // This flag was not set above, so it must stay false while the other notch flags are true.
    EXPECT_FALSE(state.notchUsageVisible);
    EXPECT_TRUE(state.demand.demands(WidgetService::weather));
    EXPECT_TRUE(state.demand.contains(WidgetKind::cpu));
    EXPECT_EQ(servicesKindsOf(state.widgets), (QSet<WidgetKind>{WidgetKind::weather, WidgetKind::cpu}));

    store->setDockVisible(false);
    // The state is fetched again because the earlier one is a copy from when the dock was visible.
    // No sync comes in between, so the demand must follow the visibility at once.
    EXPECT_FALSE(store->serviceState().demand.demands(WidgetService::weather)) << "a hidden dock demands nothing";

    store->stopServices();
    EXPECT_EQ(stopped.count(), 1);
}

TEST_F(DockStoreFixture, APreviewStoreAnnouncesNoTurn)
{
    auto store = makeStore(true);
    QSignalSpy started(store.get(), &DockStore::servicesStarted);
    QSignalSpy synced(store.get(), &DockStore::servicesSynced);
    QSignalSpy stopped(store.get(), &DockStore::servicesStopped);
    store->startServices(true);
    store->syncServices();
    store->stopServices();
    // Counts cannot be negative, so a sum of zero means that none of the three signals was
    // emitted, not even for the stop.
    EXPECT_EQ(started.count() + synced.count() + stopped.count(), 0);
}
