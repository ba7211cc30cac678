/*
 * Checks the service that polls an activity reader while it is active and publishes loading,
 * snapshot, error message and selection. The fixture joins a scripted reader, which can hold its
 * answers back, with a manual clock, so a test decides when a tick comes and when a read ends.
 * Activation starts a read at once and then one per interval; the answer is applied when the event
 * loop runs, so tests advance the clock, process events and then settle. Later tests cover the
 * service over the real combined reader and the reply service alone.
 */
#include "agents/AgentActivityService.h"

#include "agents/AgentActivityTestReader.h"
#include "agents/AgentBotAvatarCache.h"
#include "agents/AgentReplyService.h"
#include "agents/CombinedAgentActivityReader.h"
#include "agents/TokenUsageTestClock.h"
#include "platform/memory/MemoryReadOnlyDatabases.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pierlane;
using namespace pierlane::agentActivityTest;
using tokenUsageTest::ManualClock;
using tokenUsageTest::utc;

namespace {

// Check time and last event share one date, and the session id is derived from `id`, so two rows
// made with different ids differ in both.
AgentActivitySession activityRow(const char* id, AgentActivityStatus status, const QDateTime& lastEventAt)
{
    AgentActivitySession s;
    s.id = QString::fromLatin1(id);
    s.provider = TokenUsageProvider::codex;
    s.sessionID = QStringLiteral("sess-") + QString::fromLatin1(id);
    s.status = status;
    s.lastEventAt = lastEventAt;
    s.checkedAt = lastEventAt;
    return s;
}

AgentActivitySnapshot activityRead(std::vector<AgentActivitySession> sessions, const QDateTime& checkedAt)
{
    AgentActivitySnapshot snapshot;
    snapshot.sessions = std::move(sessions);
    snapshot.checkedAt = checkedAt;
    return snapshot;
}

// The reader, the clock and the restore counter belong to the fixture and outlive a service, so
// their counts run on when a test calls make() again. Such tests compare with a count taken
// beforehand.
class ActivityServiceFixture : public ::testing::Test {
public:
    // The members have their initial values before this body runs, so make() can already use the
    // reader, the avatars and the clock.
    ActivityServiceFixture() { make(AgentActivityService::defaultPollingInterval); }

    ~ActivityServiceFixture() override
    {
        // Ends the holding before the service goes, for tests that finish with the reader still
        // set to hold.
        m_reader->stopHolding();
        m_service.reset();
    }

    void make(double interval)
    {
        // The old service is destroyed first, so that two services do not share the reader and the
        // clock even for a moment.
        m_service.reset();
        auto replies = std::make_unique<AgentReplyService>(false, [this] { ++m_restores; });
        m_service = std::make_unique<AgentActivityService>(m_reader, m_avatars, interval, std::move(replies), m_clock);
    }

    // Runs the event loop until no read is in flight.
    void settle()
    {
        // The loop body runs at least once, so queued events are handled even when nothing is
        // loading yet. The real-time limit of 5 seconds turns a read that does not end into a
        // failed check instead of a hanging test.
        QElapsedTimer timer;
        timer.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } while (m_service->loading() && timer.elapsed() < 5000);
        QCoreApplication::processEvents();
        EXPECT_FALSE(m_service->loading());
    }
    // Moves the clock, lets its tick run and the read it starts end.
    void tick(double seconds)
    {
        // Advancing only makes the sleep due; the tick itself runs in the event loop. Without the
        // pass in between, settle() could look at `loading` before the read has begun.
        m_clock->advance(seconds);
        QCoreApplication::processEvents();
        settle();
    }
    // Lets a held read go and runs the event loop that applies or drops it.
    void releaseAndDrain()
    {
        m_reader->release();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

protected:
    std::shared_ptr<ManualClock> m_clock = std::make_shared<ManualClock>();
    std::shared_ptr<ScriptedActivityReader> m_reader = std::make_shared<ScriptedActivityReader>();
    AgentBotAvatarCache m_avatars;
    int m_restores = 0;
    std::unique_ptr<AgentActivityService> m_service;
};

const QDateTime serviceReadAt = utc("2026-03-01T12:00:00Z");

} // namespace

