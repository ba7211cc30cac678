// Runs against a real X server (Xvfb with openbox, started by the test). Keys
// and buttons come from xdotool, a separate client, as they would from the
// keyboard; the monitor sees them without any window of its own.
#include "platform/linux/X11KeyboardMonitor.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;
using Type = KeyboardMonitorEvent::Type;

namespace {

// Fixture in which a test gets its own server and an already started monitor. Input goes in
// through act(), which runs xdotool and checks how many entries `events` gained; the tests then
// compare those entries with the state the monitor itself reports.
class X11KeyboardMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        monitor = std::make_unique<X11KeyboardMonitor>(server.display());
        ASSERT_TRUE(monitor->hasDisplay());
        // Connected before start(), so that nothing the monitor reports from its first moment on
        // is lost.
        QObject::connect(monitor.get(), &KeyboardMonitor::event,
                         [this](const KeyboardMonitorEvent& event) { events.append(event); });
        ASSERT_TRUE(monitor->start());
    }

    bool xdotool(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(QStringLiteral("xdotool"), arguments);
        // A run that cannot start, takes more than ten seconds, crashes or exits with a code other
        // than 0 gives false.
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // Runs xdotool and waits for `count` more events.
    void act(const QStringList& arguments, qsizetype count)
    {
        // Counted before xdotool runs, so an event delivered at any time during the call is among
        // the new ones.
        const qsizetype before = events.size();
        ASSERT_TRUE(xdotool(arguments));
        ASSERT_TRUE(waitUntil([&] { return events.size() >= before + count; }));
        // The wait above ends as soon as enough events are there, and at once for a count of 0.
        // These 100 ms give surplus events time to arrive, so the equality below fails on too many
        // as well as on too few.
        spinFor(100);
        ASSERT_EQ(events.size(), before + count);
    }

    XServer server;
    // Declared after the server and therefore destroyed before it, while the display still exists.
    std::unique_ptr<X11KeyboardMonitor> monitor;
    QList<KeyboardMonitorEvent> events;
};

TEST_F(X11KeyboardMonitorTest, ShiftIsAModifierChangeOfAShiftKeyAndIsHeldUntilReleased)
{
    // The key stays pressed in the server after this xdotool process ends; the release below is a
    // separate run.
    act({QStringLiteral("keydown"), QStringLiteral("shift")}, 1);
    const KeyboardMonitorEvent down = events.last();
    EXPECT_EQ(down.type, Type::modifiersChanged);
    EXPECT_TRUE(down.shiftKey);
    EXPECT_EQ(down.modifiers, Qt::KeyboardModifiers(Qt::ShiftModifier));
    EXPECT_GT(down.timestamp, 0);
    // Compared with the code the event carried, since the keyboard mapping decides which number a
    // shift key has.
    EXPECT_EQ(monitor->heldKeys(), QSet<quint32>{down.keyCode});
    EXPECT_EQ(monitor->modifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier));

    act({QStringLiteral("keyup"), QStringLiteral("shift")}, 1);
    const KeyboardMonitorEvent up = events.last();
    EXPECT_EQ(up.type, Type::modifiersChanged);
    EXPECT_TRUE(up.shiftKey);
    EXPECT_EQ(up.keyCode, down.keyCode);
    EXPECT_EQ(up.modifiers, Qt::KeyboardModifiers());
    // Equal timestamps are accepted, as press and release may fall on the same tick.
    EXPECT_GE(up.timestamp, down.timestamp);
    EXPECT_TRUE(monitor->heldKeys().isEmpty());
    EXPECT_EQ(monitor->modifiers(), Qt::KeyboardModifiers());
}

TEST_F(X11KeyboardMonitorTest, LettersAreKeysAndOtherModifiersAreNotShift)
{
    // A single "key" is a press and a release, hence two events.
    act({QStringLiteral("key"), QStringLiteral("a")}, 2);
    EXPECT_EQ(events[0].type, Type::keyDown);
    EXPECT_EQ(events[1].type, Type::keyUp);
    EXPECT_EQ(events[0].keyCode, events[1].keyCode);
    EXPECT_FALSE(events[0].shiftKey);
    EXPECT_TRUE(monitor->heldKeys().isEmpty());

    act({QStringLiteral("keydown"), QStringLiteral("ctrl")}, 1);
    EXPECT_EQ(events.last().type, Type::modifiersChanged);
    EXPECT_FALSE(events.last().shiftKey);
    EXPECT_EQ(events.last().modifiers, Qt::KeyboardModifiers(Qt::ControlModifier));
    EXPECT_EQ(monitor->modifiers(), Qt::KeyboardModifiers(Qt::ControlModifier));
    act({QStringLiteral("keyup"), QStringLiteral("ctrl")}, 1);
    EXPECT_EQ(events.last().modifiers, Qt::KeyboardModifiers());
}

TEST_F(X11KeyboardMonitorTest, MouseButtonsCountAndWheelStepsDoNot)
{
    // Button 4 is a wheel step up in X. The click presses and releases it, and neither may show up
    // as an event.
    act({QStringLiteral("click"), QStringLiteral("4")}, 0);
    act({QStringLiteral("mousedown"), QStringLiteral("1")}, 1);
    EXPECT_EQ(events.last().type, Type::mouseDown);
    EXPECT_EQ(monitor->mouseButtons(), Qt::MouseButtons(Qt::LeftButton));
    act({QStringLiteral("mouseup"), QStringLiteral("1")}, 1);
    EXPECT_EQ(events.last().type, Type::mouseUp);
    EXPECT_EQ(monitor->mouseButtons(), Qt::MouseButtons());
}

TEST_F(X11KeyboardMonitorTest, AStoppedMonitorSeesNothingAndForgetsHeldKeys)
{
    act({QStringLiteral("keydown"), QStringLiteral("shift")}, 1);
    ASSERT_FALSE(monitor->heldKeys().isEmpty());
    monitor->stop();
    EXPECT_FALSE(monitor->isWatching());
    EXPECT_TRUE(monitor->heldKeys().isEmpty());
    // Released while stopped: nothing is recorded, and the server has no key down when watching
    // starts again.
    act({QStringLiteral("keyup"), QStringLiteral("shift")}, 0);

    ASSERT_TRUE(monitor->start());
    // Exactly two events also show that the restart did not leave the monitor listening twice,
    // which would give four.
    act({QStringLiteral("key"), QStringLiteral("b")}, 2);
}

TEST(X11KeyboardMonitorNoDisplayTest, WithoutADisplayNothingStarts)
{
    X11KeyboardMonitor monitor(QStringLiteral(":9999"));
    EXPECT_FALSE(monitor.hasDisplay());
    EXPECT_FALSE(monitor.start());
    EXPECT_EQ(monitor.modifiers(), Qt::KeyboardModifiers());
}

} // namespace
