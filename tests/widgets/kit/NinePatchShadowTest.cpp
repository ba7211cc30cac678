// The nine-patch shadow against the same shadow blurred as a whole: per
// pixel within a small tolerance for large, narrow and small shapes at pixel
// ratios 1 and 2 and on fractional places; one blur serves every large
// shape of a style; the painted shadow has the expected strength; and
// painting a dock's frames again and again wakes no other thread.

#include "support/RecordingPaintDevice.h"
#include "support/ThreadSwitches.h"
#include "widgets/kit/NinePatchShadow.h"
#include "widgets/kit/WidgetShadowView.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <sys/syscall.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

struct ShadowCase {
    const char* name;
    QRectF shape;
    double cornerRadius;
    double blurRadius;
    qreal ratio;
};

// Paints one shadow into a clear canvas large enough for its whole reach.
QImage paintedShadow(NinePatchShadowCache& cache, const ShadowCase& shadowCase, const QColor& color, bool caching)
{
    cache.setCaching(caching);
    const QSize canvas(int(std::ceil((shadowCase.shape.right() + 40) * shadowCase.ratio)),
                       int(std::ceil((shadowCase.shape.bottom() + 40) * shadowCase.ratio)));
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(shadowCase.ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    NinePatchShadow::paint(painter, shadowCase.shape,
                           NinePatchShadow::Style{shadowCase.cornerRadius, shadowCase.blurRadius, color}, cache);
    painter.end();
    cache.setCaching(true);
    return image;
}

int shadowLargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qAlpha(left[x]) - qAlpha(right[x])),
                                std::abs(qRed(left[x]) - qRed(right[x])),
                                std::abs(qGreen(left[x]) - qGreen(right[x])),
                                std::abs(qBlue(left[x]) - qBlue(right[x]))});
        }
    }
    return largest;
}

class NinePatchShadowTest : public ::testing::Test {
protected:
    // The pictures of the shadows this test draws.
    NinePatchShadowCache cache;
};

} // namespace

TEST_F(NinePatchShadowTest, MatchesTheShadowBlurredAsAWhole)
{
    const QColor color = QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.6f);
    const ShadowCase cases[] = {
        {"wide resting widget", QRectF(20, 20, 160, 44), 12, 2, 1},
        {"wide resting widget at ratio 2", QRectF(20, 20, 160, 44), 12, 2, 2},
        {"hovered widget, too short to stretch down", QRectF(40, 40, 220, 48), 12, 10, 2},
        {"fractional place and size", QRectF(20.25, 19.5, 133.5, 61.75), 9, 3, 2},
        {"tall and narrow", QRectF(30, 30, 30, 140), 8, 4, 1},
        {"square corners", QRectF(16, 16, 90, 70), 0, 2, 2},
        {"smaller than the patch", QRectF(40, 40, 24, 18), 6, 10, 1},
    };
    for (const ShadowCase& shadowCase : cases) {
        SCOPED_TRACE(shadowCase.name);
        const QImage patched = paintedShadow(cache, shadowCase, color, true);
        const QImage direct = paintedShadow(cache, shadowCase, color, false);
        ASSERT_EQ(patched.size(), direct.size());
        EXPECT_LE(shadowLargestDifference(patched, direct), 3);

        // Not trivially equal: under the middle of the shape the shadow has
        // its colour's strength, and it reaches out beyond the shape.
        const QPointF middle = shadowCase.shape.center() * shadowCase.ratio;
        const int inside = qAlpha(direct.pixel(int(middle.x()), int(middle.y())));
        EXPECT_GT(inside, 0);
        EXPECT_LE(inside, int(std::lround(0.6 * 255)));
        const QPointF outside(shadowCase.shape.right() * shadowCase.ratio + 1, middle.y());
        EXPECT_GT(qAlpha(direct.pixel(int(outside.x()), int(outside.y()))), 0);
        const QPointF beyond =
            QPointF(shadowCase.shape.right() + NinePatchShadow::reach(shadowCase.blurRadius, shadowCase.ratio) + 1,
                    shadowCase.shape.center().y())
            * shadowCase.ratio;
        EXPECT_EQ(qAlpha(direct.pixel(int(beyond.x()), int(beyond.y()))), 0);
    }
}