TEST_F(ActivityServiceFixture, StartsInactiveWithNothingRead)
{
    EXPECT_FALSE(m_service->isActive());
    EXPECT_FALSE(m_service->loading());
    EXPECT_EQ(m_service->snapshot(), AgentActivitySnapshot{});
    EXPECT_FALSE(m_service->snapshot().checkedAt);
    EXPECT_EQ(m_service->errorMessage(), std::nullopt);
    EXPECT_EQ(m_service->selectedSessionID(), std::nullopt);
    EXPECT_NE(m_service->replies(), nullptr);
    EXPECT_EQ(m_service->avatars(), &m_avatars);
    // Gives work that the constructor might have queued its chance to run; without this the zeros
    // below would prove little.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_reader->polls(), 0);
    EXPECT_EQ(m_restores, 0);
}

TEST_F(ActivityServiceFixture, ActivationReadsAtOnceThenEveryThreeSeconds)
{
    const AgentActivitySnapshot first = activityRead({activityRow("a", AgentActivityStatus::running, serviceReadAt)}, serviceReadAt);
    m_reader->answer({first});
    QSignalSpy loading(m_service.get(), &AgentActivityService::loadingChanged);
    m_service->setActive(true);
    EXPECT_TRUE(m_service->isActive());
    // Loading is set within setActive itself, before any event is processed.
    EXPECT_TRUE(m_service->loading());
    settle();
    EXPECT_EQ(m_reader->polls(), 1);
    EXPECT_EQ(m_service->snapshot(), first);
    // One change to true and one back to false.
    EXPECT_EQ(loading.count(), 2);

    struct Step {
        double advance;
        int polls;
    };
    // The advances add up to 2.9, 3.0, 5.0, 6.0 and 9.0 seconds, so reads come exactly at 3, 6 and
    // 9, after the one at activation.
    const Step steps[] = {{2.9, 1}, {0.1, 2}, {2.0, 2}, {1.0, 3}, {3.0, 4}};
    for (const Step& step : steps) {
        tick(step.advance);
        EXPECT_EQ(m_reader->polls(), step.polls);
    }

    // Asking again while active starts neither a second loop nor a read.
    m_service->setActive(true);
    settle();
    EXPECT_EQ(m_reader->polls(), 4);
    // One sleep means one polling loop; a second loop would leave two and double the reads from
    // here on.
    EXPECT_EQ(m_clock->pendingSleeps(), 1u);
    tick(3);
    EXPECT_EQ(m_reader->polls(), 5);
}

TEST_F(ActivityServiceFixture, OneReadInFlightTicksAndRefreshesMeetingItAreDropped)
{
    m_reader->hold();
    m_service->setActive(true);
    // No event has been processed yet, so the reader was asked directly from setActive.
    ASSERT_EQ(m_reader->polls(), 1);
    // Three ticks and three refreshes meet the held read. All six are dropped, not saved up, so
    // the count is still 1 after the release.
    for (int i = 0; i < 3; ++i) {
        m_clock->advance(3);
        QCoreApplication::processEvents();
        m_service->refresh();
    }
    EXPECT_TRUE(m_service->loading());
    m_reader->release();
    settle();
    EXPECT_EQ(m_reader->polls(), 1);
    EXPECT_EQ(m_reader->mostHeld(), 1);

    // Nothing was queued: the next read comes with the next tick.
    m_reader->stopHolding();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_reader->polls(), 1);
    // Dropping the ticks did not end the loop: it went on sleeping, and the next interval brings a
    // read again.
    tick(3);
    EXPECT_EQ(m_reader->polls(), 2);
    m_service->refresh();
    settle();
    EXPECT_EQ(m_reader->polls(), 3);
}

TEST_F(ActivityServiceFixture, RefreshWhileInactiveDoesNothing)
{
    // A refresh that started and ended a read would leave `loading` false again; the signal count
    // would still show it.
    QSignalSpy loading(m_service.get(), &AgentActivityService::loadingChanged);
    m_service->refresh();
    EXPECT_FALSE(m_service->loading());
    QCoreApplication::processEvents();
    EXPECT_EQ(m_reader->polls(), 0);
    EXPECT_EQ(loading.count(), 0);
}

