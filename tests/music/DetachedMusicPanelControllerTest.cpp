/*
 * Drives the player controller through show, return and shutdown with two null pointers and stub
 * callbacks, so what is checked is the state it reports and not a real window. The first callback
 * decides whether show() may succeed; the second supplies the answer of returnToNotch(). show()
 * also needs a screen rectangle, and shutdown() ends the controller's use, after which show()
 * refuses.
 */
#include "music/DetachedMusicPanelController.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

struct DetachedPlayerShowCase {
    const char* name;
    bool canPresent;
    bool hasScreen;
    bool shutDownFirst;
    bool shows;
};

class DetachedPlayerShow : public ::testing::TestWithParam<DetachedPlayerShowCase> {};

TEST_P(DetachedPlayerShow, ShowsOnlyWhenAllowedOnAScreenAndNotShutDown)
{
    const DetachedPlayerShowCase& c = GetParam();
    bool allowed = c.canPresent;
    // The callback reads allowed through a reference, so the variable is declared before the
    // player and outlives it.
    DetachedMusicPanelController player(nullptr, nullptr, false, [&allowed] { return allowed; }, [] { return true; });
    if (c.shutDownFirst)
        player.shutdown();
    const std::optional<QRectF> screen = c.hasScreen ? std::optional<QRectF>(QRectF(0, 0, 1440, 900)) : std::nullopt;
    const QRectF anchor(620, 0, 200, 32);
    EXPECT_EQ(player.show(anchor, screen), c.shows);
    EXPECT_EQ(player.isShown(), c.shows);
    if (c.shows) {
        EXPECT_EQ(player.anchor(), std::optional<QRectF>(anchor));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DetachedPlayerShow,
    ::testing::Values(DetachedPlayerShowCase{"allowed", true, true, false, true},
                      DetachedPlayerShowCase{"refusedByItsOwner", false, true, false, false},
                      DetachedPlayerShowCase{"noScreen", true, false, false, false},
                      DetachedPlayerShowCase{"shutDown", true, true, true, false}),
    [](const ::testing::TestParamInfo<DetachedPlayerShowCase>& info) { return std::string(info.param.name); });

TEST(DetachedMusicPanelControllerTest, TheReturnControlHidesThePlayerAndAsksTheNotch)
{
    int returns = 0;
    bool notchAnswer = true;
    DetachedMusicPanelController player(nullptr, nullptr, false, [] { return true; }, [&] {
        ++returns;
        return notchAnswer;
    });
    // The spy is attached before the first show(). Two signals are expected in all: true from the
    // first show() and false from the return, with none from the repeated show().
    QSignalSpy shown(&player, &DetachedMusicPanelController::shownChanged);
    ASSERT_TRUE(player.show(std::nullopt, QRectF(0, 0, 800, 600)));
    ASSERT_TRUE(player.show(std::nullopt, QRectF(0, 0, 800, 600))); // already shown: no second signal
    EXPECT_TRUE(player.returnToNotch());
    EXPECT_FALSE(player.isShown());
    EXPECT_EQ(returns, 1);
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(shown.at(0).at(0).toBool(), true);
    EXPECT_EQ(shown.at(1).at(0).toBool(), false);
    notchAnswer = false;
    // The player is already hidden here, so the result follows the callback's answer and not the
    // change of visibility.
    EXPECT_FALSE(player.returnToNotch());
}

TEST(DetachedMusicPanelControllerTest, ShutdownIsForGood)
{
    DetachedMusicPanelController player(nullptr, nullptr, true, [] { return true; }, nullptr);
    EXPECT_TRUE(player.isPreview());
    ASSERT_TRUE(player.show(std::nullopt, QRectF(0, 0, 800, 600)));
    player.shutdown();
    EXPECT_FALSE(player.isShown());
    EXPECT_TRUE(player.isShutDown());
    // A repeated shutdown() must be accepted, and the show() after it still fails although the
    // callback would allow it.
    player.shutdown();
    EXPECT_FALSE(player.show(std::nullopt, QRectF(0, 0, 800, 600)));
    // Without a return action the control gives nothing back.
    EXPECT_FALSE(player.returnToNotch());
}

} // namespace
