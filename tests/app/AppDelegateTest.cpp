// The delegate's launch order, its two-stage quit and the system Dock
// hand-off, driven offscreen with a scripted system Dock runtime.

#include "app/AppDelegate.h"
#include "app/support/TestApplication.h"
#include "app/DeskToolsHost.h"
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/views/OCRWindowController.h"

#include "widgets/OverlayPrivacyController.h"
#include "app/StatusMenu.h"
#include "clipboard/ClipboardManagerService.h"
#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "dock/apps/DockMotionTrace.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/view/ProfileSwitcherPanel.h"
#include "widgets/utility/UtilityKit.h"
#include "dock/visibility/DockVisibilityController.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/memory/MemoryPointerMonitor.h"
#include "platform/memory/MemorySessionState.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "settings/SettingsNavigation.h"
#include "tools/views/FileShelfWindowController.h"
#include "support/FeedbackDiagnostics.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <QContextMenuEvent>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Records what the manager asks of the system Dock and answers on the next
// turn of the event loop, as the real runtime's thread would.
class ScriptedDock : public SystemDockOperations {
public:
    // Keeps a reference to the caller's list rather than a copy, so the list has to outlive this
    // object. The fixture passes its own m_dockLog and reads the calls back from there, as it
    // hands the object itself over to the test application.
    explicit ScriptedDock(QStringList& log) : m_log(log) {}

    // The first callback is left unnamed and dropped, so this double does not call it; only done
    // is answered. A test that needs that callback has to store it here first.
    void enable(std::function<void()>, Done done) override { answer(QStringLiteral("enable"), std::move(done)); }
    void restore(Done done) override { answer(QStringLiteral("restore"), std::move(done)); }
    void recoverStale(StaleDone done) override
    {
        // Logged at the call, while the answer comes a turn later, so the log shows when the
        // recovery was asked for and not when it finished. The answer is a default-constructed
        // result.
        m_log.append(QStringLiteral("recoverStale"));
        QTimer::singleShot(0, [done] { done(StaleRecoveryResult{}); });
    }

private:
    // Shared by enable and restore. The name goes into the log at once and done runs from a zero
    // timer, so code that relies on an answer inside the call fails here as it would with a
    // threaded runtime. Each answer is std::nullopt, after which the tests see enabled() follow
    // the request; no failure is scripted.
    void answer(const QString& what, Done done)
    {
        m_log.append(what);
        QTimer::singleShot(0, [done] { done(std::nullopt); });
    }
    QStringList& m_log;
};

// Builds one TestApplication per test and gathers what the delegate reports: system Dock calls,
// named steps, quit questions and quit replies. Nothing is launched by the fixture. A test adjusts
// the environment or the members below, calls make(), and then decides whether to call
// applicationDidFinishLaunching() or to work on a delegate that is only built.
class AppDelegateTest : public ::testing::Test {
public:
    void SetUp() override
    {
        m_application = std::make_unique<TestApplication>(std::make_unique<ScriptedDock>(m_dockLog));
        // Borrowed from the application root, so it is valid only until TearDown() resets
        // m_application.
        m_systemDock = &m_application->root().systemDock();
        m_loginItem = std::make_shared<MemoryLoginItem>();
        // Presentation mode keeps the visibility controller suspended, and then the dock does not
        // count as on screen and the hand-off does not happen. It is switched off here so that
        // tests start from a dock that can settle; the hand-off limit test switches it on again.
        m_application->root().overlayPrivacy().setPresentationMode(false);
    }

    void TearDown() override
    {
        // The application goes while the lists and shared backends below are still alive, since
        // the callbacks installed by make() write into them. Locals of a test body are already
        // destroyed at this point, so a test that lends a local object to the environment calls
        // destroyDelegate() before it returns.
        m_application.reset();
    }

    // Fills in the environment and builds the delegate, without launching it. The values assigned
    // here replace whatever a test put in the same fields, so the login item, the pointer monitor
    // and the recording timeout are changed through their members before this call. Fields not
    // assigned here, such as dockOnScreen or mediaReader, can be set on the environment directly.
    // The table tests destroy the delegate before calling this again.
    AppDelegate& make(QStringList flags = {})
    {
        AppDelegateEnvironment& environment = m_application->environment();
        environment.arguments = QStringList{QStringLiteral("pierlane")} + flags;
        environment.hotKeys = std::make_shared<MemoryGlobalHotKeys>();
        environment.loginItem = m_loginItem;
        environment.pointerMonitor = m_pointer;
        // Takes the place of the question put to the user when a recording cannot be settled. The
        // answer is read when the question is asked, so a test can change m_quitAnyway between two
        // quit requests on the same delegate.
        environment.quitAnyway = [this](const QString& informative) {
            m_alerts.append(informative);
            return m_quitAnyway;
        };
        // Plays the application's part after the decision: a yes runs applicationWillTerminate()
        // inside the reply, and a no runs nothing. This is where the shutdown steps come from in
        // tests that only call applicationShouldTerminate().
        environment.replyToTermination = [this](bool terminate) {
            m_replies.append(terminate);
            if (terminate)
                m_application->delegate()->applicationWillTerminate();
        };
        environment.step = [this](const QString& step) {
            m_steps.append(step);
            if (m_onStep)
                m_onStep(step);
        };
        // Fifty checks span a second: enough for the dock's window state to
        // settle without a window manager to ask (about 0.2 s).
        environment.handoffIntervalMilliseconds = 20;
        // Copied at this moment, so a test that wants a short limit sets m_recordingTimeout before
        // make(). The default of 30000 ms is long enough that takes which settle at once do not
        // run into it.
        environment.recordingShutdownTimeoutMilliseconds = m_recordingTimeout;
        return m_application->build();
    }

