/*
 * Takes the hand-off to a settings program through its phases idle, opening and inSettings and
 * checks what moves it: the outcome of open(), the application that comes to the front, a
 * time-out, and presses on our own windows. The fixture puts an in-memory workspace and program
 * list behind it. A test sets the frontmost application before open(), since that decides the
 * first phase, and then emits activations to carry the trip on. Timers and the input watch depend
 * on the event loop, so tests of these wait for a condition instead of checking at once.
 */
#include "platform/PermissionSettingsHandoff.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemorySettingsPrograms.h"
#include "platform/memory/MemoryWorkspace.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

using Phase = PermissionSettingsHandoff::Phase;

// The sound settings program, as the microphone's guide opens it.
const SettingsTarget soundSettings{SettingsTarget::Kind::desktopEntry, QStringLiteral("pavucontrol.desktop")};

// Gives phases a readable form in failure messages. The switch has no default, so a compiler that
// warns about unhandled enumerators can point out a new phase; the "?" is for a value outside the
// enumeration.
const char* name(Phase phase)
{
    switch (phase) {
    case Phase::idle: return "idle";
    case Phase::opening: return "opening";
    case Phase::inSettings: return "inSettings";
    }
    return "?";
}

class HandoffFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        handoff.install(&workspace, &notifications);
        handoff.installPrograms(programs.programs());
        handoff.setPhase(Phase::idle);
        // Counts the notice that a permission trip has begun and passes over other posts. The
        // listener is the connection's context object, so Qt drops the connection when the
        // listener is destroyed.
        QObject::connect(&notifications, &AppNotifications::posted, &listener,
                         [this](const QString& name) {
                             if (name == QStringLiteral("PierLane.permissionFocusBegan"))
                                 ++focusNotices;
                         });
    }
    void TearDown() override
    {
        // Ends a trip the test may have left running before the default time-out and the empty
        // workspace are put in place.
        handoff.setPhase(Phase::idle);
        handoff.setTimeout(PermissionSettingsHandoff::timeoutMilliseconds);
        // The hand-off is declared first and therefore destroyed last, after the workspace and the
        // notifications it was given. Passing null here replaces the workspace while it still
        // exists.
        handoff.install(nullptr);
    }

    // Emits the signal alone and leaves workspace.frontmost as it was; a test that needs both has
    // to set both.
    void activate(const WorkspaceApplicationPointer& application) { emit workspace.didActivateApplication(application); }

    // Runs until a precise timer of `milliseconds` started now has fired: any
    // precise timer of the same length started earlier has fired by then.
    void letTimersOf(int milliseconds)
    {
        bool fired = false;
        QTimer probe;
        probe.setSingleShot(true);
        // Coarse timers may be off by some percent, so a coarse probe could fire ahead of a timer
        // started before it, and the promise above would not hold.
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] { fired = true; });
        // Tests that expect nothing to happen rely on this wait: once the probe has fired, a
        // time-out of the same length has had its chance.
        probe.start(milliseconds);
        ASSERT_TRUE(waitUntil([&] { return fired; }));
    }

    PermissionSettingsHandoff handoff;
    std::shared_ptr<MemoryPermissionProvider> provider = std::make_shared<MemoryPermissionProvider>();
    // The list of installed programs holds this one entry, so isInstalled() has to answer false
    // for another name.
    MemorySettingsPrograms programs{{QStringLiteral("pavucontrol.desktop")}};
    MemoryWorkspace workspace;
    AppNotifications notifications;
    QObject listener;
    int focusNotices = 0;

    // Has the same desktop entry as soundSettings, which is how a trip to that target recognises
    // its program in front.
    const std::shared_ptr<MemoryWorkspaceApplication> settingsApp = MemoryWorkspaceApplication::make(
        4001, QStringLiteral("Volume Control"), QString(), QStringLiteral("pavucontrol.desktop"));
    const std::shared_ptr<MemoryWorkspaceApplication> otherApp = MemoryWorkspaceApplication::make(
        4002, QStringLiteral("Editor"), QString(), QStringLiteral("org.example.Editor.desktop"));
    // Has no desktop entry, so it can't be matched with a target and counts as some other
    // application.
    const std::shared_ptr<MemoryWorkspaceApplication> anonymousApp =
        MemoryWorkspaceApplication::make(4003, QStringLiteral("xterm"), QString());
    // Carries the real id of this process, as an activation of our own application would.
    const std::shared_ptr<MemoryWorkspaceApplication> selfApp = MemoryWorkspaceApplication::make(
        static_cast<qint32>(QCoreApplication::applicationPid()), QStringLiteral("PierLane"), QString(),
        QStringLiteral("pierlane.desktop"));
};

} // namespace