TEST_F(ActivityServiceFixture, AReadEndingAfterDeactivationChangesNothing)
{
    struct Case {
        const char* name;
        AgentActivitySnapshotResult late;
    };
    const std::vector<Case> cases{
        {"a late snapshot", activityRead({activityRow("a", AgentActivityStatus::waiting, serviceReadAt)}, serviceReadAt)},
        {"a late failure", AgentActivityPollFailure::read(AgentActivityReadError::invalidSource)},
    };
    const AgentActivitySnapshot shown =
        activityRead({activityRow("shown", AgentActivityStatus::finished, serviceReadAt)}, serviceReadAt.addSecs(-3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(3);
        // Earlier cases have polled the same reader, so the expected count is relative: one read
        // at activation and one at the tick make `pollsBefore + 2`.
        const int pollsBefore = m_reader->polls();
        // Undoes the hold of the previous case; otherwise the first read of this one would not
        // end.
        m_reader->stopHolding();
        m_reader->answer({shown});
        m_service->setActive(true);
        settle();
        ASSERT_EQ(m_service->snapshot(), shown);

        m_reader->answer({c.late});
        m_reader->hold();
        m_clock->advance(3);
        QCoreApplication::processEvents();
        ASSERT_EQ(m_reader->polls(), pollsBefore + 2);
        EXPECT_TRUE(m_service->loading());

        m_service->setActive(false);
        // Switching off clears `loading` at once, without waiting for the reader, which still
        // holds its read.
        EXPECT_FALSE(m_service->loading());
        const int answeredLate = m_reader->answeredAfterCancel();
        // The spies are made after the deactivation, so they count only what the late answer
        // causes and not the change of `loading` just above.
        QSignalSpy snapshots(m_service.get(), &AgentActivityService::snapshotChanged);
        QSignalSpy errors(m_service.get(), &AgentActivityService::errorMessageChanged);
        QSignalSpy loading(m_service.get(), &AgentActivityService::loadingChanged);
        releaseAndDrain();
        // Proves that the reader did answer despite the cancellation. Without this the unchanged
        // state below could simply mean that no answer was given.
        EXPECT_EQ(m_reader->answeredAfterCancel(), answeredLate + 1);
        EXPECT_EQ(m_service->snapshot(), shown);
        EXPECT_EQ(m_service->errorMessage(), std::nullopt);
        EXPECT_FALSE(m_service->loading());
        EXPECT_EQ(snapshots.count(), 0);
        EXPECT_EQ(errors.count(), 0);
        EXPECT_EQ(loading.count(), 0);
        // Deactivation also ended the loop's sleep, so no tick is left to come.
        EXPECT_EQ(m_clock->pendingSleeps(), 0u);
    }
}

TEST_F(ActivityServiceFixture, SwitchingOffAndOnDropsTheOldReadAndReadsAtOnce)
{
    const AgentActivitySnapshot old = activityRead({activityRow("old", AgentActivityStatus::running, serviceReadAt)}, serviceReadAt);
    const AgentActivitySnapshot fresh =
        activityRead({activityRow("new", AgentActivityStatus::running, serviceReadAt.addSecs(1))}, serviceReadAt.addSecs(1));
    m_reader->answer({old, fresh});
    m_reader->hold();
    m_service->setActive(true);
    ASSERT_EQ(m_reader->polls(), 1);
    // The first read is still held here. Its cancellation is what allows a second read beside it,
    // where a refresh would have been dropped.
    m_service->setActive(false);
    m_service->setActive(true);
    // The new activation reads at once, while the old read has not ended.
    EXPECT_TRUE(m_service->loading());
    EXPECT_EQ(m_reader->polls(), 2);
    std::vector<AgentActivitySnapshot> published;
    // Stores the snapshot at each signal, because a brief appearance of the old one would not show
    // in the final state. The service as context object ends the connection with it.
    QObject::connect(m_service.get(), &AgentActivityService::snapshotChanged, m_service.get(),
                     [&] { published.push_back(m_service->snapshot()); });
    // Lets both held reads go, the old one included; only the second may be published.
    m_reader->release(2);
    settle();
    EXPECT_EQ(m_reader->polls(), 2);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0], fresh);
    EXPECT_EQ(m_service->snapshot(), fresh);
}

