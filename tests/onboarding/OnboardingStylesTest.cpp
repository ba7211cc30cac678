// The welcome's and the guides' shared look: the onboarding action style,
// the guide colours, the guide button style with its hover, press, disabled
// and Reduce Motion states, the brightness shift it draws with, and the
// companion badge's two faces.

#include "permissions/DockGuideButtonStyle.h"
#include "permissions/DockGuideCompanion.h"
#include "widgets/kit/DockGuideStyle.h"
#include "onboarding/OnboardingActionStyle.h"
#include "onboarding/OnboardingTestSupport.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/WidgetStyle.h"

#include <QEnterEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Plain style values are asked for their colours, metrics and state-dependent numbers and compared
// with tables of expected results, while live buttons are driven by synthetic events and read back
// through their `current…` getters. The helpers here feed both kinds of test: one builds expected
// tints, one compares colours with a tolerance, one fakes the pointer entering or leaving. Values
// that must change at once are read straight after the event, and values that may animate are
// polled with `waitUntil` until they equal their end value exactly. Each test builds its own
// widgets and appearance, so no state passes between tests.
QColor alpha(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

// Compares channel by channel because float-to-QColor rounding makes exact equality too strict.
// The tolerance of 0.001 still catches a one-step difference in an 8-bit channel, which is 1/255,
// about 0.0039.
void expectColour(const QColor& actual, const QColor& expected)
{
    EXPECT_NEAR(actual.redF(), expected.redF(), 1e-3);
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 1e-3);
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 1e-3);
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), 1e-3);
}

// Sends the event straight to the widget, so the real pointer's position doesn't matter.
// `sendEvent` is synchronous: the widget has handled the event when this returns, though
// animations it started may still be running. The local centre also serves as the scene position,
// which fits the parentless buttons used here.
void hover(QWidget& widget, bool inside)
{
    if (inside) {
        const QPointF centre = QRectF(widget.rect()).center();
        QEnterEvent enter(centre, centre, widget.mapToGlobal(centre));
        QCoreApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&widget, &leave);
    }
}

} // namespace

TEST(OnboardingStylesTest, GuideColours)
{
    expectColour(DockGuideStyle::rose(), QColor::fromRgbF(1.0f, 0.57f, 0.61f));
    expectColour(DockGuideStyle::velvet(), QColor::fromRgbF(0.48f, 0.075f, 0.14f));
}

TEST(OnboardingStylesTest, ActionStyleVariants)
{
    // `fill` and `border` are opacities applied to the accent colour, not colours; `ink` is the
    // complete text colour.
    struct Case {
        bool prominent, large;
        int font;
        double padding, height, fill, border;
        QColor ink;
    };
    const QColor accent = DeskToolStyle::accent();
    const QColor quiet = QColor::fromRgbF(1, 1, 1, 0.6f);
    // The four rows show that the two flags are independent: `large` decides font, padding and
    // height, while `prominent` decides the opacities and the ink.
    const std::vector<Case> cases{
        {false, true, 13, 18, 36, 0.04, 0.08, quiet},
        {false, false, 11, 12, 30, 0.04, 0.08, quiet},
        {true, true, 13, 18, 36, 0.12, 0.2, accent},
        {true, false, 11, 12, 30, 0.12, 0.2, accent},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << "prominent " << test.prominent << " large " << test.large);
        const OnboardingActionStyle style{test.prominent, test.large};
        EXPECT_EQ(style.fontSize(), test.font);
        EXPECT_EQ(style.horizontalPadding(), test.padding);
        EXPECT_EQ(style.minimumHeight(), test.height);
        expectColour(style.foreground(), test.ink);
        expectColour(style.fill(), alpha(accent, test.fill));
        expectColour(style.border(), alpha(accent, test.border));
        EXPECT_EQ(style.opacity(false), 1.0);
        EXPECT_EQ(style.opacity(true), 0.65);
    }
}