TEST_F(NinePatchShadowTest, LargeShapesStrengthInTheMiddleIsTheColours)
{
    const QColor color = QColor::fromRgbF(0, 0, 0, 0.28f);
    const ShadowCase large{"large", QRectF(40, 40, 300, 200), 10, 4, 2};
    const QImage image = paintedShadow(cache, large, color, true);
    const QRgb middle = image.pixel(int(large.shape.center().x() * 2), int(large.shape.center().y() * 2));
    EXPECT_NEAR(qAlpha(middle), 0.28 * 255, 1.0);
    EXPECT_EQ(qRed(middle), 0);
    // At the straight edge the blur halves the strength.
    const QRgb edge = image.pixel(int(large.shape.center().x() * 2), int(large.shape.top() * 2));
    EXPECT_NEAR(qAlpha(edge), 0.14 * 255, 3.0);
}

TEST_F(NinePatchShadowTest, OneBlurServesEveryLargeShapeOfAStyle)
{
    const QColor color = QColor::fromRgbF(0, 0, 0, 0.28f);
    const QColor other = QColor::fromRgbF(0, 0, 0, 0.08f);
    QImage image(800, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const NinePatchShadow::Style style{10, 2, color};
    NinePatchShadow::paint(painter, QRectF(20, 20, 200, 60), style, cache);
    NinePatchShadow::paint(painter, QRectF(240, 20, 380, 90), style, cache);
    NinePatchShadow::paint(painter, QRectF(20, 200, 120, 150), style, cache);
    EXPECT_EQ(cache.statistics().blurs, 1);
    EXPECT_EQ(cache.statistics().hits, 2);

    // Another colour, corner or pixel ratio is a picture of its own.
    NinePatchShadow::paint(painter, QRectF(20, 20, 200, 60), NinePatchShadow::Style{10, 2, other}, cache);
    NinePatchShadow::paint(painter, QRectF(20, 20, 200, 60), NinePatchShadow::Style{4, 2, color}, cache);
    EXPECT_EQ(cache.statistics().blurs, 3);
    painter.end();

    // With caching off every paint blurs.
    cache.setCaching(false);
    QPainter again(&image);
    NinePatchShadow::paint(again, QRectF(20, 20, 200, 60), style, cache);
    NinePatchShadow::paint(again, QRectF(20, 20, 200, 60), style, cache);
    again.end();
    EXPECT_EQ(cache.statistics().blurs, 5);
}

TEST_F(NinePatchShadowTest, NothingForAClearColourOrAnEmptyShape)
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    NinePatchShadow::paint(painter, QRectF(20, 20, 100, 50), NinePatchShadow::Style{8, 2, Qt::transparent}, cache);
    NinePatchShadow::paint(painter, QRectF(20, 20, 0, 50), NinePatchShadow::Style{8, 2, Qt::black}, cache);
    painter.end();
    EXPECT_EQ(cache.statistics().blurs, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(qAlpha(image.pixel(x, y)), 0);
    }
}

