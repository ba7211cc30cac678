// The album tint over a widget's backing: its equality, the flat tint's
// opacity, the regional tint lining up with the dock-wide glow, and a tint
// through a frame's rounded clip taller than Qt paints on one thread: the
// pixels of one fill through the clip, drawn without waking another thread.
#include "support/ImageDifference.h"
#include "support/ThreadSwitches.h"
#include "widgets/WidgetAmbientWash.h"

#include "widgets/kit/WidgetBackingSurface.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr double washNaN = std::numeric_limits<double>::quiet_NaN();

const AlbumPalette palette{{0.85, 0.3, 0.1}, {0.2, 0.4, 0.9}};

AlbumAmbientRegion region(QPointF origin)
{
    return {palette, QPointF(0.1, 0.5), QSizeF(600, 64), origin};
}

WidgetAmbientTint regional(QPointF origin)
{
    return {QColor(200, 80, 40), 1, 0.2, 0.6, region(origin)};
}

QImage blankImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The largest difference of any channel of any pixel.
int washLargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// A frame drawn as the widget frame draws it: its size and corner radius,
// the picture's pixel ratio, its offset within a device pixel and the hover
// scale about its centre, over a clear picture or a plate, at a painter
// opacity (the frame's fade).
struct ClippedFrame {
    const char* name;
    QSizeF size;
    double radius;
    qreal ratio;
    QPointF phase;
    double scale;
    bool overPlate;
    double opacity;
};

const ClippedFrame clippedFrames[] = {
    {"a dock frame at ratio 2", QSizeF(137.898, 52), 16, 2, QPointF(0, 0), 1, false, 1},
    {"at ratio 1", QSizeF(137.898, 52), 16, 1, QPointF(0, 0), 1, false, 1},
    {"at ratio 1.5", QSizeF(137.898, 52), 16, 1.5, QPointF(0, 0), 1, false, 1},
    {"at ratio 3", QSizeF(84.3878, 52), 16, 3, QPointF(0, 0), 1, false, 1},
    {"on whole device pixels", QSizeF(150, 52), 16, 2, QPointF(0, 0), 1, false, 1},
    {"between device pixels", QSizeF(150, 52), 16, 2, QPointF(0.25, 0.3), 1, false, 1},
    {"hovered, over a plate", QSizeF(150, 52), 16, 2, QPointF(0, 0), 1.008, true, 1},
    {"fading", QSizeF(128.776, 52), 16, 2, QPointF(0, 0), 1, true, 0.45},
    {"ends rounded through", QSizeF(40, 52), 30, 2, QPointF(0, 0), 1, false, 1},
    {"a tall preview", QSizeF(180, 200), 22, 2, QPointF(0, 0), 1, false, 1},
    {"a tall preview at ratio 1.25", QSizeF(180, 200), 22, 1.25, QPointF(0, 0), 1, false, 1},
    {"a tall preview at ratio 1.5, hovered", QSizeF(180, 200), 22, 1.5, QPointF(0.5, 0), 1.008, true, 1},
    {"a tall preview at ratio 3", QSizeF(180, 200), 22, 3, QPointF(0, 0), 1, false, 1},
};

QImage clippedPicture(const ClippedFrame& frame)
{
    QImage picture(int(std::ceil((frame.phase.x() + frame.size.width()) * frame.ratio)),
                   int(std::ceil((frame.phase.y() + frame.size.height()) * frame.ratio)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(frame.ratio);
    picture.fill(Qt::transparent);
    return picture;
}

// The tint over `frame` through its rounded clip: by WidgetAmbientWash, or
// as one fill of the tint through the whole clip.
void drawClipped(QImage& picture, const ClippedFrame& frame, const WidgetAmbientTint& tint, bool oneFill)
{
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (frame.overPlate) {
        QLinearGradient plate(0, 0, 0, picture.height() / frame.ratio);
        plate.setColorAt(0, QColor(60, 64, 70, 230));
        plate.setColorAt(1, QColor(20, 22, 26, 160));
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(picture.size()) / frame.ratio), plate);
    }
    painter.setOpacity(frame.opacity);
    painter.translate(frame.phase);
    const QRectF bounds(QPointF(0, 0), frame.size);
    painter.translate(bounds.center());
    painter.scale(frame.scale, frame.scale);
    painter.translate(-bounds.center());
    painter.setClipPath(WidgetBackingSurface::shape(bounds, frame.radius));
    if (!oneFill) {
        WidgetAmbientWash::paint(painter, bounds, tint);
        return;
    }
    painter.setClipRect(bounds, Qt::IntersectClip);
    if (tint.region) {
        const QRectF dock(bounds.topLeft() - tint.region->origin, tint.region->dockSize);
        WidgetAmbientWash::canvas(tint, *tint.region).draw(painter, dock);
    } else {
        painter.setOpacity(painter.opacity() * WidgetAmbientWash::flatOpacity(tint));
        painter.fillRect(bounds, tint.color);
    }
}

