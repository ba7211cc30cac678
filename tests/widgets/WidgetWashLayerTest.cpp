// The album tint drawn through a kept coverage of the frame's rounded shape:
// the same pixels as the tint filled through the shape's clip, for flat and
// regional tints, on a clear picture and over one already drawn, at pixel
// ratios 1 to 3, between pixels and scaled by hover and press; each change of
// what the tint is drawn from shows at once, and only a change of the shape
// or of where it lands draws the coverage again; painters it cannot take are
// left to the clip.

#include "support/ImageDifference.h"
#include "widgets/WidgetWashLayer.h"

#include "widgets/WidgetAmbientWash.h"
#include "widgets/kit/WidgetBackingSurface.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A frame as the widget frame draws it: its size, corner radius, the
// picture's pixel ratio, its offset within a device pixel, and the hover or
// press scale about its centre.
struct Frame {
    const char* name;
    QSizeF size;
    double radius;
    qreal ratio;
    QPointF phase;
    double scale;
    bool overPicture; // drawn over what the picture already holds
};

WidgetAmbientTint flatTint()
{
    WidgetAmbientTint tint;
    tint.color = QColor(220, 90, 40);
    tint.strength = 0.55;
    tint.spread = 1;
    return tint;
}

// A widget's part of a dock-wide glow: a 1200 pt strip, 12 pt taller than
// the widget, with the widget 400 pt in and 6 pt down.
WidgetAmbientTint regionalTint(double widgetHeight = 52)
{
    WidgetAmbientTint tint;
    tint.color = QColor(220, 90, 40);
    tint.strength = 0.8;
    tint.spread = 0.7;
    AlbumAmbientRegion region;
    region.palette = AlbumPalette{{0.9, 0.3, 0.1}, {0.2, 0.4, 0.8}};
    region.source = QPointF(0.3, 0.5);
    region.dockSize = QSizeF(1200, widgetHeight + 12);
    region.origin = QPointF(400, 6);
    tint.region = region;
    return tint;
}

QSize picturePixels(const Frame& frame)
{
    return QSize(int(std::ceil((frame.phase.x() + frame.size.width()) * frame.ratio)),
                 int(std::ceil((frame.phase.y() + frame.size.height()) * frame.ratio)));
}

// What lies beneath a tint drawn over a picture: a dark plate, lighter at
// the top.
void paintBeneath(QPainter& painter, const QSize& pixels, qreal ratio)
{
    QLinearGradient plate(0, 0, 0, pixels.height() / ratio);
    plate.setColorAt(0, QColor(60, 64, 70, 230));
    plate.setColorAt(1, QColor(20, 22, 26, 160));
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixels) / ratio), plate);
}

void placeFrame(QPainter& painter, const Frame& frame)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(frame.phase);
    const QRectF bounds(QPointF(0, 0), frame.size);
    painter.translate(bounds.center());
    painter.scale(frame.scale, frame.scale);
    painter.translate(-bounds.center());
}