    // Picks one stage out of the single step list and keeps its order. Only the start of the name
    // counts: "awaiting recording shutdown" is not returned for the prefix "shutdown", so the
    // exact shutdown lists are not disturbed by it.
    QStringList stepsFrom(const QString& prefix) const
    {
        QStringList matching;
        for (const QString& step : m_steps) {
            if (step.startsWith(prefix))
                matching.append(step);
        }
        return matching;
    }

    // Declared ahead of m_application because the scripted Dock refers to it. Members are
    // destroyed in reverse order, so the list is still there when the application goes.
    QStringList m_dockLog;
    // Called with each launch and shutdown step as it runs, after it is recorded.
    std::function<void(const QString&)> m_onStep;
    std::unique_ptr<TestApplication> m_application;
    SystemDockManager* m_systemDock = nullptr;
    // Shared with the delegate's environment, so a test can count registrations afterwards.
    // Replacing it has an effect only on the next make().
    std::shared_ptr<MemoryLoginItem> m_loginItem;
    std::shared_ptr<MemoryPointerMonitor> m_pointer = std::make_shared<MemoryPointerMonitor>();
    QStringList m_steps;
    QStringList m_alerts;
    QList<bool> m_replies;
    bool m_quitAnyway = false;
    // Set by the launch flag test between building and launching, for the case that expects the
    // welcome flow to be left as it was.
    bool m_onboardingBefore = false;
    int m_recordingTimeout = 30000;
};

// Checks both halves of the start: the part that runs inside applicationDidFinishLaunching() and
// the part that needs the event loop. The first group of checks must stay ahead of any wait,
// because a single turn of the loop may already start the services.
TEST_F(AppDelegateTest, LaunchBuildsTheShellInOrderAndStartsServicesOneTurnLater)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();

    // All twenty steps in their exact order. The comparison is for equality, so a step added to
    // the launch, dropped from it or moved has to be changed here as well.
    const QStringList launch{
        "launch begin", "launch activation policy", "launch main menu", "launch migrations",
        "launch recover system dock", "launch store actions", "launch dock panel", "launch profile switcher",
        "launch visibility controller", "launch capture privacy", "launch notch", "launch onboarding stage",
        "launch subscriptions 1-3", "launch status item", "launch subscriptions 4-14",
        "launch system dock mirror and peek", "launch first layout", "launch subscription 15",
        "launch second layout", "launch start-up task"};
    EXPECT_EQ(stepsFrom(QStringLiteral("launch")), launch);
    // Nothing heavy yet: the services wait for a turn of the run loop.
    EXPECT_FALSE(delegate.shellReady());
    EXPECT_FALSE(delegate.store().servicesRunning());
    EXPECT_TRUE(stepsFrom(QStringLiteral("startup")).isEmpty());
    ASSERT_NE(delegate.dock(), nullptr);
    ASSERT_NE(delegate.status(), nullptr);
    // The first layout is part of the launch call itself, so a frame is known before any event has
    // been handled.
    EXPECT_TRUE(delegate.laidOutFrame().has_value());

    ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
    EXPECT_TRUE(delegate.store().servicesRunning());
    // All four steps must be in the log as soon as the poll sees shellReady(); there is no second
    // wait for the later ones.
    EXPECT_EQ(stepsFrom(QStringLiteral("startup")),
              (QStringList{"startup shell ready", "startup services", "startup system dock handoff",
                           "startup live exercise"}));

    // The panel slides up and rests on the bottom edge of the screen, centred.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The slide takes time, so the resting place is polled for. QRect::bottom() is top + height -
    // 1 for both rectangles, so equal values mean that the last pixel rows coincide.
    ASSERT_TRUE(waitUntil([&] { return delegate.dock()->geometry().bottom() == screen.bottom(); }));
    const QRect panel = delegate.dock()->geometry();
    EXPECT_EQ(panel.bottom(), screen.bottom());
    // Compares twice the centres, which avoids halving. On a screen 800 wide the edges add up to 0
    // + 799 = 799. A panel 300 wide at 250 gives 250 + 549 = 799, a difference of 0; one 301 wide
    // at 250 gives 250 + 550 = 800, a difference of 1. An odd leftover pixel is therefore accepted
    // and anything more is not.
    EXPECT_LE(std::abs((panel.left() + panel.right()) - (screen.left() + screen.right())), 1);

    // The dock is on screen, so the system Dock is handed off (after the
    // stale recovery that ran first).
    ASSERT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));
    // Equality also shows that each call was made once: the launch and the start-up task together
    // ask for a single enable.
    EXPECT_EQ(m_dockLog, (QStringList{"recoverStale", "enable"}));
    EXPECT_FALSE(delegate.handoffPending());
}

// The services start only once the first layout is on screen: while the
// window manager has not yet mapped the dock's window they wait, however
// many turns the run loop takes, and they start on the turn after the
// window is first exposed.
TEST_F(AppDelegateTest, TheServicesWaitUntilTheDockIsOnScreen)
{
    // A user who has finished the welcome: the dock is shown.
    m_application->defaults().setValue(QStringLiteral("guidedOnboardingVersion"), 1);
    // A full minute, so that a start seen in this test comes from the window being exposed and not
    // from the limit running out.
    m_application->environment().startupYieldLimitMilliseconds = 60000;
    // The window manager has not mapped the dock's window yet.
    bool mapped = false;
    // Both conditions are needed. The offscreen platform can expose a window as soon as it is
    // shown, with no window manager involved, so the flag stands for the mapping and isExposed()
    // for the event that follows it.
    m_application->environment().dockOnScreen = [&](const QWindow& window) { return mapped && window.isExposed(); };
    // Stays empty if the services step does not run, which the comparison at the end tells apart
    // from a start that came too early (false).
    std::optional<bool> onScreenAtServicesStart;
    m_onStep = [&](const QString& step) {
        if (step == QLatin1String("startup services"))
            onScreenAtServicesStart = mapped;
    };
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.dock(), nullptr);
    // The window state's first reading has shown the dock before the turn,
    // as it does in a session.
    delegate.dock()->show();
    // A widget has no window handle until its native window exists, and show() creates that, so
    // the order of these two lines matters.
    QWindow* window = delegate.dock()->windowHandle();
    ASSERT_NE(window, nullptr);

    // Many turns of the loop pass here, which separates waiting for the screen from merely waiting
    // for the next turn.
    spinFor(200);
    EXPECT_FALSE(delegate.shellReady());
    EXPECT_FALSE(delegate.store().servicesRunning());
    EXPECT_TRUE(stepsFrom(QStringLiteral("startup")).isEmpty());

    // The window manager maps the window: the X server exposes it.
    mapped = true;
    // Delivered synchronously, so the delegate has seen the event when the call returns. The flag
    // is set first because dockOnScreen may be asked while the event is handled, and would still
    // answer false otherwise. The region is the whole window in its own coordinates.
    QWindowSystemInterface::handleExposeEvent<QWindowSystemInterface::SynchronousDelivery>(
        window, QRect(QPoint(), window->size()));
    ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
    EXPECT_TRUE(delegate.store().servicesRunning());
    EXPECT_EQ(onScreenAtServicesStart, std::optional<bool>(true));
    EXPECT_EQ(stepsFrom(QStringLiteral("startup")),
              (QStringList{"startup shell ready", "startup services", "startup system dock handoff",
                           "startup live exercise"}));
}

