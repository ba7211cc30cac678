// The live and personal-timer services follow the store's turns: which run
// for which widgets, and starting and stopping them.

#include "dock/model/DockStoreTestFixture.h"

#include "dock/model/SystemMetricsService.h"
#include "dock/model/WidgetServiceDemand.h"
#include "dock/services/DockLiveServices.h"
#include "platform/AppNotifications.h"
#include "widgets/live/CalendarService.h"
#include "widgets/live/FocusService.h"
#include "widgets/live/WeatherService.h"
#include "widgets/personal/ProductivityService.h"

#include <QSignalSpy>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A store with the owner of its live services, as the application makes them.
struct LiveStore {
    // The store comes first because members are destroyed in reverse order: the live services were
    // built over a reference to it and have to go before it does. Moving this struct is harmless
    // to that reference, since the store itself stays where it is on the heap.
    std::unique_ptr<DockStore> store;
    std::unique_ptr<DockLiveServices> live;
};

class DockLiveServicesTest : public DockStoreFixture {
protected:
    // Makes the pair without starting anything, so a test can set the configuration first and
    // choose when the services start.
    LiveStore makeLive(bool preview = false)
    {
        LiveStore made;
        made.store = makeStore(preview);
        made.live = std::make_unique<DockLiveServices>(*made.store);
        return made;
    }
};

} // namespace

TEST_F(DockLiveServicesTest, NothingRunsBeforeStartOrAfterStop)
{
    auto [store, live] = makeLive();
    const QList<WidgetKind> demanding{WidgetKind::github, WidgetKind::cpu, WidgetKind::weather, WidgetKind::downloads};
    store->setConfiguration(withWidgets(store->configuration(), demanding));
    // The configuration demands services here, but a synchronisation before the start must not act
    // on it. The weather service isn't even created, which is why the check asks hasWeather() and
    // not weather().
    store->syncServices();
    EXPECT_FALSE(live->metrics()->isRunning());
    EXPECT_FALSE(live->hasWeather());

    store->startServices(true);
    EXPECT_TRUE(live->metrics()->isRunning());
    EXPECT_TRUE(live->weather()->isEnabled());

    store->stopServices();
    // Adds the memory widget so that the demand differs from the one before the stop. A
    // synchronisation that still acted would then have something to switch on.
    store->setConfiguration(
        withWidgets(store->configuration(), demanding + QList<WidgetKind>{WidgetKind::memory}));
    store->syncServices();
    spinFor(DockStore::saveDebounceMs + 150); // the debounced save also tries to synchronise
    EXPECT_FALSE(live->metrics()->isRunning());
    EXPECT_FALSE(live->weather()->isEnabled());
}

TEST_F(DockLiveServicesTest, StartServicesStartsEverything)
{
    auto [store, live] = makeLive();
    store->startServices(true);
    // Starting with personal timers resumes focus and also brings the calendar service into being,
    // though no calendar widget was configured here.
    EXPECT_FALSE(live->focus()->isSuspended());
    EXPECT_TRUE(live->hasCalendar());

    // Without personal timers focus stays as it was.
    auto [plain, plainLive] = makeLive();
    plain->startServices(false);
    // Counts the calls instead of asking for the state, so a resume that changed nothing visible
    // would be noticed too.
    EXPECT_EQ(plainLive->focus()->resumeCount(), 0);
}

TEST_F(DockLiveServicesTest, CalendarDateOnlyFeedsTheLayoutContext)
{
    auto [store, live] = makeLive();
    // Set before the start, to show that the layout context takes over the value already there and
    // doesn't wait for the next change.
    live->calendar()->setDateOnly(true); // the current value arrives at once
    store->startServices(true);
    EXPECT_TRUE(store->layoutContext().calendarDateOnly);

    store->startServices(true); // a second start keeps one subscription
    // The spy is attached after both starts, so it counts just the two switches below, off and on
    // again: two notices, one for each.
    QSignalSpy spy(store.get(), &DockStore::layoutContextChanged);
    live->calendar()->setDateOnly(false);
    EXPECT_FALSE(store->layoutContext().calendarDateOnly);
    live->calendar()->setDateOnly(true);
    EXPECT_TRUE(store->layoutContext().calendarDateOnly);
    EXPECT_EQ(spy.count(), 2);

    store->stopServices();
    live->calendar()->setDateOnly(false); // followed also while stopped
    EXPECT_FALSE(store->layoutContext().calendarDateOnly);
}

