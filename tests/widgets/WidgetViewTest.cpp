// The common widget frame: its size rules, the whole-widget tap, the hold it
// keeps while its details are open, hover and press, and its identity.
#include "widgets/WidgetView.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "foundation/Json.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "widgets/ClockWidget.h"
#include "widgets/DeskToolLaunchWidget.h"
#include "widgets/FileShelfCounter.h"
#include "widgets/WidgetFrame.h"
#include "dock/model/WidgetMetrics.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The store is made afresh for each test and belongs to the fixture, while the frames are locals
// of the test bodies. So each frame is destroyed before the store it refers to, and a hold left by
// one test cannot show up in the next.
class WidgetViewTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    void SetUp() override { store = makeStore(); }

    // Starts from a copy of what the store displays and changes only these two values. The store
    // itself is untouched, so a frame sees the result only once it is handed to
    // setContentConfiguration.
    DockConfiguration withDock(double height, double padding)
    {
        DockConfiguration configuration = store->displayedConfiguration();
        configuration.height = height;
        configuration.padding = padding;
        return configuration;
    }
};

} // namespace

TEST(WidgetViewStandIn, TheTitleIsNinePointsOfTheFramesFont)
{
    // Nine points are nine device-independent pixels on any screen; the
    // family and weight stay the frame's.
    QFont base;
    base.setFamily(QStringLiteral("Sans Serif"));
    base.setWeight(QFont::Medium);
    const QFont title = WidgetView::standInTitleFont(base);
    // pixelSize() gives -1 for a font sized in points, so this also fails if the title is ever set
    // with a point size.
    EXPECT_EQ(title.pixelSize(), 9);
    EXPECT_EQ(title.family(), base.family());
    EXPECT_EQ(title.weight(), QFont::Medium);
}

TEST_F(WidgetViewTest, TheFrameFollowsTheAppearanceAndNoticesItIsHandedNotTheStoresOwn)
{
    // The store keeps an appearance of its own with every setting off and
    // posts on the fixture's centre; the frame is handed others.
    MemorySystemAppearance handed;
    // The four flags are dark, reduced motion, reduced transparency and increased contrast, in
    // that order. The second set below is the exact opposite, so every flag has to flip for its
    // checks to hold.
    handed.set(AppearanceSettings{true, true, false, true});
    AppNotifications handedNotices;
    // The replacements must be in the bundle before the frame is built from it. The bundle holds
    // plain pointers, so both objects are declared ahead of the frame and outlive it.
    WidgetServices services = withSessionServices(*store);
    services.appearance = &handed;
    services.notifications = &handedNotices;
    WidgetView clock(*store, services, DockWidget::create(WidgetKind::clock), 120);
    EXPECT_TRUE(clock.environment().darkAppearance);
    EXPECT_TRUE(clock.environment().reduceMotion);
    EXPECT_FALSE(clock.environment().reduceTransparency);
    EXPECT_TRUE(clock.environment().increaseContrast);

    // A change of the handed appearance reaches the frame.
    handed.set(AppearanceSettings{false, false, true, false});
    EXPECT_FALSE(clock.environment().darkAppearance);
    EXPECT_FALSE(clock.environment().reduceMotion);
    EXPECT_TRUE(clock.environment().reduceTransparency);
    EXPECT_FALSE(clock.environment().increaseContrast);

    // A Space change posted on the store's centre is not the frame's to
    // hear; one on the handed centre closes the details.
    clock.show();
    clock.setExpanded(true);
    // Stops the test here if the details did not open; otherwise the final check for closed
    // details would pass without proving anything.
    ASSERT_TRUE(clock.expanded());
    notifications.post(NotificationName::spaceTransition);
    EXPECT_TRUE(clock.expanded());
    handedNotices.post(NotificationName::spaceTransition);
    EXPECT_FALSE(clock.expanded());
}