// A window manager that never puts the dock on screen does not keep the
// services from starting: they start once the limit has passed.
TEST_F(AppDelegateTest, TheServicesStartAfterTheLimitWhenTheDockNeverReachesTheScreen)
{
    m_application->defaults().setValue(QStringLiteral("guidedOnboardingVersion"), 1);
    // The spin below lasts 100 ms, well inside this limit of 300 ms, so the shell must still be
    // waiting then. As dockOnScreen answers false throughout, only the passing of time can start
    // the services afterwards.
    m_application->environment().startupYieldLimitMilliseconds = 300;
    m_application->environment().dockOnScreen = [](const QWindow&) { return false; };
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.dock(), nullptr);
    delegate.dock()->show();

    spinFor(100);
    EXPECT_FALSE(delegate.shellReady());
    ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
    EXPECT_TRUE(delegate.store().servicesRunning());
}

// A dock hidden again before it reached the screen (a full-screen window's
// arrival) is not waited for: the services start without the limit.
TEST_F(AppDelegateTest, TheServicesStartAtOnceWhenTheDockIsHiddenBeforeReachingTheScreen)
{
    m_application->defaults().setValue(QStringLiteral("guidedOnboardingVersion"), 1);
    m_application->environment().startupYieldLimitMilliseconds = 60000;
    m_application->environment().dockOnScreen = [](const QWindow&) { return false; };
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    ASSERT_NE(delegate.dock(), nullptr);
    delegate.dock()->show();
    // Shows that the wait had really begun; without this check a shell that did not wait at all
    // would pass the rest.
    spinFor(50);
    EXPECT_FALSE(delegate.shellReady());

    delegate.dock()->hide();
    // The wait is cut to 2000 ms against a limit of 60000 ms, so success can only come from the
    // hiding.
    EXPECT_TRUE(waitUntil([&] { return delegate.shellReady(); }, 2000));
    EXPECT_TRUE(delegate.store().servicesRunning());
}

// The launch traces its milestones through the root's motion trace into the
// root's diagnostic log, the one a feedback report attaches.
TEST_F(AppDelegateTest, TheLaunchMilestonesReachTheRootsFeedbackLog)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
    // The last milestone belongs to the system Dock hand-off, which comes after the shell is
    // ready, so the log is read only once the Dock is enabled.
    ASSERT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));

    QStringList launch;
    // These are the motion trace's messages, not the names given to environment.step: four
    // milestones here against twenty launch steps there. The filter on the prefix leaves out other
    // events in the same log.
    for (const FeedbackLogEvent& event : m_application->root().feedbackLog().recent(DockMotionTrace::uptime())) {
        if (event.message.startsWith(QStringLiteral("launch")))
            launch.append(event.message);
    }
    EXPECT_EQ(launch, (QStringList{"launch begin", "launch shell mounted", "launch services attached",
                                   "launch system dock handoff"}));
}

