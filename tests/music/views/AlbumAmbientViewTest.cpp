// The glow behind the music widget: when it is active, what it draws with
// which strength and reach, how it grows and shrinks, and an offscreen render.
#include "music/views/AlbumAmbientView.h"

#include "music/NowPlayingService.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// The two palettes differ in each channel of both colours, so a blend between them cannot pass for
// either end.
const AlbumPalette ambientViewPalette{{0.8, 0.2, 0.1}, {0.1, 0.3, 0.9}};
const AlbumPalette ambientViewOther{{0.2, 0.7, 0.3}, {0.6, 0.6, 0.1}};

// An item with just enough to be shown. An empty optional stands for a player that does not say
// whether it plays, which is not the same as false.
PlayingItem ambientItem(std::optional<bool> playing)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.playing = playing;
    return item;
}

QImage renderAmbient(AlbumAmbientView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, ambientBlank() could find colour that
    // the view never drew.
    image.fill(Qt::transparent);
    // The flags leave out DrawChildren, so the image has only the view's own painting.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// Looks at alpha alone: one pixel that is not fully transparent is enough to say that something
// was drawn.
bool ambientBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// A shown view with its settings and service. The view is declared last and so destroyed first,
// while the service and the settings it was given still exist.
struct AmbientFixture {
    MemoryUserDefaults defaults;
    NowPlayingService media;
    std::unique_ptr<AlbumAmbientView> view;

    explicit AmbientFixture(bool playing = true, bool reduceMotion = false, double intensity = 1)
    {
        // Palette and item are in place before the view is made, and reduce motion is set before
        // it is shown, so a test starts from a settled view rather than from a change. The size of
        // 200 by 50 is what the pixel positions in the render test rely on.
        media.setPalette(ambientViewPalette);
        media.setItem(ambientItem(playing));
        view = std::make_unique<AlbumAmbientView>(&media, defaults, std::nullopt, intensity, 1);
        view->setReduceMotion(reduceMotion);
        view->resize(200, 50);
        view->show();
    }
};

} // namespace

