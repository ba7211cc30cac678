// The level display of the notch's audio notices, drawn offscreen: the
// notice's three slots, the symbol with its level, the bar, the accessory
// drawings and what screen readers hear.
#include "notch/NotchAccessoryIllustration.h"
#include "notch/NotchAudioFeedbackView.h"
#include "notch/NotchHUDIcon.h"
#include "notch/NotchLevelMeter.h"
#include "widgets/kit/DeskToolStyle.h"

#include <QAccessible>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace pierlane;

namespace {

// NaN compares unequal to everything, itself included, so the tables use it as an input and expect
// an ordinary number back.
const double nan = std::numeric_limits<double>::quiet_NaN();

// The fallback theme name is global to the process. Restoring it in the destructor keeps one
// test's choice out of the next, even when a failed ASSERT leaves the test early.
struct IconTheme {
    // The old name is read in the initialiser list, before the body overwrites it.
    IconTheme() : previous(QIcon::fallbackThemeName()) { QIcon::setFallbackThemeName(QStringLiteral("Adwaita")); }
    ~IconTheme() { QIcon::setFallbackThemeName(previous); }
    QString previous;
};

// The widget with its children drawn on a transparent image, one pixel per
// point.
QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the ink counts would be random.
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps the widget's background out of the image.
    // Pixels that nothing painted stay at alpha 0, which is what the ink counts rely on.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pixels in `area` with any ink.
int inked(const QImage& image, const QRect& area)
{
    int count = 0;
    // Clipping keeps pixel() inside the image. An area wholly outside it becomes an empty
    // rectangle, the loops do not run and the count is 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // An alpha of 24 out of 255 is about 9 percent, so the faintest antialiased edges do
            // not count as ink.
            if (qAlpha(image.pixel(x, y)) > 24)
                ++count;
        }
    }
    return count;
}

// Columns of the bar's middle row drawn in (nearly) the tint.
int tintedColumns(const QImage& image, const QColor& tint)
{
    int count = 0;
    // For the bar's height of 5 this is row 2, the middle one, away from the top and bottom edges.
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = QColor::fromRgba(image.pixel(x, y));
        // A column that the fill covers only partly blends with the track and may miss this
        // tolerance, so callers must allow for one column more or less at the fill's end.
        if (c.alpha() > 240 && std::abs(c.red() - tint.red()) < 12 && std::abs(c.green() - tint.green()) < 12
            && std::abs(c.blue() - tint.blue()) < 12)
            ++count;
    }
    return count;
}

QRect toRect(const QRectF& r)
{
    // Rounds outward to whole pixels, so a pixel only partly inside a slot is still looked at.
    return r.toAlignedRect();
}

// ---- The bar ----

TEST(NotchLevelMeter, FillFollowsTheClampedLevel)
{
    // `fill` is the level times the bar's 48 points, after limiting the level to 0..1: 0.426 gives
    // 20.448 and 1.7 gives 48. NaN and infinity both count as 0, so infinity does not fill the
    // bar.
    struct Case {
        const char* name;
        double level;
        double fill;
    };
    const Case cases[] = {
        {"a level", 0.426, 20.448},      {"half", 0.5, 24},          {"empty", 0, 0},
        {"full", 1, 48},                 {"above one", 1.7, 48},     {"below zero", -0.3, 0},
        {"not a number", nan, 0},        {"infinite", std::numeric_limits<double>::infinity(), 0},
    };
    const QColor tint = DeskToolStyle::accent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchLevelMeter meter(c.level, tint);
        // fillWidth() is where the fill is heading and shownFillWidth() is what is drawn now. They
        // agree here because a new meter starts at its level without a slide.
        EXPECT_NEAR(meter.fillWidth(), c.fill, 1e-9);
        EXPECT_NEAR(meter.shownFillWidth(), c.fill, 1e-9);
        EXPECT_EQ(meter.size(), QSize(48, 5));
        // The drawn fill: whole tinted columns, the last one shared with
        // the track when the fill ends inside it.
        const int columns = tintedColumns(render(meter), tint);
        // For a fill of 20.448 the accepted range is 19 to 21 columns: one below the floor, up to
        // the ceiling.
        EXPECT_GE(columns, int(std::floor(c.fill)) - 1);
        EXPECT_LE(columns, int(std::ceil(c.fill)));
    }
}

