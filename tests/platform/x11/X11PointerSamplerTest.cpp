// Runs against a real X server (Xvfb with openbox, started by the test). The
// pointer is moved and clicked by xdotool, a separate client, through the
// test extension's devices as a mouse would; the sampler reads it without a
// window of its own and without a grab.
#include "platform/linux/X11PointerSampler.h"
#include "platform/x11/XServer.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

class X11PointerSamplerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        sampler = std::make_unique<X11PointerSampler>(server.display());
        ASSERT_TRUE(sampler->hasDisplay());
        ASSERT_TRUE(sampler->countsPresses());
    }

    bool xdotool(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(QStringLiteral("xdotool"), arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // The count once the server has delivered what xdotool sent: presses
    // arrive as events, possibly a little after xdotool returns.
    bool waitForPresses(quint32 expected)
    {
        return waitUntil([&] { return sampler->primaryButtonPresses() == expected; }, 5000);
    }

    XServer server;
    std::unique_ptr<X11PointerSampler> sampler;
};

TEST_F(X11PointerSamplerTest, ReadsWhereAnotherClientPutThePointer)
{
    const std::vector<QPoint> targets{{100, 200}, {640, 17}, {0, 0}, {1023, 767}};
    for (const QPoint& target : targets) {
        SCOPED_TRACE(testing::Message() << target.x() << "," << target.y());
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y())}));
        const PointerSampler::State state = sampler->state();
        EXPECT_EQ(state.location, std::optional<QPoint>(target));
        EXPECT_FALSE(state.primaryButtonDown);
    }
}

TEST_F(X11PointerSamplerTest, CountsPrimaryButtonPressesOnly)
{
    const quint32 start = sampler->primaryButtonPresses();
    struct Case {
        const char* name;
        QStringList arguments;
        quint32 added;
    };
    const std::vector<Case> cases{
        {"one click", {QStringLiteral("click"), QStringLiteral("1")}, 1},
        {"three clicks", {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                          QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("1")}, 3},
        {"the secondary button", {QStringLiteral("click"), QStringLiteral("3")}, 0},
        {"the middle button", {QStringLiteral("click"), QStringLiteral("2")}, 0},
        {"a press alone", {QStringLiteral("mousedown"), QStringLiteral("1")}, 1},
        {"its release", {QStringLiteral("mouseup"), QStringLiteral("1")}, 0},
    };
    quint32 expected = start;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(xdotool(c.arguments));
        // A marker click of button 1 after it: once it is counted, whatever
        // the case sent has been delivered too.
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        expected += c.added + 1;
        EXPECT_TRUE(waitForPresses(expected)) << sampler->primaryButtonPresses() << " against " << expected;
    }
}

TEST_F(X11PointerSamplerTest, ReadsTheButtonHeld)
{
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300")}));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return sampler->state().primaryButtonDown; }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return !sampler->state().primaryButtonDown; }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("3")}));
    EXPECT_FALSE(sampler->state().primaryButtonDown) << "only the primary button counts";
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("3")}));
}

} // namespace
