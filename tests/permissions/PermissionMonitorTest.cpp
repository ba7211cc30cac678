#include "platform/ScreenCapturePermission.h"
#include "platform/PermissionSettingsHandoff.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/AppNotifications.h"
#include "platform/Workspace.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemoryScreenCapture.h"
#include "platform/memory/MemoryWorkspace.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;
using Status = PermissionProvider::Status;

namespace {

// A provider whose reads can be held at their first call, so that a read
// stays in flight for as long as a test needs.
class GatedProvider : public MemoryPermissionProvider {
public:
    bool windowAccess() override
    {
        enteredOn = QThread::currentThread();
        ++entered;
        if (held) {
            ++waiting;
            gate.acquire();
            --waiting;
        }
        return MemoryPermissionProvider::windowAccess();
    }
    Status notifications() override
    {
        const Status status = MemoryPermissionProvider::notifications();
        ++finished; // the last call of a read
        return status;
    }

    void hold() { held = true; }
    // Lets `reads` held reads go on.
    void release(int reads = 1) { gate.release(reads); }
    // Lets every read through from now on.
    void open()
    {
        held = false;
        gate.release(1000);
    }

    std::atomic<int> entered{0};
    std::atomic<int> finished{0};
    // The reads held at the gate right now, and the thread of the last read
    // that began.
    std::atomic<int> waiting{0};
    std::atomic<QThread*> enteredOn{nullptr};

private:
    std::atomic<bool> held{false};
    QSemaphore gate;
};

// A screen-recording checker whose preflight answers at once with what the
// test set, or holds it while `holding` is set.
struct ScreenCheck {
    AppNotifications notifications;
    bool preflight = false;
    bool holding = false;
    int preflights = 0;
    std::vector<std::function<void(bool)>> held;
    PermissionSettingsHandoff handoff;
    std::shared_ptr<ScreenCapturePermission> checker = std::make_shared<ScreenCapturePermission>(
        handoff, notifications, [this](std::function<void(bool)> answer) {
            ++preflights;
            if (holding)
                held.push_back(std::move(answer));
            else
                answer(preflight);
        },
        [](std::function<void(std::optional<ScreenCaptureError>)> done) { done(std::nullopt); });
};

// The threads a fake was asked on, in order; asked from any thread.
class ThreadLog {
public:
    void note()
    {
        QMutexLocker lock(&m_mutex);
        m_threads.push_back(QThread::currentThread());
    }
    std::vector<QThread*> asked()
    {
        QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    QMutex m_mutex;
    std::vector<QThread*> m_threads;
};

// A screen and a provider that note the threads they are asked on.
class ThreadNotingScreen : public MemoryScreenCapture, public ThreadLog {
public:
    bool preflight() override
    {
        note();
        return MemoryScreenCapture::preflight();
    }
};

class ThreadNotingProvider : public MemoryPermissionProvider, public ThreadLog {
public:
    bool windowAccess() override
    {
        note();
        return MemoryPermissionProvider::windowAccess();
    }
};

class MonitorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&notifications, &AppNotifications::posted, &listener,
                         [this](const QString& name, const QVariant& object) {
                             if (name == QStringLiteral("PierLane.permissionsChanged"))
                                 notices.push_back(object.value<PermissionSnapshot>());
                         });
    }
    void TearDown() override
    {
        // No worker may be left waiting at the gate when the monitor goes.
        provider->open();
    }

    // The monitor lives in the fixture: it goes only after TearDown() has let
    // any held read finish, even when a test stopped early.
    PermissionMonitor* makeMonitor(bool preview = false)
    {
        monitorHolder = std::make_unique<PermissionMonitor>(screen.handoff, notifications, preview, provider,
                                                            screen.checker, &workspace);
        snapshotSpy = std::make_unique<QSignalSpy>(monitorHolder.get(), &PermissionMonitor::snapshotChanged);
        return monitorHolder.get();
    }

    // Waits for the read in flight (and any queued behind it) to end.
    static bool settled(const PermissionMonitor& monitor)
    {
        return waitUntil([&] { return !monitor.isReading(); });
    }

    AppNotifications notifications;
    std::shared_ptr<GatedProvider> provider = std::make_shared<GatedProvider>();
    ScreenCheck screen;
    QObject listener;
    std::vector<PermissionSnapshot> notices;
    std::unique_ptr<QSignalSpy> snapshotSpy;
    // The session's workspace the monitor follows for sleep and wake.
    MemoryWorkspace workspace;
    std::unique_ptr<PermissionMonitor> monitorHolder;
};