TEST(NotchLevelMeter, NewLevelSlidesUnlessMotionIsReduced)
{
    // Of 48 points, 0.25 is 12 and 0.75 is 36, the two ends of the slide below.
    NotchLevelMeter meter(0.25, DeskToolStyle::accent());
    meter.setLevel(0.75);
    EXPECT_EQ(meter.fillWidth(), 36);
    // The drawn fill has not moved yet. The target changes at once, but the drawn width follows
    // only as the animation's time advances.
    EXPECT_EQ(meter.shownFillWidth(), 12);
    ASSERT_EQ(meter.fillAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(meter.fillAnimation()->duration(), 120);
    // Setting the time by hand moves the slide without an event loop or real waiting. Halfway
    // through, only the bounds are checked, so the test does not depend on the easing curve.
    meter.fillAnimation()->setCurrentTime(60);
    EXPECT_GT(meter.shownFillWidth(), 12);
    EXPECT_LT(meter.shownFillWidth(), 36);
    meter.fillAnimation()->setCurrentTime(120);
    EXPECT_EQ(meter.shownFillWidth(), 36);

    NotchLevelMeter still(0.25, DeskToolStyle::accent());
    // Has to come before setLevel(), so that the new level finds motion already reduced and no
    // slide starts.
    still.setReduceMotion(true);
    still.setLevel(0.75);
    EXPECT_EQ(still.shownFillWidth(), 36);
    EXPECT_NE(still.fillAnimation()->state(), QAbstractAnimation::Running);

    // Reduce motion turned on mid-slide lands the fill at once.
    meter.setLevel(0.1);
    // Guards the next check: without a running slide, landing at once would prove nothing. The
    // fill is on its way from 36 to 0.1 * 48 = 4.8.
    ASSERT_EQ(meter.fillAnimation()->state(), QAbstractAnimation::Running);
    meter.setReduceMotion(true);
    EXPECT_NEAR(meter.shownFillWidth(), 4.8, 1e-9);
}

// ---- The symbol ----

TEST(NotchHUDIcon, VolumeWavesFollowTheLevel)
{
    struct Case {
        std::optional<double> level;
        int lit;
    };
    // The counts match the limited level times 3, rounded up: 0.34 gives 1.02 and so 2 waves,
    // while exactly 1/3 and 2/3 stay at 1 and 2. A missing level lights all three, whereas NaN
    // lights none.
    const Case cases[] = {{std::nullopt, 3}, {0.0, 0},  {-1.0, 0},   {nan, 0},    {0.2, 1}, {1.0 / 3, 1},
                          {0.34, 2},         {0.5, 2},  {2.0 / 3, 2}, {0.67, 3}, {1.0, 3}, {1.5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level ? std::to_string(*c.level) : std::string("none"));
        EXPECT_EQ(NotchHUDIcon::litWaves(c.level), c.lit);
    }

    // More waves lit, more bright ink in the waves' half of the frame.
    auto brightInWaves = [](std::optional<double> level) {
        NotchHUDIcon icon(QStringLiteral("speaker.wave.3.fill"), level);
        const QImage image = render(icon);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = image.width() / 2; x < image.width(); ++x) {
                // A high threshold, so that only nearly opaque ink counts and fainter drawing is
                // left out.
                if (qAlpha(image.pixel(x, y)) > 200)
                    ++count;
            }
        }
        return count;
    };
    // By the table above, these three levels light 0, 2 and 3 waves.
    const int none = brightInWaves(0.0);
    const int some = brightInWaves(0.5);
    const int all = brightInWaves(1.0);
    // Only the order of the counts is checked, not pixel numbers, which would tie the test to one
    // way of rasterising the shapes.
    EXPECT_LT(none, some);
    EXPECT_LT(some, all);
    EXPECT_EQ(brightInWaves(std::nullopt), all);
}

TEST(NotchHUDIcon, NoticeSymbolsDraw)
{
    // Has to stay alive while the icons below are drawn, since its destructor puts the old theme
    // name back.
    const IconTheme theme;
    for (const char* symbol : {"speaker.wave.3.fill", "speaker.slash.fill", "speaker.wave.2", "sun.max.fill",
                               "headphones", "antenna.radiowaves.left.and.right"}) {
        SCOPED_TRACE(symbol);
        NotchHUDIcon icon(QString::fromUtf8(symbol), 0.5);
        EXPECT_EQ(icon.size(), QSize(24, 24));
        // Ten of 576 pixels is a low bar on purpose of being shape-independent: it separates a
        // drawn symbol from an empty frame and says nothing about the shape.
        EXPECT_GT(inked(render(icon), QRect(0, 0, 24, 24)), 10);
    }
}