TEST_F(NinePatchShadowTest, RepaintingTallFramesWakesNoOtherThread)
{
    // A dock's widget frames at their resting size and taller ones, at pixel
    // ratios 1 and 2: each stretches its shadow across many rows.
    const QColor color = QColor::fromRgbF(0, 0, 0, 0.28f);
    const ShadowCase frames[] = {
        {"resting widget", QRectF(20, 20, 200, 64), 22, 8, 1},
        {"tall widget", QRectF(20, 20, 300, 200), 12, 4, 1},
        {"tall widget at ratio 2", QRectF(20, 20, 300, 200), 12, 4, 2},
    };
    const int repaints = 20;
    const QString self = QString::number(long(::syscall(SYS_gettid)));
    for (const ShadowCase& frame : frames) {
        SCOPED_TRACE(frame.name);
        QImage image(QSize(400, 300) * frame.ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(frame.ratio);
        image.fill(Qt::transparent);
        // The first paint blurs the style's picture once; the repaints after
        // it are what a dock does all day.
        {
            QPainter painter(&image);
            NinePatchShadow::paint(painter, frame.shape, NinePatchShadow::Style{frame.cornerRadius, frame.blurRadius,
                                                                                color}, cache);
        }
        const std::map<QString, long long> before = threadSwitches();
        const long long ownBefore = ownVoluntarySwitches();
        for (int i = 0; i < repaints; ++i) {
            QPainter painter(&image);
            // A widget's repaint is clipped to the area to repaint, which
            // is seldom one rectangle.
            if (i % 2 == 1)
                painter.setClipRegion(QRegion(0, 0, 400, 150) + QRegion(100, 150, 200, 150));
            NinePatchShadow::paint(painter, frame.shape, NinePatchShadow::Style{frame.cornerRadius, frame.blurRadius,
                                                                                color}, cache);
        }
        const long long others = otherThreadsSwitches(before, threadSwitches(), self);
        // Handing a blit to helper threads wakes them and makes this thread
        // wait for them at every paint; a paint of its own wakes no one.
        EXPECT_LT(others, repaints / 2);
        EXPECT_LT(ownVoluntarySwitches() - ownBefore, repaints / 2);
        // And it still is the shadow: full strength under the middle.
        const QPointF middle = frame.shape.center() * frame.ratio;
        EXPECT_GT(qAlpha(image.pixel(int(middle.x()), int(middle.y()))), 0);
    }
}

TEST_F(NinePatchShadowTest, ARepaintOfAFewPixelsCopiesOnlyTheBandsItReaches)
{
    // A resting widget's shadow (200 x 64 at (20, 20), 22-point corners, 8
    // points of blur) is laid out once and copied in bands of 16 rows, from
    // its reach above the shape down to its reach below it. A repaint of a
    // seconds hand's box copies the one band under it; one across two bands,
    // two; a repaint of everything, every band.
    const QColor color = QColor::fromRgbF(0, 0, 0, 0.28f);
    const QRectF shape(20, 20, 200, 64);
    const NinePatchShadow::Style style{22, 8, color};
    {
        QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        NinePatchShadow::paint(painter, shape, style, cache);
    }
    const auto copies = [&](const QRegion& clip, QPointF origin = {}) {
        RecordingPaintDevice device(QSize(400, 200));
        device.clipTo(clip);
        QPainter painter(&device);
        painter.translate(origin);
        NinePatchShadow::paint(painter, shape, style, cache);
        painter.end();
        return device.engine().imageTargets;
    };
    const QList<QRectF> all = copies(QRegion());
    ASSERT_GE(all.size(), 5);
    const double top = all.front().top();
    for (const QRectF& band : all)
        EXPECT_EQ(band.height(), std::min(16.0, all.back().bottom() - band.top()));
    // Within the third band, a pixel from its edges.
    EXPECT_EQ(copies(QRegion(100, int(top) + 33, 14, 8)).size(), 1);
    // Across the second and third bands.
    EXPECT_EQ(copies(QRegion(100, int(top) + 28, 14, 8)).size(), 2);
    // The same box, the shadow drawn 50 pixels further right and down: the
    // clip is in device pixels.
    EXPECT_EQ(copies(QRegion(150, int(top) + 83, 14, 8), QPointF(50, 50)).size(), 1);
    // Nowhere near the shadow.
    EXPECT_EQ(copies(QRegion(380, 180, 10, 10)).size(), 0);
    EXPECT_EQ(copies(QRegion(0, 0, 400, 200)).size(), all.size());
}

TEST_F(NinePatchShadowTest, ARepaintOfAPartLooksLikeTheWholeShadowDrawn)
{
    // Repainting a part of a laid-out shadow (cleared first, as a
    // translucent window's store is) gives the pixels of the whole shadow
    // drawn at once, at pixel ratios 1 and 2 and on a fractional place.
    const QColor color = QColor::fromRgbF(0, 0, 0, 0.28f);
    for (const qreal ratio : {1.0, 2.0}) {
        for (const QRectF& shape : {QRectF(20, 20, 200, 64), QRectF(20.5, 19.25, 160, 52)}) {
            const NinePatchShadow::Style style{22, 8, color};
            QImage whole(QSize(300, 140) * ratio, QImage::Format_ARGB32_Premultiplied);
            whole.setDevicePixelRatio(ratio);
            whole.fill(Qt::transparent);
            {
                QPainter painter(&whole);
                NinePatchShadow::paint(painter, shape, style, cache);
            }
            for (const QRect& part : {QRect(100, 40, 14, 8), QRect(0, 0, 300, 3), QRect(15, 10, 30, 90),
                                      QRect(150, 80, 60, 30), QRect(0, 0, 300, 140)}) {
                QImage kept = whole;
                const QRect pixels(part.topLeft() * ratio, part.size() * ratio);
                {
                    QPainter clear(&kept);
                    clear.setCompositionMode(QPainter::CompositionMode_Source);
                    clear.fillRect(part, Qt::transparent);
                }
                kept.paintEngine()->setSystemClip(QRegion(pixels));
                {
                    QPainter painter(&kept);
                    NinePatchShadow::paint(painter, shape, style, cache);
                }
                kept.paintEngine()->setSystemClip(QRegion());
                int differing = 0;
                for (int y = 0; y < whole.height(); ++y)
                    for (int x = 0; x < whole.width(); ++x)
                        differing += kept.pixel(x, y) != whole.pixel(x, y);
                EXPECT_EQ(differing, 0) << "ratio " << ratio << " shape " << shape.x() << " part " << part.x() << ","
                                        << part.y();
            }
        }
    }
}

TEST_F(NinePatchShadowTest, EachOwnerKeepsItsOwnPicturesAndItsRepeatedDrawHitsThem)
{
    const QColor color = QColor::fromRgbF(0, 0, 0, 0.28f);
    const NinePatchShadow::Style style{10, 2, color};
    const QRectF shape(20, 20, 200, 60);
    const auto draw = [&](NinePatchShadowCache& owner) {
        QImage image(300, 140, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        NinePatchShadow::paint(painter, shape, style, owner);
        return image;
    };
    NinePatchShadowCache other;

    const QImage first = draw(cache);
    const QImage again = draw(cache);
    EXPECT_EQ(cache.statistics().blurs, 1);
    EXPECT_EQ(cache.statistics().hits, 1) << "the same owner's second draw is served from its cache";

    const QImage elsewhere = draw(other);
    EXPECT_EQ(other.statistics().blurs, 1) << "another owner blurs its own picture";
    EXPECT_EQ(other.statistics().hits, 0);
    EXPECT_EQ(cache.statistics().blurs, 1);
    EXPECT_EQ(cache.statistics().hits, 1) << "nothing of the other owner's draw reaches this cache";

    other.reset();
    draw(cache);
    EXPECT_EQ(cache.statistics().hits, 2) << "another owner's reset keeps this cache's pictures";
    EXPECT_EQ(again, first);
    EXPECT_EQ(elsewhere, first);
}

TEST(WidgetShadowViewCache, ShadowViewsHandedOneCacheShareItsPicturesAndOthersKeepTheirOwn)
{
    QWidget host;
    host.resize(600, 200);
    QWidget left(&host);
    QWidget middle(&host);
    QWidget right(&host);
    left.setGeometry(20, 20, 120, 60);
    middle.setGeometry(200, 20, 120, 60);
    right.setGeometry(380, 20, 120, 60);
    const auto shared = std::make_shared<NinePatchShadowCache>();
    WidgetShadowView leftShadow(left, shared);
    WidgetShadowView middleShadow(middle, shared);
    WidgetShadowView rightShadow(right);
    WidgetShadowView::Shadow shadow;
    shadow.size = QSizeF(120, 60);
    shadow.style = NinePatchShadow::Style{12, 4, QColor::fromRgbF(0, 0, 0, 0.3f)};
    for (WidgetShadowView* view : {&leftShadow, &middleShadow, &rightShadow})
        view->setShadow(shadow);
    host.show();

    const QImage leftImage = leftShadow.grab().toImage();
    const QImage middleImage = middleShadow.grab().toImage();
    const QImage rightImage = rightShadow.grab().toImage();

    EXPECT_EQ(&leftShadow.cache(), shared.get());
    EXPECT_NE(&rightShadow.cache(), shared.get());
    EXPECT_EQ(shared->statistics().blurs, 1) << "one blur for both views of the shared cache";
    EXPECT_GE(shared->statistics().hits, 1);
    EXPECT_EQ(rightShadow.cache().statistics().blurs, 1) << "a view of its own blurs for itself";
    EXPECT_EQ(middleImage, leftImage);
    EXPECT_EQ(rightImage, leftImage);

    rightShadow.setCache(shared);
    const int hits = shared->statistics().hits;
    EXPECT_EQ(rightShadow.grab().toImage(), leftImage);
    EXPECT_EQ(shared->statistics().blurs, 1);
    EXPECT_GT(shared->statistics().hits, hits) << "re-pointed, it draws from the shared pictures";
}