PermissionSnapshot initialSnapshot()
{
    return PermissionSnapshot{};
}

} // namespace

TEST(PermissionMonitorMappings, SystemAnswersBecomeAccessStates)
{
    struct Case {
        Status status;
        AccessState device;       // microphone
        AccessState event;        // calendars and reminders
        AccessState notification; // notifications
    };
    const std::vector<Case> cases = {
        {Status::notDetermined, AccessState::notRequested, AccessState::notRequested, AccessState::notRequested},
        {Status::restricted, AccessState::restricted, AccessState::restricted, AccessState::notRequested},
        {Status::denied, AccessState::denied, AccessState::denied, AccessState::denied},
        {Status::authorized, AccessState::allowed, AccessState::allowed, AccessState::allowed},
        {Status::writeOnly, AccessState::notRequested, AccessState::limited, AccessState::notRequested},
        {Status::provisional, AccessState::notRequested, AccessState::notRequested, AccessState::allowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        EXPECT_EQ(PermissionMonitor::deviceAccess(c.status), c.device);
        EXPECT_EQ(PermissionMonitor::eventAccess(c.status), c.event);
        EXPECT_EQ(PermissionMonitor::notificationAccess(c.status), c.notification);
    }
}

TEST_F(MonitorFixture, StartsWithTheInitialPicture)
{
    auto* monitor = makeMonitor();
    EXPECT_EQ(monitor->snapshot(), initialSnapshot());
    EXPECT_FALSE(monitor->snapshot().accessibility);
    EXPECT_FALSE(monitor->snapshot().screenRecording);
    EXPECT_FALSE(monitor->checking());
    EXPECT_FALSE(monitor->isReading());
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(monitor->pollClients(), 0);
    EXPECT_EQ(monitor->screenCapture(), screen.checker.get());
}

TEST_F(MonitorFixture, AReadingFillsEveryFieldThroughTheMappings)
{
    provider->setWindowAccess(true);
    provider->setMicrophone(Status::denied);
    provider->setCalendar(Status::writeOnly);
    provider->setReminders(Status::restricted);
    provider->setNotifications(Status::provisional);
    screen.preflight = true;
    auto* monitor = makeMonitor();
    monitor->refresh(false);
    ASSERT_TRUE(settled(*monitor));

    PermissionSnapshot expected;
    expected.accessibility = true;
    expected.screenRecording = true;
    expected.microphone = AccessState::denied;
    expected.calendar = AccessState::limited;
    expected.reminders = AccessState::restricted;
    expected.notifications = AccessState::allowed;
    EXPECT_EQ(monitor->snapshot(), expected);
    EXPECT_EQ(screen.preflights, 1);
    // One change: one signal and one notice carrying the new picture.
    EXPECT_EQ(snapshotSpy->count(), 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], expected);
}

TEST_F(MonitorFixture, AnEqualReadingPublishesNothing)
{
    auto* monitor = makeMonitor();
    monitor->refresh(false);
    ASSERT_TRUE(settled(*monitor));
    EXPECT_EQ(provider->reads(), 1);
    EXPECT_EQ(snapshotSpy->count(), 0); // the first reading equals the initial picture
    EXPECT_TRUE(notices.empty());

    provider->setReminders(Status::authorized);
    monitor->refresh(false);
    ASSERT_TRUE(settled(*monitor));
    EXPECT_EQ(snapshotSpy->count(), 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].reminders, AccessState::allowed);

    monitor->refresh(true);
    ASSERT_TRUE(settled(*monitor));
    EXPECT_EQ(provider->reads(), 3);
    EXPECT_EQ(snapshotSpy->count(), 1);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(MonitorFixture, AutomaticRequestsDuringAReadAreDropped)
{
    auto* monitor = makeMonitor();
    provider->hold();
    monitor->refresh(false);
    ASSERT_TRUE(waitUntil([&] { return provider->entered == 1; }));
    monitor->refresh(false);
    monitor->refresh(false);
    EXPECT_FALSE(monitor->checking());
    provider->open();
    ASSERT_TRUE(settled(*monitor));
    EXPECT_EQ(provider->entered, 1);
    EXPECT_FALSE(monitor->checking());
}

