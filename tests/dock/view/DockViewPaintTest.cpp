// The dock strip painted through the frame and shadow caches looks the same
// as the strip painted with both off, and a repaint with nothing changed
// draws no widget frame afresh and blurs no shadow.

#include "dock/model/ProfileTestSupport.h"
#include "dock/model/RunningAppsService.h"
#include "dock/view/DockStripRow.h"
#include "dock/view/DockView.h"
#include "platform/SystemAppearance.h"
#include "support/TestEnvironment.h"
#include "widgets/kit/NinePatchShadow.h"
#include "widgets/kit/WidgetFaceCache.h"
#include "widgets/WidgetView.h"

#include <QEnterEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

DockWidget stripWidget(WidgetKind kind, double width)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    return w;
}

QImage paintedStrip(DockView& view, qreal ratio)
{
    QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.render(&painter);
    painter.end();
    return image;
}

int largestStripDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb left = a.pixel(x, y), right = b.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(left) - qAlpha(right)), std::abs(qRed(left) - qRed(right)),
                                std::abs(qGreen(left) - qGreen(right)), std::abs(qBlue(left) - qBlue(right))});
        }
    }
    return largest;
}

int frameRenders(const DockView& view)
{
    int total = 0;
    for (WidgetView* widget : view.row()->widgetViews())
        total += widget->faceCache().renders();
    return total;
}

} // namespace

TEST(DockViewPaintTest, TheCachedStripLooksLikeTheStripPaintedStraight)
{
    MemorySystemAppearance appearance;
    appearance.set({true, true, false, false}); // dark, motion reduced
    StoreHarness harness;
    harness.appearance = &appearance;
    DockStore& store = harness.make();
    store.setOnboardingVisible(false);
    DockConfiguration configuration = store.configuration();
    // Segmented plates are solid, so their resting shadows show.
    configuration.segmented = true;
    configuration.widgets = {stripWidget(WidgetKind::clock, 120), stripWidget(WidgetKind::battery, 96),
                             stripWidget(WidgetKind::activity, 70), stripWidget(WidgetKind::cpu, 140)};
    configuration.shortcuts = {};
    configuration.autoWidth = false;
    configuration.widthLimit = 900;
    store.setConfiguration(configuration);
    auto view = std::make_unique<DockView>(store, store.runningApps(), store.theme(), store.nowPlaying(), 1000, false);
    view->setDefaults(&harness.defaults);
    view->show();
    const QList<WidgetView*> widgets = view->row()->widgetViews();
    ASSERT_EQ(widgets.size(), 4);
    // One widget hovered: its shadow is the larger, stronger one.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(widgets[1], &enter);
    ASSERT_TRUE(widgets[1]->hovering());

    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        WidgetFaceCache::setCaching(false);
        NinePatchShadow::setCaching(false);
        const QImage straight = paintedStrip(*view, ratio);
        WidgetFaceCache::setCaching(true);
        NinePatchShadow::setCaching(true);
        NinePatchShadow::resetCache();

        const QImage first = paintedStrip(*view, ratio);
        const int renders = frameRenders(*view);
        const NinePatchShadow::Statistics filled = NinePatchShadow::statistics();
        EXPECT_GT(filled.blurs, 0) << "the shadows are painted";
        const QImage again = paintedStrip(*view, ratio);
        EXPECT_EQ(frameRenders(*view), renders) << "no frame drawn afresh";
        EXPECT_EQ(NinePatchShadow::statistics().blurs, filled.blurs) << "no shadow blurred again";
        EXPECT_GT(NinePatchShadow::statistics().hits, filled.hits);

        EXPECT_LE(largestStripDifference(first, straight), 3);
        EXPECT_LE(largestStripDifference(again, straight), 3);
    }
    view.reset();
}