TEST_F(DockLiveServicesTest, StopServicesStopsEverything)
{
    auto [store, live] = makeLive();
    store->setConfiguration(withWidgets(store->configuration(),
                                                {WidgetKind::github, WidgetKind::cpu, WidgetKind::calendar,
                                                 WidgetKind::weather, WidgetKind::downloads, WidgetKind::tokens}));
    store->startServices(true);
    ASSERT_TRUE(live->calendar()->isActive());
    // The counts are taken as baselines after the first start. The later checks ask for one call
    // more than these, and so don't depend on how many the start itself made.
    const int calendarResumes = live->calendar()->resumeCount();
    const int weatherStarts = live->weather()->startCount();

    store->stopServices();
    EXPECT_TRUE(live->focus()->isSuspended());
    EXPECT_FALSE(live->metrics()->isRunning());
    EXPECT_FALSE(live->calendar()->isActive());
    EXPECT_FALSE(live->weather()->isEnabled());
    // The recording is told to stop once, although no recording widget is configured.
    EXPECT_EQ(live->tools()->stopRecordingCount(), 1);

    // The next start sends the calendar and weather demand afresh.
    store->startServices(true);
    // If the last demand sent were still remembered across the stop, the restart would look like
    // "no change" and neither service would be called. One more resume and one more start show
    // that it was forgotten.
    EXPECT_EQ(live->calendar()->resumeCount(), calendarResumes + 1);
    EXPECT_EQ(live->weather()->startCount(), weatherStarts + 1);
}

TEST_F(DockLiveServicesTest, StopServicesWithoutPersonalTimersLeavesFocusAlone)
{
    auto [store, live] = makeLive();
    store->startServices(false);
    store->stopServices();
    // The stop has to remember how the start was made: started without personal timers, it must
    // not suspend focus either.
    EXPECT_EQ(live->focus()->suspendCount(), 0);
    EXPECT_TRUE(live->hasWeather()); // stopping creates what it stops
}

TEST_F(DockLiveServicesTest, HiddenDockDemandsNothing)
{
    auto [store, live] = makeLive();
    store->setConfiguration(withWidgets(store->configuration(),
                                                {WidgetKind::github, WidgetKind::downloads, WidgetKind::cpu,
                                                 WidgetKind::calendar, WidgetKind::weather, WidgetKind::recording}));
    store->startServices(false);
    // A precondition: the recording widget has the meters visible while the dock shows, so that
    // their going off below means something.
    ASSERT_TRUE(live->tools()->metersVisible());

    store->setDockVisible(false);
    // Hiding the dock is followed by an explicit synchronisation, after which all four services
    // must be off although the widgets are still configured.
    store->syncServices();
    EXPECT_FALSE(live->metrics()->isRunning());
    EXPECT_FALSE(live->calendar()->isActive());
    EXPECT_FALSE(live->weather()->isEnabled());
    EXPECT_FALSE(live->tools()->metersVisible());

    // The notch's agenda keeps the calendar without any dock widget.
    store->setNotchAgendaVisible(true);
    // No synchronisation is called after the notch settings, so changing them has to make the
    // store decide again on its own.
    store->setNotchVisible(true);
    EXPECT_TRUE(live->calendar()->isActive());
}

TEST_F(DockLiveServicesTest, NotchAgendaResumesAndStopsTheCalendar)
{
    auto [store, live] = makeLive();
    // A clock needs no calendar, so whatever the calendar does below comes from the notch.
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::clock}));
    store->startServices(false);
    const int resumes = live->calendar()->resumeCount();
    const int stops = live->calendar()->stopCount();

    store->setNotchAgendaVisible(true);
    store->setNotchVisible(true);
    EXPECT_TRUE(live->calendar()->isActive());
    // Two settings changed, but the calendar is resumed just once.
    EXPECT_EQ(live->calendar()->resumeCount(), resumes + 1);
    store->syncServices(); // unchanged demand: no further call
    EXPECT_EQ(live->calendar()->resumeCount(), resumes + 1);

    // The agenda setting stays on. Hiding the notch alone must take the demand away, and with one
    // stop.
    store->setNotchVisible(false);
    EXPECT_FALSE(live->calendar()->isActive());
    EXPECT_EQ(live->calendar()->stopCount(), stops + 1);
}

