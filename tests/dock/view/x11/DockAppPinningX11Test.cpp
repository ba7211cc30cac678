// Pinning and unpinning from an app icon's own menu on a real X server with
// a window manager (Xvfb and openbox), with the pointer (xdotool): the menu
// is opened with a right-click and its item clicked. The change empties the
// rail the icon stands on, and the rail goes while the icon's menu is still
// returning into the icon's press: the dock stays up, and the change is kept
// and saved.

#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/XServer.h"
#include "platform/x11/Xdotool.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRect>

#include <optional>
#include <vector>

using namespace pierlane::testsupport;

namespace {

// The rectangle of the last "<key> x y w h <name>" line of the probe whose
// name is `name`.
std::optional<QRect> named(X11WindowProbe& probe, const QByteArray& key, const QByteArray& name)
{
    std::optional<QRect> found;
    for (const QByteArray& line : probe.output().split('\n')) {
        if (!line.startsWith(key + ' '))
            continue;
        const QList<QByteArray> words = line.mid(key.size() + 1).split(' ');
        if (words.size() < 5 || words.mid(4).join(' ') != name)
            continue;
        found = QRect(words[0].toInt(), words[1].toInt(), words[2].toInt(), words[3].toInt());
    }
    return found;
}

// Moves the pointer onto `point` as a mouse does (from beside it).
bool pointAt(const XServer& server, const QPoint& point)
{
    return runXdotool(server, {QStringLiteral("mousemove"), QString::number(point.x() - 3), QString::number(point.y()),
                               QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mousemove"),
                               QString::number(point.x()), QString::number(point.y())});
}

TEST(DockAppPinningX11, ChangingThePinsFromAnIconsMenuEmptiesItsRailAndTheDockStays)
{
    struct Case {
        const char* name;
        QByteArray icon;   // the icon right-clicked
        QByteArray item;   // the item of its Options submenu clicked
        QByteArray pinned; // the pinned apps afterwards
    };
    const std::vector<Case> cases{
        {"the only running app that is not pinned", "mpv.desktop", "Keep in Dock", "files.desktop,mpv.desktop"},
        {"the last pinned app", "files.desktop", "Remove from Dock", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XServer server;
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
        X11WindowProbe probe(server, "pierlane_app_pinning_probe", {}, [](QProcessEnvironment& environment) {
            environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        });
        ASSERT_TRUE(waitUntil([&] { return probe.lastLine("MAPPED").has_value(); }, 20000))
            << probe.output().constData();

        // Where the icon rests once the strip has settled.
        std::optional<QRect> icon;
        ASSERT_TRUE(waitUntil([&] { return (icon = named(probe, "ICON", c.icon)).has_value(); }, 15000))
            << probe.output().constData();
        spinFor(800);
        icon = named(probe, "ICON", c.icon);
        ASSERT_TRUE(pointAt(server, icon->center()));
        ASSERT_TRUE(runXdotool(server, {QStringLiteral("click"), QStringLiteral("3")}));

        std::optional<QRect> options;
        ASSERT_TRUE(waitUntil([&] { return (options = named(probe, "ITEM", "Options")).has_value(); }, 10000))
            << probe.output().constData();
        ASSERT_TRUE(pointAt(server, options->center()));
        ASSERT_TRUE(runXdotool(server, {QStringLiteral("click"), QStringLiteral("1")}));
        std::optional<QRect> item;
        ASSERT_TRUE(waitUntil([&] { return (item = named(probe, "ITEM", c.item)).has_value(); }, 10000))
            << probe.output().constData();
        // Into the submenu along the Options row, then onto the item.
        ASSERT_TRUE(pointAt(server, QPoint(item->left() + 12, options->center().y())));
        ASSERT_TRUE(pointAt(server, item->center()));
        spinFor(300);
        ASSERT_TRUE(runXdotool(server, {QStringLiteral("click"), QStringLiteral("1")}));

        EXPECT_TRUE(waitUntil([&] {
            const auto pins = probe.lastLine("PINS");
            return pins && pins->value(0) == c.pinned;
        }, 10000)) << probe.output().constData();
        EXPECT_TRUE(waitUntil([&] {
            const auto saved = probe.lastLine("SAVED");
            return saved && saved->value(0) == c.pinned;
        }, 10000)) << "the change is saved: " << probe.output().constData();
        spinFor(1000);
        EXPECT_NE(probe.processId(), 0) << "the dock went down: " << probe.output().constData();
        const auto pins = probe.lastLine("PINS");
        EXPECT_EQ(pins.value_or(QList<QByteArray>{}).value(0), c.pinned);
    }
}

} // namespace