WidgetAmbientTint flatClippedTint(double strength)
{
    return {QColor(220, 90, 40), strength, 0, 1, std::nullopt};
}

// The frame's part of a glow along a 1200 pt strip, 400 pt in and 6 pt down,
// or 20 pt before the strip's start, so that the strip ends inside the frame.
WidgetAmbientTint regionalClippedTint(double strength, double frameHeight, double along = 400)
{
    AlbumAmbientRegion glow{palette, QPointF(0.3, 0.5), QSizeF(1200, frameHeight + 12), QPointF(along, 6)};
    return {QColor(220, 90, 40), strength, 0, 0.7, glow};
}

} // namespace

TEST(WidgetAmbientWashTest, EqualityIsExactAndNaNNeverEqual)
{
    const WidgetAmbientTint base = regional(QPointF(120, 6));
    EXPECT_EQ(base, regional(QPointF(120, 6)));
    EXPECT_NE(base, regional(QPointF(121, 6)));
    EXPECT_NE(base, regional(QPointF(120, 6 + 1e-12))) << "points compare exactly, not approximately";

    WidgetAmbientTint flat = base;
    flat.region.reset();
    WidgetAmbientTint flatToo = flat;
    EXPECT_EQ(flat, flatToo) << "two absent regions are equal";
    EXPECT_NE(flat, base) << "an absent and a present region differ";

    struct Change {
        const char* name;
        void (*apply)(WidgetAmbientTint&);
    };
    const std::vector<Change> changes = {
        {"color", [](WidgetAmbientTint& t) { t.color = QColor(200, 80, 41); }},
        {"strength", [](WidgetAmbientTint& t) { t.strength = 0.9; }},
        {"distance", [](WidgetAmbientTint& t) { t.distance = 0.3; }},
        {"spread", [](WidgetAmbientTint& t) { t.spread = 0.7; }},
        {"palette", [](WidgetAmbientTint& t) { t.region->palette.secondary.blue = 0.8; }},
        {"source", [](WidgetAmbientTint& t) { t.region->source.setY(0.4); }},
        {"dock size", [](WidgetAmbientTint& t) { t.region->dockSize.setWidth(601); }},
        {"strength NaN", [](WidgetAmbientTint& t) { t.strength = washNaN; }},
        {"source NaN", [](WidgetAmbientTint& t) { t.region->source.setX(washNaN); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        WidgetAmbientTint changed = base;
        change.apply(changed);
        EXPECT_FALSE(changed == base);
        WidgetAmbientTint again = base;
        change.apply(again);
        // Built alike, the two are equal unless a NaN went in.
        const bool holdsNaN = std::string(change.name).find("NaN") != std::string::npos;
        EXPECT_EQ(changed == again, !holdsNaN);
    }
}

TEST(WidgetAmbientWashTest, FlatTintOpacityIsCoverageTimesStrength)
{
    struct Case {
        double distance;
        double spread;
        double strength;
        double opacity;
    };
    const std::vector<Case> cases = {
        {0.95, 1, 0.4, 0.4},  // full coverage: opacity = strength
        {1.1, 1, 0.4, 0.2},   // half coverage
        {1.25, 1, 0.4, 0},    // at the reach
        {1.5, 1, 0.4, 0},
        {-0.3, 1, 0.4, 0.4},  // a negative distance counts as 0
        {1.1, 2, 0.4, 0.2},   // spread 2 reaches like spread 1
        {0.2, 0, 1, 0},       // no spread, no tint, whatever the strength
        {0.2, -1, 1, 0},
        {0.2, washNaN, 1, 0},
        {0.2, 1, 3, 1},       // never above full opacity
        {0.2, 1, washNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " spread " << c.spread << " strength "
                                          << c.strength);
        const WidgetAmbientTint tint{QColor(30, 140, 220), c.strength, c.distance, c.spread, std::nullopt};
        EXPECT_NEAR(WidgetAmbientWash::flatOpacity(tint), c.opacity, 1e-12);

        QImage image = blankImage(QSize(40, 20));
        QPainter painter(&image);
        WidgetAmbientWash::paint(painter, QRectF(0, 0, 40, 20), tint);
        painter.end();
        const QColor pixel = image.pixelColor(20, 10);
        EXPECT_NEAR(pixel.alphaF(), c.opacity, 2.0 / 255);
        if (c.opacity > 0.1) {
            EXPECT_NEAR(pixel.red(), 30, 5);
            EXPECT_NEAR(pixel.green(), 140, 5);
            EXPECT_NEAR(pixel.blue(), 220, 5);
        }
    }
}

TEST(WidgetAmbientWashTest, RegionShowsItsPartOfTheDockWideGlow)
{
    // A 150 x 52 widget whose corner lies at (120, 6) on a 600 x 64 dock.
    const QPointF origin(120, 6);
    const WidgetAmbientTint tint = regional(origin);
    const QSize widgetSize(150, 52);

    QImage dock = blankImage(QSize(600, 64));
    {
        QPainter painter(&dock);
        WidgetAmbientWash::canvas(tint, *tint.region).draw(painter, QRectF(0, 0, 600, 64));
    }

    // The widget drawn at (10, 10) of a larger picture: inside its rectangle
    // the dock's glow from (120, 6) on, outside nothing.
    QImage picture = blankImage(widgetSize + QSize(20, 20));
    {
        QPainter painter(&picture);
        WidgetAmbientWash::paint(painter, QRectF(QPointF(10, 10), QSizeF(widgetSize)), tint);
    }
    const QImage widget = picture.copy(QRect(QPoint(10, 10), widgetSize));
    EXPECT_LE(washLargestDifference(widget, dock.copy(QRect(origin.toPoint(), widgetSize))), 2);
    EXPECT_GT(washLargestDifference(widget, dock.copy(QRect(QPoint(0, 0), widgetSize))), 10)
        << "the glow varies, so another part of it would not match";

    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!QRect(QPoint(10, 10), widgetSize).contains(x, y)) {
                ASSERT_EQ(qAlpha(picture.pixel(x, y)), 0) << "drawn outside the widget at " << x << ", " << y;
            }
        }
    }
}

