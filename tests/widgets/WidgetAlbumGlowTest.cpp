// The album glow the widget frame lays behind a music widget's face.
#include "widgets/WidgetView.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "music/views/AlbumAmbientView.h"
#include "music/NowPlayingService.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The order of the members matters: services points at nowPlaying, so nowPlaying comes first, and
// the store, declared last, is destroyed before both.
class WidgetAlbumGlowTest : public DockStoreFixture {
protected:
    // What plays, handed to the frames as the application hands it.
    NowPlayingService nowPlaying;
    WidgetServices services{nullptr, &nowPlaying};
    std::unique_ptr<DockStore> store;
    void SetUp() override { store = makeStore(); }
};

} // namespace

TEST_F(WidgetAlbumGlowTest, OnlyAMusicWidgetHasTheGlow)
{
    for (WidgetKind kind : {WidgetKind::clock, WidgetKind::weather, WidgetKind::battery}) {
        WidgetView view(*store, withSessionServices(*store), DockWidget::create(kind), 160);
        EXPECT_EQ(view.albumGlow(), nullptr);
    }
}

TEST_F(WidgetAlbumGlowTest, LiesBeneathTheFaceOverTheWholeWidget)
{
    WidgetView view(*store, withSessionServices(*store, services), DockWidget::create(WidgetKind::music), 240);
    AlbumAmbientView* glow = view.albumGlow();
    ASSERT_NE(glow, nullptr);
    // The widget's height can be fractional. toAlignedRect rounds the rectangle outwards to whole
    // pixels, so the glow leaves no uncovered edge.
    EXPECT_EQ(glow->geometry(), QRectF(0, 0, 240, view.widgetHeight()).toAlignedRect());
    ASSERT_NE(view.faceView(), nullptr);
    // Sibling widgets are stacked in the order of this list, the first at the bottom, so a lower
    // index means that the glow lies beneath the face.
    const QObjectList children = view.children();
    EXPECT_LT(children.indexOf(glow), children.indexOf(view.faceView()));
    EXPECT_TRUE(glow->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(isHiddenFromAccessibility(glow));
    // A flat wash, reaching as far as it has grown.
    EXPECT_FALSE(glow->canvas().source);
    EXPECT_EQ(glow->reachScale(), 1);

    view.setWidgetWidth(300);
    EXPECT_EQ(glow->width(), 300);
}

TEST_F(WidgetAlbumGlowTest, StrongerWhileTheDockIsInMusicMode)
{
    store->setMusicMode(false);
    WidgetView view(*store, withSessionServices(*store, services), DockWidget::create(WidgetKind::music), 240);
    ASSERT_NE(view.albumGlow(), nullptr);
    EXPECT_EQ(view.albumGlow()->intensity(), 1);
    // The mode is switched around a view that already exists: its intensity goes from 1 to 2.1 and
    // back, so it has to follow the store's changes.
    store->setMusicMode(true);
    EXPECT_EQ(view.albumGlow()->intensity(), 2.1);
    store->setMusicMode(false);
    EXPECT_EQ(view.albumGlow()->intensity(), 1);
}

TEST_F(WidgetAlbumGlowTest, ReadsTheFramesPreferencesAndMotionSetting)
{
    WidgetView view(*store, withSessionServices(*store, services), DockWidget::create(WidgetKind::music), 240);
    // The frame gets the defaults first and the key is written afterwards, so the glow has to take
    // up the change as it happens and not read the key just once.
    view.setDefaults(&defaults);
    defaults.setValue(AlbumAmbientSettings::strengthKey, 0.5);
    EXPECT_EQ(view.albumGlow()->strength(), 0.5);
    WidgetEnvironment environment;
    environment.reduceMotion = true;
    view.setEnvironment(environment);
    EXPECT_TRUE(view.albumGlow()->reduceMotion());
}