TEST_F(MonitorFixture, AUserRecheckDuringAReadRunsOnceMoreAndShowsCheckingUntilThen)
{
    auto* monitor = makeMonitor();
    QSignalSpy checkingSpy(monitor, &PermissionMonitor::checkingChanged);
    provider->hold();
    monitor->refresh(false);
    ASSERT_TRUE(waitUntil([&] { return provider->entered == 1; }));

    monitor->refresh(true);
    EXPECT_TRUE(monitor->checking());
    monitor->refresh(true); // one queued read, however often the user asks
    monitor->refresh(false);

    // The value the user waits for changes while the first read is under way.
    provider->setMicrophone(Status::authorized);
    provider->release();
    ASSERT_TRUE(waitUntil([&] { return provider->entered == 2; }));
    EXPECT_TRUE(monitor->checking());
    EXPECT_TRUE(monitor->isReading());

    provider->release();
    ASSERT_TRUE(waitUntil([&] { return !monitor->checking(); }));
    EXPECT_FALSE(monitor->isReading());
    EXPECT_EQ(provider->entered, 2);
    EXPECT_EQ(monitor->snapshot().microphone, AccessState::allowed);
    EXPECT_EQ(checkingSpy.count(), 2); // on once, off once
}

TEST_F(MonitorFixture, AUserRecheckShowsCheckingForItsOwnRead)
{
    auto* monitor = makeMonitor();
    provider->hold();
    monitor->refresh(true);
    EXPECT_TRUE(monitor->checking());
    ASSERT_TRUE(waitUntil([&] { return provider->entered == 1; }));
    EXPECT_TRUE(monitor->checking());
    provider->release();
    ASSERT_TRUE(waitUntil([&] { return !monitor->checking(); }));
    EXPECT_EQ(provider->entered, 1);
}

TEST_F(MonitorFixture, StopDuringAReadDropsItsResult)
{
    auto* monitor = makeMonitor();
    provider->hold();
    monitor->refresh(true);
    monitor->refresh(true); // queued behind the first
    ASSERT_TRUE(waitUntil([&] { return provider->entered == 1; }));

    monitor->stop();
    EXPECT_FALSE(monitor->checking());
    EXPECT_FALSE(monitor->isReading());

    // The dropped read sees one picture, the next read another: only the
    // next one may be published.
    provider->setCalendar(Status::authorized);
    provider->open();
    ASSERT_TRUE(waitUntil([&] { return provider->finished == 1; }));
    provider->setCalendar(Status::denied);
    monitor->refresh(false);
    ASSERT_TRUE(settled(*monitor));

    EXPECT_EQ(provider->entered, 2); // the queued recheck went with the stop
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].calendar, AccessState::denied);
    EXPECT_EQ(monitor->snapshot().calendar, AccessState::denied);
}

TEST_F(MonitorFixture, StopKeepsThePictureAndStopsTheChecker)
{
    provider->setMicrophone(Status::authorized);
    screen.holding = true;
    auto* monitor = makeMonitor();
    monitor->start();
    ASSERT_TRUE(settled(*monitor));
    ASSERT_EQ(monitor->snapshot().microphone, AccessState::allowed);
    ASSERT_EQ(screen.held.size(), 1u);
    EXPECT_TRUE(screen.checker->hasCheck());

    monitor->stop();
    EXPECT_FALSE(monitor->isStarted());
    EXPECT_EQ(monitor->snapshot().microphone, AccessState::allowed);
    // The checker's own check went with the stop: its late answer counts for nothing.
    EXPECT_FALSE(screen.checker->hasCheck());
    screen.held[0](true);
    EXPECT_FALSE(screen.checker->allowed());
    EXPECT_FALSE(monitor->snapshot().screenRecording);

    // A later start installs everything again.
    screen.holding = false;
    monitor->start();
    EXPECT_TRUE(monitor->isStarted());
    ASSERT_TRUE(settled(*monitor));
    screen.checker->recordCaptureAccess(true);
    EXPECT_TRUE(monitor->snapshot().screenRecording);
}

TEST_F(MonitorFixture, APreviewNeverReadsObservesOrPolls)
{
    provider->setWindowAccess(true);
    screen.preflight = true;
    auto* monitor = makeMonitor(true);
    EXPECT_TRUE(monitor->isPreview());
    monitor->start();
    monitor->refresh(true);
    monitor->refresh(false);
    monitor->beginActivePolling();
    EXPECT_FALSE(monitor->isStarted());
    EXPECT_FALSE(monitor->isReading());
    EXPECT_FALSE(monitor->checking());
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(monitor->pollClients(), 0);

    // Nothing it could have missed: the checker changes, the machine wakes.
    screen.checker->recordCaptureAccess(true);
    emit workspace.didWake();
    QCoreApplication::processEvents();
    monitor->endActivePolling();
    EXPECT_EQ(provider->entered, 0);
    EXPECT_EQ(screen.preflights, 0);
    EXPECT_EQ(monitor->snapshot(), initialSnapshot());
    EXPECT_EQ(snapshotSpy->count(), 0);
    EXPECT_TRUE(notices.empty());
}

