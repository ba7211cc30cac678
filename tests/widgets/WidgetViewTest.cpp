// The common widget frame: its size rules, the whole-widget tap, the hold it
// keeps while its details are open, hover and press, and its identity.
#include "widgets/WidgetView.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "foundation/Json.h"
#include "platform/AppNotifications.h"
#include "widgets/WidgetFrame.h"
#include "widgets/WidgetMetrics.h"

#include <QEnterEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testing;

namespace {

class WidgetViewTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    void SetUp() override { store = makeStore(); }

    DockConfiguration withDock(double height, double padding)
    {
        DockConfiguration configuration = store->displayedConfiguration();
        configuration.height = height;
        configuration.padding = padding;
        return configuration;
    }
};

} // namespace

TEST_F(WidgetViewTest, SizeRulesFollowTheConfigurationOrThePreviewHeight)
{
    DockWidget widget = DockWidget::create(WidgetKind::clock);
    widget.heightFraction = 1;
    WidgetView preview(*store, widget, 120, 60.0);
    preview.setContentConfiguration(withDock(200, 4));
    EXPECT_DOUBLE_EQ(preview.widgetHeight(), 60);
    EXPECT_TRUE(preview.drawsSurface()) << "a preview always has its plate";

    WidgetView onDock(*store, widget, 120);
    onDock.setContentConfiguration(withDock(48, 20));
    EXPECT_DOUBLE_EQ(onDock.widgetHeight(), WidgetMetrics::resolvedHeight(48, 6, 1));
    onDock.setContentConfiguration(withDock(120, 6));
    EXPECT_DOUBLE_EQ(onDock.widgetHeight(), WidgetMetrics::resolvedHeight(120, 6, 1));
    EXPECT_EQ(onDock.sizeHint(), QSize(120, int(std::ceil(onDock.widgetHeight()))));

    const double narrow = 0.72 * defaultWidth(WidgetKind::clock) - 1;
    WidgetView compact(*store, widget, narrow);
    compact.setContentConfiguration(withDock(120, 6));
    EXPECT_DOUBLE_EQ(compact.metrics().height, std::min(54.0, compact.widgetHeight()));
    EXPECT_DOUBLE_EQ(compact.metrics().width, narrow);

    WidgetView thin(*store, widget, 30);
    thin.setContentConfiguration(withDock(120, 6));
    EXPECT_LE(thin.cornerRadius(), 15);

    DockWidget photo = DockWidget::create(WidgetKind::photo);
    EXPECT_FALSE(WidgetView(*store, photo, 120, 60.0).drawsSurface());
}

TEST_F(WidgetViewTest, DisplayFacesToggleTheirDetailsAndHoldTheDock)
{
    WidgetView clock(*store, DockWidget::create(WidgetKind::clock), 120);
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
    WidgetView search(*store, DockWidget::create(WidgetKind::search), 160);
    search.resize(search.sizeHint());
    QTest::mouseClick(&search, Qt::LeftButton);
    EXPECT_FALSE(search.expanded());
    std::unique_ptr<QMenu> menu = search.makeContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Widget details\u2026"))
            action->trigger();
    }
    EXPECT_TRUE(search.expanded());

    // A Space change closes the details and lets the dock go.
    AppNotifications::instance().post(NotificationName::spaceTransition);
    EXPECT_FALSE(search.expanded());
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
    WidgetView view(*store, DockWidget::create(WidgetKind::clock), 120);
    view.resize(view.sizeHint());
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.hovering());
    ASSERT_TRUE(waitUntil([&] { return std::abs(view.currentScale() - 1.008) < 1e-6; }));
    QTest::mousePress(&view, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return std::abs(view.currentScale() - 0.985) < 1e-6; }));
    QTest::mouseRelease(&view, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return std::abs(view.currentScale() - 1.008) < 1e-6; }));

    WidgetEnvironment environment = view.environment();
    environment.reduceMotion = true;
    view.setEnvironment(environment);
    EXPECT_DOUBLE_EQ(view.currentScale(), 1);
    QTest::mousePress(&view, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.currentScale(), 1);
    QTest::mouseRelease(&view, Qt::LeftButton);
}
