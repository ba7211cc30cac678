// The music tab's buttons: the music style's highlight and scale for every
// state, the curves of hover and press changes, and the hover state that a
// button forgets when it loses interactivity or leaves the screen; the press
// style's content opacity.
#include "notch/NotchMusicButton.h"

#include "support/SteppedClock.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;

namespace {

// sendEvent() delivers synchronously, so the button's reaction to the pointer has run by the time
// this returns and a test can check it on the next line.
void hover(QWidget* widget, bool inside)
{
    QEvent event(inside ? QEvent::Enter : QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// The caller owns the button, which has no parent and goes away with the pointer. It is shown here
// because a hidden button drops its hover state, so a hover sent to it later needs it on screen.
std::unique_ptr<NotchMusicButton> shownButton(NotchMusicButton::Style style)
{
    auto button = std::make_unique<NotchMusicButton>(style);
    button->setSymbol(QStringLiteral("play.fill"), 24);
    button->setFrame(QSize(40, 36));
    button->show();
    return button;
}

} // namespace

TEST(NotchMusicButtonFeedback, HighlightAndScaleForEveryState)
{
    struct Case {
        bool live;
        bool enabled;
        bool reduceMotion;
        bool hovered;
        bool pressed;
        double highlight;
        double scale;
    };
    // The highlight follows hovering alone and the scale follows pressing first. Row three,
    // hovered and pressed, gives 0.1 and 0.96, while row four, pressed without the pointer, keeps
    // 0.96 but has highlight 0.0.
    const Case cases[] = {
        {true, true, false, false, false, 0.0, 1.0},
        {true, true, false, true, false, 0.1, 1.04},
        {true, true, false, true, true, 0.1, 0.96}, // pressing wins over hovering
        {true, true, false, false, true, 0.0, 0.96},
        {true, true, true, true, false, 0.1, 1.0},  // Reduce Motion: highlight, no scale
        {true, true, true, true, true, 0.1, 1.0},
        {true, false, false, true, true, 0.0, 1.0}, // disabled: nothing
        {false, true, false, true, true, 0.0, 1.0}, // not live: nothing
    };
    for (const Case& c : cases) {
        // The arguments of makeBody() begin with pressed, while the table has it last. All five
        // are bool, so the compiler accepts them in a wrong order without a word.
        const NotchMusicButtonFeedback feedback =
            NotchMusicButtonStyle::makeBody(c.pressed, c.live, c.enabled, c.reduceMotion, c.hovered);
        SCOPED_TRACE(testing::Message() << c.live << c.enabled << c.reduceMotion << c.hovered << c.pressed);
        EXPECT_DOUBLE_EQ(feedback.highlightOpacity(), c.highlight);
        EXPECT_DOUBLE_EQ(feedback.scale(), c.scale);
        // A curve exists only when the button is interactive and motion is allowed. In the other
        // rows both animations must be nullopt, which makes a change take effect at once instead
        // of easing.
        const bool animated = c.live && c.enabled && !c.reduceMotion;
        EXPECT_EQ(feedback.hoverAnimation(), animated ? std::optional<EaseOut>(EaseOut{0.15}) : std::nullopt);
        EXPECT_EQ(feedback.pressAnimation(), animated ? std::optional<EaseOut>(EaseOut{0.1}) : std::nullopt);
    }
}

TEST(NotchMusicButton, HoverAndPressMoveTheButton)
{
    auto button = shownButton(NotchMusicButton::Style::music);
    hover(button.get(), true);
    EXPECT_TRUE(button->hovered());
    // feedback() holds the values the button is heading for and has them right after the event.
    // currentScale() and currentHighlight() are what is drawn at this moment and lag behind while
    // a change eases.
    EXPECT_DOUBLE_EQ(button->feedback().scale(), 1.04);
    // The change eases out from where the button was.
    EXPECT_LT(button->currentScale(), 1.04);
    // The comparison is exact, so the animation has to finish on the target value itself and not
    // merely close to it.
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return button->currentScale() == 1.04; }));
    EXPECT_DOUBLE_EQ(button->currentHighlight(), 0.1);

    // In Qt, setDown() changes the down state without emitting pressed(), so the test emits the
    // signal itself. The release below needs the same pair.
    button->setDown(true);
    emit button->pressed();
    EXPECT_DOUBLE_EQ(button->feedback().scale(), 0.96);
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return button->currentScale() == 0.96; }));
    button->setDown(false);
    emit button->released();
    // The pointer is still inside after the release, so the button returns to the hovered 1.04 and
    // not to 1.0.
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return button->currentScale() == 1.04; }));

    hover(button.get(), false);
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return button->currentScale() == 1.0; }));
    EXPECT_DOUBLE_EQ(button->currentHighlight(), 0.0);
}

TEST(NotchMusicButton, ReduceMotionShowsTheHighlightAtOnceAndNeverScales)
{
    auto button = shownButton(NotchMusicButton::Style::music);
    // Reduce Motion has to be on before the pointer enters, since the highlight is read right
    // after the event with no waiting.
    button->setReduceMotion(true);
    hover(button.get(), true);
    EXPECT_DOUBLE_EQ(button->currentHighlight(), 0.1);
    EXPECT_DOUBLE_EQ(button->currentScale(), 1.0);
    button->setDown(true);
    emit button->pressed();
    EXPECT_DOUBLE_EQ(button->currentScale(), 1.0);
}