TEST_F(MonitorFixture, PollingRunsExactlyWhileAClientIsRegistered)
{
    auto* monitor = makeMonitor();
    // The poll's one timer lives on the poll's own thread, not among the
    // monitor's main-thread objects.
    const auto timers = [&] {
        return monitor->findChildren<QTimer*>().size() + (monitor->pollTimer() ? 1 : 0);
    };

    // Ending without beginning leaves nothing behind.
    monitor->endActivePolling();
    EXPECT_EQ(monitor->pollClients(), 0);
    EXPECT_FALSE(monitor->isPolling());

    monitor->beginActivePolling();
    EXPECT_TRUE(monitor->isReading()); // a client gets a fresh reading at once
    monitor->beginActivePolling();
    EXPECT_EQ(monitor->pollClients(), 2);
    EXPECT_TRUE(monitor->isPolling());
    EXPECT_EQ(timers(), 1);
    ASSERT_NE(monitor->pollThread(), nullptr);
    EXPECT_EQ(monitor->pollTimer()->thread(), monitor->pollThread());
    EXPECT_NE(monitor->pollThread(), QThread::currentThread());
    const QPointer<QTimer> timer = monitor->pollTimer();
    const QPointer<QThread> thread = monitor->pollThread();

    monitor->endActivePolling();
    EXPECT_EQ(monitor->pollClients(), 1);
    EXPECT_TRUE(monitor->isPolling());
    monitor->endActivePolling();
    EXPECT_EQ(monitor->pollClients(), 0);
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(monitor->pollThread(), nullptr);
    // No thread and no timer is left behind: the thread ends on its own and
    // takes its timer with it.
    EXPECT_TRUE(waitUntil([&] { return thread.isNull(); }));
    EXPECT_TRUE(timer.isNull());
    monitor->endActivePolling();
    EXPECT_EQ(monitor->pollClients(), 0);
    EXPECT_FALSE(monitor->isPolling());

    // Counting starts again from nothing.
    monitor->beginActivePolling();
    EXPECT_EQ(monitor->pollClients(), 1);
    EXPECT_TRUE(monitor->isPolling());
    EXPECT_EQ(monitor->pollInterval(), 2500); // every 2.5 s
    const QPointer<QTimer> again = monitor->pollTimer();
    const QPointer<QThread> againThread = monitor->pollThread();
    ASSERT_FALSE(again.isNull());
    monitor->stop();
    EXPECT_EQ(monitor->pollClients(), 0);
    EXPECT_FALSE(monitor->isPolling());
    EXPECT_EQ(monitor->pollThread(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return againThread.isNull(); }));
    EXPECT_TRUE(again.isNull());
}

TEST_F(MonitorFixture, PollingTicksReadAgain)
{
    auto* monitor = makeMonitor();
    monitor->setPollInterval(5);
    monitor->beginActivePolling();
    ASSERT_TRUE(waitUntil([&] { return provider->reads() >= 3; }));

    // A change shows up without anyone asking.
    provider->setNotifications(Status::denied);
    ASSERT_TRUE(waitUntil([&] { return monitor->snapshot().notifications == AccessState::denied; }));
    ASSERT_EQ(notices.size(), 1u);
    monitor->endActivePolling();
    EXPECT_FALSE(monitor->isPolling());
}

TEST_F(MonitorFixture, StartTwiceInstallsOnce)
{
    auto* monitor = makeMonitor();
    monitor->start();
    EXPECT_TRUE(monitor->isStarted());
    EXPECT_TRUE(monitor->isReading()); // the first reading
    ASSERT_TRUE(settled(*monitor));
    monitor->start();
    EXPECT_FALSE(monitor->isReading());
    EXPECT_EQ(provider->reads(), 1);

    // Each change of the checker is published once.
    screen.checker->recordCaptureAccess(true);
    EXPECT_EQ(snapshotSpy->count(), 1);
    EXPECT_EQ(notices.size(), 1u);
}