TEST_F(AppDelegateTest, LaunchFlags)
{
    // One launch per case. loginStatus is what the login item reports beforehand, an empty
    // registerFailure lets a registration succeed, and check runs straight after the launch call.
    // No turn of the event loop lies between them, so a flag's effect has to be in place when
    // applicationDidFinishLaunching() returns.
    struct Case {
        const char* name;
        QStringList flags;
        LoginItemStatus loginStatus;
        std::optional<QString> registerFailure;
        std::function<void(AppDelegate&, AppDelegateTest&)> check;
    };
    const QList<Case> cases{
        {"no flags leave the welcome flow, settings and login item alone", {}, LoginItemStatus::notRegistered, {},
         [](AppDelegate& d, AppDelegateTest& t) {
             EXPECT_EQ(d.store().onboardingVisible(), t.m_onboardingBefore);
             EXPECT_EQ(d.editorNavigation().selection().page, SettingsPage::widgets);
             EXPECT_EQ(t.m_loginItem->registerCount(), 0);
         }},
        {"--show-welcome shows the welcome flow collapsed", {"--show-welcome"}, LoginItemStatus::notRegistered, {},
         [](AppDelegate& d, AppDelegateTest&) {
             EXPECT_TRUE(d.store().onboardingVisible());
             EXPECT_FALSE(d.store().onboardingExpanded());
         }},
        {"--setup-permissions selects the permissions page", {"--setup-permissions"}, LoginItemStatus::notRegistered,
         {},
         [](AppDelegate& d, AppDelegateTest&) {
             EXPECT_EQ(d.editorNavigation().selection().page, SettingsPage::permissions);
         }},
        {"--enable-login registers a login item that is not registered", {"--enable-login"},
         LoginItemStatus::notRegistered, {},
         [](AppDelegate& d, AppDelegateTest& t) {
             EXPECT_EQ(t.m_loginItem->registerCount(), 1);
             EXPECT_TRUE(d.status()->loginItem()->isChecked());
         }},
        {"--enable-login reports a refused registration", {"--enable-login"}, LoginItemStatus::notRegistered,
         QStringLiteral("The session refused it."),
         [](AppDelegate& d, AppDelegateTest&) {
             // The text from the login item is shown behind a fixed prefix, and the menu's mark
             // stays off because nothing was registered.
             EXPECT_EQ(d.store().message(), QStringLiteral("Launch at login: The session refused it."));
             EXPECT_FALSE(d.status()->loginItem()->isChecked());
         }},
        {"--enable-login leaves an enabled login item alone", {"--enable-login"}, LoginItemStatus::enabled, {},
         [](AppDelegate& d, AppDelegateTest& t) {
             EXPECT_EQ(t.m_loginItem->registerCount(), 0);
             EXPECT_FALSE(d.store().message().has_value());
         }},
        {"--enable-login leaves one awaiting approval alone", {"--enable-login"}, LoginItemStatus::requiresApproval, {},
         [](AppDelegate& d, AppDelegateTest& t) {
             // Waiting for approval is treated like being enabled: no second registration and no
             // message, although the item is not active yet.
             EXPECT_EQ(t.m_loginItem->registerCount(), 0);
             EXPECT_FALSE(d.store().message().has_value());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced before make(), which copies the pointer into the environment; the other way
        // round the delegate would keep the previous case's item and its count.
        m_loginItem = std::make_shared<MemoryLoginItem>(c.loginStatus);
        m_loginItem->setRegisterFailure(c.registerFailure);
        AppDelegate& delegate = make(c.flags);
        // Clears anything the build may have left, so that the cases expecting no message judge
        // the launch alone.
        delegate.store().setMessage(std::nullopt);
        // Read after the build and before the launch, the only moment at which it can serve as the
        // value to compare with.
        m_onboardingBefore = delegate.store().onboardingVisible();
        delegate.applicationDidFinishLaunching();
        c.check(delegate, *this);
        m_application->destroyDelegate();
    }
}

TEST_F(AppDelegateTest, QuitRestoresTheSystemDockThenShutsDownInOrder)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));
    // Drops the calls made by the launch, so that the log compared below holds the quit's calls
    // only.
    m_dockLog.clear();

    // Two requests in quick succession: one decision.
    delegate.applicationShouldTerminate();
    // Arrives while the first request is still pending and has to be absorbed: one "termination
    // requested" step, one restore and one reply.
    delegate.applicationShouldTerminate();
    EXPECT_TRUE(delegate.terminationPending());
    ASSERT_TRUE(waitUntil([&] { return !m_replies.isEmpty(); }));
    // Gives a second reply time to arrive before the list is compared; the wait above ends at the
    // first one.
    spinFor(20);
    EXPECT_EQ(m_replies, QList<bool>{true});
    EXPECT_EQ(m_steps.count(QStringLiteral("termination requested")), 1);
    EXPECT_EQ(m_dockLog, QStringList{"restore"});
    EXPECT_FALSE(m_systemDock->enabled());
    EXPECT_TRUE(m_alerts.isEmpty());

    // Twelve steps, recorded while the reply callback runs applicationWillTerminate(). The system
    // Dock has been restored before the first of them, because the reply is given only after that.
    const QStringList shutdown{"shutdown live exercise", "shutdown hot keys", "shutdown text recognition",
                               "shutdown system dock mirror", "shutdown peek", "shutdown profile switcher",
                               "shutdown notch", "shutdown recording", "shutdown services", "shutdown visibility",
                               "shutdown save", "shutdown now playing"};
    EXPECT_EQ(stepsFrom(QStringLiteral("shutdown")), shutdown);
    EXPECT_FALSE(delegate.store().servicesRunning());

    // The shutdown runs once.
    delegate.applicationWillTerminate();
    // The reply has already run the shutdown once, so this further call must add nothing to the
    // list.
    EXPECT_EQ(stepsFrom(QStringLiteral("shutdown")), shutdown);
}

TEST_F(AppDelegateTest, QuitCancelsATextCaptureThatIsUnderWay)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    OCRWindowController& ocr = delegate.deskTools().textRecognition();
    delegate.deskTools().captureSelectedAreaText();
    // The capture has to be under way when captureSelectedAreaText() returns. Otherwise the checks
    // after the quit would hold without anything having been cancelled.
    ASSERT_TRUE(ocr.model().isCapturing());
    ASSERT_TRUE(ocr.shortcutClipboardChange().has_value());

    // The shutdown itself, while the capture still runs.
    delegate.applicationWillTerminate();
    // Checked with no turn of the loop in between: the cancelling is finished inside
    // applicationWillTerminate() and does not rely on events that a quitting program may no longer
    // handle.
    EXPECT_FALSE(ocr.model().isCapturing());
    EXPECT_EQ(ocr.shortcutClipboardChange(), std::nullopt);
    EXPECT_EQ(ocr.model().message(), QString::fromUtf8("Cancelled. Choose an image when you\u2019re ready."));
    // Leaves time for a late result of the capture, which could otherwise open the window after
    // this test had looked.
    spinFor(50);
    EXPECT_EQ(ocr.window(), nullptr) << "a capture cancelled by the quit brings no window";
}

TEST_F(AppDelegateTest, QuitBeforeTheStartUpTaskCancelsItAndThePendingHandoff)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    // The start-up task is scheduled but has had no turn yet. The wait below runs the event loop,
    // so a task that was not cancelled could record its start-up steps there.
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(waitUntil([&] { return !m_replies.isEmpty(); }));
    EXPECT_TRUE(stepsFrom(QStringLiteral("startup")).isEmpty());
    EXPECT_FALSE(delegate.shellReady());
    // Only the enable is ruled out; the recovery of a stale Dock belongs to the launch itself and
    // may be in the log.
    EXPECT_FALSE(m_dockLog.contains(QStringLiteral("enable")));
}