TEST(NotchMusicButton, LosingInteractivityForgetsThePointer)
{
    // Each case pairs a way to lose interactivity with the step that undoes it, so one loop can
    // check both that the hover is dropped and that undoing does not bring it back.
    struct Case {
        const char* name;
        std::function<void(NotchMusicButton&)> lose;
        std::function<void(NotchMusicButton&)> regain;
    };
    const std::vector<Case> cases{
        {"disabled", [](NotchMusicButton& b) { b.setEnabled(false); }, [](NotchMusicButton& b) { b.setEnabled(true); }},
        {"not live", [](NotchMusicButton& b) { b.setLive(false); }, [](NotchMusicButton& b) { b.setLive(true); }},
        {"hidden", [](NotchMusicButton& b) { b.hide(); }, [](NotchMusicButton& b) { b.show(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = shownButton(NotchMusicButton::Style::music);
        hover(button.get(), true);
        ASSERT_TRUE(button->hovered());
        c.lose(*button);
        // These checks come straight after the loss with no waiting: hover, highlight and scale
        // must be back at rest immediately, not ease out.
        EXPECT_FALSE(button->hovered());
        EXPECT_DOUBLE_EQ(button->currentHighlight(), 0.0);
        EXPECT_DOUBLE_EQ(button->currentScale(), 1.0);
        c.regain(*button);
        // No highlight until the pointer enters again.
        EXPECT_FALSE(button->hovered());
        EXPECT_DOUBLE_EQ(button->currentHighlight(), 0.0);
        hover(button.get(), true);
        EXPECT_TRUE(button->hovered());
        // The target is checked here, because the drawn highlight has only begun to ease in after
        // the new enter event.
        EXPECT_DOUBLE_EQ(button->feedback().highlightOpacity(), 0.1);
    }
}

TEST(NotchMusicButton, PressStyleDimsAndBrightensTheContent)
{
    struct Case {
        bool live;
        bool enabled;
        bool hovered;
        bool pressed;
        double opacity;
    };
    // Losing interactivity outranks pressing: the last row is pressed but not live and gives 0.5,
    // not 0.88. Hovering alone leaves the opacity at 1.0.
    const Case cases[] = {
        {true, true, false, false, 1.0},
        {true, true, true, false, 1.0},
        {true, true, true, true, 0.88},
        {true, false, true, false, 0.5},
        {false, true, true, true, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.live << c.enabled << c.hovered << c.pressed);
        auto button = shownButton(NotchMusicButton::Style::press);
        // With Reduce Motion on, the opacity is read directly after the press, without waiting for
        // a curve to end.
        button->setReduceMotion(true);
        button->setLive(c.live);
        button->setEnabled(c.enabled);
        if (c.hovered)
            hover(button.get(), true);
        if (c.pressed) {
            button->setDown(true);
            emit button->pressed();
        }
        EXPECT_DOUBLE_EQ(button->currentOpacity(), c.opacity);
        // The press style never grows, shrinks or highlights.
        EXPECT_DOUBLE_EQ(button->currentScale(), 1.0);
        EXPECT_DOUBLE_EQ(button->currentHighlight(), 0.0);
    }
}

TEST(NotchMusicButtonPressStyle, ShrinksWhenPressedAndBrightensWhenHoveredAsDrawnNow)
{
    // The ease-out curve cubic-bezier(0, 0, 0.58, 1) half way through.
    constexpr double easeHalf = 0.684643;
    struct Case {
        const char* name;
        bool live;
        bool enabled;
        bool reduceMotion;
        bool increasedContrast;
        bool press; // else hover
        qint64 at;  // ms after the change
        double scale;
        double brightness;
    };
    // Hover eases over 120 ms and press over 100 ms. At 60 ms the brightness is 0.035 * 0.684643,
    // about 0.02396; at 50 ms the scale is 1 - 0.015 * 0.684643, about 0.98973. The press rows
    // keep the full 0.035 because the button was hovered first.
    const Case cases[] = {
        {"hover half way", true, true, false, false, false, 60, 1, 0.035 * easeHalf},
        {"hover at 0.12 s", true, true, false, false, false, 120, 1, 0.035},
        {"hover under Reduce Motion: at once", true, true, true, false, false, 0, 1, 0.035},
        {"hover under Increase Contrast: no brightness", true, true, false, true, false, 120, 1, 0},
        {"hover while disabled: nothing", true, false, false, false, false, 120, 1, 0},
        {"press half way", true, true, false, false, true, 50, 1 - 0.015 * easeHalf, 0.035},
        {"press at 0.10 s", true, true, false, false, true, 100, 0.985, 0.035},
        {"press under Reduce Motion: no shrink", true, true, true, false, true, 100, 1, 0.035},
        {"press under Increase Contrast: shrinks", true, true, false, true, true, 100, 0.985, 0},
        {"press while disabled: nothing", true, false, false, false, true, 100, 1, 0},
        {"press while not live: nothing", false, true, false, false, true, 100, 1, 0},
    };
    // The clock is created before the buttons and outlives each of them, and the cases move time
    // on with step() rather than by waiting, so half way through a curve is an exact moment.
    testsupport::SteppedClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = shownButton(NotchMusicButton::Style::press);
        button->setReduceMotion(c.reduceMotion);
        button->setIncreasedContrast(c.increasedContrast);
        button->setLive(c.live);
        button->setEnabled(c.enabled);
        hover(button.get(), true);
        // The 200 ms step is longer than the 120 ms hover curve, so the brightness has settled
        // before the press begins and only the scale is still moving at the time being checked.
        if (c.press) {
            // Fully hovered first, then pressed.
            clock.step(200);
            button->setDown(true);
            emit button->pressed();
        }
        clock.step(c.at);
        // The tolerance absorbs the rounding of easeHalf, which is given to six decimals.
        EXPECT_NEAR(button->currentScale(), c.scale, 1e-5);
        EXPECT_NEAR(button->currentBrightness(), c.brightness, 1e-5);
    }
}