TEST_F(ActivityServiceFixture, AFailedReadKeepsTheSessionsMarkedAndTheNextGoodReadClearsTheMessage)
{
    struct Case {
        const char* name;
        AgentActivityPollFailure failure;
        const char* message;
    };
    // Only `invalidSource` has a text of its own. Everything else gets the general one, including
    // a cancellation that comes while the service is active and has asked for none.
    const std::vector<Case> cases{
        {"not a log", AgentActivityPollFailure::read(AgentActivityReadError::invalidSource),
         "Agent activity requires a regular local JSONL session log."},
        {"logs unavailable", AgentActivityPollFailure::read(AgentActivityReadError::unavailable),
         "Agent logs unavailable. Check local file access."},
        {"any other failure", AgentActivityPollFailure{}, "Agent logs unavailable. Check local file access."},
        {"a cancellation it did not ask for", AgentActivityPollFailure::cancellation(),
         "Agent logs unavailable. Check local file access."},
    };
    AgentActivitySnapshot first = activityRead({activityRow("a", AgentActivityStatus::running, serviceReadAt),
                                                activityRow("b", AgentActivityStatus::finished, serviceReadAt.addSecs(-60))},
                                               serviceReadAt);
    // Set so that the comparison after the failure covers these two fields as well: they must stay
    // as the last good read left them.
    first.discoveryLimited = true;
    first.unavailableSources = 1;
    const AgentActivitySnapshot later =
        activityRead({activityRow("c", AgentActivityStatus::finished, serviceReadAt.addSecs(6))}, serviceReadAt.addSecs(6));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(3);
        m_reader->answer({first, c.failure, later});
        m_service->setActive(true);
        settle();
        ASSERT_EQ(m_service->snapshot(), first);

        tick(3);
        EXPECT_EQ(m_service->errorMessage(), QString::fromUtf8(c.message));
        // A failure changes nothing but the mark on each row. Rows, their order and the snapshot's
        // `checkedAt` remain those of the last good read.
        AgentActivitySnapshot marked = first;
        for (AgentActivitySession& session : marked.sessions)
            session.sourceUnavailable = true;
        EXPECT_EQ(m_service->snapshot(), marked);

        tick(3);
        EXPECT_EQ(m_service->errorMessage(), std::nullopt);
        EXPECT_EQ(m_service->snapshot(), later);
    }
}

TEST_F(ActivityServiceFixture, AWaitWithoutALoggedStartKeepsTheDateOfTheFirstReadThatSawIt)
{
    // Five reads of one waiting row whose own date stays the same, while `checkedAt` moves on by 3
    // seconds. The rows carry no start of the wait, so the service has to supply it.
    std::deque<AgentActivitySnapshotResult> reads;
    for (int i = 0; i < 5; ++i) {
        const QDateTime at = serviceReadAt.addSecs(3 * i);
        reads.push_back(activityRead({activityRow("w", AgentActivityStatus::waiting, serviceReadAt)}, at));
    }
    m_reader->answer(reads);
    m_service->setActive(true);
    settle();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(m_service->snapshot().sessions.size(), 1u);
        // At i = 4 the read dates from 12 seconds later, yet the wait still starts at
        // `serviceReadAt`. A date taken from each new read would keep resetting the waiting time.
        EXPECT_EQ(m_service->snapshot().sessions[0].waitingSince, serviceReadAt);
        EXPECT_TRUE(m_service->snapshot().sessions[0].waitingTimeIsObserved);
        EXPECT_EQ(m_service->snapshot().checkedAt, serviceReadAt.addSecs(3 * i));
        tick(3);
    }
}