namespace {

// The window system tells the application whether it is the active one.
void setMonitorApplicationState(Qt::ApplicationState state)
{
    QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(state);
}

} // namespace

TEST_F(MonitorFixture, EachAutomaticTriggerReadsAgainAfterStart)
{
    setMonitorApplicationState(Qt::ApplicationActive);
    std::unique_ptr<QWidget> window;
    struct Case {
        const char* name;
        std::function<void()> trigger;
    };
    const std::vector<Case> cases = {
        {"the machine woke", [this] { emit workspace.didWake(); }},
        {"the application became active",
         [] {
             setMonitorApplicationState(Qt::ApplicationInactive);
             setMonitorApplicationState(Qt::ApplicationActive);
         }},
        {"one of our windows took the keyboard focus",
         [&] {
             window = std::make_unique<QWidget>();
             window->resize(50, 50);
             window->show();
             window->activateWindow();
         }},
    };
    auto* monitor = makeMonitor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before start nothing is observed.
        const int before = provider->reads();
        c.trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(monitor->isReading());
        EXPECT_EQ(provider->reads(), before);
        window.reset();
    }

    monitor->start();
    ASSERT_TRUE(settled(*monitor));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = provider->reads();
        c.trigger();
        ASSERT_TRUE(waitUntil([&] { return provider->reads() > before; }));
        ASSERT_TRUE(settled(*monitor));
        window.reset();
    }

    // After stop nothing is observed any more.
    monitor->stop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = provider->reads();
        c.trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(monitor->isReading());
        EXPECT_EQ(provider->reads(), before);
        window.reset();
    }
    setMonitorApplicationState(Qt::ApplicationActive);
}

TEST_F(MonitorFixture, AScreenRecordingChangeWhileNoReadRunsPublishesOnce)
{
    auto* monitor = makeMonitor();
    monitor->start();
    ASSERT_TRUE(settled(*monitor));
    ASSERT_FALSE(monitor->isReading());
    EXPECT_EQ(snapshotSpy->count(), 0);

    screen.checker->recordCaptureAccess(true);
    EXPECT_TRUE(monitor->snapshot().screenRecording); // at once, without a read
    EXPECT_FALSE(monitor->isReading());
    EXPECT_EQ(snapshotSpy->count(), 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].screenRecording);

    // The same answer again changes nothing; the opposite one publishes.
    screen.checker->recordCaptureAccess(true);
    EXPECT_EQ(notices.size(), 1u);
    screen.checker->recordCaptureAccess(false);
    EXPECT_FALSE(monitor->snapshot().screenRecording);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(MonitorFixture, StartTakesTheCheckersCurrentAnswerAtOnce)
{
    screen.checker->recordCaptureAccess(true);
    auto* monitor = makeMonitor();
    provider->hold();
    monitor->start();
    // Before the first read has come back.
    EXPECT_TRUE(monitor->isReading());
    EXPECT_TRUE(monitor->snapshot().screenRecording);
    EXPECT_EQ(notices.size(), 1u);
    provider->open();
    ASSERT_TRUE(settled(*monitor));
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(MonitorFixture, ARefreshBeforeStartDoesNotFollowTheChecker)
{
    auto* monitor = makeMonitor();
    monitor->refresh(false);
    ASSERT_TRUE(settled(*monitor));
    screen.checker->recordCaptureAccess(true);
    EXPECT_FALSE(monitor->snapshot().screenRecording);

    // Started, it follows; changes are published once each.
    monitor->start();
    EXPECT_TRUE(monitor->snapshot().screenRecording);
    ASSERT_TRUE(settled(*monitor));
    screen.checker->recordCaptureAccess(false);
    EXPECT_EQ(notices.size(), 2u);
}

// Each read of the permissions, the guide's 2.5 s poll among them, asks the
// display's screen-recording preflight on the read's own worker, so a poll
// wakes one worker thread and answers the main thread once.
TEST(PermissionMonitorReads, TheScreenIsAskedOnTheReadsOwnWorker)
{
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    auto screen = std::make_shared<ThreadNotingScreen>();
    screen->setPreflight(true);
    auto provider = std::make_shared<ThreadNotingProvider>();
    PermissionMonitor monitor(handoff, notifications, false, provider);
    ASSERT_TRUE(monitor.checkScreenCaptureOn(screen));
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return !monitor.isReading() && monitor.snapshot().screenRecording; }));
    for (int i = 0; i < 3; ++i) {
        monitor.refresh(false);
        ASSERT_TRUE(waitUntil([&] { return !monitor.isReading(); }));
    }
    EXPECT_TRUE(monitor.snapshot().screenRecording);

    const std::vector<QThread*> reads = provider->asked();
    const std::vector<QThread*> preflights = screen->asked();
    ASSERT_EQ(reads.size(), 4u);
    ASSERT_EQ(preflights.size(), 4u);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(reads[i], QThread::currentThread());
        EXPECT_EQ(preflights[i], reads[i]);
    }

    // A display that stops letting us capture is seen by the next read.
    screen->setPreflight(false);
    monitor.refresh(false);
    EXPECT_TRUE(waitUntil([&] { return !monitor.isReading() && !monitor.snapshot().screenRecording; }));
}