TEST(AlbumAmbientViewTest, ActiveNeedsAPaletteTheSwitchAndPlayback)
{
    struct Case {
        std::optional<AlbumPalette> palette;
        bool enabled;
        std::optional<PlayingItem> item;
        bool active;
    };
    // The first row is the active one; each other row changes a single input, so a failure points
    // to the condition that broke. An unknown playing state counts as not playing.
    const std::vector<Case> cases{
        {ambientViewPalette, true, ambientItem(true), true},
        {std::nullopt, true, ambientItem(true), false},
        {ambientViewPalette, false, ambientItem(true), false},
        {ambientViewPalette, true, ambientItem(false), false},
        {ambientViewPalette, true, ambientItem(std::nullopt), false},
        {ambientViewPalette, true, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlbumAmbientView::active(c.palette, c.enabled, c.item), c.active)
            << c.palette.has_value() << c.enabled << c.item.has_value();
}

TEST(AlbumAmbientViewTest, SettingsReadWithTheirDefaults)
{
    struct Case {
        QVariant enabled;
        QVariant strength;
        bool expectedEnabled;
        double expectedStrength;
    };
    // Values may come as text: "false" and "0.3" are to be read as a switch and a number, while
    // "maybe" and "strong" fall back to the defaults, on and 0.22. An invalid QVariant has to act
    // like a setting that was never made.
    const std::vector<Case> cases{
        {QVariant(), QVariant(), true, 0.22},
        {false, 0.4, false, 0.4},
        {QStringLiteral("false"), QStringLiteral("0.3"), false, 0.3},
        {QStringLiteral("maybe"), QStringLiteral("strong"), true, 0.22},
    };
    for (const Case& c : cases) {
        MemoryUserDefaults defaults;
        defaults.setValue(AlbumAmbientSettings::enabledKey, c.enabled);
        defaults.setValue(AlbumAmbientSettings::strengthKey, c.strength);
        EXPECT_EQ(AlbumAmbientSettings::enabled(defaults), c.expectedEnabled);
        EXPECT_EQ(AlbumAmbientSettings::strength(defaults), c.expectedStrength);
    }
}

TEST(AlbumAmbientViewTest, ComesOnScreenSettled)
{
    // Motion is not reduced here, so a strength of exactly 1 or 0 with nothing animating shows
    // that a first appearance does not play the growth.
    for (bool playing : {true, false}) {
        AmbientFixture f(playing);
        EXPECT_EQ(f.view->playbackStrength(), playing ? 1 : 0);
        EXPECT_FALSE(f.view->isAnimating());
    }
}

TEST(AlbumAmbientViewTest, CanvasTakesStrengthTimesIntensityAndTheGrownReach)
{
    // Motion is reduced, so the canvas can be read right after each change without waiting for an
    // animation.
    AmbientFixture f(true, true, 2.1);
    // Changed after the view was made, so the view has to follow the setting: 0.3 times the
    // intensity of 2.1 gives a strength of 0.63.
    f.defaults.setValue(AlbumAmbientSettings::strengthKey, 0.3);
    f.view->setReachScale(0.5);
    const AlbumAmbientCanvas canvas = f.view->canvas();
    ASSERT_TRUE(canvas.paint);
    EXPECT_EQ(*canvas.paint, AlbumAmbientPaint::make(ambientViewPalette));
    EXPECT_FALSE(canvas.source);
    EXPECT_NEAR(canvas.strength, 0.3 * 2.1, 1e-12);
    // Playback strength is 1 for a playing item, so the reach is the full scale set above.
    EXPECT_EQ(canvas.reachScale, 0.5);
}

TEST(AlbumAmbientViewTest, GrowsAndShrinksWithSpringsUnlessMotionIsReduced)
{
    // Each case turns the glow off and on again by one route, the settings switch or the playback
    // state, and the same checks run for both.
    struct Case {
        const char* name;
        bool reduceMotion;
        std::function<void(AmbientFixture&)> off;
        std::function<void(AmbientFixture&)> on;
    };
    const std::vector<Case> cases{
        {"switch", false, [](AmbientFixture& f) { f.defaults.setValue(AlbumAmbientSettings::enabledKey, false); },
         [](AmbientFixture& f) { f.defaults.setValue(AlbumAmbientSettings::enabledKey, true); }},
        {"playback", false, [](AmbientFixture& f) { f.media.setItem(ambientItem(false)); },
         [](AmbientFixture& f) { f.media.setItem(ambientItem(true)); }},
        {"switch, reduce motion", true,
         [](AmbientFixture& f) { f.defaults.setValue(AlbumAmbientSettings::enabledKey, false); },
         [](AmbientFixture& f) { f.defaults.setValue(AlbumAmbientSettings::enabledKey, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AmbientFixture f(true, c.reduceMotion);
        ASSERT_EQ(f.view->playbackStrength(), 1);
        c.off(f);
        if (c.reduceMotion) {
            // With reduced motion the change is complete by the time the call returns.
            EXPECT_EQ(f.view->playbackStrength(), 0);
            EXPECT_FALSE(f.view->isAnimating());
        } else {
            EXPECT_TRUE(f.view->isAnimating());
            // Still above zero right after the switch: the glow shrinks from where it was instead
            // of vanishing.
            EXPECT_GT(f.view->playbackStrength(), 0);
            // Goes on as soon as the strength is under half, without waiting for zero, so the glow
            // is normally turned back on while it is still shrinking.
            ASSERT_TRUE(waitUntil([&] { return f.view->playbackStrength() < 0.5; }, 10000));
        }
        c.on(f);
        if (c.reduceMotion)
            EXPECT_EQ(f.view->playbackStrength(), 1);
        else
            EXPECT_TRUE(waitUntil([&] { return f.view->playbackStrength() > 0.9; }, 10000));
    }
}

TEST(AlbumAmbientViewTest, PaletteAndIntensityChangesBlend)
{
    AmbientFixture f(true, false);
    const AlbumAmbientPaint first = AlbumAmbientPaint::make(ambientViewPalette);
    f.media.setPalette(ambientViewOther);
    EXPECT_TRUE(f.view->isAnimating());
    // The target is already the other palette, but the first colours presented must be the old
    // ones, or the glow would jump.
    EXPECT_EQ(f.view->presentedPaint()->primary, first.primary) << "starts from the colours drawn";
    ASSERT_TRUE(waitUntil([&] { return !f.view->isAnimating(); }));
    EXPECT_EQ(*f.view->presentedPaint(), AlbumAmbientPaint::make(ambientViewOther));

    f.view->setIntensity(2.1);
    EXPECT_TRUE(f.view->isAnimating());
    // The same for the intensity: just after the call the strength is still the default 0.22 times
    // 1, and once settled it is 0.22 times 2.1, or 0.462.
    EXPECT_NEAR(f.view->canvas().strength, 0.22, 1e-12);
    ASSERT_TRUE(waitUntil([&] { return !f.view->isAnimating(); }));
    EXPECT_NEAR(f.view->canvas().strength, 0.22 * 2.1, 1e-9);

    // Under reduce motion both are immediate.
    f.view->setReduceMotion(true);
    // Back to the first palette and intensity, now with no wait in between, so the values below
    // must already be the final ones.
    f.media.setPalette(ambientViewPalette);
    f.view->setIntensity(1);
    EXPECT_FALSE(f.view->isAnimating());
    EXPECT_EQ(*f.view->presentedPaint(), first);
    EXPECT_NEAR(f.view->canvas().strength, 0.22, 1e-12);
}

// Compares single pixels with what the canvas says. Motion is reduced, so each render shows the
// final state of the change before it.
TEST(AlbumAmbientViewTest, RendersAFlatWashOnlyWhileActive)
{
    AmbientFixture f(true, true);
    const QImage image = renderAmbient(*f.view);
    const AlbumAmbientCanvas canvas = f.view->canvas();
    const double a = canvas.baseOpacity();
    // The left edge carries the full base opacity and the middle, at x 100 of 200, nine tenths of
    // it. The tolerance of 0.01 covers rounding to 8 bits, where one step is about 0.004.
    EXPECT_NEAR(image.pixelColor(0, 25).alphaF(), a, 0.01);
    // Wider than for alpha: in a premultiplied image a faint pixel keeps fewer steps of colour, so
    // the red read back is coarser.
    EXPECT_NEAR(image.pixelColor(0, 25).redF(), canvas.paint->primary.redF(), 0.04);
    EXPECT_NEAR(image.pixelColor(100, 25).alphaF(), 0.9 * a, 0.01);
    // The top and bottom rows are equal in the same column, so the wash does not fade with height.
    EXPECT_EQ(image.pixelColor(100, 0), image.pixelColor(100, 49));

    f.media.setItem(ambientItem(false));
    EXPECT_TRUE(ambientBlank(renderAmbient(*f.view))) << "paused: zero reach";
    // Playing again before the palette goes, so that the missing palette alone explains the blank
    // image.
    f.media.setItem(ambientItem(true));
    f.media.setPalette(std::nullopt);
    EXPECT_TRUE(ambientBlank(renderAmbient(*f.view))) << "no palette";
    // The glow is decoration: mouse events have to pass through it to the widgets underneath.
    EXPECT_TRUE(f.view->testAttribute(Qt::WA_TransparentForMouseEvents));
}