TEST_F(AppDelegateTest, QuitWaitsForARunningRecordingExceptInIdlePhases)
{
    // awaited tells whether the quit has to let the take finish first. The delegate is only built
    // here, not launched, so the decision must not depend on a running shell.
    struct Case {
        RecordingPhase phase;
        bool awaited;
    };
    const QList<Case> cases{{RecordingPhase::countdown, true}, {RecordingPhase::stopping, true},
                            {RecordingPhase::recording, true}, {RecordingPhase::ready, false},
                            {RecordingPhase::failed, false},   {RecordingPhase::idle, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.phase).toStdString());
        m_steps.clear();
        m_replies.clear();
        AppDelegate& delegate = make();
        delegate.recorder().session().setStateForTesting(c.phase);
        delegate.applicationShouldTerminate();
        ASSERT_TRUE(waitUntil([&] { return !m_replies.isEmpty(); }));
        EXPECT_EQ(m_replies, QList<bool>{true});
        EXPECT_EQ(m_steps.contains(QStringLiteral("awaiting recording shutdown")), c.awaited);
        // The recording is settled before the system Dock is restored.
        if (c.awaited) {
            // QStringList::indexOf gives -1 for a step that is absent. A restore that did not
            // happen therefore fails the comparison, since the other index is 0 or more, and the
            // contains check above has already dealt with an absent wait.
            EXPECT_LT(m_steps.indexOf(QStringLiteral("awaiting recording shutdown")),
                      m_steps.indexOf(QStringLiteral("restoring system dock")));
        }
        EXPECT_TRUE(m_alerts.isEmpty());
        m_application->destroyDelegate();
    }
}

TEST_F(AppDelegateTest, TheRootsLoginSessionHoldsOffSleepWhileTheRecordersTakeIsBusy)
{
    // A local lent to the environment by pointer, which is why the test ends by destroying the
    // delegate itself: TearDown() would come after this object is gone.
    MemorySessionState login;
    m_application->environment().loginSession = &login;
    RecordingSession& session = make().recorder().session();
    EXPECT_EQ(login.sleepDelaysHeld(), 0);
    session.setStateForTesting(RecordingPhase::starting);
    // A count and not a flag, so a hold taken twice, or one that is not given back on failure,
    // shows up as a wrong number.
    EXPECT_EQ(login.sleepDelaysHeld(), 1);
    session.setStateForTesting(RecordingPhase::failed);
    EXPECT_EQ(login.sleepDelaysHeld(), 0);
    m_application->destroyDelegate();
}

TEST_F(AppDelegateTest, AFailedTakeAsksAndKeepOpenCancelsTheQuit)
{
    AppDelegate& delegate = make();
    RecordingSession& session = delegate.recorder().session();
    session.setStateForTesting(RecordingPhase::recording, QStringLiteral("The disk is full."));
    // Makes the take end without a saved file when the quit tries to settle it. The setting stays
    // in force for the second request too.
    session.setTakeSavesForTesting(false);

    m_quitAnyway = false; // "Keep Open"
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(waitUntil([&] { return !m_replies.isEmpty(); }));
    EXPECT_EQ(m_replies, QList<bool>{false});
    EXPECT_EQ(m_alerts, QStringList{"The disk is full."});
    // The pending mark has to be taken back when the user keeps the program open. Left standing,
    // it would swallow the next request just as the second of two quick ones is swallowed.
    EXPECT_FALSE(delegate.terminationPending());
    EXPECT_FALSE(m_dockLog.contains(QStringLiteral("restore"))) << "the system Dock is left as it was";
    EXPECT_TRUE(stepsFrom(QStringLiteral("shutdown")).isEmpty());

    // A second request goes through the whole decision again.
    session.setStateForTesting(RecordingPhase::recording);
    m_quitAnyway = true; // "Quit Anyway"
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(waitUntil([&] { return m_replies.size() == 2; }));
    EXPECT_EQ(m_replies.last(), true);
    EXPECT_EQ(m_alerts.last(), QStringLiteral("Keep PierLane open to review the recording error."));
    EXPECT_TRUE(m_dockLog.contains(QStringLiteral("restore")));
}