// The guide's poll reads every 2.5 s and mostly finds what it found before:
// such a read ends on its worker without the main thread turning, and a
// read that finds a change is still handed over and published.
TEST_F(MonitorFixture, AnAutomaticReadThatFindsNothingNewEndsOnItsWorker)
{
    provider->setWindowAccess(true);
    auto* monitor = makeMonitor();
    monitor->start();
    ASSERT_TRUE(settled(*monitor));
    ASSERT_TRUE(monitor->snapshot().accessibility);
    const int published = snapshotSpy->count();

    for (int read = 0; read < 3; ++read) {
        SCOPED_TRACE(read);
        const int finished = provider->finished;
        monitor->refresh(false);
        // No events are processed here: only the worker can end the read.
        for (int i = 0; i < 300 && monitor->isReading(); ++i)
            QThread::msleep(10);
        EXPECT_FALSE(monitor->isReading());
        EXPECT_EQ(provider->finished, finished + 1);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(snapshotSpy->count(), published);

    provider->setMicrophone(Status::authorized);
    monitor->refresh(false);
    ASSERT_TRUE(settled(*monitor));
    EXPECT_EQ(monitor->snapshot().microphone, AccessState::allowed);
    EXPECT_EQ(snapshotSpy->count(), published + 1);

    // The user's own recheck is always answered, with `checking` until then.
    monitor->refresh(true);
    EXPECT_TRUE(monitor->checking());
    ASSERT_TRUE(waitUntil([&] { return !monitor->checking(); }));
    EXPECT_FALSE(monitor->isReading());
}

namespace {

// Counts the timer and queued-call events the main thread's objects receive.
class MainThreadWakes : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer || event->type() == QEvent::MetaCall)
            ++wakes;
        return QObject::eventFilter(watched, event);
    }
    int wakes = 0;
};

} // namespace

// While the guide is on screen the permissions are read every 2.5 s; a poll
// that finds nothing new must not wake the main thread at all: its timer
// and its read run on a thread of its own. What a poll does find is still
// published, on the main thread.
TEST(PermissionMonitorReads, APollThatFindsNothingNewLeavesTheMainThreadAsleep)
{
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    auto screen = std::make_shared<ThreadNotingScreen>();
    screen->setPreflight(true);
    auto provider = std::make_shared<ThreadNotingProvider>();
    PermissionMonitor monitor(handoff, notifications, false, provider);
    ASSERT_TRUE(monitor.checkScreenCaptureOn(screen));
    std::vector<QThread*> published;
    QObject::connect(&monitor, &PermissionMonitor::snapshotChanged, &monitor,
                     [&] { published.push_back(QThread::currentThread()); });
    monitor.start();
    ASSERT_TRUE(waitUntil([&] { return !monitor.isReading() && monitor.snapshot().screenRecording; }));
    monitor.setPollInterval(5);
    monitor.beginActivePolling();
    ASSERT_TRUE(waitUntil([&] { return !monitor.isReading(); }));

    // The first poll after a read of the main thread's hands its reading
    // over once.
    const std::size_t first = provider->asked().size();
    ASSERT_TRUE(waitUntil([&] { return provider->asked().size() >= first + 2 && !monitor.isReading(); }));

    // The polls go on while the main thread does not turn at all.
    const std::size_t before = provider->asked().size();
    for (int i = 0; i < 300 && provider->asked().size() < before + 4; ++i)
        QThread::msleep(10);
    ASSERT_GE(provider->asked().size(), before + 4);
    for (QThread* thread : provider->asked())
        EXPECT_NE(thread, QThread::currentThread());

    // A few polls more with the main thread turning: none of them wakes it.
    ASSERT_TRUE(waitUntil([&] { return !monitor.isReading(); }));
    MainThreadWakes filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    const std::size_t watched = provider->asked().size();
    for (int i = 0; i < 300 && provider->asked().size() < watched + 5; ++i) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    QCoreApplication::instance()->removeEventFilter(&filter);
    ASSERT_GE(provider->asked().size(), watched + 5);
    EXPECT_EQ(filter.wakes, 0);
    EXPECT_EQ(monitor.pollTimer()->thread(), monitor.pollThread());

    // A change the poll finds is handed over and published on the main thread.
    const std::size_t changes = published.size();
    provider->setMicrophone(Status::authorized);
    ASSERT_TRUE(waitUntil([&] { return monitor.snapshot().microphone == AccessState::allowed; }));
    ASSERT_EQ(published.size(), changes + 1);
    EXPECT_EQ(published.back(), QThread::currentThread());
    screen->setPreflight(false);
    ASSERT_TRUE(waitUntil([&] { return !monitor.snapshot().screenRecording; }));

    // Leaving the guide ends the poll: no timer, no thread, no more reads.
    const QPointer<QTimer> timer = monitor.pollTimer();
    const QPointer<QThread> thread = monitor.pollThread();
    monitor.endActivePolling();
    EXPECT_EQ(monitor.pollThread(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return thread.isNull(); }));
    EXPECT_TRUE(timer.isNull());
    ASSERT_TRUE(waitUntil([&] { return !monitor.isReading(); }));
    const std::size_t after = provider->asked().size();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_EQ(provider->asked().size(), after);
}

