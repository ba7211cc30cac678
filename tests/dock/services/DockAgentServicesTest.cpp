// When the agents' services run: token usage while something shows usage,
// agent activity with it, for music mode's usage chip while the player plays
// and for the notch's agent chips while the companion can show them; both
// stop with the store's services. The readers and the reply connector they
// are given are the ones they use.

#include "dock/model/DockStoreTestFixture.h"
#include "dock/services/DockAgentServices.h"

#include "agents/AgentActivityService.h"
#include "agents/AgentActivityTestReader.h"
#include "agents/AgentReplyConnector.h"
#include "agents/AgentReplyService.h"
#include "agents/TokenUsageService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Lets a test change what the player reports at any moment: it assigns `played`, and the store
// finds the new value when it next asks through the callback set in SetUp().
class DockAgentServicesTest : public DockStoreFixture {
protected:
    // A titled item, playing or paused, as the store is told it.
    static DockMusicPlayback playing(bool isPlaying) { return DockMusicPlayback{true, true, isPlaying}; }

    void SetUp() override
    {
        DockStoreFixture::SetUp();
        // Captures `this` and not a copy, so the value is read afresh at each call. Changing
        // `played` notifies nobody; the store must be made to decide again, through syncServices()
        // or one of its setters.
        musicPlayback = [this] { return played; };
    }

    // Before a test assigns it, this describes a player without an item.
    DockMusicPlayback played;
};

} // namespace

TEST_F(DockAgentServicesTest, StopServicesStopsTheAgents)
{
    auto store = makeStore();
    // Takes the store by reference, so the store is declared first and outlives the agents'
    // services.
    DockAgentServices agents(*store);
    store->setConfiguration(withWidgets(store->configuration(),
                                        {WidgetKind::github, WidgetKind::cpu, WidgetKind::calendar,
                                         WidgetKind::weather, WidgetKind::downloads, WidgetKind::tokens}));
    played = playing(true);
    store->startServices(true);
    ASSERT_TRUE(agents.tokenUsage()->isActive());
    ASSERT_TRUE(agents.agentActivity()->isActive());
    // Taken after the start, because starting may already have raised the count. The comparison
    // below then shows that stopping itself cancelled something, beyond clearing the active flag.
    const int tokenCancels = agents.tokenUsage()->cancelCount();

    store->stopServices();
    EXPECT_FALSE(agents.tokenUsage()->isActive());
    EXPECT_GT(agents.tokenUsage()->cancelCount(), tokenCancels);
    EXPECT_FALSE(agents.agentActivity()->isActive());
}

TEST_F(DockAgentServicesTest, OnlyRenderedWidgetsCount)
{
    auto store = makeStore();
    DockAgentServices agents(*store);
    // Index 0 is the clock and index 1 the tokens widget; the rendered set below keeps index 0
    // alone.
    const DockConfiguration live = withWidgets(store->configuration(), {WidgetKind::clock, WidgetKind::tokens});
    store->setConfiguration(live);
    store->startServices(false);
    EXPECT_TRUE(agents.tokenUsage()->isActive()); // all rendered while nothing was recorded

    store->setRenderedWidgetIDs(QSet<QUuid>{live.widgets[0].id}); // the tokens widget overflowed
    store->syncServices();
    EXPECT_FALSE(agents.tokenUsage()->isActive());
    EXPECT_FALSE(agents.agentActivity()->isActive());

    store->setNotchUsageVisible(true); // shown in a hidden notch: no
    store->syncServices();
    EXPECT_FALSE(agents.tokenUsage()->isActive());
    // Usage in the notch needs both flags. The setter makes the decision itself: the services are
    // expected to run without a further syncServices().
    store->setNotchVisible(true);
    EXPECT_TRUE(agents.tokenUsage()->isActive());
    EXPECT_TRUE(agents.agentActivity()->isActive());
}