// Quitting with unsaved edits in the recorder's editor asks the question
// closing the editor's window asks; keeping the edits keeps the application
// running with them.
TEST_F(AppDelegateTest, QuitWithUnsavedEditsAsksAsTheEditorsCloseDoes)
{
    using Panels = test::ScriptedVideoEditPanels;
    // One quit per case, from a freshly built delegate. The outcome depends on two answers at
    // most: the button, and after "Save Project" the file chosen in the save panel.
    struct Case {
        const char* name;
        bool edited;
        std::optional<int> button; // 0 Save Project, 1 Cancel, 2 Discard Changes; none: dismissed
        std::optional<QString> saveTo; // the save panel's answer after "Save Project"
        bool quits;
    };
    const QString chosen = QStringLiteral("quit.pierlaneproject");
    // Only three ways lead out: nothing to save, discarding, and a save that got a file name.
    // Cancelling the save panel counts as keeping the program open, even though the button before
    // it said to save.
    const Case cases[] = {
        {"nothing unsaved", false, std::nullopt, std::nullopt, true},
        {"cancel", true, 1, std::nullopt, false},
        {"dismissed", true, std::nullopt, std::nullopt, false},
        {"discard", true, 2, std::nullopt, true},
        {"save, panel cancelled", true, 0, std::nullopt, false},
        {"save", true, 0, chosen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // The reader and the panels live for one pass of the loop and the environment holds plain
        // pointers to them, so destroyDelegate() at the end of the pass has to come before they go
        // out of scope.
        MemoryMediaAssetReader reader;
        Panels panels;
        const QString take = folder.filePath(QStringLiteral("take.mov"));
        {
            // The file on disk is empty and only has to exist. What the editor finds in it, a take
            // of length 4, comes from the in-memory reader registered for the same path.
            QFile placeholder(take);
            ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
        }
        reader.addFile(take, test::VideoEditModelFixture::fileOf(test::VideoEditTake().lasting(4)));
        m_application->environment().mediaReader = &reader;
        m_application->environment().editorPanels = &panels;
        m_replies.clear();
        m_dockLog.clear();
        m_steps.clear();
        AppDelegate& delegate = make();
        VideoEditModel& editor = delegate.deskTools().recorder().editor();
        editor.load(QUrl::fromLocalFile(take));
        // Loading goes on in the background. The duration is asked for as well because an editor
        // with nothing loaded would also report that it is not loading.
        ASSERT_TRUE(waitUntil([&] { return !editor.loading() && editor.duration() > 0; }));
        if (c.edited) {
            RecorderRenderOptions options = editor.renderOptions();
            // The one edit made, and at the same time the mark by which the kept edits are
            // recognised after a refused quit.
            options.sourceVolume = 0.5;
            editor.setRenderOptions(options);
        }
        ASSERT_EQ(editor.hasUnsavedChanges(), c.edited);
        // Queued before the quit is requested, since the question comes up during the decision. An
        // empty button stands for a dismissed question, which has the same outcome as Cancel.
        panels.answerNextQuestion(c.button);
        if (c.saveTo)
            panels.answerNextSave(QUrl::fromLocalFile(folder.filePath(*c.saveTo)));

        delegate.applicationShouldTerminate();
        ASSERT_TRUE(waitUntil([&] { return !m_replies.isEmpty(); }));
        EXPECT_EQ(m_replies, QList<bool>{c.quits});
        const std::vector<Panels::Request>& asked = panels.requests();
        if (c.edited) {
            // Only the first request is looked at, because the save cases go on to ask for a file
            // name and so make a second one.
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.front().kind, Panels::Kind::question);
            EXPECT_EQ(asked.front().question.message, QStringLiteral("Save changes to this recording?"));
            EXPECT_EQ(asked.front().question.buttons,
                      (QStringList{QStringLiteral("Save Project"), QStringLiteral("Cancel"),
                                   QStringLiteral("Discard Changes")}));
        } else {
            EXPECT_TRUE(asked.empty());
        }
        // The edits are settled before the system Dock is touched: a refused quit leaves no
        // restore behind.
        EXPECT_EQ(m_dockLog.contains(QStringLiteral("restore")), c.quits);
        if (!c.quits) {
            EXPECT_FALSE(delegate.terminationPending());
            EXPECT_TRUE(stepsFrom(QStringLiteral("shutdown")).isEmpty());
            EXPECT_TRUE(editor.hasUnsavedChanges()) << "the edits stay";
            EXPECT_DOUBLE_EQ(editor.renderOptions().sourceVolume, 0.5);
        }
        if (c.saveTo) {
            EXPECT_TRUE(QFileInfo::exists(folder.filePath(*c.saveTo)));
        }
        m_application->destroyDelegate();
    }
}

// The launch clears the recorder's recovery folder of the staging folders
// that recovery writes killed midway left there, once they are old enough
// to be no live write's.
TEST_F(AppDelegateTest, TheLaunchClearsTheRecoveryFolderOfWhatKilledWritesLeft)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(data.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")))) << "the test's own data folder";
    const QString recovery = data + QStringLiteral("/Recorder/Recovery");
    ASSERT_TRUE(QDir().mkpath(recovery));
    // Creates an empty folder with a staging name and a fresh identifier. mkdir must return 0,
    // which also shows that the folder was not there before, so the two calls give two separate
    // folders.
    const auto staging = [&] {
        const QString folder = recovery + QStringLiteral("/.pierlane-project-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        EXPECT_EQ(::mkdir(qPrintable(folder), 0700), 0);
        return folder;
    };
    const QString abandoned = staging();
    const QString live = staging();
    struct timespec times[2] {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    // Sets both the access time and the modification time one hour (3600 s) back, on this folder
    // only. The other keeps its current time, so age is all that tells the two apart.
    times[0].tv_sec -= 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, qPrintable(abandoned), times, AT_SYMLINK_NOFOLLOW), 0);

    // Building the delegate is enough to start the clearing, so both folders and their times have
    // to be in place before this line.
    make();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(abandoned); }));
    EXPECT_TRUE(QFileInfo::exists(live)) << "a folder a moment old may be a write under way";
}