TEST_F(HandoffFixture, PhaseTransitions)
{
    // The first five kinds call open(); the rest are activations reported by the workspace.
    enum class Event {
        openSettingsInFront,
        openOtherInFront,
        openNothingInFront,
        openUnnamedInFront,
        refused,
        settingsActivated,
        selfActivated,
        otherActivated,
        unnamedActivated,
        activationWithoutApplication,
    };
    struct Case {
        const char* event;
        Event kind;
        // The phases a row is run from. `any` has three and `trip` two, so the 13 rows make 29
        // runs.
        std::vector<Phase> from;
        Phase to;
    };
    const std::vector<Phase> any = {Phase::idle, Phase::opening, Phase::inSettings};
    const std::vector<Phase> trip = {Phase::opening, Phase::inSettings};
    // An activation never starts a trip: the settings coming to the front while idle leave it
    // idle. Our own application is judged by the phase. While opening it may simply still be in
    // front, so the trip goes on; in the settings its activation means the user has come back, and
    // the trip ends.
    const std::vector<Case> cases = {
        {"open, settings in front", Event::openSettingsInFront, any, Phase::inSettings},
        {"open, another application in front", Event::openOtherInFront, any, Phase::opening},
        {"open, nothing in front", Event::openNothingInFront, any, Phase::opening},
        {"open, an application without identifier in front", Event::openUnnamedInFront, any, Phase::opening},
        {"settings refuse the address", Event::refused, any, Phase::idle},
        {"settings activated", Event::settingsActivated, trip, Phase::inSettings},
        {"settings activated while idle", Event::settingsActivated, {Phase::idle}, Phase::idle},
        {"this application activated while opening", Event::selfActivated, {Phase::opening}, Phase::opening},
        {"this application activated in the settings", Event::selfActivated, {Phase::inSettings}, Phase::idle},
        {"this application activated while idle", Event::selfActivated, {Phase::idle}, Phase::idle},
        {"another application activated", Event::otherActivated, any, Phase::idle},
        {"an application without identifier activated", Event::unnamedActivated, any, Phase::idle},
        {"activation without an application", Event::activationWithoutApplication, trip, Phase::idle},
    };
    for (const Case& c : cases) {
        for (Phase from : c.from) {
            SCOPED_TRACE(std::string(c.event) + " from " + name(from));
            // Activation notices without an application are ignored.
            const Phase expected =
                c.kind == Event::activationWithoutApplication ? from : c.to;
            handoff.setPhase(from);
            // Read after setPhase(), so that the comparison below covers the event alone.
            const int revision = handoff.state().revision;
            bool opened = false;
            // Sets up the front and the programs' answer first, because open() looks at both
            // during the call.
            switch (c.kind) {
            case Event::openSettingsInFront: workspace.frontmost = settingsApp; break;
            case Event::openOtherInFront: workspace.frontmost = otherApp; break;
            case Event::openNothingInFront: workspace.frontmost = nullptr; break;
            case Event::openUnnamedInFront: workspace.frontmost = anonymousApp; break;
            case Event::refused:
                workspace.frontmost = otherApp;
                programs.setOpens(false);
                break;
            default: break;
            }
            switch (c.kind) {
            case Event::openSettingsInFront:
            case Event::openOtherInFront:
            case Event::openNothingInFront:
            case Event::openUnnamedInFront:
            case Event::refused:
                opened = handoff.open(soundSettings);
                EXPECT_EQ(opened, c.kind != Event::refused);
                // A refused open counts as a new request as well: the revision rises by one
                // although the trip ends at once.
                EXPECT_EQ(handoff.state().revision, revision + 1);
                break;
            case Event::settingsActivated: activate(settingsApp); break;
            case Event::selfActivated: activate(selfApp); break;
            case Event::otherActivated: activate(otherApp); break;
            case Event::unnamedActivated: activate(anonymousApp); break;
            case Event::activationWithoutApplication: activate(nullptr); break;
            }
            EXPECT_EQ(handoff.state().phase, expected) << "got " << name(handoff.state().phase);
            EXPECT_EQ(handoff.isActive(), expected != Phase::idle);
            // `opened` is false for activations and for the refused open; with the latter
            // excluded, this leaves the activations.
            if (!opened && c.kind != Event::refused) {
                EXPECT_EQ(handoff.state().revision, revision); // following the trip never bumps it
            }
            // The refused case turned this off; without the reset the opens in later runs would
            // fail too.
            programs.setOpens(true);
        }
    }
}

