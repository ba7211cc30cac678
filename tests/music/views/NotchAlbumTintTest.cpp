// The notch's album tint: when it shows, how strong, its gradient read back
// from an offscreen render, and its springs.
#include "music/views/NotchAlbumTint.h"

#include "music/NowPlayingService.h"
#include "support/PaintCounter.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

constexpr double tintInfinity = std::numeric_limits<double>::infinity();
constexpr double tintNotANumber = std::numeric_limits<double>::quiet_NaN();
// The two colours of this palette differ by at least 0.1 in each channel, more than the 0.06 the
// gradient test tolerates, so swapped colours would fail there.
const AlbumPalette tintTestPalette{{0.9, 0.2, 0.1}, {0.1, 0.3, 0.8}};
const AlbumPalette tintOtherPalette{{0.1, 0.8, 0.2}, {0.7, 0.1, 0.7}};

// Both arguments are optional because a missing title and an unknown playing state are cases of
// their own, apart from a blank title and a paused track.
PlayingItem tintItem(std::optional<QString> title, std::optional<bool> playing)
{
    PlayingItem item;
    item.title = title;
    item.playing = playing;
    return item;
}

// 16 bits a channel: the tint's opacities are a few hundredths.
QImage renderTint(NotchAlbumTint& tint)
{
    // With 8 bits, one alpha step would be 1/255, about 0.0039, which is wider than the 0.002
    // tolerance used below.
    QImage image(tint.size(), QImage::Format_RGBA64_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the untouched areas could not
    // be read as clear.
    image.fill(Qt::transparent);
    tint.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// An image with no pixels counts as blank as well, so a tint needs a size before this result means
// anything.
bool tintBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

// The service is declared before the tint because the tint takes its address; it is therefore
// built first and destroyed last. By default the tint is fully open, with no motion, for a titled
// and playing track.
struct PlayingTint {
    NowPlayingService service;
    NotchAlbumTint tint{&service};

    explicit PlayingTint(bool reduceMotion = true)
    {
        // Set before the item, palette and progress, so that these land on their final values at
        // once and a test can render without waiting for a spring.
        tint.setReduceMotion(reduceMotion);
        service.setItem(tintItem(QStringLiteral("Song"), true));
        service.setPalette(tintTestPalette);
        // With a height of 200 the stops checked below fall on whole rows: 0.78 gives row 156 and
        // 0.92 gives row 184.
        tint.resize(40, 200);
        tint.setProgress(1);
    }
};


// Handling one event can post another, such as the paint that follows an update request, so a
// single pass might leave work behind. It does not wait for timers that are not yet due.
void flushPaints()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

// The playing state must be known to be true: an unknown state counts as not playing. A title made
// only of white space counts as none.
TEST(NotchAlbumTintStyle, ShowsOnlyForATitledPlayingTrack)
{
    struct Case {
        const char* name;
        std::optional<PlayingItem> item;
        bool reduceTransparency;
        bool active;
    };
    const std::vector<Case> cases{
        {"nothing plays", std::nullopt, false, false},
        {"paused", tintItem(QStringLiteral("Song"), false), false, false},
        {"playing unknown", tintItem(QStringLiteral("Song"), std::nullopt), false, false},
        {"no title", tintItem(std::nullopt, true), false, false},
        {"blank title", tintItem(QStringLiteral(" \n\t"), true), false, false},
        {"titled and playing", tintItem(QStringLiteral("Song"), true), false, true},
        {"reduce transparency", tintItem(QStringLiteral("Song"), true), true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotchAlbumTintStyle::active(c.item, c.reduceTransparency), c.active) << c.name;
}

// Positive infinity gives 0, although 1.7 gives 1. A plain clamp would turn infinity into 1, so
// values that are not finite need a check of their own.
TEST(NotchAlbumTintStyle, StrengthIsTheClampedProgress)
{
    struct Case {
        double progress;
        double strength;
    };
    const std::vector<Case> cases{{0, 0},       {0.4, 0.4},           {1, 1},       {1.7, 1},
                                  {-0.3, 0},    {tintNotANumber, 0}, {tintInfinity, 0}, {-tintInfinity, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(NotchAlbumTintStyle::strength(c.progress), c.strength) << c.progress;
}

TEST(NotchAlbumTintStyle, BlendKeepsTheHueOfAColourFadingIn)
{
    const QColor red = QColor::fromRgbF(1, 0, 0, 0.5f);
    // Qt::transparent is black with alpha 0, so mixing the plain channels would give a dull red of
    // 0.5. Mixing premultiplied values gives 0.25 for both red and alpha, and 0.25 / 0.25 restores
    // the full red.
    const QColor half = NotchAlbumTintStyle::blend(Qt::transparent, red, 0.5);
    EXPECT_NEAR(half.redF(), 1, 1e-3);
    EXPECT_NEAR(half.greenF(), 0, 1e-3);
    EXPECT_NEAR(half.alphaF(), 0.25, 1e-3);
    // Only the alpha is checked, since a fully transparent colour has no visible hue.
    EXPECT_EQ(NotchAlbumTintStyle::blend(red, Qt::transparent, 1).alpha(), 0);
    EXPECT_EQ(NotchAlbumTintStyle::blend(Qt::transparent, red, 1), red);
}

TEST(NotchAlbumTintTest, GradientRunsThroughBothColoursAtTheLowerEdge)
{
    PlayingTint t;
    const QImage image = renderTint(t.tint);
    struct Stop {
        double at;
        AlbumColor colour;
        double opacity;
    };
    const std::vector<Stop> stops{
        {0.78, tintTestPalette.primary, 0.0325},
        {0.92, tintTestPalette.secondary, 0.0225},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.at);
        const QColor pixel = image.pixelColor(20, int(stop.at * 200));
        // The alpha is compared tightly but the colour loosely: pixelColor() divides the stored
        // channels by the alpha, and at 0.0325 that enlarges a rounding error about thirty times.
        EXPECT_NEAR(pixel.alphaF(), stop.opacity, 0.002);
        EXPECT_NEAR(pixel.redF(), stop.colour.red, 0.06);
        EXPECT_NEAR(pixel.greenF(), stop.colour.green, 0.06);
        EXPECT_NEAR(pixel.blueF(), stop.colour.blue, 0.06);
    }
    // Clear down to 0.55 of the height and at the bottom edge.
    for (int y : {0, 60, 109})
        EXPECT_EQ(image.pixelColor(20, y).alpha(), 0) << y;
    // The centre of the last row lies at 199.5 / 200, just short of the edge, so a trace of the
    // wash may remain and the test asks for nearly 0.
    EXPECT_LT(image.pixelColor(20, 199).alphaF(), 0.002);
    EXPECT_EQ(image.pixelColor(0, 156), image.pixelColor(39, 156)) << "the wash is vertical";

    // Half open: the same gradient at half the opacity.
    t.tint.setProgress(0.5);
    EXPECT_NEAR(renderTint(t.tint).pixelColor(20, 156).alphaF(), 0.0325 / 2, 0.002);
}

TEST(NotchAlbumTintTest, DrawsNothingUnlessAPaletteShowsForATitledPlayingTrack)
{
    struct Case {
        const char* name;
        std::function<void(PlayingTint&)> change;
    };
    const std::vector<Case> cases{
        {"no palette", [](PlayingTint& t) { t.service.setPalette(std::nullopt); }},
        {"nothing plays", [](PlayingTint& t) { t.service.setItem(std::nullopt); }},
        {"paused", [](PlayingTint& t) { t.service.setItem(tintItem(QStringLiteral("Song"), false)); }},
        {"blank title", [](PlayingTint& t) { t.service.setItem(tintItem(QStringLiteral("  "), true)); }},
        {"reduce transparency", [](PlayingTint& t) { t.tint.setReduceTransparency(true); }},
        {"closed", [](PlayingTint& t) { t.tint.setProgress(0); }},
        {"progress not a number", [](PlayingTint& t) { t.tint.setProgress(tintNotANumber); }},
        {"progress below 0", [](PlayingTint& t) { t.tint.setProgress(-2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayingTint t;
        // Shows that this tint does draw before the change, so the blank picture afterwards is the
        // work of the change.
        ASSERT_FALSE(tintBlank(renderTint(t.tint)));
        c.change(t);
        // There are two ways to show nothing: an opacity of 0, or a primary colour that is itself
        // fully transparent. Either is accepted, and the render below checks the result.
        EXPECT_TRUE(t.tint.presentedOpacity() == 0 || t.tint.presentedPrimary().alpha() == 0);
        EXPECT_TRUE(tintBlank(renderTint(t.tint)));
    }
    // A progress beyond 1 counts as 1.
    PlayingTint t;
    t.tint.setProgress(3);
    EXPECT_EQ(t.tint.presentedOpacity(), 1);
}

TEST(NotchAlbumTintTest, SpringsUnlessMotionOrTransparencyIsReduced)
{
    struct Case {
        bool reduceMotion;
        bool reduceTransparency;
        bool springs;
    };
    const std::vector<Case> cases{{false, false, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.reduceMotion << c.reduceTransparency);
        NowPlayingService service;
        NotchAlbumTint tint(&service);
        // Both settings come before the progress, palette and item, so they already apply when the
        // first change would start a spring.
        tint.setReduceMotion(c.reduceMotion);
        tint.setReduceTransparency(c.reduceTransparency);
        tint.setProgress(1);
        service.setPalette(tintTestPalette);
        service.setItem(tintItem(QStringLiteral("Song"), true));
        const QColor target = NotchAlbumTintStyle::primary(tintTestPalette);
        if (c.springs) {
            // Switching on and the palette both move from where they were.
            EXPECT_TRUE(tint.isAnimating());
            // Read with no event processing since the changes, so it shows a spring that has only
            // just begun.
            EXPECT_LT(tint.presentedOpacity(), 1);
            EXPECT_NE(tint.presentedPrimary(), target);
            // Fatal on failure, because the exact values below hold only once the springs have
            // come to rest.
            ASSERT_TRUE(waitUntil([&] { return !tint.isAnimating(); }));
            EXPECT_EQ(tint.presentedOpacity(), 1);
            service.setPalette(tintOtherPalette);
            EXPECT_TRUE(tint.isAnimating());
            EXPECT_EQ(tint.presentedPrimary(), target) << "the new palette starts from the old one";
            ASSERT_TRUE(waitUntil([&] { return !tint.isAnimating(); }));
            EXPECT_EQ(tint.presentedPrimary(), NotchAlbumTintStyle::primary(tintOtherPalette));
        } else {
            EXPECT_FALSE(tint.isAnimating());
            EXPECT_EQ(tint.presentedOpacity(), c.reduceTransparency ? 0 : 1);
            // The colour reaches its target even with transparency reduced and the opacity at 0,
            // so the palette is followed while nothing shows.
            EXPECT_EQ(tint.presentedPrimary(), target);
            service.setPalette(tintOtherPalette);
            EXPECT_FALSE(tint.isAnimating());
            EXPECT_EQ(tint.presentedPrimary(), NotchAlbumTintStyle::primary(tintOtherPalette));
        }
    }
}

TEST(NotchAlbumTintTest, TakesNoClicks)
{
    NowPlayingService service;
    NotchAlbumTint tint(&service);
    // With this attribute Qt delivers mouse events to the widget below, so no click has to be
    // simulated.
    EXPECT_TRUE(tint.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(NotchAlbumTintTest, APositionReportAloneDrawsNothingAgain)
{
    PlayingTint t;
    t.tint.show();
    // The paints caused by show() must be over before counting starts, or they would be taken for
    // repaints.
    flushPaints();
    testsupport::PaintCounter counter;
    counter.watch(&t.tint);

    // Matches the item PlayingTint has set, so the elapsed time is the only difference between the
    // reports.
    PlayingItem later = tintItem(QStringLiteral("Song"), true);
    for (double elapsed : {1.0, 2.0, 3.0}) {
        later.elapsedTime = elapsed;
        t.service.setItem(later);
        // Flushed after each report, because Qt merges pending updates and each report should get
        // its own chance to cause a paint.
        flushPaints();
    }
    EXPECT_EQ(counter.paints, 0);

    // A change the tint shows is drawn.
    t.service.setPalette(tintOtherPalette);
    ASSERT_TRUE(waitUntil([&] { return counter.paints > 0; }));
    // The count so far becomes the new baseline, so pausing has to cause a paint of its own.
    const int afterPalette = counter.paints;
    t.service.setItem(tintItem(QStringLiteral("Song"), false));
    ASSERT_TRUE(waitUntil([&] { return counter.paints > afterPalette; }));
}