TEST(NotchHUDIcon, ANewSymbolReplacesTheOldOneUnlessMotionIsReduced)
{
    NotchHUDIcon icon(QStringLiteral("speaker.wave.3.fill"), 0.5);
    icon.setSymbol(QStringLiteral("speaker.slash.fill"));
    EXPECT_EQ(icon.symbol(), QStringLiteral("speaker.slash.fill"));
    // The old symbol is kept beside the new one while the replacement runs; symbol() already names
    // the new one.
    EXPECT_EQ(icon.leavingSymbol(), QStringLiteral("speaker.wave.3.fill"));
    ASSERT_EQ(icon.replaceAnimation()->state(), QAbstractAnimation::Running);
    // Jumps to the end by asking the animation for its own length, so a different duration does
    // not break this test.
    icon.replaceAnimation()->setCurrentTime(icon.replaceAnimation()->duration());
    EXPECT_TRUE(icon.leavingSymbol().isEmpty());

    // The first replacement has finished by now, so what follows shows the effect of reduced
    // motion alone on the same icon.
    icon.setReduceMotion(true);
    icon.setSymbol(QStringLiteral("speaker.wave.3.fill"));
    EXPECT_TRUE(icon.leavingSymbol().isEmpty());
    EXPECT_NE(icon.replaceAnimation()->state(), QAbstractAnimation::Running);
}

// ---- The accessory drawings ----

TEST(NotchAccessoryIllustration, ScalesTheCanvasToFit)
{
    struct Case {
        QSizeF offered;
        double scale;
    };
    // The results fit a canvas of 100 by 90 with the smaller ratio winning: 100 by 45 gives min(1,
    // 0.5) = 0.5, and 200 by 90 gives min(2, 1) = 1. Scales above 1 are allowed, as 110 by 99
    // shows. An empty or negative size gives 0, not a negative scale.
    for (const Case& c : {Case{{30, 27}, 0.3}, Case{{110, 99}, 1.1}, Case{{100, 45}, 0.5}, Case{{200, 90}, 1},
                          Case{{0, 0}, 0}, Case{{-10, 20}, 0}}) {
        SCOPED_TRACE(c.offered.width());
        EXPECT_NEAR(NotchAccessoryIllustration::scale(c.offered), c.scale, 1e-12);
    }
}

TEST(NotchAccessoryIllustration, TheBandArchesAboveItsRectangle)
{
    const QRectF rect(10, 20, 67, 59);
    const QPainterPath band = NotchAccessoryIllustration::headphoneBand(rect);
    // QPainterPath stores a cubic as three elements, so index 0 is the start, 1 and 2 are the
    // control points and 3 is the end. The indexing below depends on this count.
    ASSERT_EQ(band.elementCount(), 4); // a move and one cubic
    EXPECT_EQ(QPointF(band.elementAt(0)), rect.bottomLeft());
    // The control points lie 8 percent of the width outside the rectangle and 37 percent of its
    // height above it. Here that is x = 4.64 and y = -1.83.
    EXPECT_EQ(QPointF(band.elementAt(1)), QPointF(10 - 0.08 * 67, 20 - 0.37 * 59));
    EXPECT_EQ(QPointF(band.elementAt(2)), QPointF(10 + 1.08 * 67, 20 - 0.37 * 59));
    EXPECT_EQ(QPointF(band.elementAt(3)), rect.bottomRight());
    // The curve's top: 1/8 h + 3/4 (-0.37 h) + 1/8 h below the top edge.
    EXPECT_NEAR(band.pointAtPercent(0.5).y(), 20 + 59 * (0.25 - 0.75 * 0.37), 0.5);
    // boundingRect() follows the curve itself, not the control points, so this shows that the
    // drawn arch clears the rectangle. Its top is near 18.38, against the rectangle's 20.
    EXPECT_LT(band.boundingRect().top(), rect.top());
}