TEST_F(ActivityServiceFixture, APollingIntervalIsAtLeastATenthOfASecond)
{
    struct Case {
        double given;
        double used;
    };
    // Values below 0.1 are raised to 0.1, zero and negative ones included; 0.1 itself and larger
    // values pass unchanged.
    const Case cases[] = {{0.05, 0.1}, {0, 0.1}, {-2, 0.1}, {0.1, 0.1}, {0.25, 0.25}, {3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        make(c.given);
        EXPECT_DOUBLE_EQ(m_service->pollingInterval(), c.used);
    }
    make(0.05);
    const int before = m_reader->polls();
    m_service->setActive(true);
    settle();
    // Half of the raised interval: had the given 0.05 been used, a second read would come here and
    // not at the next step.
    tick(0.05);
    EXPECT_EQ(m_reader->polls(), before + 1);
    tick(0.05);
    EXPECT_EQ(m_reader->polls(), before + 2);
}

TEST_F(ActivityServiceFixture, TheSelectedSessionStaysWhateverIsRead)
{
    QSignalSpy selected(m_service.get(), &AgentActivityService::selectedSessionIDChanged);
    // Set before anything is read, so the selection is not checked against the sessions in the
    // snapshot. Setting the same value again emits no signal.
    m_service->setSelectedSessionID(QStringLiteral("a"));
    m_service->setSelectedSessionID(QStringLiteral("a"));
    EXPECT_EQ(selected.count(), 1);

    m_reader->answer({activityRead({activityRow("a", AgentActivityStatus::running, serviceReadAt)}, serviceReadAt),
                      activityRead({activityRow("b", AgentActivityStatus::running, serviceReadAt)}, serviceReadAt.addSecs(3)),
                      AgentActivityPollFailure{}});
    m_service->setActive(true);
    settle();
    EXPECT_EQ(m_service->selectedSessionID(), QStringLiteral("a"));
    tick(3); // "a" is gone
    EXPECT_EQ(m_service->snapshot().sessions.at(0).id, QStringLiteral("b"));
    EXPECT_EQ(m_service->selectedSessionID(), QStringLiteral("a"));
    tick(3); // a failure
    EXPECT_EQ(m_service->selectedSessionID(), QStringLiteral("a"));
    m_service->setActive(false);
    EXPECT_EQ(m_service->selectedSessionID(), QStringLiteral("a"));
    // Still the one signal from the start: neither a read without "a", nor a failure, nor
    // switching off has touched the selection even briefly.
    EXPECT_EQ(selected.count(), 1);

    m_service->setSelectedSessionID(std::nullopt);
    EXPECT_EQ(m_service->selectedSessionID(), std::nullopt);
    EXPECT_EQ(selected.count(), 2);
}

TEST_F(ActivityServiceFixture, TheSnapshotSurvivesSwitchingOffAndOn)
{
    const AgentActivitySnapshot shown = activityRead({activityRow("a", AgentActivityStatus::running, serviceReadAt)}, serviceReadAt);
    // The second read fails, so both the marked row and the message are there to be kept when the
    // service is switched off.
    m_reader->answer({shown, AgentActivityPollFailure{}});
    m_service->setActive(true);
    settle();
    tick(3);
    ASSERT_TRUE(m_service->errorMessage());
    m_service->setActive(false);
    EXPECT_EQ(m_service->errorMessage(), QStringLiteral("Agent logs unavailable. Check local file access."));
    ASSERT_EQ(m_service->snapshot().sessions.size(), 1u);
    EXPECT_TRUE(m_service->snapshot().sessions[0].sourceUnavailable);
    // Ten intervals pass while inactive. The count stays at the 2 reads made before.
    tick(30);
    EXPECT_EQ(m_reader->polls(), 2);
}

TEST_F(ActivityServiceFixture, OnlyTheFirstActivationAsksToRestoreTheHostConnection)
{
    m_service->setActive(true);
    EXPECT_EQ(m_restores, 0); // asked on a later turn of the event loop
    settle();
    EXPECT_EQ(m_restores, 1);
    // Further activations read again but do not ask again, so the count must hold through three
    // rounds.
    for (int i = 0; i < 3; ++i) {
        m_service->setActive(false);
        m_service->setActive(true);
        settle();
    }
    EXPECT_EQ(m_restores, 1);
}

TEST_F(ActivityServiceFixture, DestroyingTheServiceStopsTheReadInFlight)
{
    m_reader->hold();
    m_service->setActive(true);
    ASSERT_EQ(m_reader->polls(), 1);
    // The destructor has to cancel the held read and end the loop's sleep. The fixture's own reset
    // at the end then finds an empty pointer and does nothing.
    m_service.reset();
    EXPECT_EQ(m_clock->pendingSleeps(), 0u);
    // A reader that answers all the same reaches nothing.
    m_reader->release();
    // The reader counts its answer as given after a cancellation, which shows that the service set
    // the flag on its way out.
    EXPECT_EQ(m_reader->answeredAfterCancel(), 1);
    // Delivers whatever the answer may have queued; it must not reach the destroyed service.
    QCoreApplication::processEvents();
}

TEST_F(ActivityServiceFixture, OverTheSystemsReaderEachReadSetsLoadingAtItsStartAndClearsItWithItsOneAnswer)
{
    // The logs and the agent host are read in one job on one worker: the
    // service still sees one read, in flight from its start until its answer
    // is applied, and the ticks that meet it are dropped.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::shared_ptr<AgentActivityReading> reader =
        CombinedAgentActivityReader::forHome(home.path(), {}, std::make_shared<MemoryReadOnlyDatabases>());
    // A second service on the fixture's clock. The fixture's own one stays inactive, so the ticks
    // here move this one alone. It is declared after `home` and therefore destroyed before the
    // folder is removed.
    AgentActivityService service(reader, m_avatars, AgentActivityService::defaultPollingInterval,
                                 std::make_unique<AgentReplyService>(false, [] {}), m_clock);
    // Records each value in turn, so a read counts as exactly {true, false}; a second read or a
    // repeated change would lengthen the list.
    std::vector<bool> seen;
    QObject::connect(&service, &AgentActivityService::loadingChanged, [&] { seen.push_back(service.loading()); });
    // Unlike the fixture's settle(), this does not loop when nothing is loading, and it makes one
    // last pass in either case.
    const auto settled = [&] {
        QElapsedTimer timer;
        timer.start();
        while (service.loading() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    };

    struct Step {
        const char* name;
        double advance; // seconds on the clock before the step; below 0: activate
        std::vector<bool> loading;
    };
    // The clock stands at 0, 2.5, 3.0 and 6.0 seconds after activation, so the second step falls
    // short of the tick and records nothing. That step does not refresh either, because a refresh
    // with no read in flight would start one.
    const Step steps[] = {
        {"activation reads at once", -1, {true, false}},
        {"too early for a tick", 2.5, {}},
        {"the tick", 0.5, {true, false}},
        {"the next tick", 3, {true, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        seen.clear();
        if (step.advance < 0) {
            service.setActive(true);
        } else {
            m_clock->advance(step.advance);
            QCoreApplication::processEvents();
        }
        // A refresh while the read is in flight is dropped.
        if (service.loading())
            service.refresh();
        settled();
        EXPECT_EQ(seen, step.loading);
        EXPECT_FALSE(service.loading());
        // A home folder without any logs is not a failure: there is no message, the list is empty,
        // and `checkedAt` shows that a read was applied.
        EXPECT_EQ(service.errorMessage(), std::nullopt);
        EXPECT_TRUE(service.snapshot().sessions.empty());
        EXPECT_TRUE(service.snapshot().checkedAt);
    }
    // `seen` is declared after the service and destroyed before it, while the connected lambda
    // still refers to it. Switching off here leaves the service inactive by then.
    service.setActive(false);
}

TEST(AgentReplyService, RestoresTheConnectionOnItsFirstCallOnly)
{
    int restores = 0;
    AgentReplyService replies(false, [&] { ++restores; });
    replies.restoreConnectionIfNeeded();
    // The call only schedules the restore; the callback runs in a later turn of the event loop.
    EXPECT_EQ(restores, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(restores, 1);
    replies.restoreConnectionIfNeeded();
    replies.restoreConnectionIfNeeded();
    QCoreApplication::processEvents();
    EXPECT_EQ(restores, 1);

    // Built without a restore callback, so the call has nothing to run and must pass without
    // effect.
    AgentReplyService nothingToRestore;
    nothingToRestore.restoreConnectionIfNeeded();
    QCoreApplication::processEvents();
    EXPECT_FALSE(nothingToRestore.restoresT3());
}