TEST_F(WidgetViewTest, SizeRulesFollowTheConfigurationOrThePreviewHeight)
{
    DockWidget widget = DockWidget::create(WidgetKind::clock);
    widget.heightFraction = 1;
    WidgetView preview(*store, withSessionServices(*store), widget, 120, 60.0);
    // The dock height of 200 has no effect: the preview height of 60, given at construction, wins.
    preview.setContentConfiguration(withDock(200, 4));
    EXPECT_DOUBLE_EQ(preview.widgetHeight(), 60);
    EXPECT_TRUE(preview.drawsSurface()) << "a preview always has its plate";

    WidgetView onDock(*store, withSessionServices(*store), widget, 120);
    // The dock asks for a padding of 20, yet the expected height is worked out with 6, so on a
    // dock 48 high the frame does not use the padding as given. At 120 high with padding 6, the
    // values go through unchanged.
    onDock.setContentConfiguration(withDock(48, 20));
    EXPECT_DOUBLE_EQ(onDock.widgetHeight(), WidgetMetrics::resolvedHeight(48, 6, 1));
    onDock.setContentConfiguration(withDock(120, 6));
    EXPECT_DOUBLE_EQ(onDock.widgetHeight(), WidgetMetrics::resolvedHeight(120, 6, 1));
    // A fractional height is rounded up, so the hint never cuts off the frame's last partial row.
    EXPECT_EQ(onDock.sizeHint(), QSize(120, int(std::ceil(onDock.widgetHeight()))));

    // One below 72 percent of the kind's default width: a default of 150, for example, would give
    // 107. At this width the face's height is capped at 54 even if the frame is taller, while its
    // width stays as given.
    const double narrow = 0.72 * defaultWidth(WidgetKind::clock) - 1;
    WidgetView compact(*store, withSessionServices(*store), widget, narrow);
    compact.setContentConfiguration(withDock(120, 6));
    EXPECT_DOUBLE_EQ(compact.metrics().height, std::min(54.0, compact.widgetHeight()));
    EXPECT_DOUBLE_EQ(compact.metrics().width, narrow);

    WidgetView thin(*store, withSessionServices(*store), widget, 30);
    thin.setContentConfiguration(withDock(120, 6));
    // Half the width of 30: a larger radius would make the two corners of a side overlap.
    EXPECT_LE(thin.cornerRadius(), 15);

    DockWidget photo = DockWidget::create(WidgetKind::photo);
    // The kind counts too: a photo at the same preview size reports no surface, where the clock
    // above has one.
    EXPECT_FALSE(WidgetView(*store, photo, 120, 60.0).drawsSurface());
}

TEST_F(WidgetViewTest, DisplayFacesToggleTheirDetailsAndHoldTheDock)
{
    WidgetView clock(*store, withSessionServices(*store), DockWidget::create(WidgetKind::clock), 120);
    // mouseClick without a position aims at the widget's centre, so the frame needs its real size
    // first.
    clock.resize(clock.sizeHint());
    EXPECT_EQ(clock.objectName(), QStringLiteral("widget-") + json::uuidText(clock.widget().id));
    EXPECT_EQ(clock.toolTip(), title(WidgetKind::clock));

    QTest::mouseClick(&clock, Qt::LeftButton);
    EXPECT_TRUE(clock.expanded());
    EXPECT_TRUE(store->hasDockInteraction());
    QTest::mouseClick(&clock, Qt::LeftButton);
    EXPECT_FALSE(clock.expanded());
    EXPECT_FALSE(store->hasDockInteraction());

    // A face that takes clicks itself opens its details only from the menu.
    WidgetView search(*store, withSessionServices(*store), DockWidget::create(WidgetKind::search), 160);
    search.resize(search.sizeHint());
    QTest::mouseClick(&search, Qt::LeftButton);
    EXPECT_FALSE(search.expanded());
    // The menu is never opened; its action is found by exact text, ellipsis included, and
    // triggered directly. If the label changes, nothing is triggered and the check after the loop
    // fails.
    std::unique_ptr<QMenu> menu = search.makeContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Widget details\u2026"))
            action->trigger();
    }
    EXPECT_TRUE(search.expanded());

    // A Space change closes the details and lets the dock go.
    notifications.post(NotificationName::spaceTransition);
    EXPECT_FALSE(search.expanded());
    // The clock was collapsed by its second click, so the search frame had the only hold left.
    EXPECT_FALSE(store->hasDockInteraction());

    // Leaving the screen with the details open releases the hold too.
    clock.show();
    clock.setExpanded(true);
    EXPECT_TRUE(store->hasDockInteraction());
    clock.hide();
    EXPECT_FALSE(clock.expanded());
    EXPECT_FALSE(store->hasDockInteraction());
}

TEST_F(WidgetViewTest, HoverAndPressScaleUnlessMotionIsReduced)
{
    WidgetView view(*store, withSessionServices(*store), DockWidget::create(WidgetKind::clock), 120);
    view.resize(view.sizeHint());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.hovering());
    // The scale moves over time, so it is awaited to within 1e-6 instead of read at once. On this
    // 120 wide frame, hover means 120.96 and press 118.2.
    ASSERT_TRUE(waitUntil([&] { return std::abs(view.currentScale() - 1.008) < 1e-6; }));
    QTest::mousePress(&view, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return std::abs(view.currentScale() - 0.985) < 1e-6; }));
    QTest::mouseRelease(&view, Qt::LeftButton);
    // No leave event was sent, so release goes back to the hover scale and not to 1.
    ASSERT_TRUE(waitUntil([&] { return std::abs(view.currentScale() - 1.008) < 1e-6; }));

    WidgetEnvironment environment = view.environment();
    environment.reduceMotion = true;
    view.setEnvironment(environment);
    // Still hovered, yet the scale is 1 straight after the change, with no waiting: reduced motion
    // drops a scale already applied as well as later ones.
    EXPECT_DOUBLE_EQ(view.currentScale(), 1);
    QTest::mousePress(&view, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.currentScale(), 1);
    QTest::mouseRelease(&view, Qt::LeftButton);
}