TEST_F(DockLiveServicesTest, SwitchedServicesAreToldOnlyAboutChanges)
{
    auto [store, live] = makeLive();
    const DockConfiguration base =
        withWidgets(store->configuration(), {WidgetKind::downloads, WidgetKind::recording});
    store->setConfiguration(base);
    store->startServices(false);
    // The meters start visible, so a shown recording widget changes nothing.
    EXPECT_TRUE(live->tools()->metersVisible());
    // The update count is followed through the test: 0 after the start and after two idle
    // synchronisations, 1 when the recording widget goes, 2 when it comes back.
    EXPECT_EQ(live->tools()->meterUpdates(), 0);

    store->syncServices();
    store->syncServices();
    EXPECT_EQ(live->tools()->meterUpdates(), 0);

    // Replaces both widgets with a clock, so nothing shown needs the meters any more.
    store->setConfiguration(withWidgets(base, {WidgetKind::clock}));
    store->syncServices();
    EXPECT_FALSE(live->tools()->metersVisible());
    EXPECT_EQ(live->tools()->meterUpdates(), 1);

    store->setConfiguration(base);
    store->syncServices();
    EXPECT_TRUE(live->tools()->metersVisible());
    EXPECT_EQ(live->tools()->meterUpdates(), 2);
}

TEST_F(DockLiveServicesTest, MetricsRunForTheMetricKindsOnly)
{
    auto [store, live] = makeLive();
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::cpu, WidgetKind::storage,
                                                                         WidgetKind::clock, WidgetKind::github}));
    store->startServices(false);
    // Of the four widgets, cpu and storage are metrics; the clock and GitHub must not end up among
    // the sampled kinds.
    EXPECT_EQ(live->metrics()->kinds(), (QSet<WidgetKind>{WidgetKind::cpu, WidgetKind::storage}));
    EXPECT_FALSE(live->hasWeather()); // not needed, not created by a synchronisation

    // Low Power Mode reaches the metrics through the power-state notice.
    bool lowPower = false;
    live->metrics()->lowPowerMode = [&] { return lowPower; };
    // Synchronises after the power check is replaced, so the normal interval is taken with the
    // test's own answer of false.
    store->syncServices();
    const double normal = live->metrics()->interval();
    lowPower = true;
    // Changing the variable alone announces nothing. The notice makes the service ask again, and
    // its effect is waited for because it need not arrive within this call.
    notifications.post(NotificationName::powerStateChanged);
    ASSERT_TRUE(waitUntil([&] { return live->metrics()->interval() != normal; }));
    // The expected value comes from the service's own calculation for the same kinds in Low Power
    // Mode, so the test keeps holding if the intervals are tuned.
    EXPECT_DOUBLE_EQ(live->metrics()->interval(),
                     SystemMetricsService::samplingInterval(live->metrics()->kinds(), true));
}

TEST_F(DockLiveServicesTest, PreviewStoreRunsNoService)
{
    auto [store, live] = makeLive(true);
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::github, WidgetKind::cpu}));
    store->startServices(true);
    store->syncServices();
    EXPECT_FALSE(live->metrics()->isRunning());
    // The preview's start doesn't create the calendar service, whereas the start of an ordinary
    // store does.
    EXPECT_FALSE(live->hasCalendar());
}

TEST_F(DockLiveServicesTest, AnOwnerMadeAfterTheLaunchStartsAndDecidesAtOnce)
{
    auto store = makeStore();
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::cpu, WidgetKind::calendar}));
    store->startServices(true);
    // Made after the start, so it has missed the store's turn and has to catch up in its
    // constructor. As a local declared after the store, it is also destroyed before it.
    DockLiveServices live(*store);
    EXPECT_TRUE(live.metrics()->isRunning());
    EXPECT_EQ(live.metrics()->kinds(), QSet<WidgetKind>{WidgetKind::cpu});
    EXPECT_TRUE(live.calendar()->isActive());
    // The catch-up starts no personal timer: only the launch's own start does.
    EXPECT_EQ(live.focus()->resumeCount(), 0);
}
