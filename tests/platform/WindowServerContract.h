#pragma once

// What every window server does with the windows it lists, written once and
// run against each backend: the in-memory one, and the X11 one on a real X
// server with a real window manager.

#include "platform/WindowServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace pierlane::testsupport {

// Runs the event loop (and whatever the backend needs pumped) until the
// condition holds or a deadline passes; answers the condition's last value.
using WindowServerSettle = std::function<bool(const std::function<bool()>&)>;

inline std::optional<ServerWindow> listedWindow(const WindowServer& server, quint32 id)
{
    const QList<ServerWindow> windows = server.windows();
    const auto found = std::find_if(windows.begin(), windows.end(), [id](const ServerWindow& w) { return w.id == id; });
    return found == windows.end() ? std::nullopt : std::optional<ServerWindow>(*found);
}

// `server` is closed; `first` and `second` are two application windows that
// exist (or will be listed once it opens), neither minimised; `unknown` are
// ids that are no window of any application. Leaves the server closed.
inline void expectWindowServerActions(WindowServer& server, quint32 first, quint32 second,
                                      const QList<quint32>& unknown, const WindowServerSettle& settle)
{
    int changes = 0;
    QObject receiver; // ends the connection with this function
    QObject::connect(&server, &WindowServer::changed, &receiver, [&changes] { ++changes; });

    // Closed: nothing is listed and every action is refused.
    EXPECT_FALSE(server.isOpen());
    EXPECT_TRUE(server.windows().isEmpty());
    EXPECT_EQ(server.activeWindow(), std::nullopt);
    EXPECT_FALSE(server.activate(first));
    EXPECT_FALSE(server.minimize(first));
    EXPECT_FALSE(server.close(second));

    ASSERT_TRUE(server.open());
    EXPECT_TRUE(server.isOpen());
    ASSERT_TRUE(settle([&] { return listedWindow(server, first) && listedWindow(server, second); }));

    // Ids that are no application window: every action is refused.
    for (quint32 id : unknown) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(server.activate(id));
        EXPECT_FALSE(server.minimize(id));
        EXPECT_FALSE(server.close(id));
    }

    // Activating raises and focuses.
    int before = changes;
    ASSERT_TRUE(server.activate(first));
    EXPECT_TRUE(settle([&] {
        return server.activeWindow() == first && server.windows().last().id == first && changes > before;
    }));

    // Minimising: the window stays listed, minimised, and loses the focus.
    before = changes;
    ASSERT_TRUE(server.minimize(first));
    EXPECT_TRUE(settle([&] {
        const std::optional<ServerWindow> now = listedWindow(server, first);
        return now && now->minimized && server.activeWindow() != first && changes > before;
    }));

    // Activating a minimised window restores it.
    ASSERT_TRUE(server.activate(first));
    EXPECT_TRUE(settle([&] {
        const std::optional<ServerWindow> now = listedWindow(server, first);
        return now && !now->minimized && server.activeWindow() == first;
    }));

    // Closing takes the window off the list; the other stays.
    before = changes;
    ASSERT_TRUE(server.close(second));
    EXPECT_TRUE(settle([&] { return !listedWindow(server, second) && changes > before; }));
    EXPECT_TRUE(listedWindow(server, first).has_value());

    // Closed again: nothing listed, nothing acted on.
    server.close();
    EXPECT_FALSE(server.isOpen());
    EXPECT_TRUE(server.windows().isEmpty());
    EXPECT_EQ(server.activeWindow(), std::nullopt);
    EXPECT_FALSE(server.activate(first));
    EXPECT_FALSE(server.minimize(first));
}

} // namespace pierlane::testsupport