// The recorder's window and its editor cost a dock at rest memory and its
// start time: they are made when the recorder is opened or its session has
// something for the window to follow, and not before.
TEST_F(AppDelegateTest, TheRecorderWindowIsMadeWhenTheRecorderIsFirstNeeded)
{
    // Counts by object name among Qt's top-level widgets, so the question does not go through the
    // delegate and cannot itself cause the window to be made.
    const auto recorderWindows = [] {
        int found = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("recorder.window"))
                ++found;
        return found;
    };
    struct Case {
        const char* name;
        std::function<void(AppDelegate&)> act;
        int windows;
    };
    // Besides opening it by hand, a session that starts counting down or fails brings the window
    // into being. The dock at rest is the reference case, with no window at all.
    const std::vector<Case> cases{
        {"a dock at rest", [](AppDelegate&) {}, 0},
        {"opening the recorder", [](AppDelegate& delegate) { delegate.deskTools().showRecorder(); }, 1},
        {"a take counting down from elsewhere",
         [](AppDelegate& delegate) { delegate.recorder().session().setStateForTesting(RecordingPhase::countdown); }, 1},
        {"a take that failed",
         [](AppDelegate& delegate) { delegate.recorder().session().setStateForTesting(RecordingPhase::failed); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppDelegate& delegate = make();
        // Gives a window made on a delay the chance to appear, without which the case of the dock
        // at rest would prove little.
        QTest::qWait(50);
        c.act(delegate);
        QTest::qWait(20);
        EXPECT_EQ(recorderWindows(), c.windows);
        if (std::string(c.name) == "opening the recorder") {
            // Visibility is claimed only for opening by hand; for the other two cases the test
            // says no more than that the window exists.
            EXPECT_TRUE(delegate.deskTools().recorder().window()->isVisible());
        }
        m_application->destroyDelegate();
        EXPECT_EQ(recorderWindows(), 0) << "the window goes with the shell";
    }
}

// Quitting a dock whose recorder was never opened asks nothing and makes no
// recorder window on the way out.
TEST_F(AppDelegateTest, QuitWithoutTheRecorderEverOpenedMakesNoRecorderWindow)
{
    AppDelegate& delegate = make();
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(waitUntil([&] { return !m_replies.isEmpty(); }));
    EXPECT_EQ(m_replies, QList<bool>{true});
    // Asks recorderMade() rather than for the recorder itself. The reply callback has run the
    // whole shutdown by now, so the way out is covered as well as the decision.
    EXPECT_FALSE(delegate.deskTools().recorderMade());
}

TEST_F(AppDelegateTest, ATakeThatNeverFinishesTimesOutIntoTheQuestion)
{
    // Has to come before make(), which copies the value. With 50 ms the take set to hang below
    // reaches the limit quickly.
    m_recordingTimeout = 50;
    AppDelegate& delegate = make();
    RecordingSession& session = delegate.recorder().session();
    session.setStateForTesting(RecordingPhase::stopping, QStringLiteral("The encoder stopped answering."));
    session.setShutdownHangsForTesting(true);

    m_quitAnyway = true;
    delegate.applicationShouldTerminate();
    ASSERT_TRUE(waitUntil([&] { return !m_replies.isEmpty(); }));
    // The message of the stuck take becomes the text of the question, and the yes given above lets
    // the quit go on to restore the system Dock.
    EXPECT_EQ(m_alerts, QStringList{"The encoder stopped answering."});
    EXPECT_EQ(m_replies, QList<bool>{true});
    EXPECT_TRUE(m_dockLog.contains(QStringLiteral("restore")));
}

TEST_F(AppDelegateTest, HandoffGivesUpAfterFiftyChecksWhenTheDockNeverSettles)
{
    AppDelegate& delegate = make();
    // Presentation mode keeps the visibility controller suspended: the dock
    // never counts as on screen.
    delegate.overlayPrivacy().setPresentationMode(true);
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
    ASSERT_TRUE(waitUntil([&] { return delegate.visibility()->suspended(); }));
    // The store reads the shell's presentation mode: the companion stays closed.
    EXPECT_FALSE(delegate.store().canUseCompanion());
    delegate.scheduleSystemDockHandoff();
    // At 20 ms a check, fifty checks take about a second, so the ten seconds allowed leave room
    // for a slow machine. The hand-off ends here by giving up: it is no longer pending, yet the
    // Dock was not enabled.
    ASSERT_TRUE(waitUntil([&] { return !delegate.handoffPending(); }, 10000));
    EXPECT_EQ(delegate.handoffChecks(), 50);
    EXPECT_FALSE(m_systemDock->enabled());
    EXPECT_FALSE(m_dockLog.contains(QStringLiteral("enable")));
}

TEST_F(AppDelegateTest, ReplaceSystemDockFalseGivesTheScreenEdgeBack)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));

    m_application->defaults().setValue(QStringLiteral("replaceSystemDock"), false);
    // The test asks for the hand-off itself after each change of the setting. The same call works
    // in both directions: it restores a replaced Dock when the setting is false and enables the
    // replacement otherwise.
    delegate.scheduleSystemDockHandoff();
    ASSERT_TRUE(waitUntil([&] { return !m_systemDock->enabled(); }));
    EXPECT_EQ(m_dockLog.last(), QStringLiteral("restore"));

    // A value that is not a Bool counts as wanting the replacement.
    m_application->defaults().setValue(QStringLiteral("replaceSystemDock"), QStringLiteral("sometimes"));
    delegate.scheduleSystemDockHandoff();
    EXPECT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));
}

TEST_F(AppDelegateTest, UsingTheOriginalDockAndBack)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));
    StatusMenu& status = *delegate.status();

    delegate.useOriginalDock();
    // The menu and the visibility controller are checked right after this wait, so they must have
    // followed by the time the Dock has been restored.
    ASSERT_TRUE(waitUntil([&] { return !m_systemDock->enabled(); }));
    EXPECT_TRUE(status.originalDockItem()->isChecked());
    EXPECT_TRUE(status.resumeDockItem()->isVisible());
    EXPECT_EQ(status.toolTip(), QStringLiteral("System dock active · Enable PierLane from this menu"));
    EXPECT_TRUE(delegate.visibility()->suspended());

    delegate.enablePierLane();
    ASSERT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));
    EXPECT_FALSE(status.originalDockItem()->isChecked());
    EXPECT_FALSE(status.resumeDockItem()->isVisible());
    EXPECT_EQ(status.toolTip(), QStringLiteral("PierLane"));
    EXPECT_FALSE(delegate.visibility()->suspended());
}

TEST_F(AppDelegateTest, TheSystemDockItemFollowsTheModeAndActsBothWays)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));
    QAction* item = delegate.status()->originalDockItem();
    ASSERT_FALSE(item->isChecked());

    // Ticking it hands the desktop to the system dock and the mark follows.
    item->trigger();
    ASSERT_TRUE(waitUntil([&] { return !m_systemDock->enabled(); }));
    EXPECT_FALSE(delegate.store().surfacePreferences()->dockEnabled());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(delegate.visibility()->suspended());

    // Unticking it brings PierLane's dock back.
    item->trigger();
    ASSERT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));
    EXPECT_TRUE(delegate.store().surfacePreferences()->dockEnabled());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(delegate.visibility()->suspended());
}