TEST(OnboardingStylesTest, ActionButtonDimsOnlyWhilePressed)
{
    OnboardingActionButton button(QStringLiteral("Skip tour"), OnboardingActionStyle{false, true});
    button.show();
    EXPECT_EQ(button.font().pixelSize(), 13);
    EXPECT_EQ(button.font().weight(), QFont::Medium);
    EXPECT_GE(button.sizeHint().height(), 36);
    // The extra 36 is the large style's horizontal padding of 18 on both sides of the text.
    EXPECT_GE(button.sizeHint().width(), QFontMetrics(button.font()).horizontalAdvance(button.text()) + 36);
    // An unset accessible name is accepted, because Qt's accessibility for buttons then falls back
    // on the text.
    EXPECT_EQ(button.accessibleName().isEmpty() ? button.text() : button.accessibleName(),
              QStringLiteral("Skip tour"));
    EXPECT_EQ(button.currentOpacity(), 1.0);
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    // Read without waiting, so the dimming has to take effect within the press event itself and
    // not through an animation.
    EXPECT_EQ(button.currentOpacity(), 0.65);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(button.currentOpacity(), 1.0);
}

TEST(OnboardingStylesTest, GuideButtonStyleStates)
{
    const QColor rose = DockGuideStyle::rose();
    struct Case {
        const char* name;
        bool prominent, hovered, pressed, enabled, reduceMotion;
        QColor fill, border;
        double brightness, opacity, scale;
    };
    // The rows fix which state wins. Pressed beats hovered for brightness (-0.04, not 0.035),
    // disabled cancels the hover brightening but keeps the hovered border at 0.65, and Reduce
    // Motion changes only the scale, from 0.98 to 1. The quiet border is rose at zero opacity;
    // since red, green and blue are compared too, transparent black would fail.
    const std::vector<Case> cases{
        {"quiet at rest", false, false, false, true, false, alpha(Qt::white, 0.04), alpha(rose, 0), 0, 1, 1},
        {"quiet hovered", false, true, false, true, false, alpha(Qt::white, 0.09), alpha(rose, 0), 0.035, 1, 1},
        {"prominent hovered", true, true, false, true, false, DockGuideStyle::velvet(), alpha(rose, 0.65), 0.035, 1,
         1},
        {"prominent at rest", true, false, false, true, false, DockGuideStyle::velvet(), alpha(rose, 0.35), 0, 1, 1},
        {"prominent disabled hovered", true, true, false, false, false, DockGuideStyle::velvet(), alpha(rose, 0.65),
         0, 0.45, 1},
        {"pressed", true, false, true, true, false, DockGuideStyle::velvet(), alpha(rose, 0.35), -0.04, 0.88, 0.98},
        {"pressed hovered", false, true, true, true, false, alpha(Qt::white, 0.09), alpha(rose, 0), -0.04, 0.88,
         0.98},
        {"pressed under reduce motion", true, false, true, true, true, DockGuideStyle::velvet(), alpha(rose, 0.35),
         -0.04, 0.88, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const DockGuideButtonStyle style{test.prominent};
        expectColour(style.fill(test.hovered), test.fill);
        expectColour(style.border(test.hovered), test.border);
        EXPECT_DOUBLE_EQ(style.brightness(test.pressed, test.hovered, test.enabled), test.brightness);
        EXPECT_DOUBLE_EQ(style.opacity(test.pressed, test.enabled), test.opacity);
        EXPECT_DOUBLE_EQ(style.scale(test.pressed, test.reduceMotion), test.scale);
    }
    EXPECT_EQ(DockGuideButtonStyle{false}.horizontalPadding(), 9);
    EXPECT_EQ(DockGuideButtonStyle{true}.horizontalPadding(), 12);
    expectColour(DockGuideButtonStyle{true}.foreground(), QColor(Qt::white));
    expectColour(DockGuideButtonStyle{false}.foreground(), WidgetStyle::secondary(true));
}

TEST(OnboardingStylesTest, BrightnessShiftKeepsCoverage)
{
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    // For this format `setPixel` and `pixel` pass the stored value through unconverted, so the
    // numbers in this test are premultiplied channels.
    image.setPixel(0, 0, qRgba(100, 100, 100, 255));
    image.setPixel(1, 0, qRgba(60, 20, 0, 128)); // half covered, premultiplied
    // The shift is scaled by each pixel's coverage: 0.04 × 255 is about 10, taking 100 to 110, and
    // 0.04 × 128 is about 5, taking 60, 20, 0 to 65, 25, 5. An unscaled shift would brighten
    // half-covered edge pixels too much.
    DockGuideButtonStyle::applyBrightness(image, 0.04);
    EXPECT_EQ(image.pixel(0, 0), qRgba(110, 110, 110, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgba(65, 25, 5, 128));
    // A full negative shift must stop at 0 instead of wrapping round, and must leave alpha alone.
    DockGuideButtonStyle::applyBrightness(image, -1);
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 128);
    QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    // With zero coverage the scaled shift is 0.5 × 0. Any colour added here would exceed alpha,
    // which is invalid in a premultiplied image.
    DockGuideButtonStyle::applyBrightness(clear, 0.5);
    EXPECT_EQ(clear.pixel(0, 0), qRgba(0, 0, 0, 0)) << "nothing is painted where nothing was";
}

TEST(OnboardingStylesTest, GuideButtonFollowsHoverAndPress)
{
    for (bool reduceMotion : {true, false}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "motion");
        // Declared before the button, so the appearance the button is given outlives it.
        OnboardingHarness h(reduceMotion);
        DockGuideButton button(h.appearance, QStringLiteral("Connect"), DockGuideButtonStyle{true});
        button.resize(button.sizeHint());
        button.show();
        EXPECT_EQ(button.font().pixelSize(), 11);
        EXPECT_GE(button.height(), 30);

        hover(button, true);
        EXPECT_TRUE(button.hovered());
        // Exact comparison is deliberate: the wait ends only when the animation has landed on its
        // end value, so the press below starts from a settled hover.
        EXPECT_TRUE(waitUntil([&] { return button.currentBrightness() == 0.035 && button.currentHover() == 1; }));

        QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
        if (reduceMotion) {
            // At once, without a shrink.
            EXPECT_EQ(button.currentScale(), 1.0);
            // The pointer is still inside, so this also shows a live press overriding the hover
            // brightness.
            EXPECT_EQ(button.currentOpacity(), 0.88);
            EXPECT_EQ(button.currentBrightness(), -0.04);
        } else {
            EXPECT_TRUE(waitUntil([&] { return button.currentScale() == 0.98 && button.currentOpacity() == 0.88; }));
        }
        QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
        EXPECT_TRUE(waitUntil([&] { return button.currentScale() == 1 && button.currentOpacity() == 1; }));

        hover(button, false);
        EXPECT_FALSE(button.hovered());
        EXPECT_TRUE(waitUntil([&] { return button.currentBrightness() == 0 && button.currentHover() == 0; }));

        button.setEnabled(false);
        // Qt withholds mouse presses from a disabled widget but not enter events, so `hovered()`
        // still turns true.
        hover(button, true);
        EXPECT_TRUE(button.hovered());
        // Waiting for the fade to finish first gives a wrong brightening time to show before the
        // next check.
        EXPECT_TRUE(waitUntil([&] { return button.currentOpacity() == 0.45; }));
        EXPECT_EQ(button.currentBrightness(), 0) << "a disabled button does not brighten";
    }
}

