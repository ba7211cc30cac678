// The round control, the ring gauge, the line graph and the readout, drawn
// offscreen and read back.
#include "support/TestEnvironment.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/kit/MetricRing.h"
#include "widgets/kit/Readout.h"
#include "widgets/kit/Sparkline.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace pierlane;

namespace {

constexpr double controlsNaN = std::numeric_limits<double>::quiet_NaN();

// DrawChildren is passed without DrawWindowBackground, so pixels the widget does not paint stay
// transparent and the tests can tell drawn from undrawn by alpha.
QImage renderControl(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Channel-wise closeness of two colours, alpha included.
::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    // The largest difference of the four channels decides, so the tolerance applies to the worst
    // channel and not to a sum.
    const int d = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

// A well-covered pixel (alpha above 200) of about the colour, alpha aside.
bool solid(const QColor& actual, const QColor& expected, int tolerance)
{
    // The alpha limit drops the thinly covered pixels along an antialiased rim, where the colour
    // read back is imprecise.
    return actual.alpha() > 200 && std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

QColor withAlpha(QColor colour, double alpha)
{
    // This replaces the alpha and does not multiply it, so withAlpha(pixel, 1) also serves to
    // compare a translucent pixel by colour alone.
    colour.setAlphaF(float(alpha));
    return colour;
}

// The order here is filled, blends, selected, while the constructor takes selected, size, filled,
// blends. Mixing them up would still compile, as the flags are all bool.
std::unique_ptr<CircularControl> makeControl(double size = 40, bool filled = false, bool blends = false,
                                             bool selected = false, std::function<void()> action = {},
                                             std::optional<QString> templateImage = std::nullopt)
{
    return std::make_unique<CircularControl>(QStringLiteral("plus"), QStringLiteral("Add"), WidgetStyle::red(),
                                             selected, size, filled, blends, templateImage, std::move(action));
}

// The event is sent straight to the widget and handled before this returns, so hover does not
// depend on where the real pointer is.
void enter(QWidget& widget)
{
    QEnterEvent event(QPointF(widget.width() / 2.0, widget.height() / 2.0), QPointF(), QPointF());
    QApplication::sendEvent(&widget, &event);
}

void leave(QWidget& widget)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

// A point of the control's fill away from the glyph and the edge.
QPoint fillPoint(const CircularControl& control)
{
    // For size 40 this is (20, 8): below the edge line and above the glyph, which is 13 high
    // around the middle.
    return QPoint(int(control.controlSize() / 2), int(control.controlSize() * 0.2));
}

// With motion reduced, hover jumps to its end value, so an image taken right after enter() or
// leave() already shows the final colours.
WidgetEnvironment stillEnvironment()
{
    WidgetEnvironment environment;
    environment.reduceMotion = true;
    return environment;
}

} // namespace

TEST(CircularControl, LookFollowsFieldsAndEnvironment)
{
    const QColor accent = WidgetStyle::red();
    struct Case {
        const char* name;
        bool filled, blends, selected, darkDock, reduceTransparency, increaseContrast, hovered;
        QColor fill, edge;
        double edgeWidth;
    };
    const QColor silver = WidgetStyle::glassSilver();
    // The rows fix which input wins. A filled control keeps the accent fill even when hovered.
    // Silver on a light dock and white over artwork give way to the opaque fills once transparency
    // is reduced. For the edge, contrast alone gives the accent at 0.5, or 0.85 when hovered, at
    // width 1; selection alone gives 0.7 at width 1; both together give the full accent at 1.5.
    const std::vector<Case> cases = {
        {"plain", false, false, false, true, false, false, false, WidgetStyle::control(), withAlpha(Qt::white, 0.025), 0.5},
        {"plain hovered", false, false, false, true, false, false, true, WidgetStyle::hover(), withAlpha(Qt::white, 0.06), 0.5},
        {"filled", true, false, false, true, false, false, false, accent, withAlpha(Qt::white, 0.02), 0.5},
        {"filled hovered", true, false, false, true, false, false, true, accent, withAlpha(Qt::white, 0.02), 0.5},
        {"artwork", false, true, false, true, false, false, false, withAlpha(Qt::white, 0.07), withAlpha(Qt::white, 0.025), 0.5},
        {"artwork hovered", false, true, false, true, false, false, true, withAlpha(Qt::white, 0.13), withAlpha(Qt::white, 0.06), 0.5},
        {"artwork opaque", false, true, false, true, true, false, false, WidgetStyle::control(), withAlpha(Qt::white, 0.025), 0.5},
        {"artwork opaque hovered", false, true, false, true, true, false, true, WidgetStyle::hover(), withAlpha(Qt::white, 0.06), 0.5},
        {"light dock", false, false, false, false, false, false, false, withAlpha(silver, 0.06), withAlpha(Qt::white, 0.025), 0.5},
        {"light dock hovered", false, false, false, false, false, false, true, withAlpha(silver, 0.12), withAlpha(Qt::white, 0.06), 0.5},
        {"light dock opaque", false, false, false, false, true, false, false, WidgetStyle::control(), withAlpha(Qt::white, 0.025), 0.5},
        {"selected", false, false, true, true, false, false, false, WidgetStyle::control(), withAlpha(accent, 0.7), 1.0},
        {"selected contrast", false, false, true, true, false, true, true, WidgetStyle::hover(), accent, 1.5},
        {"contrast", false, false, false, true, false, true, false, WidgetStyle::control(), withAlpha(accent, 0.5), 1.0},
        {"contrast hovered", false, false, false, true, false, true, true, WidgetStyle::hover(), withAlpha(accent, 0.85), 1.0},
        {"filled contrast", true, false, false, true, false, true, false, accent, withAlpha(accent, 0.5), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = makeControl(40, c.filled, c.blends, c.selected);
        WidgetEnvironment environment;
        environment.darkDockSurface = c.darkDock;
        environment.reduceTransparency = c.reduceTransparency;
        environment.increaseContrast = c.increaseContrast;
        control->setEnvironment(environment);
        // Hover is passed as an argument here, so neither pointer events nor the hover animation
        // play a part in the result.
        const CircularControl::Look look = control->look(c.hovered);
        EXPECT_TRUE(near(look.fill, c.fill, 1));
        EXPECT_TRUE(near(look.edge, c.edge, 1));
        EXPECT_DOUBLE_EQ(look.edgeWidth, c.edgeWidth);
        // A filled control has the accent as its disc, so an accent glyph would vanish on it; the
        // glyph takes the surface colour instead.
        EXPECT_EQ(look.glyph, c.filled ? WidgetStyle::surface() : accent);
    }
}

TEST(CircularControl, GlyphSizeSwitchesAtThirtyPoints)
{
    struct Case {
        double size, glyph;
        QSizeF frame;
    };
    // The limit belongs to the larger glyph: 30 gives 13, and 29.9 already gives 11.
    for (const Case& c : std::vector<Case>{{30, 13, {13, 16}}, {29.9, 11, {11, 14}}, {44, 13, {13, 16}}, {20, 11, {11, 14}}}) {
        SCOPED_TRACE(c.size);
        auto control = makeControl(c.size);
        EXPECT_DOUBLE_EQ(control->glyphSize(), c.glyph);
        EXPECT_EQ(control->templateFrame(), c.frame);
        EXPECT_DOUBLE_EQ(control->controlSize(), c.size);
        // The widget is rounded up to whole pixels while controlSize() keeps the exact number:
        // 29.9 is held in a 30 by 30 widget, so the circle is not cut off.
        EXPECT_EQ(control->size(), QSize(int(std::ceil(c.size)), int(std::ceil(c.size))));
    }
}

TEST(CircularControl, PlaySymbolIsNudgedRight)
{
    CircularControl play(QStringLiteral("play.fill"), QStringLiteral("Play"), WidgetStyle::blue(), false, 32, false,
                         false, std::nullopt, {});
    CircularControl pause(QStringLiteral("pause.fill"), QStringLiteral("Pause"), WidgetStyle::blue(), false, 32,
                          false, false, std::nullopt, {});
    // Accent, size and flags are the same for both controls, so the half point can come only from
    // the symbol or its label.
    EXPECT_DOUBLE_EQ(play.glyphOffset(), 0.5);
    EXPECT_DOUBLE_EQ(pause.glyphOffset(), 0);
}

TEST(CircularControl, MissingTemplateImageDrawsTheSymbol)
{
    auto withTemplate = makeControl(40, false, false, false, {}, QStringLiteral("no-such-template-image"));
    auto plain = makeControl(40);
    // An image name that cannot be found yields a null glyph, and that is what makes the control
    // fall back to its symbol.
    EXPECT_TRUE(withTemplate->templateGlyph().isNull());
    const QImage a = renderControl(*withTemplate);
    const QImage b = renderControl(*plain);
    // The whole images are compared, so the fallback may leave no trace of the missing image, such
    // as a gap or a shifted symbol.
    EXPECT_EQ(a, b);
    // and the symbol is really there: the centre carries the accent glyph
    bool accentInk = false;
    // Equal images alone would also pass if both controls drew no glyph at all, hence the search
    // for accent ink in the 12 by 12 pixels around the centre.
    for (int y = 14; y < 26 && !accentInk; ++y)
        for (int x = 14; x < 26 && !accentInk; ++x)
            accentInk = a.pixelColor(x, y).red() > 120; // the fill's red is 0x1B
    EXPECT_TRUE(accentInk);
}

TEST(CircularControl, TheSystemsBluetoothTemplateImageIsDrawnInPlaceOfTheSymbol)
{
    // The system controls' Bluetooth button names the system's Bluetooth
    // template image; this desktop draws it from the icon theme.
    auto bluetooth = makeControl(40, false, false, false, {}, QStringLiteral("BluetoothTemplate"));
    auto plain = makeControl(40);
    // The glyph is checked before the drawing, so a name that does not resolve is told apart from
    // a glyph that resolves but is not painted.
    EXPECT_FALSE(bluetooth->templateGlyph().isNull());
    EXPECT_NE(renderControl(*bluetooth), renderControl(*plain));
}

TEST(CircularControl, DrawsItsFillAndFilledGlyphAtSeveralSizes)
{
    // The sizes lie on both sides of the limit of 30, so both glyph sizes get drawn.
    for (double size : {24.0, 30.0, 40.0, 56.0}) {
        SCOPED_TRACE(size);
        auto plain = makeControl(size);
        plain->setEnvironment(stillEnvironment());
        EXPECT_TRUE(near(renderControl(*plain).pixelColor(fillPoint(*plain)), WidgetStyle::control()));
        // outside the circle nothing is drawn
        EXPECT_EQ(qAlpha(renderControl(*plain).pixel(0, 0)), 0);

        auto filled = makeControl(size, true);
        filled->setEnvironment(stillEnvironment());
        const QImage image = renderControl(*filled);
        EXPECT_TRUE(near(image.pixelColor(fillPoint(*filled)), WidgetStyle::red()));
        // the glyph is drawn in the surface colour on the accent disc
        bool darkInk = false;
        // The search covers nine by nine pixels around the middle, because the exact strokes of
        // the glyph depend on how it is rasterised at each size.
        const int c = int(size / 2);
        for (int y = c - 4; y <= c + 4 && !darkInk; ++y)
            for (int x = c - 4; x <= c + 4 && !darkInk; ++x)
                darkInk = image.pixelColor(x, y).red() < 150; // the disc's red is 255
        EXPECT_TRUE(darkInk);
    }
}

TEST(CircularControl, LightDockUsesTranslucentSilver)
{
    auto control = makeControl(40);
    WidgetEnvironment environment = stillEnvironment();
    environment.darkDockSurface = false;
    control->setEnvironment(environment);
    const QColor pixel = renderControl(*control).pixelColor(fillPoint(*control));
    // 0.06 * 255 is 15.3, so the stored alpha is about 15.
    EXPECT_NEAR(pixel.alpha(), 0.06 * 255, 1.5);
    // The colour tolerance is wide because at alpha 15 one premultiplied step is worth 255 / 15 =
    // 17 levels, and rounding by half a step already moves a channel by 8 or 9.
    EXPECT_TRUE(near(withAlpha(pixel, 1), WidgetStyle::glassSilver(), 12));
}

TEST(CircularControl, HoverShowsOnlyWhileEnabled)
{
    auto control = makeControl(40);
    control->setEnvironment(stillEnvironment());
    const QImage rest = renderControl(*control);

    enter(*control);
    // hovering() records that the pointer is over the control, hovered() also needs it to be
    // enabled, and hoverProgress() is how far the look has got from 0 to 1.
    EXPECT_TRUE(control->hovering());
    EXPECT_TRUE(control->hovered());
    EXPECT_DOUBLE_EQ(control->hoverProgress(), 1);
    const QImage hovered = renderControl(*control);
    EXPECT_NE(hovered, rest);
    // the hover fill, brightened by the button style
    const QColor expected = QColor::fromRgbF(0x1D / 255.0f + 0.035f, 0x1D / 255.0f + 0.035f, 0x1D / 255.0f + 0.035f);
    // The fill's 0x1D is 29, and the brightness of 0.035 adds about 9, so each channel ends up
    // near 38.
    EXPECT_TRUE(near(hovered.pixelColor(fillPoint(*control)), expected));

    // Disabled: the pointer is still over it but it looks unhovered.
    control->setEnabled(false);
    // The pointer is still remembered while the control is disabled; only the look is reset. This
    // is what lets the hover come back when the control is enabled again without a new enter
    // event.
    EXPECT_TRUE(control->hovering());
    EXPECT_FALSE(control->hovered());
    EXPECT_DOUBLE_EQ(control->hoverProgress(), 0);
    const QImage disabledHovered = renderControl(*control);
    // The first image was taken with the pointer over the disabled control and the second after it
    // left. They must match exactly, so no part of the drawing may use hovering() directly.
    leave(*control);
    const QImage disabledRest = renderControl(*control);
    EXPECT_EQ(disabledHovered, disabledRest);
    // Disabling halves the opacity of the whole control, so the fill keeps its colour and comes
    // out at alpha 0.5.
    EXPECT_TRUE(near(disabledRest.pixelColor(fillPoint(*control)), withAlpha(WidgetStyle::control(), 0.5)));
}

TEST(CircularControl, DisabledControlDoesNotAnimateHover)
{
    auto control = makeControl(40); // motion allowed
    control->setEnabled(false);
    // The disabled control has to note this enter event, since no second one is sent before
    // hovered() is expected to be true below.
    enter(*control);
    EXPECT_DOUBLE_EQ(control->hoverProgress(), 0);
    control->setEnabled(true);
    // enabled again with the pointer over it: the hover now eases in
    EXPECT_TRUE(control->hovered());
    // The event loop has not run since setEnabled(), so a value of 1 here would mean that the
    // hover jumped instead of easing in.
    EXPECT_LT(control->hoverProgress(), 1);
    EXPECT_TRUE(pierlane::testsupport::waitUntil([&] { return control->hoverProgress() == 1; }));
    // disabling mid-way or at rest drops the hover at once
    control->setEnabled(false);
    // No waiting here: disabling must end the hover within the call, even though motion is
    // allowed.
    EXPECT_DOUBLE_EQ(control->hoverProgress(), 0);
}

TEST(CircularControl, HoverEasesUnlessReduceMotion)
{
    auto animated = makeControl(40);
    enter(*animated);
    EXPECT_LT(animated->hoverProgress(), 1);
    // The comparison with 1 is exact, so the animation has to land on its end value and not just
    // come close to it.
    EXPECT_TRUE(pierlane::testsupport::waitUntil([&] { return animated->hoverProgress() == 1; }));

    auto still = makeControl(40);
    // The environment must be set before enter(), because the test expects that enter event to
    // finish the hover without any animation.
    still->setEnvironment(stillEnvironment());
    enter(*still);
    EXPECT_DOUBLE_EQ(still->hoverProgress(), 1);
    leave(*still);
    EXPECT_DOUBLE_EQ(still->hoverProgress(), 0);
}

TEST(CircularControl, HidingClearsHover)
{
    auto control = makeControl(40);
    control->setEnvironment(stillEnvironment());
    // The control has to be shown first: hiding a widget that was never visible delivers no hide
    // event, and nothing would be tested.
    control->show();
    enter(*control);
    ASSERT_TRUE(control->hovering());
    control->hide();
    // No leave() is sent, so hiding must clear the hover by itself. Otherwise the control could be
    // shown again looking hovered with the pointer elsewhere.
    EXPECT_FALSE(control->hovering());
    EXPECT_DOUBLE_EQ(control->hoverProgress(), 0);
}

TEST(CircularControl, ButtonStyleFeedback)
{
    struct Case {
        const char* name;
        bool pressed, hovered, enabled, reduceMotion, increaseContrast;
        // The inner braces in the table fill scale, opacity and brightness, in that order.
        CircularControl::Feedback expected;
    };
    // Disabled comes before everything else: a pressed and hovered control that is disabled
    // neither shrinks nor brightens. Reduced motion removes only the shrinking and keeps the
    // dimming to 0.88. Increased contrast does the reverse when pressed, keeping the scale of
    // 0.985 but dropping both dimming and brightening, and it lifts the disabled opacity from 0.5
    // to 0.65.
    const std::vector<Case> cases = {
        {"rest", false, false, true, false, false, {1, 1, 0}},
        {"hovered", false, true, true, false, false, {1, 1, 0.035}},
        {"pressed", true, true, true, false, false, {0.985, 0.88, 0.035}},
        {"pressed still", true, false, true, true, false, {1, 0.88, 0}},
        {"pressed contrast", true, true, true, false, true, {0.985, 1, 0}},
        {"disabled", false, true, false, false, false, {1, 0.5, 0}},
        {"disabled pressed", true, true, false, false, false, {1, 0.5, 0}},
        {"disabled contrast", false, false, false, false, true, {1, 0.65, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetEnvironment environment;
        environment.reduceMotion = c.reduceMotion;
        environment.increaseContrast = c.increaseContrast;
        const auto feedback = CircularControl::feedback(c.pressed, c.hovered, c.enabled, environment);
        EXPECT_DOUBLE_EQ(feedback.scale, c.expected.scale);
        EXPECT_DOUBLE_EQ(feedback.opacity, c.expected.opacity);
        EXPECT_DOUBLE_EQ(feedback.brightness, c.expected.brightness);
    }
}

TEST(CircularControl, ClickRunsTheActionAndKeepsSelection)
{
    int runs = 0;
    auto control = makeControl(40, false, false, true, [&] { ++runs; });
    control->setEnvironment(stillEnvironment());
    control->show();
    EXPECT_EQ(control->accessibleName(), QStringLiteral("Add"));
    EXPECT_EQ(control->toolTip(), QStringLiteral("Add"));
    EXPECT_TRUE(control->isChecked());
    // A checkable Qt button normally toggles when clicked. This one has to stay checked, because
    // its selection is given from outside and a click only runs the action.
    QTest::mouseClick(control.get(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(control->isChecked());
    control->setEnabled(false);
    QTest::mouseClick(control.get(), Qt::LeftButton, {}, QPoint(20, 20));
    // The count stays at 1, so the click on the disabled control did not reach the action.
    EXPECT_EQ(runs, 1);

    auto plain = makeControl(40);
    // Only the control built as selected is shown to be checked; one built unselected is not
    // checkable at all, rather than checkable and off.
    EXPECT_FALSE(plain->isCheckable());
}

TEST(MetricRing, FractionOfValue)
{
    struct Case {
        double value, maximum, expected;
    };
    // From a maximum of 1 upwards the value is divided by it; below that the value is taken as a
    // fraction and the maximum is ignored, so 0.4 with 0.5 stays 0.4 and does not become 0.8.
    // Either way the result is kept within 0 and 1, as with 150 of 100 or 3 with no maximum, and a
    // value that is not a number gives 0.
    const std::vector<Case> cases = {
        {0.4, 0, 0.4},   // a fraction already
        {0.4, 0.5, 0.4}, // maximum below 1: still a fraction
        {50, 100, 0.5},
        {150, 100, 1},
        {-5, 100, 0},
        {-0.2, 0, 0},
        {3, 0, 1},
        {controlsNaN, 100, 0},
        {controlsNaN, 0, 0},
        {1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << "/" << c.maximum);
        EXPECT_DOUBLE_EQ(MetricRing::fraction(c.value, c.maximum), c.expected);
    }
}

TEST(MetricRing, ArcCoversTheFractionClockwiseFromTheTop)
{
    const QColor accent = WidgetStyle::red();
    const QColor track = WidgetStyle::hover();
    for (double diameter : {36.0, 60.0, 100.0}) {
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            SCOPED_TRACE(::testing::Message() << diameter << " at " << f);
            // The text is empty and no symbol is given, so the arc and its track are all there is
            // to sample.
            MetricRing ring(f * 100, 100, QString(), accent, diameter);
            const QImage image = renderControl(ring);
            const QRectF frame = ring.gaugeFrame();
            // A sample on the ring at `turns` of a full turn clockwise from the top.
            auto at = [&](double turns) {
                // Sine goes to x and cosine is subtracted from y because y grows downwards: 0
                // turns is the top and 0.25 the rightmost point. The radius is half the diameter,
                // so the stroke has to cover that circle.
                const double a = turns * 2 * std::numbers::pi;
                const double r = diameter / 2;
                return image.pixelColor(int(std::floor(frame.center().x() + r * std::sin(a))),
                                        int(std::floor(frame.center().y() - r * std::cos(a))));
            };
            // Samples well inside each part, clear of the round caps.
            for (double t = 0.03; t < 1; t += 0.02) {
                // Three points of arc are turned into a share of the circumference: about 0.027 of
                // a turn at diameter 36 and 0.0095 at 100.
                const double capMargin = 3 / (std::numbers::pi * diameter); // a few points of arc
                // Samples are skipped near the end of the arc and on both sides of the top, where
                // the arc starts and a cap may reach over the track.
                if (std::abs(t - f) < capMargin || t < capMargin || 1 - t < capMargin)
                    continue;
                SCOPED_TRACE(t);
                // At 0 each sample must be track and at 1 each must be accent, so the two ends of
                // the range are covered by the same line.
                EXPECT_TRUE(solid(at(t), t < f ? accent : track, 40)) << at(t).name(QColor::HexArgb).toStdString();
            }
        }
    }
}

TEST(MetricRing, HalfFillsHalfTheRing)
{
    // Count ring pixels by colour: at 50 % about as many are accent as track.
    MetricRing ring(0.5, 0, QString(), WidgetStyle::red(), 80);
    const QImage image = renderControl(ring);
    int accent = 0, track = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels that match neither colour, such as the blended ones at the rim and the ends
            // of the arc, are left out of both counts.
            if (solid(c, WidgetStyle::red(), 40))
                ++accent;
            else if (solid(c, WidgetStyle::hover(), 40))
                ++track;
        }
    }
    // This stops the test before the division below if hardly anything was drawn; with no pixels
    // at all it would divide zero by zero.
    ASSERT_GT(accent + track, 100);
    EXPECT_NEAR(double(accent) / (accent + track), 0.5, 0.05);
}

TEST(MetricRing, SymbolAndTextSizeSwitchAtFortyFour)
{
    struct Case {
        double diameter;
        bool hasSymbol;
        bool showsSymbol;
        int textSize;
    };
    // The limit includes 44 itself. The symbol needs both the size and a name, while the text size
    // follows the diameter alone, so a ring of 60 without a symbol still has text of 17.
    for (const Case& c : std::vector<Case>{{44, true, true, 17}, {43.9, true, false, 13}, {60, false, false, 17},
                                           {30, false, false, 13}}) {
        SCOPED_TRACE(c.diameter);
        MetricRing ring(1, 2, QStringLiteral("50%"), WidgetStyle::blue(), c.diameter,
                        c.hasSymbol ? std::optional<QString>(QStringLiteral("plus")) : std::nullopt);
        EXPECT_EQ(ring.showsSymbol(), c.showsSymbol);
        EXPECT_EQ(ring.textFont().pixelSize(), c.textSize);
        EXPECT_EQ(ring.textFont().weight(), QFont::Medium);
        EXPECT_EQ(ring.accessibleName(), QStringLiteral("50%"));
    }
}

TEST(MetricRing, TextIsDrawnInThePrimaryColour)
{
    MetricRing ring(1, 2, QStringLiteral("88"), WidgetStyle::blue(), 60);
    WidgetEnvironment environment;
    environment.darkAppearance = true;
    ring.setEnvironment(environment);
    const QImage image = renderControl(ring);
    bool primary = false;
    // The area is in the middle, well inside the ring, so only the text can supply the colour.
    // QRect's bottom() and right() are the last pixel inside, hence the <= in the loops.
    const QRect centre(18, 18, 26, 26);
    for (int y = centre.top(); y <= centre.bottom() && !primary; ++y)
        for (int x = centre.left(); x <= centre.right() && !primary; ++x)
            primary = near(image.pixelColor(x, y), WidgetStyle::primary(true), 40);
    EXPECT_TRUE(primary);
}

TEST(MetricRing, ChangesEaseUnlessReduceMotion)
{
    MetricRing animated(0, 100, QString(), WidgetStyle::blue(), 40);
    animated.setValue(80, 100);
    // The new value is set but the event loop has not run, so the ring still shows the old
    // fraction.
    EXPECT_DOUBLE_EQ(animated.displayedFraction(), 0);
    // The end value is compared exactly: 80 of 100 has to arrive as 0.8 itself.
    EXPECT_TRUE(pierlane::testsupport::waitUntil([&] { return animated.displayedFraction() == 0.8; }));

    MetricRing still(0, 100, QString(), WidgetStyle::blue(), 40);
    WidgetEnvironment environment;
    environment.reduceMotion = true;
    still.setEnvironment(environment);
    still.setValue(80, 100);
    EXPECT_DOUBLE_EQ(still.displayedFraction(), 0.8);
    // A negative value goes through the same limits as fraction(), so the ring empties instead of
    // running backwards.
    still.setValue(-3, 100);
    EXPECT_DOUBLE_EQ(still.displayedFraction(), 0);
}

TEST(Sparkline, PathThroughTheSamples)
{
    EXPECT_TRUE(Sparkline{}.path(QRectF(0, 0, 100, 20)).isEmpty());
    // A curve needs two samples; with none or one the path is empty, so there is no lone point and
    // no division by zero steps.
    EXPECT_TRUE(Sparkline{{0.5}}.path(QRectF(0, 0, 100, 20)).isEmpty());

    const QPainterPath two = Sparkline{{0.2, 0.5}}.path(QRectF(0, 0, 100, 20));
    // One move and one cubic curve. QPainterPath stores a cubic as three elements, two control
    // points and the end point, so two samples make four.
    ASSERT_EQ(two.elementCount(), 4);
    // Heights are measured up from the bottom: 0.2 of 20 gives y = 16 and 0.5 gives y = 10. The
    // peak of 0.5 is below 1, so the samples are not stretched to fill the height.
    const std::vector<QPointF> expected = {{0, 16}, {50, 16}, {50, 10}, {100, 10}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(two.elementAt(i).x, expected[size_t(i)].x(), 1e-9);
        EXPECT_NEAR(two.elementAt(i).y, expected[size_t(i)].y(), 1e-9);
    }
    EXPECT_TRUE(two.elementAt(0).isMoveTo());
    EXPECT_TRUE(two.elementAt(1).isCurveTo());
}

TEST(Sparkline, SampleHeights)
{
    struct Case {
        const char* name;
        std::vector<double> values;
        QRectF rect;
        std::vector<QPointF> points; // the on-curve points
    };
    // Samples are divided by their peak, but by no less than 1: 2 and 4 become 0.5 and 1, while
    // 0.5 and 1 stay as they are. All zeros therefore need no special division. Negative samples
    // and those that are not a number lie on the bottom line. In the offset rectangle the bottom
    // is y = 15, so 0.5 of the height 10 ends at y = 10.
    const std::vector<Case> cases = {
        {"peak normalised", {2, 4}, {0, 0, 100, 20}, {{0, 10}, {100, 0}}},
        {"zeros", {0, 0, 0}, {0, 0, 100, 20}, {{0, 20}, {50, 20}, {100, 20}}},
        {"negatives", {-1, -0.5}, {0, 0, 100, 20}, {{0, 20}, {100, 20}}},
        {"not a number", {controlsNaN, 1}, {0, 0, 100, 20}, {{0, 20}, {100, 0}}},
        {"offset rect", {0, 1, 0.5}, {10, 5, 40, 10}, {{10, 15}, {30, 5}, {50, 10}}},
        {"fractions above one clamp", {0.5, 1.0}, {0, 0, 10, 10}, {{0, 5}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath path = Sparkline{c.values}.path(c.rect);
        // Three elements for each further sample after the opening move: three samples give 1 + 3
        // * 2 = 7.
        ASSERT_EQ(path.elementCount(), 1 + 3 * int(c.points.size() - 1));
        for (size_t i = 0; i < c.points.size(); ++i) {
            // Sample i is at element 3i, since the two elements before each later sample are the
            // control points of the curve leading to it.
            const QPainterPath::Element e = path.elementAt(int(i * 3));
            EXPECT_NEAR(e.x, c.points[i].x(), 1e-9);
            EXPECT_NEAR(e.y, c.points[i].y(), 1e-9);
        }
        // level at every sample, no overshoot: control points share the
        // neighbouring samples' heights and lie half-way between them
        for (size_t i = 1; i < c.points.size(); ++i) {
            // For the first curve, i = 1, these are elements 1 and 2, between the samples at
            // elements 0 and 3.
            const auto c1 = path.elementAt(int(i * 3 - 2));
            const auto c2 = path.elementAt(int(i * 3 - 1));
            EXPECT_NEAR(c1.y, c.points[i - 1].y(), 1e-9);
            EXPECT_NEAR(c2.y, c.points[i].y(), 1e-9);
            EXPECT_NEAR(c1.x, (c.points[i - 1].x() + c.points[i].x()) / 2, 1e-9);
            EXPECT_NEAR(c2.x, c1.x, 1e-9);
        }
    }
}

TEST(Readout, CaptionFontSwitchesAtTwenty)
{
    struct Case {
        double size;
        int label;
    };
    // The caption's limit uses the size before rounding: at 19.9 the value is already drawn at 20
    // pixels, but the caption still takes 10 and not 11.
    for (const Case& c : std::vector<Case>{{19, 10}, {19.9, 10}, {20, 11}, {28, 11}}) {
        SCOPED_TRACE(c.size);
        Readout readout(QStringLiteral("42"), QStringLiteral("CPU"), c.size);
        EXPECT_EQ(readout.labelFont().pixelSize(), c.label);
        EXPECT_EQ(readout.labelFont().weight(), QFont::Normal);
        EXPECT_EQ(readout.valueFont().pixelSize(), int(std::lround(c.size)));
        EXPECT_EQ(readout.valueFont().weight(), QFont::Medium);
    }
}

TEST(Readout, ValueOverCaptionInTheTextColours)
{
    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark);
        Readout readout(QStringLiteral("88%"), QStringLiteral("MMMM"), 22);
        WidgetEnvironment environment;
        environment.darkAppearance = dark;
        readout.setEnvironment(environment);
        // No layout sizes the widget here, so it is given its own size hint, which also tests that
        // the hint is large enough for both lines.
        readout.resize(readout.sizeHint());
        const QImage image = renderControl(readout);
        // The value's line height marks where the caption may begin; the rows above and below it
        // are searched separately.
        const int valueBottom = int(QFontMetricsF(readout.valueFont()).height());
        auto has = [&](const QColor& colour, int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (near(image.pixelColor(x, y), colour, 30) && qAlpha(image.pixel(x, y)) > 200)
                        return true;
            return false;
        };
        EXPECT_TRUE(has(WidgetStyle::primary(dark), 0, valueBottom));
        // Two rows of slack keep the lower edge of the value's line from counting as part of the
        // caption's area.
        EXPECT_FALSE(has(WidgetStyle::primary(dark), valueBottom + 2, image.height()));
        EXPECT_TRUE(has(WidgetStyle::secondary(dark), valueBottom, image.height()));
        // The hint must leave more than 10 rows under the value, otherwise the caption would be
        // cut off in a layout that follows it.
        EXPECT_GT(readout.sizeHint().height(), valueBottom + 10);
    }
}