TEST_F(HandoffFixture, AnAcceptedOpenAsksForThePaneAndAnnouncesTheRequest)
{
    workspace.frontmost = otherApp;
    QSignalSpy active(&handoff, &PermissionSettingsHandoff::activeChanged);
    EXPECT_TRUE(handoff.open(soundSettings));
    EXPECT_EQ(programs.opened(), std::vector<SettingsTarget>{soundSettings});
    EXPECT_EQ(focusNotices, 1);
    // Going from idle to opening is one change of activity, reported once and with true.
    ASSERT_EQ(active.count(), 1);
    EXPECT_TRUE(active.at(0).at(0).toBool());
}

TEST_F(HandoffFixture, ARefusedAddressEndsTheTripAtOnce)
{
    programs.setOpens(false);
    workspace.frontmost = otherApp;
    QSignalSpy active(&handoff, &PermissionSettingsHandoff::activeChanged);
    EXPECT_FALSE(handoff.open(soundSettings));
    EXPECT_FALSE(handoff.isActive());
    EXPECT_EQ(programs.opened().size(), 1u);
    EXPECT_EQ(focusNotices, 1); // announced before the settings were asked
    // On and off again, and nothing left that ends a later trip.
    EXPECT_EQ(active.count(), 2);
    // Still opening after 5 ms means that no time-out of that length is running, neither from the
    // refused open nor from setPhase(), which sets the phase without starting one.
    handoff.setTimeout(5);
    handoff.setPhase(Phase::opening);
    letTimersOf(5);
    EXPECT_EQ(handoff.state().phase, Phase::opening);
}

TEST_F(HandoffFixture, ATargetThatNamesNothingChangesNothing)
{
    // Starts inside a trip because idle would prove little: a refused open ends in idle and raises
    // the revision, while an empty target must leave phase, revision and notices alone.
    handoff.setPhase(Phase::inSettings);
    const int revision = handoff.state().revision;
    for (SettingsTarget::Kind kind :
         {SettingsTarget::Kind::desktopEntry, SettingsTarget::Kind::folder, SettingsTarget::Kind::settingsRow}) {
        EXPECT_FALSE(handoff.open(SettingsTarget{kind, QString()}));
    }
    EXPECT_EQ(handoff.state().phase, Phase::inSettings);
    EXPECT_EQ(handoff.state().revision, revision);
    EXPECT_TRUE(programs.opened().empty());
    EXPECT_EQ(focusNotices, 0);
}

TEST_F(HandoffFixture, WithoutProgramsNothingIsInstalledOrOpens)
{
    // Neither install() nor installPrograms() is called on this one, so it has to answer without a
    // workspace or programs.
    PermissionSettingsHandoff bare;
    EXPECT_FALSE(bare.isInstalled(QStringLiteral("pavucontrol.desktop")));
    EXPECT_TRUE(bare.calendarFolder().isEmpty());
    EXPECT_FALSE(bare.open(soundSettings));
    EXPECT_FALSE(bare.isActive());
    EXPECT_TRUE(handoff.isInstalled(QStringLiteral("pavucontrol.desktop")));
    EXPECT_FALSE(handoff.isInstalled(QStringLiteral("gnome-sound-panel.desktop")));
}