namespace {

// A monitor whose poll reads on its own thread (the display answers its
// preflight right there), over a provider that can hold a read.
struct HeldPoll {
    HeldPoll()
    {
        QObject::connect(&notifications, &AppNotifications::posted, &listener,
                         [this](const QString& name, const QVariant& object) {
                             if (name == QStringLiteral("PierLane.permissionsChanged"))
                                 notices.push_back(object.value<PermissionSnapshot>());
                         });
        screen->setPreflight(true);
        monitor = std::make_unique<PermissionMonitor>(handoff, notifications, false, provider);
    }
    ~HeldPoll()
    {
        // A read still held would keep the monitor's end waiting.
        provider->open();
    }

    // Starts the monitor and its poll and holds the poll's next read on the
    // poll's thread; false when that never happens.
    bool holdAPollRead()
    {
        if (!monitor->checkScreenCaptureOn(screen))
            return false;
        monitor->start();
        if (!waitUntil([&] { return provider->finished >= 1 && !monitor->isReading(); }))
            return false;
        monitor->setPollInterval(5);
        monitor->beginActivePolling();
        QThread* const poll = monitor->pollThread();
        // The read the poll's start asks for runs on the worker; the poll's
        // own come after it.
        if (!poll || !waitUntil([&] { return provider->enteredOn == poll && !monitor->isReading(); }))
            return false;
        provider->hold();
        return waitUntil([&] { return provider->waiting == 1 && provider->enteredOn == poll; });
    }

    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    QObject listener;
    std::vector<PermissionSnapshot> notices;
    std::shared_ptr<MemoryScreenCapture> screen = std::make_shared<MemoryScreenCapture>();
    std::shared_ptr<GatedProvider> provider = std::make_shared<GatedProvider>();
    std::unique_ptr<PermissionMonitor> monitor;
};

// Runs `end`, and says whether the read held at the gate was still held when
// it returned. Should `end` wait for that read, it is let through after a
// long while, so that the test fails instead of hanging.
bool returnsWhileHeld(GatedProvider& provider, const std::function<void()>& end)
{
    QSemaphore returned;
    std::thread rescue([&] {
        if (!returned.tryAcquire(1, 20000))
            provider.open();
    });
    const int finished = provider.finished;
    end();
    const bool held = provider.waiting == 1 && provider.finished == finished;
    returned.release();
    rescue.join();
    return held;
}

} // namespace