// The tint filled through the shape's clip, or through `layer`.
QImage drawnTint(const Frame& frame, const WidgetAmbientTint& tint, WidgetWashLayer* layer)
{
    QImage picture(picturePixels(frame), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(frame.ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    if (frame.overPicture)
        paintBeneath(painter, picture.size(), frame.ratio);
    placeFrame(painter, frame);
    const QRectF bounds(QPointF(0, 0), frame.size);
    if (layer) {
        EXPECT_TRUE(layer->paint(painter, bounds, frame.radius, tint, !frame.overPicture)) << "the layer takes it";
    } else {
        painter.setClipPath(WidgetBackingSurface::shape(bounds, frame.radius));
        WidgetAmbientWash::paint(painter, bounds, tint);
    }
    painter.end();
    return picture;
}

const Frame frames[] = {
    {"a dock frame at ratio 2", QSizeF(137.898, 52), 16, 2, QPointF(0, 0), 1, false},
    {"at ratio 1", QSizeF(137.898, 52), 16, 1, QPointF(0, 0), 1, false},
    {"at ratio 3", QSizeF(84.3878, 52), 16, 3, QPointF(0, 0), 1, false},
    {"over a plate", QSizeF(128.776, 52), 16, 2, QPointF(0, 0), 1, true},
    {"between device pixels", QSizeF(150, 52), 16, 2, QPointF(0.25, 0.3), 1, false},
    {"hovered", QSizeF(150, 52), 16, 2, QPointF(0, 0), 1.008, true},
    {"pressed", QSizeF(61.7551, 52), 16, 1, QPointF(0.5, 0), 0.985, false},
    {"square corners", QSizeF(120, 40), 0, 2, QPointF(0, 0), 1, false},
    {"ends rounded through", QSizeF(40, 52), 30, 2, QPointF(0, 0), 1, true},
    {"a tall preview", QSizeF(180, 200), 22, 2, QPointF(0, 0), 1, false},
};

// Whether the middle of the frame took on the tint at all.
bool tintShows(const QImage& tinted, const QImage& untinted)
{
    const QPoint middle(tinted.width() / 2, tinted.height() / 2);
    return tinted.pixel(middle) != untinted.pixel(middle);
}

QImage untinted(const Frame& frame)
{
    WidgetAmbientTint none = flatTint();
    none.strength = 0;
    return drawnTint(frame, none, nullptr);
}

} // namespace

TEST(WidgetWashLayerTest, AFlatTintIsTheTintFilledThroughTheClip)
{
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        WidgetWashLayer layer;
        const QImage kept = drawnTint(frame, flatTint(), &layer);
        const QImage clipped = drawnTint(frame, flatTint(), nullptr);
        EXPECT_EQ(largestPixelDifference(kept, clipped), 0);
        EXPECT_TRUE(tintShows(clipped, untinted(frame)));
    }
}

TEST(WidgetWashLayerTest, ARegionalTintIsTheGlowFilledThroughTheClip)
{
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.name);
        WidgetWashLayer layer;
        const WidgetAmbientTint tint = regionalTint(frame.size.height());
        const QImage kept = drawnTint(frame, tint, &layer);
        const QImage clipped = drawnTint(frame, tint, nullptr);
        // The rows below the glow's centre are those above it mirrored;
        // the engine's own glow is not always exactly symmetric, by a level.
        EXPECT_LE(largestPixelDifference(kept, clipped), 1);
        EXPECT_TRUE(tintShows(clipped, untinted(frame)));
    }
}