// A folder or a row has no program of its own to follow: the trip stays
// opening whatever comes to the front first, until any application does.
TEST_F(HandoffFixture, AFolderTripDoesNotTakeTheLastProgramForItsOwn)
{
    // The first trip makes the sound settings the program being followed, and they stay in front
    // for the second one. If the folder trip kept that program, it would start as inSettings.
    workspace.frontmost = settingsApp;
    ASSERT_TRUE(handoff.open(soundSettings));
    EXPECT_EQ(handoff.state().phase, Phase::inSettings);
    handoff.setPhase(Phase::idle);
    ASSERT_TRUE(handoff.open(SettingsTarget{SettingsTarget::Kind::folder, QStringLiteral("/data/Calendars")}));
    EXPECT_EQ(handoff.state().phase, Phase::opening);
    // The activation that would lead a sound settings trip to inSettings ends this one, since the
    // folder names no program to wait for.
    activate(settingsApp);
    EXPECT_EQ(handoff.state().phase, Phase::idle);
}

TEST_F(HandoffFixture, OpeningGivesUpWhenTheSettingsNeverComeToTheFront)
{
    // Set before open(), so the trip starts with the short time-out in place.
    handoff.setTimeout(10);
    workspace.frontmost = otherApp;
    ASSERT_TRUE(handoff.open(soundSettings));
    EXPECT_EQ(handoff.state().phase, Phase::opening);
    // Our own application flickering active does not end it either.
    activate(selfApp);
    EXPECT_EQ(handoff.state().phase, Phase::opening);
    // No further activation follows, so the time-out is what ends the trip.
    EXPECT_TRUE(waitUntil([&] { return !handoff.isActive(); }));
}

TEST_F(HandoffFixture, TheTimeOutLeavesATripInTheSettingsAlone)
{
    handoff.setTimeout(10);
    workspace.frontmost = settingsApp;
    ASSERT_TRUE(handoff.open(soundSettings));
    EXPECT_EQ(handoff.state().phase, Phase::inSettings);
    letTimersOf(10);
    EXPECT_EQ(handoff.state().phase, Phase::inSettings);

    // Reaching the settings after opening also puts the time-out out of play.
    workspace.frontmost = otherApp;
    // A new open starts over from what is in front: the phase goes from inSettings back to
    // opening. The activation follows before any events run, so it comes ahead of the 10 ms
    // time-out.
    ASSERT_TRUE(handoff.open(soundSettings));
    activate(settingsApp);
    letTimersOf(10);
    EXPECT_EQ(handoff.state().phase, Phase::inSettings);
}

TEST_F(HandoffFixture, OnlyTheLatestOpensTimeOutCounts)
{
    workspace.frontmost = otherApp;
    handoff.setTimeout(10);
    ASSERT_TRUE(handoff.open(soundSettings));
    handoff.setTimeout(60'000);
    ASSERT_TRUE(handoff.open(soundSettings));
    // The first open's 10 ms have passed by now. The trip is still opening, so the second open,
    // with its 60,000 ms, has taken the place of the first time-out.
    letTimersOf(10);
    EXPECT_EQ(handoff.state().phase, Phase::opening);

    // The other way round the second, short one ends the trip.
    handoff.setTimeout(10);
    ASSERT_TRUE(handoff.open(soundSettings));
    EXPECT_TRUE(waitUntil([&] { return !handoff.isActive(); }));
}

namespace {

// A control that asks for the settings as the mouse goes down and lets the
// press travel on to its parent, as drawn controls do.
class OpensOnPress : public QWidget {
public:
    OpensOnPress(PermissionSettingsHandoff& handoff, QWidget* parent)
        : QWidget(parent)
        , m_handoff(handoff)
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        m_handoff.open(soundSettings);
        // An ignored press is passed on by Qt to the parent widget, so the window gets the same
        // press after the trip has begun.
        event->ignore();
    }

private:
    // A plain reference, so the hand-off has to outlive the control. Here it does: the hand-off
    // belongs to the fixture, the control to a window local to the test.
    PermissionSettingsHandoff& m_handoff;
};

} // namespace

