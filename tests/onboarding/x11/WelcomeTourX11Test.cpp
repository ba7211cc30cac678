// The welcome tour's panel on a real X server with a window manager (Xvfb
// and openbox): it opens above another window and on every desktop, out of
// the taskbar; its keys reach the tour from the keyboard (xdotool), a held
// Space toggles once; and while another window is active the tour is held
// with its frame loop stopped, going on once the panel is active again.

#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/X11WindowReader.h"
#include "platform/x11/XServer.h"
#include "platform/x11/Xdotool.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane::testsupport;

namespace {

struct TourState {
    int phase = -1;
    int index = -1;
    bool paused = false;
    bool suspended = false;
    bool ticking = false;
};

std::optional<TourState> state(X11WindowProbe& probe)
{
    const std::optional<QList<QByteArray>> words = probe.lastLine("STATE");
    if (!words || words->size() != 5)
        return std::nullopt;
    return TourState{words->at(0).toInt(), words->at(1).toInt(), words->at(2) == "1", words->at(3) == "1",
                     words->at(4) == "1"};
}

std::optional<quint32> windowOf(X11WindowProbe& probe, const QByteArray& key)
{
    const std::optional<QList<QByteArray>> words = probe.lastLine(key);
    if (!words || words->size() != 1)
        return std::nullopt;
    return words->first().toUInt();
}

TEST(WelcomeTourX11, ThePanelIsAboveOnEveryDesktopAndTakesTheTourKeys)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    X11WindowProbe probe(server, "pierlane_welcome_tour_probe");
    std::optional<quint32> panel;
    ASSERT_TRUE(waitUntil([&] { return (panel = windowOf(probe, "MAPPED")).has_value(); }, 20000))
        << probe.output().constData();
    const std::optional<quint32> other = windowOf(probe, "OTHER");
    ASSERT_TRUE(other);

    X11WindowReader reader(server.display());
    ASSERT_TRUE(reader.ok());
    const xcb_atom_t above = reader.atom("_NET_WM_STATE_ABOVE");
    const xcb_atom_t skipTaskbar = reader.atom("_NET_WM_STATE_SKIP_TASKBAR");
    ASSERT_TRUE(waitUntil([&] { return reader.values(*panel, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(above); }));
    EXPECT_TRUE(reader.values(*panel, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(skipTaskbar));
    EXPECT_EQ(reader.values(*panel, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<quint32>{0xFFFFFFFFu});
    const QList<quint32> stacking = reader.values(reader.root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    ASSERT_TRUE(stacking.contains(*panel) && stacking.contains(*other));
    EXPECT_GT(stacking.indexOf(*panel), stacking.indexOf(*other)) << "the tour lies above the other window";

    // Playing, once the card has grown in.
    ASSERT_TRUE(waitUntil([&] {
        const auto s = state(probe);
        return s && s->phase == 2 && s->ticking;
    }, 10000)) << probe.output().constData();
    ASSERT_TRUE(runXdotool(server, {"windowactivate", "--sync", QString::number(*panel)}));

    // Space pauses and stops the frame loop; a held Space toggles once.
    ASSERT_TRUE(runXdotool(server, {"key", "space"}));
    ASSERT_TRUE(waitUntil([&] { const auto s = state(probe); return s && s->paused && !s->ticking; }))
        << probe.output().constData();
    ASSERT_TRUE(runXdotool(server, {"keydown", "space", "sleep", "1.2", "keyup", "space"}));
    ASSERT_TRUE(waitUntil([&] { const auto s = state(probe); return s && !s->paused; })) << probe.output().constData();
    EXPECT_FALSE(state(probe)->paused) << "the repeats of a held Space toggle nothing";

    // Right steps on; Left within the first 1.5 s of a scene steps back.
    const int start = state(probe)->index;
    ASSERT_LT(start, 3);
    ASSERT_TRUE(runXdotool(server, {"key", "Right"}));
    ASSERT_TRUE(waitUntil([&] { const auto s = state(probe); return s && s->index == start + 1; }))
        << probe.output().constData();
    ASSERT_TRUE(runXdotool(server, {"key", "Left"}));
    ASSERT_TRUE(waitUntil([&] { const auto s = state(probe); return s && s->index == start; }))
        << probe.output().constData();

    // Another window active holds the tour; the panel active again resumes it.
    ASSERT_TRUE(runXdotool(server, {"windowactivate", "--sync", QString::number(*other)}));
    ASSERT_TRUE(waitUntil([&] { const auto s = state(probe); return s && s->suspended && !s->ticking; }))
        << probe.output().constData();
    ASSERT_TRUE(runXdotool(server, {"windowactivate", "--sync", QString::number(*panel)}));
    ASSERT_TRUE(waitUntil([&] { const auto s = state(probe); return s && !s->suspended && s->ticking; }))
        << probe.output().constData();

    // Escape skips: the card collapses and the panel goes.
    ASSERT_TRUE(runXdotool(server, {"key", "Escape"}));
    ASSERT_TRUE(waitUntil([&] { const auto s = state(probe); return s && s->phase == 0; })) << probe.output().constData();
}

} // namespace