// The switcher follows the pointer through the monitor the shell was given,
// only while the dock is on screen, and no longer once the program quits.
TEST_F(AppDelegateTest, TheProfileSwitcherFollowsThePointerOnlyWhileTheDockShows)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    // An enabled hand-off means that the dock has been on screen, which is the condition for the
    // switcher to subscribe at all.
    ASSERT_TRUE(waitUntil([&] { return m_systemDock->enabled(); }));
    ASSERT_NE(delegate.profileSwitcher(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return m_pointer->isSubscribed(delegate.profileSwitcher()); }));

    delegate.useOriginalDock();
    // Nobody may be left watching, not just the switcher, so the pointer is not followed while the
    // system dock is in use.
    EXPECT_TRUE(waitUntil([&] { return !m_pointer->isWatching(); }));
    delegate.enablePierLane();
    EXPECT_TRUE(waitUntil([&] { return m_pointer->isSubscribed(delegate.profileSwitcher()); }));

    delegate.applicationWillTerminate();
    // The quit happens while the switcher is subscribed, and the result is read without waiting:
    // the subscription has to be dropped inside the shutdown call.
    EXPECT_FALSE(m_pointer->isWatching());
    EXPECT_EQ(m_pointer->subscriptionCount(), 0);
}

TEST_F(AppDelegateTest, ShowWelcomeReenablesTheDockFirst)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    // Starts from a dock that is switched off. The welcome flow could not be seen on it, so
    // showWelcome() has to turn the preference back on as well as show the flow collapsed.
    delegate.store().surfacePreferences()->setDockEnabled(false);
    delegate.showWelcome();
    EXPECT_TRUE(delegate.store().surfacePreferences()->dockEnabled());
    EXPECT_TRUE(delegate.store().onboardingVisible());
    EXPECT_FALSE(delegate.store().onboardingExpanded());
}

TEST_F(AppDelegateTest, CustomizerTargetsTheActiveProfileUnlessGivenOne)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    delegate.openCustomizer(std::nullopt, SettingsPage::appearance);
    EXPECT_EQ(delegate.contentEditorTarget(), delegate.store().activeContentTarget());
    EXPECT_EQ(delegate.contentEditorPage(), SettingsPage::appearance);

    // A random identifier that belongs to no stored profile, so it cannot happen to equal the
    // active target; a target that is given is taken as it stands.
    const DockContentTarget other = DockContentTarget::preset(QUuid::createUuid());
    delegate.openCustomizer(other, SettingsPage::widgets);
    EXPECT_EQ(delegate.contentEditorTarget(), other);
}

TEST_F(AppDelegateTest, WithoutATrayTheStatusMenuOpensFromTheDock)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    ASSERT_EQ(delegate.status()->trayIcon(), nullptr) << "the offscreen platform has no tray";
    QMenu* menu = delegate.status()->menu();
    ASSERT_FALSE(menu->isVisible());
    // Carries the position both in the dock's coordinates and on the screen. sendEvent() delivers
    // it before returning, so the menu has to open without blocking, and it can be checked on the
    // next line.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), delegate.dock()->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(delegate.dock(), &event);
    EXPECT_TRUE(menu->isVisible());
    // Closes the popup so that it is not still open when the fixture takes the shell down.
    menu->hide();
}

TEST_F(AppDelegateTest, TheFileShelfWindowsActionsConvertWithTheUtilityServices)
{
    AppDelegate& delegate = make();
    const NotchShelfConversion& handed = delegate.deskTools().fileShelf().conversion;
    // Checked for null first, because two null pointers would satisfy the equality checks below
    // without anything having been handed over.
    ASSERT_NE(delegate.utilityServices().conversion(), nullptr);
    ASSERT_NE(delegate.utilityServices().documentExport(), nullptr);
    EXPECT_EQ(handed.conversion, delegate.utilityServices().conversion());
    EXPECT_EQ(handed.documentExport, delegate.utilityServices().documentExport());
}

TEST_F(AppDelegateTest, TheRootsClipboardHistoryKeepsTheStoresUtilityTickAliveWhileItRecords)
{
    AppDelegate& delegate = make();
    ClipboardManagerService& history = m_application->root().clipboard();
    ASSERT_EQ(&delegate.clipboard(), &history);
    ASSERT_FALSE(history.watchesChanges());
    DockStore& store = delegate.store();
    UtilityKit* kit = delegate.utilityServices().utilities();
    // Recording off, dock hidden and services running: with nothing left that needs the kit, it
    // must be idle. Each case below can then put its activity down to the history alone.
    history.setEnabled(false);
    store.startServices(false);
    store.setDockVisible(false);
    store.syncServices();
    ASSERT_FALSE(kit->isActive());

    // Each switch of the history reaches the hidden dock's services on its
    // own: the kit runs while the history polls on its tick unpaused.
    struct Case {
        bool enabled, paused, active;
    };
    // Traces on, paused, resumed and off. The kit is active only when enabled and not paused, so
    // {true, true} gives false, while clipboardPolling() follows the enabled switch alone and
    // stays true through the pause.
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{true, false, true},
                          Case{false, false, false}}) {
        history.setEnabled(c.enabled);
        history.setPaused(c.paused);
        // Polled for, because syncServices() is not called after a switch; the change has to
        // travel from the history to the services unaided.
        EXPECT_TRUE(waitUntil([&] { return kit->isActive() == c.active; })) << c.enabled << c.paused;
        EXPECT_EQ(kit->clipboardPolling(), c.enabled) << c.enabled << c.paused;
    }
    // The test started the services itself without a launch, so it stops them before the delegate
    // is taken down.
    store.stopServices();
}

TEST_F(AppDelegateTest, ClosingTheLastWindowNeverQuits)
{
    AppDelegate& delegate = make();
    delegate.applicationDidFinishLaunching();
    EXPECT_FALSE(delegate.applicationShouldTerminateAfterLastWindowClosed());
    // Qt's own flag is true by default and would end the program whatever the delegate answers, so
    // both have to say no.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}

} // namespace