// A provider's read may block on the session's services for long. Closing
// the guide or stopping the monitor while the poll's thread is in such a
// read returns at once; the thread finishes the read on its own and then
// ends. Closing the guide leaves the monitor running, so what that read
// finds is still published (on the main thread); a stop drops it, and the
// first read after the next start is published.
TEST(PermissionMonitorReads, EndingThePollNeverWaitsForTheReadItsThreadRuns)
{
    struct Case {
        const char* name;
        void (*end)(PermissionMonitor&);
        bool readPublished;
    };
    const Case cases[] = {
        {"closing the guide", [](PermissionMonitor& monitor) { monitor.endActivePolling(); }, true},
        {"stopping the monitor", [](PermissionMonitor& monitor) { monitor.stop(); }, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        HeldPoll held;
        PermissionMonitor& monitor = *held.monitor;
        ASSERT_TRUE(held.holdAPollRead());
        std::vector<QThread*> published;
        QObject::connect(&monitor, &PermissionMonitor::snapshotChanged, &monitor,
                         [&] { published.push_back(QThread::currentThread()); });
        const QPointer<QThread> thread = monitor.pollThread();
        const std::size_t notices = held.notices.size();

        EXPECT_TRUE(returnsWhileHeld(*held.provider, [&] { each.end(monitor); }));
        EXPECT_FALSE(monitor.isPolling());
        EXPECT_EQ(monitor.pollThread(), nullptr);

        // The held read finds a change; once it returns its thread ends.
        held.provider->setMicrophone(Status::authorized);
        const int entered = held.provider->entered;
        held.provider->open();
        ASSERT_TRUE(waitUntil([&] { return thread.isNull(); }));
        EXPECT_EQ(held.provider->entered, entered); // no tick began another read
        EXPECT_FALSE(monitor.isReading());
        if (each.readPublished) {
            EXPECT_EQ(monitor.snapshot().microphone, AccessState::allowed);
            ASSERT_EQ(published.size(), 1u);
            EXPECT_EQ(published[0], QThread::currentThread());
            ASSERT_EQ(held.notices.size(), notices + 1);
            EXPECT_EQ(held.notices.back().microphone, AccessState::allowed);
        } else {
            EXPECT_EQ(monitor.snapshot().microphone, AccessState::notRequested);
            EXPECT_TRUE(published.empty());
            EXPECT_EQ(held.notices.size(), notices);
            monitor.start();
            ASSERT_TRUE(waitUntil([&] { return monitor.snapshot().microphone == AccessState::allowed; }));
            ASSERT_EQ(published.size(), 1u);
            EXPECT_EQ(held.notices.size(), notices + 1);
        }
        // A read the user asks for now is read and answered.
        held.provider->setCalendar(Status::denied);
        monitor.refresh(true);
        EXPECT_TRUE(waitUntil([&] { return !monitor.checking() && !monitor.isReading(); }));
        EXPECT_EQ(monitor.snapshot().calendar, AccessState::denied);
    }
}

// The monitor's end is the one moment that waits for a read an ended poll's
// thread still runs: nothing the poll began outlives the monitor.
TEST(PermissionMonitorReads, AReadAnEndedPollStillRunsEndsBeforeTheMonitorDoes)
{
    HeldPoll held;
    ASSERT_TRUE(held.holdAPollRead());
    const int finished = held.provider->finished;
    EXPECT_TRUE(returnsWhileHeld(*held.provider, [&] { held.monitor->stop(); }));

    std::thread release([&] {
        QThread::msleep(20);
        held.provider->open();
    });
    held.monitor.reset();
    EXPECT_EQ(held.provider->finished, finished + 1);
    EXPECT_EQ(held.provider->waiting, 0);
    release.join();
}

// Where the checker has no preflight to ask on the poll's thread, each tick
// asks the main thread for a read. Ticks still waiting in its queue when the
// poll ends start nothing.
TEST_F(MonitorFixture, TicksQueuedBeforeThePollEndedStartNoRead)
{
    struct Case {
        const char* name;
        void (*end)(PermissionMonitor&);
    };
    const Case cases[] = {
        {"closing the guide", [](PermissionMonitor& monitor) { monitor.endActivePolling(); }},
        {"stopping the monitor", [](PermissionMonitor& monitor) { monitor.stop(); }},
    };
    auto* monitor = makeMonitor();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        monitor->start();
        ASSERT_TRUE(settled(*monitor));
        monitor->setPollInterval(1);
        monitor->beginActivePolling();
        ASSERT_TRUE(waitUntil([&] { return provider->reads() >= 3 && !monitor->isReading(); }));
        // The main thread stays busy while the poll ticks on.
        const int reads = provider->reads();
        QThread::msleep(100);
        each.end(*monitor);
        spinFor(50);
        EXPECT_EQ(provider->reads(), reads);
        EXPECT_FALSE(monitor->isReading());
    }
}
