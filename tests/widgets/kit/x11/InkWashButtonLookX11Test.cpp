// A menu button in the ink-wash look on a real X server with a window
// manager (Xvfb and openbox): the pointer opens its menu and chooses an
// entry, as a user does (xdotool). The menu holds the pointer while it is
// open, and the toolkit never tells the button that the pointer left it:
// without the look's release the button stayed drawn as hovered, wherever
// the pointer went.

#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>

#include <optional>

using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11WindowProbe;
using pierlane::testsupport::XServer;

namespace {

bool xdotool(const XServer& server, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(server.environment());
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The words after the last line of the probe that starts with `key`.
std::optional<QList<QByteArray>> lastLine(X11WindowProbe& probe, const QByteArray& key)
{
    const QList<QByteArray> lines = probe.output().split('\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->startsWith(key + ' '))
            return it->mid(key.size() + 1).trimmed().split(' ');
    }
    return std::nullopt;
}

std::optional<QRect> rectangle(X11WindowProbe& probe, const QByteArray& key)
{
    const auto words = lastLine(probe, key);
    if (!words || words->size() != 4)
        return std::nullopt;
    return QRect(words->at(0).toInt(), words->at(1).toInt(), words->at(2).toInt(), words->at(3).toInt());
}

QStringList moveTo(const QPoint& point)
{
    return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
}

TEST(InkWashButtonLookX11, AfterAnEntryIsChosenTheButtonIsNoLongerHovered)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    X11WindowProbe probe(server, "pierlane_menu_button_probe");
    ASSERT_TRUE(probe.waitForWindow()) << probe.output().constData();
    std::optional<QRect> button;
    ASSERT_TRUE(waitUntil([&] { return (button = rectangle(probe, "BUTTON")).has_value(); }, 10000))
        << probe.output().constData();

    // Onto the button as a mouse moves (a warp reports no motion), then a
    // click opens the menu.
    ASSERT_TRUE(xdotool(server, moveTo(button->center() - QPoint(0, 6))));
    ASSERT_TRUE(xdotool(server, moveTo(button->center()) + QStringList{QStringLiteral("click"), QStringLiteral("1")}));
    std::optional<QRect> entry;
    ASSERT_TRUE(waitUntil([&] { return (entry = rectangle(probe, "ENTRY")).has_value(); }, 10000))
        << probe.output().constData();
    ASSERT_FALSE(button->contains(entry->center()));
    ASSERT_TRUE(xdotool(server, moveTo(entry->center() - QPoint(0, 3))));
    ASSERT_TRUE(xdotool(server, moveTo(entry->center()) + QStringList{QStringLiteral("click"), QStringLiteral("1")}));

    std::optional<QList<QByteArray>> chosen;
    ASSERT_TRUE(waitUntil([&] { return (chosen = lastLine(probe, "CHOSEN")).has_value(); }, 10000))
        << probe.output().constData();
    ASSERT_EQ(chosen->size(), 5) << probe.output().constData();
    EXPECT_EQ(chosen->at(0), "Unix_milliseconds");
    EXPECT_EQ(chosen->at(2), "0") << "still hovered";
    EXPECT_EQ(chosen->at(4), "0") << "still drawn on its hover wash";
}

} // namespace
