#include "dock/view/DockSurfaceView.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/view/DockHostingView.h"
#include "dock/view/DockView.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

class DockSurfaceViewTest : public pierlane::testing::DockStoreFixture {
protected:
    void SetUp() override { store = makeStore(); }

    DockView* makeView(double width)
    {
        return new DockView(*store, store->runningApps(), store->theme(), store->nowPlaying(), width, true);
    }

    std::unique_ptr<DockStore> store;
};

TEST_F(DockSurfaceViewTest, MountedSurfaceAndContentFollowThePanelSize)
{
    // Mounted before the panel is first shown, as the first layout does.
    QWidget panel;
    panel.resize(400, 64);
    auto* hosting = new DockHostingView(makeView(1000));
    auto* surface = new DockSurfaceView(hosting);

    surface->mount(panel);
    panel.show();
    surface->mount(panel); // once: nothing changes
    EXPECT_EQ(surface->parentWidget(), &panel);
    EXPECT_EQ(panel.findChildren<DockSurfaceView*>().size(), 1);
    EXPECT_EQ(surface->geometry(), QRect(0, 0, 400, 64));
    EXPECT_EQ(hosting->geometry(), QRect(0, 0, 400, 64));
    EXPECT_EQ(hosting->rootView()->geometry(), QRect(0, 0, 400, 64));

    panel.resize(520, 70);
    EXPECT_EQ(surface->geometry(), QRect(0, 0, 520, 70));
    EXPECT_EQ(hosting->rootView()->geometry(), QRect(0, 0, 520, 70));

    // A new root view replaces the old one and is fitted at once.
    QPointer<DockView> old = hosting->rootView();
    hosting->setRootView(makeView(800));
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(hosting->rootView()->availableWidth(), 800);
    EXPECT_EQ(hosting->rootView()->geometry(), QRect(0, 0, 520, 70));
    EXPECT_EQ(hosting->rootView()->store(), store.get());
}

TEST_F(DockSurfaceViewTest, DrawsTheSolidLookOrALightStandIn)
{
    struct Case {
        const char* name;
        DockMaterial material;
        bool reduceTransparency;
        double opacity;
        QColor fill;
    };
    QColor lightHalf = DockSurfaceView::lightStandInColor;
    lightHalf.setAlphaF(0.5);
    const std::vector<Case> cases{
        {"solid", DockMaterial::solid, false, 1.0, DockSurfaceView::solidColor},
        {"reduce transparency", DockMaterial::glass, true, 0.5, DockSurfaceView::solidColor},
        {"glass", DockMaterial::glass, false, 0.5, lightHalf},
        {"frosted", DockMaterial::frosted, false, 1.0, DockSurfaceView::lightStandInColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget panel;
        panel.resize(200, 60);
        auto* surface = new DockSurfaceView(new DockHostingView(makeView(200)));
        EXPECT_FALSE(surface->fillColor().isValid()); // nothing before the first update
        DockConfiguration configuration;
        configuration.material = c.material;
        configuration.opacity = c.opacity;
        configuration.radius = 100; // more than half the height: a capsule
        surface->update(configuration, c.reduceTransparency, false);
        surface->mount(panel);
        EXPECT_EQ(surface->fillColor(), c.fill);

        const QImage image = surface->grab().toImage();
        const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
        // Premultiplied drawing may be off by one in a channel.
        EXPECT_NEAR(middle.red(), c.fill.red(), 2);
        EXPECT_NEAR(middle.alpha(), c.fill.alpha(), 2);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // rounded corner
    }
}

} // namespace
