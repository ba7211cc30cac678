// An area's services follow the store's turns, also when bound late.

#include "dock/model/DockStore.h"
#include "dock/services/DockServiceTurns.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

using namespace pierlane;

namespace {

// Writes the turns down as words in the order they arrive. The callbacks from turn() point back to
// this object, so it must stay in place and outlive the binding that uses them.
struct Recorded {
    QStringList turns;
    // Stays empty until the first synchronisation, so a test can tell "never decided" from a state
    // with everything off.
    std::optional<DockServiceState> last;

    DockServiceTurn turn()
    {
        return {[this](bool personal) { turns << (personal ? QStringLiteral("start+timers") : QStringLiteral("start")); },
                [this](const DockServiceState& state) {
                    turns << QStringLiteral("sync");
                    last = state;
                },
                [this] { turns << QStringLiteral("stop"); }};
    }
};

class DockServiceTurnsTest : public ::testing::Test {
protected:
    std::unique_ptr<DockStore> makeStore(bool preview = false)
    {
        DockStoreEnvironment environment;
        environment.defaults = &defaults;
        return std::make_unique<DockStore>(preview, folder.filePath(QStringLiteral("configuration.json")),
                                           std::move(environment));
    }

    // The folder and the defaults belong to the fixture, so they outlast the stores the tests make
    // on them.
    QTemporaryDir folder;
    MemoryUserDefaults defaults;
};

} // namespace

TEST_F(DockServiceTurnsTest, AnOwnerBoundBeforeTheLaunchFollowsEveryTurn)
{
    auto store = makeStore();
    QObject context;
    Recorded recorded;
    DockServiceTurns turns(*store, &context, recorded.turn());
    EXPECT_TRUE(recorded.turns.isEmpty()) << "nothing runs before the launch";

    store->startServices(true);
    store->setDockVisible(true);
    store->syncServices();
    store->stopServices();
    // Guards the first(), at(1) and last() calls below against a list that is too short.
    ASSERT_GE(recorded.turns.size(), 3);
    EXPECT_EQ(recorded.turns.first(), "start+timers");
    EXPECT_EQ(recorded.turns.at(1), "sync") << "the start is followed by the first decision";
    EXPECT_EQ(recorded.turns.last(), "stop");
    // Apart from one start and one stop, each turn has to be a synchronisation. With five turns,
    // for example, three must be "sync". The number isn't fixed, since the setters may cause
    // decisions too.
    EXPECT_EQ(recorded.turns.count("sync"), recorded.turns.size() - 2) << recorded.turns.join(' ').toStdString();
    ASSERT_TRUE(recorded.last);
    EXPECT_TRUE(recorded.last->dockVisible);
}

TEST_F(DockServiceTurnsTest, AnOwnerBoundAfterTheLaunchStartsAndDecidesAtOnce)
{
    auto store = makeStore();
    store->setNotchVisible(true);
    store->startServices(true);
    QObject context;
    Recorded recorded;
    DockServiceTurns turns(*store, &context, recorded.turn());
    // Plain "start", although the store was started with personal timers: a late owner catches up
    // without them. The decision follows at once and already carries the notch setting made before
    // the start.
    EXPECT_EQ(recorded.turns.join(' '), "start sync");
    ASSERT_TRUE(recorded.last);
    EXPECT_TRUE(recorded.last->notchVisible);
}

TEST_F(DockServiceTurnsTest, NoTurnReachesAnOwnerThatLetGoOrWhoseContextWentAway)
{
    auto store = makeStore();
    Recorded released;
    Recorded orphaned;
    QObject context;
    DockServiceTurns first(*store, &context, released.turn());
    // Lets go explicitly while both the context and the binding object are still alive.
    first.disconnect();
    {
        // Declared in a block of its own, so the context and the binding on it are gone before the
        // store starts.
        QObject shortLived;
        DockServiceTurns second(*store, &shortLived, orphaned.turn());
    }
    store->startServices(false);
    store->stopServices();
    EXPECT_TRUE(released.turns.isEmpty());
    EXPECT_TRUE(orphaned.turns.isEmpty());
}

TEST_F(DockServiceTurnsTest, APreviewStoreGivesNoTurn)
{
    auto store = makeStore(true);
    QObject context;
    Recorded recorded;
    // Bound before the start, so the empty list comes from the store being a preview and not from
    // a late binding.
    DockServiceTurns turns(*store, &context, recorded.turn());
    store->startServices(true);
    store->syncServices();
    store->stopServices();
    EXPECT_TRUE(recorded.turns.isEmpty());
}
