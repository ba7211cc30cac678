// A dark window's appearance: always dark, with the system's accessibility
// settings followed as they change.

#include "platform/SystemAppearance.h"

#include <gtest/gtest.h>

namespace pierlane {
namespace {

TEST(DarkSystemAppearance, IsDarkAndFollowsTheSystemsAccessibilitySettings)
{
    MemorySystemAppearance system;
    system.set({.dark = false, .reduceMotion = true, .reduceTransparency = false, .increaseContrast = true});
    DarkSystemAppearance window(system);
    EXPECT_TRUE(window.dark());
    EXPECT_TRUE(window.reduceMotion());
    EXPECT_FALSE(window.reduceTransparency());
    EXPECT_TRUE(window.increaseContrast());

    int changes = 0;
    QObject::connect(&window, &SystemAppearance::settingsChanged, [&] { ++changes; });
    // The system turning dark changes nothing in a window that already is.
    system.set({.dark = true, .reduceMotion = true, .reduceTransparency = false, .increaseContrast = true});
    EXPECT_EQ(changes, 0);
    system.set({.dark = false, .reduceMotion = false, .reduceTransparency = true, .increaseContrast = false});
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(window.dark());
    EXPECT_FALSE(window.reduceMotion());
    EXPECT_TRUE(window.reduceTransparency());
    EXPECT_FALSE(window.increaseContrast());
}

} // namespace
} // namespace pierlane