// Holds are kept by id and not counted. The same holder holds twice and releases once, and that
// one release ends the hold; a release from an id that holds nothing changes nothing in between.
TEST_F(DockAgentServicesTest, UsageHoldsSwitchTokenUsage)
{
    auto store = makeStore();
    DockAgentServices agents(*store);
    store->startServices(false);
    const QUuid holder = QUuid::createUuid();
    store->holdUsageVisibility(holder, true);
    EXPECT_TRUE(agents.tokenUsage()->isActive());
    store->holdUsageVisibility(holder, true);
    store->holdUsageVisibility(QUuid::createUuid(), false);
    EXPECT_TRUE(agents.tokenUsage()->isActive());
    store->holdUsageVisibility(holder, false);
    EXPECT_FALSE(agents.tokenUsage()->isActive());
}

TEST_F(DockAgentServicesTest, MusicWithTokenUsageRunsAgentsOnlyWhilePlaying)
{
    auto store = makeStore();
    DockAgentServices agents(*store);
    // No tokens widget is in the dock, so whatever runs here was started by music mode.
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::music}));
    store->startServices(false);
    store->setMusicModeTokenUsage(true);
    store->setMusicMode(true);
    EXPECT_FALSE(agents.agentActivity()->isActive()); // no item

    played = playing(true);
    store->syncServices();
    EXPECT_TRUE(agents.agentActivity()->isActive());
    // The usage chip of music mode needs agent activity alone, so token usage stays off.
    EXPECT_FALSE(agents.tokenUsage()->isActive());

    played = playing(false);
    store->syncServices();
    EXPECT_FALSE(agents.agentActivity()->isActive());

    // No syncServices() follows this assignment. The setter below that turns the chip back on must
    // therefore ask for the playback again, or it would still act on the paused item.
    played = playing(true);
    store->setMusicModeTokenUsage(false);
    EXPECT_FALSE(agents.agentActivity()->isActive());
    store->setMusicModeTokenUsage(true);
    EXPECT_TRUE(agents.agentActivity()->isActive());
    // The item is still playing and the chip still on, so it is the hidden dock that ends the
    // activity.
    store->setDockVisible(false);
    store->syncServices();
    EXPECT_FALSE(agents.agentActivity()->isActive());
}

TEST_F(DockAgentServicesTest, CompactAgentChipsNeedTheCompanion)
{
    auto store = makeStore();
    DockAgentServices agents(*store);
    // A clock shows no usage, so the widgets give no reason to run either service.
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::clock}));
    store->startServices(false);
    store->setCompactAgentsVisible(true);
    store->syncServices();
    EXPECT_FALSE(agents.agentActivity()->isActive()); // notch hidden
    store->setNotchVisible(true);
    // Making the notch visible is enough to start the activity, with no syncServices() in between.
    EXPECT_TRUE(agents.agentActivity()->isActive());
    EXPECT_FALSE(agents.tokenUsage()->isActive());
}

// The usual order is reversed: the store is already running when the agents' services are built,
// so their constructor must act on the current state and not wait for the next change.
TEST_F(DockAgentServicesTest, AnOwnerMadeAfterTheLaunchDecidesAtOnce)
{
    auto store = makeStore();
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::tokens}));
    store->startServices(false);
    DockAgentServices agents(*store);
    EXPECT_TRUE(agents.tokenUsage()->isActive());
    EXPECT_TRUE(agents.agentActivity()->isActive());
}

// The same tokens widget starts both services in the test above; here it must not, neither at the
// start nor at a later sync.
TEST_F(DockAgentServicesTest, PreviewStoreRunsNoAgentService)
{
    auto store = makeStore(true);
    DockAgentServices agents(*store);
    store->setConfiguration(withWidgets(store->configuration(), {WidgetKind::tokens}));
    store->startServices(true);
    store->syncServices();
    EXPECT_FALSE(agents.tokenUsage()->isActive());
    EXPECT_FALSE(agents.agentActivity()->isActive());
}