TEST_F(HandoffFixture, APressOnOneOfOurWindowsEndsTheTrip)
{
    QWidget window;
    window.resize(120, 80);
    window.show();
    // Input is sent to a real window, so the test waits until it has a handle and is exposed.
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

    struct Case {
        const char* name;
        std::function<void()> input;
        bool ends;
    };
    // Presses of a button or a key end the trip; moving the mouse or letting go of a key does not,
    // as a release can belong to a press made before the trip.
    const std::vector<Case> cases = {
        {"mouse press", [&] { QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(10, 10)); }, true},
        {"right mouse press", [&] { QTest::mousePress(&window, Qt::RightButton, {}, QPoint(10, 10)); }, true},
        {"key press", [&] { QTest::keyPress(&window, Qt::Key_A); }, true},
        {"mouse move", [&] { QTest::mouseMove(&window, QPoint(30, 30)); }, false},
        {"key release", [&] { QTest::keyRelease(&window, Qt::Key_A); }, false},
    };
    for (Phase trip : {Phase::opening, Phase::inSettings}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " while " + name(trip));
            // Chooses the front so that open() lands in the phase under test: the settings give
            // inSettings, another application gives opening.
            workspace.frontmost = trip == Phase::inSettings ? settingsApp : otherApp;
            ASSERT_TRUE(handoff.open(soundSettings));
            ASSERT_EQ(handoff.state().phase, trip);
            // The watch starts some time after open() returns; input sent earlier would not be
            // taken as the user's return.
            ASSERT_TRUE(waitUntil([&] { return handoff.watchesInput(); }));
            const int revision = handoff.state().revision;
            c.input();
            EXPECT_EQ(handoff.isActive(), !c.ends);
            // Ending a trip by input is not a new request, so the revision stays.
            EXPECT_EQ(handoff.state().revision, revision);
            EXPECT_EQ(handoff.watchesInput(), !c.ends);
            // Both buttons are released whatever the case pressed, so none is held down in the
            // next one. The move and key release cases leave the trip running, hence the return to
            // idle.
            QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(10, 10));
            QTest::mouseRelease(&window, Qt::RightButton, {}, QPoint(10, 10));
            handoff.setPhase(Phase::idle);
        }
    }
}

TEST_F(HandoffFixture, ThePressThatAskedForTheSettingsDoesNotEndTheTrip)
{
    QWidget window;
    window.resize(120, 80);
    // The window owns the control and deletes it at the end of the test.
    auto* control = new OpensOnPress(handoff, &window);
    control->setGeometry(0, 0, 60, 40);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    workspace.frontmost = otherApp;

    // The press reaches the window, the control and then, ignored, the
    // window again: the trip it started survives all of that.
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(handoff.state().phase, Phase::opening);
    // The release belongs to the press that asked for the settings, so it must not end the trip
    // either.
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(handoff.state().phase, Phase::opening);

    // The next press is the user coming back.
    ASSERT_TRUE(waitUntil([&] { return handoff.watchesInput(); }));
    // The control covers 60 by 40 of the 120 by 80 window, so the point (100, 70) lies outside it:
    // this press reaches the window alone and can't open the settings again.
    QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(100, 70));
    EXPECT_EQ(handoff.state().phase, Phase::idle);
    QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(100, 70));
}

TEST_F(HandoffFixture, NoInputIsWatchedWithoutATrip)
{
    EXPECT_FALSE(handoff.watchesInput());
    // Setting the phase is enough to start the watch; no open() is needed.
    handoff.setPhase(Phase::inSettings);
    ASSERT_TRUE(waitUntil([&] { return handoff.watchesInput(); }));
    activate(otherApp);
    // Checked without waiting: the watch has to stop together with the trip.
    EXPECT_FALSE(handoff.watchesInput());
    // A trip that ends before the watch begins leaves nothing behind.
    handoff.setPhase(Phase::opening);
    handoff.setPhase(Phase::idle);
    // Delivers a start of the watch that may still be queued from the short trip. Without this the
    // check below could pass merely because that start had not run yet.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(handoff.watchesInput());
}
