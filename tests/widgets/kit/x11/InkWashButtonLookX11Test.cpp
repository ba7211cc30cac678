// A menu button in the ink-wash look on a real X server with a window
// manager (Xvfb and openbox): the pointer opens its menu and chooses an
// entry, as a user does (xdotool). The menu holds the pointer while it is
// open, and the toolkit never tells the button that the pointer left it:
// without the look's release the button stayed drawn as hovered, wherever
// the pointer went.

#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/XServer.h"
#include "platform/x11/Xdotool.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRect>

#include <optional>

using namespace pierlane::testsupport;

namespace {

TEST(InkWashButtonLookX11, AfterAnEntryIsChosenTheButtonIsNoLongerHovered)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    X11WindowProbe probe(server, "pierlane_menu_button_probe");
    ASSERT_TRUE(probe.waitForWindow()) << probe.output().constData();
    std::optional<QRect> button;
    ASSERT_TRUE(waitUntil([&] { return (button = probe.rectangle("BUTTON")).has_value(); }, 10000))
        << probe.output().constData();

    // A click on the button opens the menu.
    ASSERT_TRUE(runXdotool(server, clickAt(button->center())));
    std::optional<QRect> entry;
    ASSERT_TRUE(waitUntil([&] { return (entry = probe.rectangle("ENTRY")).has_value(); }, 10000))
        << probe.output().constData();
    ASSERT_FALSE(button->contains(entry->center()));
    ASSERT_TRUE(runXdotool(server, clickAt(entry->center())));

    std::optional<QList<QByteArray>> chosen;
    ASSERT_TRUE(waitUntil([&] { return (chosen = probe.lastLine("CHOSEN")).has_value(); }, 10000))
        << probe.output().constData();
    ASSERT_EQ(chosen->size(), 5) << probe.output().constData();
    EXPECT_EQ(chosen->at(0), "Unix_milliseconds");
    EXPECT_EQ(chosen->at(2), "0") << "still hovered";
    EXPECT_EQ(chosen->at(4), "0") << "still drawn on its hover wash";
}

} // namespace