TEST(NotchAccessoryIllustration, PearlRunsThroughFourGreys)
{
    const QLinearGradient pearl = NotchAccessoryIllustration::pearl(QRectF(0, 0, 30, 20));
    EXPECT_EQ(pearl.start(), QPointF(0, 0));
    // The end point is the opposite corner, so the shading runs diagonally across the rectangle.
    EXPECT_EQ(pearl.finalStop(), QPointF(30, 20));
    const QGradientStops stops = pearl.stops();
    ASSERT_EQ(stops.size(), 4);
    const double whites[] = {0.72, 1.0, 0.87, 0.52};
    for (int i = 0; i < 4; ++i) {
        // Four stops spread evenly: 0, 1/3, 2/3 and 1.
        EXPECT_NEAR(stops[i].first, i / 3.0, 1e-12);
        // QColor stores its channels as integers, so a white of 0.72 comes back slightly rounded
        // and needs a tolerance.
        EXPECT_NEAR(stops[i].second.redF(), whites[i], 1e-3);
        EXPECT_EQ(stops[i].second.redF(), stops[i].second.blueF());
        EXPECT_EQ(stops[i].second.alphaF(), 1);
    }
}

TEST(NotchAccessoryIllustration, EarbudsAndHeadphonesAreDrawnApart)
{
    NotchAccessoryIllustration buds(NotchAudioAccessory::earbuds);
    NotchAccessoryIllustration cans(NotchAudioAccessory::headphones);
    // 110 by 99 is the canvas at scale 1.1 in both directions, so the drawing fills the widget.
    buds.resize(110, 99);
    cans.resize(110, 99);
    const QImage budsImage = render(buds);
    const QImage cansImage = render(cans);
    // 600 of 10890 pixels, roughly 5 percent, rules out a blank or nearly blank drawing.
    EXPECT_GT(inked(budsImage, budsImage.rect()), 600);
    EXPECT_GT(inked(cansImage, cansImage.rect()), 600);
    EXPECT_NE(budsImage, cansImage);
    // The headphones' band spans the top of the canvas; the buds leave its
    // top corners clear.
    EXPECT_GT(inked(cansImage, QRect(20, 6, 70, 10)), inked(budsImage, QRect(20, 6, 70, 10)));
    // Drawn from the top-left corner: nothing right of or below the canvas.
    NotchAccessoryIllustration wide(NotchAudioAccessory::headphones);
    wide.resize(300, 45);
    // A height of 45 gives scale 0.5, so the drawing is 50 points wide. The area starts at 60,
    // which leaves a margin of 10; a centred drawing would put its ink around x = 150 and fail
    // here.
    EXPECT_EQ(inked(render(wide), QRect(60, 0, 240, 45)), 0);
}

// ---- The whole notice ----