TEST_F(WidgetViewTest, DetailsShowInAPopoverThatClosesEveryWay)
{
    WidgetView clock(*store, withSessionServices(*store), DockWidget::create(WidgetKind::clock), 120);
    clock.resize(clock.sizeHint());

    // Not on screen: the state changes, no popover is shown.
    clock.setExpanded(true);
    EXPECT_EQ(clock.detailsPopover(), nullptr);
    clock.setExpanded(false);

    clock.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clock));
    clock.setExpanded(true);
    // A QPointer turns null when its widget is destroyed, so the waits below prove the popover is
    // deleted and not merely hidden.
    QPointer<QWidget> popover = clock.detailsPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    bool titled = false;
    for (const QLabel* label : popover->findChildren<QLabel*>())
        titled = titled || label->text() == title(WidgetKind::clock);
    EXPECT_TRUE(titled) << "the panel names the widget";

    // Clicking elsewhere closes the popup: the frame collapses and lets go.
    popover->close();
    EXPECT_FALSE(clock.expanded());
    EXPECT_FALSE(store->hasDockInteraction());
    // The collapse and the released hold are checked at once, but deletion may come later, from
    // the event loop.
    ASSERT_TRUE(waitUntil([&] { return popover.isNull(); }));

    clock.setExpanded(true);
    popover = clock.detailsPopover();
    ASSERT_NE(popover, nullptr);
    notifications.post(NotificationName::spaceTransition);
    EXPECT_FALSE(clock.expanded());
    ASSERT_TRUE(waitUntil([&] { return popover.isNull(); }));

    clock.setExpanded(true);
    popover = clock.detailsPopover();
    clock.hide();
    ASSERT_TRUE(waitUntil([&] { return popover.isNull(); }));
    EXPECT_FALSE(store->hasDockInteraction());
}

TEST_F(WidgetViewTest, AlbumTintLiesOverTheBackingOfKindsThatTakeIt)
{
    WidgetAmbientTint tint;
    tint.color = QColor(255, 0, 0);
    tint.strength = 1;
    tint.spread = 1;
    tint.distance = 0;

    const auto render = [](WidgetView& view) {
        view.resize(view.sizeHint());
        const QImage image = view.grab().toImage();
        // The picture is in device pixels, so the sample lies in the middle column, 4 device
        // pixels below the top edge: 2 points down at ratio 2.
        return image.pixelColor(image.width() / 2, 4);
    };
    struct Case {
        WidgetKind kind;
        bool darkSurface;
        bool washed;
    };
    // Kind and surface decide together: the clock is washed on a dark surface but not on a light
    // one, and weather and music are not washed even on dark.
    for (const Case& c : {Case{WidgetKind::clock, true, true}, Case{WidgetKind::weather, true, false},
                          Case{WidgetKind::music, true, false}, Case{WidgetKind::clock, false, false}}) {
        SCOPED_TRACE(rawValue(c.kind).toStdString() + (c.darkSurface ? " dark" : " light"));
        WidgetEnvironment environment;
        environment.darkDockSurface = c.darkSurface;
        // The two frames differ only in the tint passed last, so any difference in the sampled
        // pixel comes from the wash.
        WidgetView plain(*store, withSessionServices(*store), DockWidget::create(c.kind), 120, 60.0);
        plain.setEnvironment(environment);
        WidgetView tinted(*store, withSessionServices(*store), DockWidget::create(c.kind), 120, 60.0, tint);
        tinted.setEnvironment(environment);
        EXPECT_EQ(tinted.showsAmbientWash(), c.washed);
        const QColor before = render(plain);
        const QColor after = render(tinted);
        if (c.washed) {
            // Measures how far red stands above green, so a plate that merely got lighter does not
            // pass. If the plain pixel is grey, with a gap of 0, the tinted one needs a gap above
            // 100.
            EXPECT_GT(after.red() - after.green(), before.red() - before.green() + 100);
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

TEST_F(WidgetViewTest, DeskToolsAndTheShelfHaveFaceViewsOfTheirOwn)
{
    // A second store, used by the tool frame alone and declared before it so that it outlives it.
    auto preview = makeStore(true);
    WidgetView tool(*preview, withSessionServices(*preview), DockWidget::create(WidgetKind::ocr), 180, 88.0);
    tool.resize(tool.sizeHint());
    // qobject_cast gives null for any other class, so the face's type is settled before the
    // launcher is used.
    auto* launcher = qobject_cast<DeskToolLaunchWidget*>(tool.faceView());
    ASSERT_NE(launcher, nullptr);
    EXPECT_TRUE(launcher->preview());
    EXPECT_EQ(launcher->kind(), WidgetKind::ocr);
    EXPECT_TRUE(tool.rect().contains(launcher->geometry()));

    WidgetView shelf(*store, withSessionServices(*store), DockWidget::create(WidgetKind::files), 72, 88.0);
    EXPECT_NE(qobject_cast<FileShelfCounter*>(shelf.faceView()), nullptr);
    WidgetView clock(*store, withSessionServices(*store), DockWidget::create(WidgetKind::clock), 120, 88.0);
    EXPECT_NE(qobject_cast<ClockWidget*>(clock.faceView()), nullptr);
}