TEST(WidgetWashLayerTest, APictureLeftAsItWasIsReplacedByTheTint)
{
    // What the last frame left, as a picture drawn afresh holds it: the
    // tint replaces every pixel, those outside the shape made clear.
    WidgetAmbientTint faint = regionalTint();
    faint.spread = 0.05; // the glow at less than whole opacity
    WidgetAmbientTint none = flatTint();
    none.strength = 0;
    const struct {
        const char* name;
        WidgetAmbientTint tint;
    } tints[] = {
        {"a flat tint", flatTint()},
        {"the dock's glow", regionalTint()},
        {"the glow fading in", faint},
        {"no tint at all", none},
    };
    for (const Frame& frame : frames) {
        if (frame.overPicture)
            continue;
        for (const auto& c : tints) {
            SCOPED_TRACE(std::string(frame.name) + ", " + c.name);
            WidgetAmbientTint tint = c.tint;
            if (tint.region)
                tint.region->dockSize.setHeight(frame.size.height() + 12);
            QImage picture(picturePixels(frame), QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(frame.ratio);
            picture.fill(qRgba(200, 30, 160, 255));
            WidgetWashLayer layer;
            {
                QPainter painter(&picture);
                placeFrame(painter, frame);
                EXPECT_TRUE(layer.paint(painter, QRectF(QPointF(0, 0), frame.size), frame.radius, tint,
                                        WidgetWashLayer::Beneath::unset));
            }
            const QImage clipped = drawnTint(frame, tint, nullptr);
            EXPECT_LE(largestPixelDifference(picture, clipped), tint.region ? 1 : 0);
            if (frame.radius > 0)
                EXPECT_EQ(picture.pixel(0, 0), 0u) << "the corner outside the shape is clear";
        }
    }
}

TEST(WidgetWashLayerTest, EachChangeShowsAtOnceAndOnlyTheShapesDrawTheCoverageAgain)
{
    Frame frame = frames[0];
    WidgetAmbientTint tint = flatTint();
    WidgetWashLayer layer;
    drawnTint(frame, tint, &layer);
    ASSERT_EQ(layer.coverageRenders(), 1);
    const struct {
        const char* name;
        std::function<void()> change;
        bool newCoverage;
    } changes[] = {
        {"stronger", [&] { tint.strength = 0.9; }, false},
        {"spread less far", [&] {
             tint.spread = 0.4;
             tint.distance = 0.3;
         }, false},
        {"another colour", [&] { tint.color = QColor(40, 200, 120); }, false},
        {"translucent colour", [&] { tint.color = QColor(40, 200, 120, 128); }, false},
        {"wider", [&] { frame.size = QSizeF(152.286, 52); }, true},
        {"rounder", [&] { frame.radius = 20; }, true},
        {"between device pixels", [&] { frame.phase = QPointF(0.25, 0); }, true},
        {"hovered", [&] { frame.scale = 1.008; }, true},
        {"at ratio 1", [&] { frame.ratio = 1; }, true},
        {"over a plate", [&] { frame.overPicture = true; }, false},
        {"the dock's glow", [&] { tint = regionalTint(); }, true},
        {"the glow's strength", [&] { tint.strength = 0.3; }, false},
        {"moved along the strip", [&] { tint.region->origin = QPointF(520, 6); }, true},
        {"a wider strip", [&] { tint.region->dockSize = QSizeF(1500, 64); }, true},
        {"its source moves", [&] { tint.region->source = QPointF(0.6, 0.5); }, false},
        {"flat again", [&] { tint = flatTint(); }, true},
    };
    int coverages = 1;
    for (const auto& step : changes) {
        SCOPED_TRACE(step.name);
        step.change();
        const QImage kept = drawnTint(frame, tint, &layer);
        EXPECT_EQ(largestPixelDifference(kept, drawnTint(frame, tint, nullptr)), 0);
        if (step.newCoverage)
            ++coverages;
        EXPECT_EQ(layer.coverageRenders(), coverages);
    }
}

TEST(WidgetWashLayerTest, PaintersItCannotTakeAreLeftToTheClip)
{
    const Frame frame = frames[0];
    const QSize pixels = picturePixels(frame);
    const QRectF bounds(QPointF(0, 0), frame.size);
    const struct {
        const char* name;
        std::function<void(QPainter&)> setUp;
    } painters[] = {
        {"a clip already set", [](QPainter& painter) { painter.setClipRect(QRectF(0, 0, 50, 50)); }},
        {"rotated", [](QPainter& painter) { painter.rotate(10); }},
        {"another composition", [](QPainter& painter) {
             painter.setCompositionMode(QPainter::CompositionMode_Plus);
         }},
    };
    for (const auto& setting : painters) {
        SCOPED_TRACE(setting.name);
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        setting.setUp(painter);
        WidgetWashLayer layer;
        EXPECT_FALSE(layer.paint(painter, bounds, frame.radius, flatTint(), true));
        painter.end();
        EXPECT_EQ(picture.pixel(pixels.width() / 2, pixels.height() / 2), 0u) << "nothing drawn";
    }

    const struct {
        const char* name;
        QImage picture;
    } pictures[] = {
        {"not premultiplied", QImage(pixels, QImage::Format_ARGB32)},
        {"16 bits a pixel", QImage(pixels, QImage::Format_RGB16)},
    };
    for (const auto& kind : pictures) {
        SCOPED_TRACE(kind.name);
        QImage picture = kind.picture;
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        WidgetWashLayer layer;
        EXPECT_FALSE(layer.paint(painter, bounds, frame.radius, flatTint(), true));
    }

    {
        SCOPED_TRACE("a glow whose canvas ends inside the frame");
        WidgetAmbientTint tint = regionalTint();
        tint.region->origin = QPointF(-20, 6); // the strip starts 20 pt into the widget
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        WidgetWashLayer layer;
        EXPECT_FALSE(layer.paint(painter, bounds, frame.radius, tint, true));
    }

    {
        SCOPED_TRACE("keeping turned off");
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        WidgetWashLayer layer;
        layer.setKeeping(false);
        EXPECT_FALSE(layer.paint(painter, bounds, frame.radius, flatTint(), true));
        EXPECT_EQ(layer.coverageRenders(), 0);
        WidgetWashLayer other;
        EXPECT_TRUE(other.paint(painter, bounds, frame.radius, flatTint(), true)) << "another layer still keeps its own";
    }
}