TEST(NotchAudioFeedbackView, ShowsEachKindOfNotice)
{
    const IconTheme theme;
    using A = NotchAudioAccessory;
    struct Case {
        const char* name;
        NotchAudioFeedback feedback;
        // The level the view should report, already limited to 0..1. It is nullopt for a notice
        // without a level, where `percent` and `fill` are 0.
        std::optional<double> level;
        int percent;
        double fill;
        const char* value;
        std::optional<A> accessory;
        QColor tint;
    };
    const QColor accent = DeskToolStyle::accent();
    const QColor warning = DeskToolStyle::warning();
    // The number rounds and the bar does not: 0.426 shows 43 but fills 20.448 points, and 0.125
    // gives 12.5, shown as 13, with a fill of 6. Both accessory rows carry the same symbol, so the
    // title has to tell earbuds from headphones. A notice without a level reads "Connected", even
    // when its symbol is the volume one. Only the sun symbol takes the warning tint.
    const Case cases[] = {
        {"volume", {QStringLiteral("Volume 43%"), QStringLiteral("speaker.wave.3.fill"), 0.426}, 0.426, 43, 20.448,
         "43 percent", std::nullopt, accent},
        {"volume above one", {QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 1.7}, 1.0, 100, 48,
         "100 percent", std::nullopt, accent},
        {"level not a number", {QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), nan}, 0.0, 0, 0,
         "0 percent", std::nullopt, accent},
        {"half rounds away from zero", {QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 0.125},
         0.125, 13, 6, "13 percent", std::nullopt, accent},
        {"mute", {QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0}, 0.0, 0, 0, "0 percent",
         std::nullopt, accent},
        {"brightness", {QStringLiteral("Brightness"), QStringLiteral("sun.max.fill"), 0.6}, 0.6, 60, 28.8,
         "60 percent", std::nullopt, warning},
        {"earbuds", {QStringLiteral("Lena's AirPods Pro"), QStringLiteral("headphones"), std::nullopt},
         std::nullopt, 0, 0, "Connected", A::earbuds, accent},
        {"headphones", {QStringLiteral("AirPods Max"), QStringLiteral("headphones"), std::nullopt}, std::nullopt, 0,
         0, "Connected", A::headphones, accent},
        {"output device", {QStringLiteral("Studio Display Speakers"), QStringLiteral("speaker.wave.2"), std::nullopt},
         std::nullopt, 0, 0, "Connected", std::nullopt, accent},
        {"volume without a level", {QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), std::nullopt},
         std::nullopt, 0, 0, "Connected", std::nullopt, accent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchAudioFeedbackView view(c.feedback, 180);
        // With a cutout of 180 the hint is 344 by 28, just large enough for the row.
        view.resize(view.sizeHint());
        const QImage image = render(view); // lays the sides out, as showing would
        EXPECT_EQ(view.level(), c.level);
        // The raw level goes in here, 1.7 and NaN included, so percent() has to limit it by itself
        // and not count on the view having done so.
        EXPECT_EQ(NotchAudioFeedbackView::percent(c.feedback.level), c.percent);
        EXPECT_EQ(view.accessibleValue(), QString::fromUtf8(c.value));
        EXPECT_EQ(NotchAudioFeedbackView::levelTint(c.feedback.symbol), c.tint);

        // Left: the drawing for a device, else the symbol with the level.
        EXPECT_EQ(view.showsIllustration(), c.accessory.has_value());
        if (c.accessory) {
            // ASSERT, not EXPECT, because the pointer is used just below. The view holds either an
            // illustration or an icon, and the accessor for the other one returns null.
            ASSERT_NE(view.illustration(), nullptr);
            EXPECT_EQ(view.icon(), nullptr);
            EXPECT_EQ(view.illustration()->accessory(), *c.accessory);
            // This is the canvas at scale 0.3.
            EXPECT_EQ(view.illustration()->size(), QSize(30, 27));
        } else {
            ASSERT_NE(view.icon(), nullptr);
            EXPECT_EQ(view.illustration(), nullptr);
            EXPECT_EQ(view.icon()->symbol(), c.feedback.symbol);
            EXPECT_EQ(view.icon()->level(), c.level);
        }
        // Right: the bar with the number, or the checkmark.
        EXPECT_EQ(view.showsCheckmark(), !c.level.has_value());
        if (c.level) {
            ASSERT_NE(view.meter(), nullptr);
            EXPECT_NEAR(view.meter()->fillWidth(), c.fill, 1e-9);
            EXPECT_EQ(view.meter()->tint(), c.tint);
            // geometry() is relative to the parent widget, so the comparison with the slot holds
            // as long as the bar is a direct child of the view.
            EXPECT_TRUE(view.rightSlot().contains(QRectF(view.meter()->geometry())));
        } else {
            EXPECT_EQ(view.meter(), nullptr);
        }

        // Drawn: ink on both sides, none over the cutout.
        EXPECT_GT(inked(image, toRect(view.leftSlot())), 10);
        EXPECT_GT(inked(image, toRect(view.rightSlot())), c.level ? 20 : 200); // the white disc
        // The middle has to stay empty because the cutout covers it; the gap is the cutout's width
        // plus 8 points.
        EXPECT_EQ(inked(image, toRect(view.gapSlot())), 0);

        // One element for screen readers.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&view);
        // Qt's accessibility cache owns the interface, so the test does not delete it.
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->text(QAccessible::Name), c.feedback.title);
        EXPECT_EQ(element->text(QAccessible::Value), QString::fromUtf8(c.value));
        // The view has child widgets, yet it reports none: the title and the value already say
        // what the parts show.
        EXPECT_EQ(element->childCount(), 0);
    }
}