TEST(WidgetAmbientWashTest, RegionalCanvasFollowsTheTint)
{
    const WidgetAmbientTint tint = regional(QPointF(40, 0));
    const AlbumAmbientCanvas canvas = WidgetAmbientWash::canvas(tint, *tint.region);
    ASSERT_TRUE(canvas.paint);
    EXPECT_EQ(*canvas.paint, AlbumAmbientPaint::make(palette));
    ASSERT_TRUE(canvas.source);
    EXPECT_EQ(*canvas.source, tint.region->source);
    EXPECT_DOUBLE_EQ(canvas.strength, tint.strength);
    EXPECT_DOUBLE_EQ(canvas.reachScale, tint.spread);
}

TEST(WidgetAmbientWashTest, ATintThroughTheFramesClipIsOneFillThroughTheClip)
{
    for (const ClippedFrame& frame : clippedFrames) {
        const struct {
            const char* name;
            WidgetAmbientTint tint;
        } tints[] = {
            {"flat", flatClippedTint(0.55)},
            {"the dock's glow", regionalClippedTint(0.8, frame.size.height())},
            {"the glow's strip ending inside the frame", regionalClippedTint(0.8, frame.size.height(), -20)},
        };
        for (const auto& t : tints) {
            SCOPED_TRACE(std::string(frame.name) + ", " + t.name);
            QImage drawn = clippedPicture(frame);
            drawClipped(drawn, frame, t.tint, false);
            QImage filled = clippedPicture(frame);
            drawClipped(filled, frame, t.tint, true);
            EXPECT_EQ(largestPixelDifference(drawn, filled), 0);
            QImage untinted = clippedPicture(frame);
            WidgetAmbientTint none = t.tint;
            none.strength = 0;
            drawClipped(untinted, frame, none, true);
            const QPoint middle(drawn.width() / 2, drawn.height() / 2);
            EXPECT_NE(drawn.pixel(middle), untinted.pixel(middle)) << "the tint shows";
        }
    }
}

TEST(WidgetAmbientWashTest, RepaintingATallTintThroughTheClipWakesNoOtherThread)
{
    // Music mode's fade through the clip: the tint changes at every repaint,
    // and at ratio 2 and 3 the frame is more rows than Qt fills on one thread.
    const int repaints = 20;
    const QString self = QString::number(long(::syscall(SYS_gettid)));
    for (const ClippedFrame& frame : clippedFrames) {
        if (frame.size.height() * frame.ratio < 96 || frame.ratio != std::floor(frame.ratio))
            continue;
        for (const bool regional : {false, true}) {
            SCOPED_TRACE(std::string(frame.name) + (regional ? ", the dock's glow" : ", flat"));
            QImage picture = clippedPicture(frame);
            const auto repaint = [&](int step) {
                const double strength = 0.2 + 0.03 * step;
                picture.fill(Qt::transparent);
                drawClipped(picture, frame,
                            regional ? regionalClippedTint(strength, frame.size.height()) : flatClippedTint(strength),
                            false);
            };
            repaint(0);
            const std::map<QString, long long> before = threadSwitches();
            const long long ownBefore = ownVoluntarySwitches();
            for (int i = 1; i <= repaints; ++i)
                repaint(i);
            EXPECT_LT(otherThreadsSwitches(before, threadSwitches(), self), repaints / 2);
            EXPECT_LT(ownVoluntarySwitches() - ownBefore, repaints / 2);
        }
    }
}
