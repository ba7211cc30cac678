// The widget frame's painting: a frame whose look did not change is drawn
// from its kept picture, each change of what it shows draws it once afresh,
// the kept picture looks like the frame drawn straight, and the shadow's
// effect takes the frame's shadow and how opaque its body is.

#include "support/ImageDifference.h"
#include "widgets/WidgetView.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "widgets/kit/NinePatchShadow.h"
#include "widgets/kit/WidgetBackingSurface.h"
#include "widgets/kit/WidgetShadowView.h"

#include <QEnterEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A dark dock's environment with motion reduced, so that hover lands at once.
WidgetEnvironment darkStill()
{
    WidgetEnvironment environment;
    environment.darkDockSurface = true;
    environment.darkAppearance = true;
    environment.reduceMotion = true;
    return environment;
}

QImage renderedFrame(WidgetView& view, qreal ratio)
{
    QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

class WidgetViewPaintTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    void SetUp() override { store = makeStore(); }
    void TearDown() override
    {
        WidgetFaceCache::setCaching(true);
        NinePatchShadow::setCaching(true);
    }

    void hover(WidgetView& view, bool on)
    {
        if (on) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(&view, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&view, &leave);
        }
    }
};

} // namespace

TEST_F(WidgetViewPaintTest, AnUnchangedFrameIsNotDrawnAgainAndEachChangeIs)
{
    WidgetView view(*store, DockWidget::create(WidgetKind::clock), 120);
    view.setEnvironment(darkStill());
    view.resize(view.sizeHint());

    QImage before = renderedFrame(view, 2);
    EXPECT_EQ(view.faceCache().renders(), 1);
    EXPECT_EQ(largestPixelDifference(renderedFrame(view, 2), before), 0);
    EXPECT_EQ(view.faceCache().renders(), 1) << "nothing changed: the kept picture is drawn";

    WidgetAmbientTint tint;
    tint.color = QColor(200, 40, 40);
    tint.strength = 1;
    tint.spread = 1;
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"album tint", [&] { view.setAmbientTint(tint); }},
        {"hover border", [&] { hover(view, true); }},
        {"hover ends", [&] { hover(view, false); }},
        {"light dock", [&] {
             WidgetEnvironment light = darkStill();
             light.darkDockSurface = false;
             view.setEnvironment(light);
         }},
        {"wider", [&] {
             view.setWidgetWidth(150);
             view.resize(view.sizeHint());
         }},
        {"pixel ratio", [] {}},
    };
    int renders = 1;
    qreal ratio = 2;
    for (const auto& step : changes) {
        SCOPED_TRACE(step.name);
        step.change();
        if (QByteArrayView(step.name) == "pixel ratio")
            ratio = 1;
        const QImage after = renderedFrame(view, ratio);
        ++renders;
        EXPECT_EQ(view.faceCache().renders(), renders) << "a change draws the frame afresh";
        if (after.size() == before.size()) {
            EXPECT_GT(largestPixelDifference(after, before), 0) << "the change shows";
        }
        renderedFrame(view, ratio);
        EXPECT_EQ(view.faceCache().renders(), renders) << "and only once";
        before = after;
    }
}

TEST_F(WidgetViewPaintTest, TheKeptPictureLooksLikeTheFrameDrawnStraight)
{
    WidgetView view(*store, DockWidget::create(WidgetKind::battery), 133);
    WidgetEnvironment environment = darkStill();
    view.setEnvironment(environment);
    view.resize(view.sizeHint());
    WidgetAmbientTint tint;
    tint.color = QColor(40, 90, 220);
    tint.strength = 0.8;
    tint.spread = 1;
    view.setAmbientTint(tint);
    hover(view, true);

    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        WidgetFaceCache::setCaching(false);
        const QImage straight = renderedFrame(view, ratio);
        WidgetFaceCache::setCaching(true);
        renderedFrame(view, ratio);
        const int renders = view.faceCache().renders();
        const QImage kept = renderedFrame(view, ratio);
        EXPECT_EQ(view.faceCache().renders(), renders) << "drawn from the kept picture";
        // Drawn once onto a clear picture and then over the plate, or
        // straight over it: the same up to rounding.
        EXPECT_LE(largestPixelDifference(kept, straight), 2);
    }
}