TEST(NotchAudioFeedbackView, SlotsAroundTheCutout)
{
    struct Case {
        double cutout;
        double gap;
    };
    // The gap is the cutout plus 8 points. A negative width or NaN counts as no cutout, which
    // leaves the 8.
    for (const Case c : {Case{-5, 8}, Case{0, 8}, Case{180, 188}, Case{nan, 8}}) {
        SCOPED_TRACE(c.cutout);
        EXPECT_EQ(NotchAudioFeedbackView::gapWidth(c.cutout), c.gap);
        NotchAudioFeedbackView view({QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 0.5},
                                    c.cutout);
        // Wider and taller than the hint, so the checks below also show that the slots keep their
        // size and the spare room goes around them.
        view.resize(500, 32);
        // The row is margin, slot, gap, slot, margin. For a cutout of 180 that is 14 + 64 + 188 +
        // 64 + 14 = 344.
        EXPECT_EQ(view.sizeHint().width(), int(std::ceil(14 + 64 + c.gap + 64 + 14)));
        EXPECT_EQ(view.sizeHint().height(), 28);
        EXPECT_EQ(view.leftSlot().size(), QSizeF(64, 28));
        EXPECT_EQ(view.rightSlot().size(), QSizeF(64, 28));
        EXPECT_DOUBLE_EQ(view.rightSlot().left() - view.leftSlot().right(), c.gap);
        // The row is centred in a wider view.
        EXPECT_DOUBLE_EQ(view.leftSlot().left() - 14, 500 - (view.rightSlot().right() + 14));
        // Slots 28 high in a view of 32 start at y = 2, which puts their centre at 16.
        EXPECT_DOUBLE_EQ(view.leftSlot().center().y(), 16);
    }
    NotchAudioFeedbackView view({QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 0.5}, 100);
    view.resize(view.sizeHint());
    view.setCutoutWidth(150);
    // The hint follows a later change of the cutout: from 264 with a gap of 108 to 314 with one of
    // 158.
    EXPECT_EQ(view.sizeHint().width(), 14 + 64 + 158 + 64 + 14);
}

TEST(NotchAudioFeedbackView, ChangesAnimateUnlessMotionIsReduced)
{
    const NotchAudioFeedback quiet{QStringLiteral("Volume 20%"), QStringLiteral("speaker.wave.3.fill"), 0.2};
    const NotchAudioFeedback loud{QStringLiteral("Volume 80%"), QStringLiteral("speaker.wave.3.fill"), 0.8};
    const NotchAudioFeedback muted{QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0};

    NotchAudioFeedbackView moving(quiet, 0);
    EXPECT_FALSE(moving.leavingPercent().has_value());
    moving.setFeedback(loud);
    // The old number is kept while the new one comes in, and it is empty again once the number's
    // animation has ended.
    EXPECT_EQ(moving.leavingPercent(), 20);
    EXPECT_EQ(moving.numberAnimation()->duration(), 120);
    EXPECT_EQ(moving.meter()->shownFillWidth(), 0.2 * 48);
    // The number and the bar have separate animations, so each one has to be brought to its end by
    // hand.
    moving.numberAnimation()->setCurrentTime(120);
    moving.meter()->fillAnimation()->setCurrentTime(120);
    EXPECT_FALSE(moving.leavingPercent().has_value());
    EXPECT_NEAR(moving.meter()->shownFillWidth(), 0.8 * 48, 1e-9);
    moving.setFeedback(muted);
    // The two earlier notices shared a symbol; this is the first change that makes the icon
    // replace one.
    EXPECT_EQ(moving.icon()->leavingSymbol(), QStringLiteral("speaker.wave.3.fill"));

    NotchAudioFeedbackView still(quiet, 0);
    // Set before the first change, because the view passes the setting on to its number, bar and
    // icon.
    still.setReduceMotion(true);
    still.setFeedback(loud);
    EXPECT_FALSE(still.leavingPercent().has_value());
    EXPECT_NEAR(still.meter()->shownFillWidth(), 0.8 * 48, 1e-9);
    still.setFeedback(muted);
    EXPECT_TRUE(still.icon()->leavingSymbol().isEmpty());
    EXPECT_EQ(still.icon()->symbol(), QStringLiteral("speaker.slash.fill"));
    EXPECT_EQ(still.meter()->shownFillWidth(), 0);

    // From a level to a device notice and back: the sides change over.
    still.setFeedback({QStringLiteral("AirPods Pro"), QStringLiteral("headphones"), std::nullopt});
    // The parts of the old kind are gone after the change, so a pointer kept from before must not
    // be used; the test asks the view again each time.
    EXPECT_EQ(still.meter(), nullptr);
    EXPECT_EQ(still.icon(), nullptr);
    ASSERT_NE(still.illustration(), nullptr);
    still.setFeedback(loud);
    EXPECT_EQ(still.illustration(), nullptr);
    ASSERT_NE(still.icon(), nullptr);
    // The icon and the bar were null a moment ago, so these are new ones. They have to take over
    // the view's setting, or motion would return after a device notice.
    EXPECT_TRUE(still.icon()->reduceMotion());
    ASSERT_NE(still.meter(), nullptr);
    EXPECT_TRUE(still.meter()->reduceMotion());
}

} // namespace