TEST(OnboardingStylesTest, GuideButtonTakesClicksOnItsCapsuleOnly)
{
    MemorySystemAppearance appearance;
    DockGuideButton button(appearance, QStringLiteral("Later"));
    button.resize(80, 30);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.show();
    // On an 80 x 30 button the ends have a radius of 15 around (15, 15). The point (1, 1) lies
    // about 19.8 from that centre, so it is inside the widget's rectangle but off the capsule.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1)); // outside the rounded end
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicks, 1);
}

TEST(OnboardingStylesTest, CompanionFaces)
{
    const QString calm = DockGuideCompanion::text(false);
    const QString happy = DockGuideCompanion::text(true);
    EXPECT_EQ(calm, QStringLiteral(" [o_o] \n /|_|\\ "));
    EXPECT_EQ(happy, QStringLiteral(" [^_^] \n \\|_|/ "));
    for (const QString& face : {calm, happy}) {
        // Two lines of 7 characters plus the newline make 15; each doubled backslash in the
        // literals is one character. Equal widths keep the two faces aligned when they swap.
        EXPECT_EQ(face.size(), 15);
        const QStringList lines = face.split(QLatin1Char('\n'));
        // Asserts rather than expects, because the next checks index both lines.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].size(), 7);
        EXPECT_EQ(lines[1].size(), 7);
    }

    DockGuideCompanion badge(false);
    EXPECT_EQ(badge.size(), QSize(46, 34));
    EXPECT_TRUE(isHiddenFromAccessibility(&badge));
    EXPECT_EQ(badge.font().pixelSize(), 9);
    badge.setConnected(true);
    EXPECT_TRUE(badge.connected());
    // The two faces draw differently.
    DockGuideCompanion other(false);
    // `other` was never connected and is otherwise built the same way, so the face accounts for
    // the difference. `grab` renders a widget without it being shown.
    EXPECT_NE(badge.grab().toImage(), other.grab().toImage());
}