TEST_F(WidgetViewPaintTest, TheShadowViewFollowsTheFrame)
{
    DockConfiguration segmented = store->displayedConfiguration();
    segmented.segmented = true;
    DockConfiguration unsegmented = segmented;
    unsegmented.segmented = false;
    const struct {
        const char* name;
        WidgetKind kind;
        bool hovering;
        bool musicClear;
        DockConfiguration configuration;
        double alpha; // the shadow colour's opacity
        double radius;
        double offsetY;
        bool casts;
    } cases[] = {
        {"resting on a dark dock", WidgetKind::clock, false, false, unsegmented, 0.08, 2, 0, true},
        {"hovered", WidgetKind::clock, true, false, unsegmented, 0.28, 10, 3, true},
        {"github never", WidgetKind::github, true, false, unsegmented, 0, 10, 3, false},
        {"music clears the plate", WidgetKind::clock, false, true, unsegmented, 0.08, 2, 0, false},
        {"segmented: a solid plate", WidgetKind::clock, false, false, segmented, 0.08, 2, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(400, 200);
        auto* view = new WidgetView(*store, DockWidget::create(c.kind), 120, std::nullopt, std::nullopt, &parent);
        view->setContentConfiguration(c.configuration);
        WidgetEnvironment environment = darkStill();
        environment.musicSurfaceClear = c.musicClear;
        view->setEnvironment(environment);
        view->move(50, 60);
        view->resize(view->sizeHint());
        parent.show();
        hover(*view, c.hovering);
        WidgetShadowView* shadowView = view->shadowView();
        ASSERT_NE(shadowView, nullptr);
        EXPECT_EQ(view->graphicsEffect(), nullptr) << "no effect that renders the widget again";
        const WidgetShadowView::Shadow& shadow = shadowView->shadow();
        EXPECT_NEAR(shadow.style.color.alphaF(), c.alpha, 0.002);
        EXPECT_DOUBLE_EQ(shadow.style.blurRadius, c.radius);
        EXPECT_DOUBLE_EQ(shadow.offsetY, c.offsetY);
        EXPECT_DOUBLE_EQ(shadow.style.cornerRadius, view->cornerRadius());
        EXPECT_EQ(shadow.size, QSizeF(120, view->widgetHeight()));
        EXPECT_DOUBLE_EQ(shadow.opacity, view->shadowBodyOpacity());
        EXPECT_EQ(shadowView->casts(), c.casts);
        EXPECT_EQ(shadowView->isVisible(), c.casts);
        if (!c.casts)
            continue;
        // Beside the frame, just beneath it, around it by the shadow's reach,
        // and with it wherever it goes.
        EXPECT_EQ(shadowView->parentWidget(), &parent);
        EXPECT_EQ(parent.children().indexOf(shadowView) + 1, parent.children().indexOf(view));
        const double reach = NinePatchShadow::reach(c.radius, 1);
        EXPECT_TRUE(shadowView->geometry().contains(
            QRectF(view->geometry()).adjusted(-reach, -reach + c.offsetY, reach, reach + c.offsetY).toRect()));
        view->move(140, 30);
        EXPECT_TRUE(shadowView->geometry().contains(view->geometry()));
        view->hide();
        EXPECT_FALSE(shadowView->isVisible());
        view->show();
        EXPECT_TRUE(shadowView->isVisible());
    }

    // The body's opacity is the plate's: a faint veil on a dark dock, the
    // solid base of a segmented one.
    WidgetView veiled(*store, DockWidget::create(WidgetKind::clock), 120);
    veiled.setContentConfiguration(unsegmented);
    veiled.setEnvironment(darkStill());
    EXPECT_NEAR(veiled.shadowBodyOpacity(), WidgetBackingSurface::defaultBacking, 1e-9);
    WidgetView solid(*store, DockWidget::create(WidgetKind::clock), 120);
    solid.setContentConfiguration(segmented);
    solid.setEnvironment(darkStill());
    EXPECT_NEAR(solid.shadowBodyOpacity(), 1, 1e-9);
}

TEST_F(WidgetViewPaintTest, RenderedIntoAPictureTheFrameAndItsShadowKeepTheirPlace)
{
    DockConfiguration segmented = store->displayedConfiguration();
    segmented.segmented = true;
    QWidget parent;
    parent.resize(320, 200);
    parent.setAttribute(Qt::WA_TranslucentBackground);
    auto* view = new WidgetView(*store, DockWidget::create(WidgetKind::clock), 120, std::nullopt, std::nullopt, &parent);
    view->setContentConfiguration(segmented);
    view->setEnvironment(darkStill());
    view->move(100, 70);
    view->resize(view->sizeHint());
    parent.show();
    hover(*view, true);
    const QRect frame = view->geometry();

    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage image(parent.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        parent.render(&image);
        const auto alphaAt = [&](QPointF point) {
            return qAlpha(image.pixel(int(point.x() * ratio), int(point.y() * ratio)));
        };
        // The solid plate where the frame is, and nothing well before it.
        EXPECT_EQ(alphaAt(QPointF(frame.left() + 3, frame.center().y())), 255);
        EXPECT_EQ(alphaAt(QPointF(frame.left() - 40, frame.center().y())), 0);
        EXPECT_EQ(alphaAt(QPointF(frame.center().x(), frame.top() - 40)), 0);
        // The hovered shadow falls just below and beside the frame.
        EXPECT_GT(alphaAt(QPointF(frame.center().x(), frame.bottom() + 5)), 0);
        EXPECT_GT(alphaAt(QPointF(frame.right() + 4, frame.center().y())), 0);
    }
}
