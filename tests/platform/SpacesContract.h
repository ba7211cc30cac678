#pragma once

// What every Spaces backend does with the notices it delivers, written once
// and run against each backend: the in-memory one, and the X11 one on a real
// X server whose window manager switches desktops.

#include "platform/Spaces.h"

#include <gtest/gtest.h>

#include <functional>

namespace pierlane::testsupport {

// `spaces` is closed; the current Space is 0 once it opens. `switchTo` makes
// the given Space the current one as the system would; `settle` runs the
// event loop until its condition holds or a deadline passes. Leaves the
// backend closed.
inline void expectSpacesFollowTheCurrentSpace(Spaces& spaces, const std::function<bool(quint64)>& switchTo,
                                              const std::function<bool(const std::function<bool()>&)>& settle)
{
    QList<quint32> notices;
    QObject receiver; // ends the connection with this function
    QObject::connect(&spaces, &Spaces::notified, &receiver, [&notices](quint32 code) { notices.append(code); });

    // Nothing registers before it opens.
    EXPECT_FALSE(spaces.registerNotification(Spaces::changedCode));
    ASSERT_TRUE(spaces.open());
    ASSERT_TRUE(settle([&] { return spaces.currentSpace() == 0u; }));

    // A registered notice arrives once per change, after the current Space
    // has become the new one.
    ASSERT_TRUE(spaces.registerNotification(Spaces::changedCode));
    QList<std::optional<quint64>> spaceAtNotice;
    QObject::connect(&spaces, &Spaces::notified, &receiver,
                     [&spaceAtNotice, &spaces](quint32) { spaceAtNotice.append(spaces.currentSpace()); });
    ASSERT_TRUE(switchTo(1));
    ASSERT_TRUE(settle([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QList<quint32>{Spaces::changedCode});
    EXPECT_EQ(spaceAtNotice, QList<std::optional<quint64>>{1u});
    EXPECT_EQ(spaces.currentSpace(), 1u);

    // A removed notice is no longer delivered; the one registered instead is.
    spaces.removeNotification(Spaces::changedCode);
    ASSERT_TRUE(spaces.registerNotification(Spaces::changedAlternateCode));
    ASSERT_TRUE(switchTo(2));
    ASSERT_TRUE(settle([&] { return notices.size() >= 2 && spaces.currentSpace() == 2u; }));
    EXPECT_EQ(notices, (QList<quint32>{Spaces::changedCode, Spaces::changedAlternateCode}));

    // Closed: no registration, and a change says nothing.
    spaces.close();
    EXPECT_FALSE(spaces.registerNotification(Spaces::changedCode));
    ASSERT_TRUE(switchTo(3));

    // Reopened, it follows again, and the change made while closed left no
    // notice behind.
    ASSERT_TRUE(spaces.open());
    ASSERT_TRUE(settle([&] { return spaces.currentSpace() == 3u; }));
    ASSERT_TRUE(spaces.registerNotification(Spaces::changedCode));
    ASSERT_TRUE(switchTo(0));
    ASSERT_TRUE(settle([&] { return notices.size() >= 3 && spaces.currentSpace() == 0u; }));
    EXPECT_EQ(notices, (QList<quint32>{Spaces::changedCode, Spaces::changedAlternateCode, Spaces::changedCode}));
    spaces.close();
}

} // namespace pierlane::testsupport