TEST_F(DockAgentServicesTest, AgentActivityReadsTheReaderItIsGivenWhileAPaneIsShown)
{
    AgentActivitySession session;
    session.id = QStringLiteral("row");
    session.provider = TokenUsageProvider::claude;
    session.status = AgentActivityStatus::running;
    AgentActivitySnapshot read;
    read.sessions = {session};
    // A fixed time makes the snapshot comparisons below exact.
    read.checkedAt = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);
    const auto reader = std::make_shared<agentActivityTest::ScriptedActivityReader>();
    reader->answer({read});

    DockStore store(false, documentPath(), environment());
    DockAgentServices::Environment given;
    given.agentActivityReader = reader;
    DockAgentServices agents(store, given);
    store.startServices(false);
    EXPECT_FALSE(agents.agentActivity()->isActive());
    // Building and starting the services must not touch the reader while nothing shows usage.
    EXPECT_EQ(reader->polls(), 0);

    const QUuid pane = QUuid::createUuid();
    store.holdUsageVisibility(pane, true);
    ASSERT_TRUE(agents.agentActivity()->isActive());
    QElapsedTimer timer;
    timer.start();
    // The answer arrives through the event loop, so events have to be processed for loading() to
    // end. The limit of 5 seconds keeps a lost answer from hanging the test.
    while (agents.agentActivity()->loading() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(reader->polls(), 1);
    EXPECT_EQ(agents.agentActivity()->snapshot(), read);

    store.holdUsageVisibility(pane, false);
    EXPECT_FALSE(agents.agentActivity()->isActive());
    // Hiding the pane stops the polling but keeps the last snapshot, so a pane shown again has
    // something to display at once.
    EXPECT_EQ(agents.agentActivity()->snapshot(), read);
}

TEST_F(DockAgentServicesTest, AgentRepliesGoThroughTheConnectorItIsGivenWhichRestoresOnceWhenAPaneFirstShows)
{
    // Counts the calls to restore() and otherwise reports no connection and offers no transport,
    // so no reply can leave through it.
    class CountingConnector final : public AgentReplyConnector {
    public:
        bool isConnected() const override { return false; }
        std::shared_ptr<AgentReplyTransport> transport(const AgentReplyDestination&) override { return nullptr; }
        void restore() override { ++restores; }
        int restores = 0;
    };
    // Processes events for a full 200 ms. The checks that nothing was restored, or nothing more,
    // have no condition to wait for, so they need a fixed span in which a late call could show
    // itself.
    const auto settle = [] {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };

    // Without one (as every owner a test builds), no session takes a reply.
    {
        // The inner scope destroys this store and its services before the next store opens the
        // same document path.
        DockStore store(false, documentPath(), environment());
        DockAgentServices agents(store);
        EXPECT_EQ(agents.agentActivity()->replies()->t3(), nullptr);
    }

    const auto reader = std::make_shared<agentActivityTest::ScriptedActivityReader>();
    reader->answer({AgentActivitySnapshot{}});
    const auto connector = std::make_shared<CountingConnector>();
    DockStore store(false, documentPath(), environment());
    DockAgentServices::Environment given;
    given.agentActivityReader = reader;
    given.agentReplyConnector = connector;
    DockAgentServices agents(store, given);
    store.startServices(false);
    // Compares addresses: the services must use this very connector, whose count the test reads.
    EXPECT_EQ(agents.agentActivity()->replies()->t3(), connector.get());
    settle();
    EXPECT_EQ(connector->restores, 0) << "restored before any pane showed agent activity";

    const QUuid pane = QUuid::createUuid();
    store.holdUsageVisibility(pane, true);
    settle();
    EXPECT_EQ(connector->restores, 1);
    // Hidden and shown again: the count has to stay at 1, so the restore belongs to the first
    // showing and not to each start of the activity.
    store.holdUsageVisibility(pane, false);
    store.holdUsageVisibility(pane, true);
    settle();
    EXPECT_EQ(connector->restores, 1) << "restored again when the pane came back";
    store.holdUsageVisibility(pane, false);
}
