// The segmented choice: which taps write, what is highlighted, how the one
// highlight moves (sliding, or at once under Reduce Motion and for still
// pictures), and which segment the pointer is on.
#include "settings/SettingsChoices.h"

#include "platform/SystemAppearance.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The rig offers the first three as options. The last is left out on purpose, to stand for a
// stored value that matches no segment.
enum class Fruit { apple, pear, plum, cherry };

// A control with its own appearance source and a selection kept in plain fields. Members are
// destroyed in reverse order, so the control goes before the appearance and the fields it reads.
// Its callbacks hold this rig's address, so a rig has to stay where it was constructed.
struct ChoicesRig {
    MemorySystemAppearance appearance;
    Fruit selection = Fruit::pear;
    // Keeps each write in order, so a test can tell one write from none or from a repeated one.
    QList<Fruit> writes;
    std::unique_ptr<SettingsChoices> control;

    explicit ChoicesRig(AppearanceSettings settings = {})
    {
        // Set before the control is made, so the control starts under these settings instead of
        // reacting to a change.
        appearance.set(settings);
        control.reset(makeSettingsChoices<Fruit>(
            appearance, QStringLiteral("Fruit"),
            {{Fruit::apple, QStringLiteral("Apple")}, {Fruit::pear, QStringLiteral("Pear")},
             {Fruit::plum, QStringLiteral("Plum")}},
            [this] { return selection; },
            [this](const Fruit& fruit) {
                // The write is recorded and then stored, so the getter above returns the new value
                // the next time the control asks.
                writes.append(fruit);
                selection = fruit;
            }));
        // The segments need a real size and a shown control, as tests compare their geometry and
        // render them.
        control->resize(360, control->sizeHint().height());
        control->show();
    }
};

} // namespace

TEST(SettingsChoicesTest, OnlyATapOnAnotherSegmentWritesItsValue)
{
    struct Case {
        const char* name;
        Fruit start;
        int tapped;
        QList<Fruit> writes;
    };
    // The tapped numbers are segment positions: 0 apple, 1 pear, 2 plum. In the last case nothing
    // is selected at first, so even the first segment counts as another one.
    const Case cases[] = {
        {"the selected segment writes nothing", Fruit::pear, 1, {}},
        {"another segment writes its value", Fruit::pear, 2, {Fruit::plum}},
        {"the first segment", Fruit::plum, 0, {Fruit::apple}},
        {"a selection that is no option", Fruit::cherry, 0, {Fruit::apple}},
    };
    for (const Case& c : cases) {
        ChoicesRig rig({.reduceMotion = true});
        rig.selection = c.start;
        // The selection was changed behind the control's back, so the control has to be told to
        // read it again before the tap.
        rig.control->refresh();
        rig.control->segments().at(c.tapped)->click();
        EXPECT_EQ(rig.writes, c.writes) << c.name;
        // The tapped segment ends up selected in each case, including the one that writes nothing.
        EXPECT_EQ(rig.control->selectedIndex(), std::optional<int>(c.tapped)) << c.name;
    }
}

// A screen reader chooses a segment through its accessible action, which
// toggles the button without a click: it must choose as a tap does, and a
// toggle of the selected segment must leave it selected.
TEST(SettingsChoicesTest, AnAmpersandInALabelIsNoShortcut)
{
    MemorySystemAppearance appearance;
    std::unique_ptr<SettingsChoices> control(makeSettingsChoices<Fruit>(
        appearance, QStringLiteral("Bowl"),
        {{Fruit::apple, QStringLiteral("Apples & pears")}, {Fruit::plum, QStringLiteral("Plums")}},
        [] { return Fruit::plum; }, [](const Fruit&) {}));
    // Buttons treat an ampersand in their text as the mark of a shortcut key, so this label needs
    // special handling before it reaches the button.
    QAbstractButton* both = control->segments().at(0);
    // "Apples & pears" would otherwise answer Alt+P.
    EXPECT_TRUE(both->shortcut().isEmpty());
    // The spoken name keeps the single ampersand, so whatever is done to the button's text must
    // not leak into it.
    EXPECT_EQ(both->accessibleName(), QStringLiteral("Bowl: Apples & pears"));
}

TEST(SettingsChoicesTest, TheScreenReadersToggleChoosesAsATapDoes)
{
    struct Case {
        const char* name;
        int toggled;
        QList<Fruit> writes;
        int selected;
    };
    // The rig starts on pear, position 1. Toggling plum writes once, while toggling pear must
    // neither write nor clear it.
    const Case cases[] = {
        {"another segment is chosen", 2, {Fruit::plum}, 2},
        {"the selected segment stays selected", 1, {}, 1},
    };
    for (const Case& c : cases) {
        ChoicesRig rig({.reduceMotion = true});
        rig.control->refresh();
        QAbstractButton* segment = rig.control->segments().at(c.toggled);
        // Qt owns the returned interface, so the test does not delete it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(segment);
        ASSERT_NE(accessible, nullptr) << c.name;
        QAccessibleActionInterface* actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr) << c.name;
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction())) << c.name;
        // On a checkable button this flips the checked state directly. For the segment already
        // selected that means unchecking it, which the control has to undo.
        actions->doAction(QAccessibleActionInterface::toggleAction());
        // Lets anything queued by the toggle finish before the state is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.writes, c.writes) << c.name;
        EXPECT_EQ(rig.control->selectedIndex(), std::optional<int>(c.selected)) << c.name;
        // Checks each segment, not just the chosen one, because the buttons' own checked state
        // could drift from selectedIndex().
        for (int i = 0; i < rig.control->segments().size(); ++i)
            EXPECT_EQ(rig.control->segments().at(i)->isChecked(), i == c.selected) << c.name << " segment " << i;
    }
}

TEST(SettingsChoicesTest, NoOptionSelectedDrawsNoHighlight)
{
    ChoicesRig rig;
    rig.selection = Fruit::cherry;
    // Until this call the control still reflects pear, the value it was created with.
    rig.control->refresh();
    EXPECT_FALSE(rig.control->selectedIndex());
    EXPECT_TRUE(rig.control->highlightRect().isEmpty());
    for (QAbstractButton* segment : rig.control->segments())
        EXPECT_FALSE(segment->isChecked());
}

TEST(SettingsChoicesTest, TheHighlightSlidesFromTheOldSegmentToTheNew)
{
    ChoicesRig rig;
    // Both target rectangles are read before the tap, so the highlight is compared with fixed
    // places.
    const QRectF pear = rig.control->segments().at(1)->geometry();
    const QRectF plum = rig.control->segments().at(2)->geometry();
    EXPECT_EQ(rig.control->highlightRect(), pear);
    rig.control->segments().at(2)->click();
    // One shape moves: right after the tap it still stands on the old segment.
    EXPECT_EQ(rig.control->highlightRect(), pear);
    // Polls for up to two seconds and goes on as soon as the highlight arrives, so the test does
    // not depend on the length of the animation.
    QTRY_COMPARE_WITH_TIMEOUT(rig.control->highlightRect(), plum, 2000);
}

TEST(SettingsChoicesTest, ReduceMotionAndStillPicturesMoveTheHighlightAtOnce)
{
    for (const bool snapshot : {false, true}) {
        // Exactly one of the two causes is on in each round: first Reduce Motion without a
        // snapshot, then a snapshot with motion allowed. Each has to stop the sliding by itself.
        ChoicesRig rig({.reduceMotion = !snapshot});
        rig.control->setSnapshot(snapshot);
        rig.control->segments().at(0)->click();
        // Read directly after the click with no event loop turn, so an animation that had only
        // just started would fail here.
        EXPECT_EQ(rig.control->highlightRect(), QRectF(rig.control->segments().at(0)->geometry()))
            << (snapshot ? "still picture" : "reduce motion");
    }
}

TEST(SettingsChoicesTest, HoverEndsOnTheSegmentEnteredLast)
{
    ChoicesRig rig;
    QAbstractButton* apple = rig.control->segments().at(0);
    QAbstractButton* pear = rig.control->segments().at(1);
    // The events are sent by hand, which fixes their order; a real pointer could deliver them
    // either way round.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // Entering the next segment before leaving the first.
    QApplication::sendEvent(apple, &enter);
    QApplication::sendEvent(pear, &enter);
    QApplication::sendEvent(apple, &leave);
    // The late leave comes from apple while pear is hovered. A leave may clear the hover only for
    // the segment that holds it, or the highlight would vanish under the pointer.
    EXPECT_EQ(rig.control->hoveredIndex(), std::optional<int>(1));
    // Leaving first, then entering.
    QApplication::sendEvent(pear, &leave);
    QApplication::sendEvent(apple, &enter);
    EXPECT_EQ(rig.control->hoveredIndex(), std::optional<int>(0));
    QApplication::sendEvent(apple, &leave);
    EXPECT_FALSE(rig.control->hoveredIndex());
}

TEST(SettingsChoicesTest, SegmentsNameTheSettingAndMarkTheSelection)
{
    ChoicesRig rig;
    // The name carries the setting as well as the option, since a segment is read out without the
    // title around it.
    EXPECT_EQ(rig.control->segments().at(2)->accessibleName(), QStringLiteral("Fruit: Plum"));
    EXPECT_TRUE(rig.control->segments().at(1)->isChecked());
    EXPECT_EQ(rig.control->segments().at(1)->accessibleDescription(), QStringLiteral("Selected"));
    EXPECT_TRUE(rig.control->segments().at(2)->accessibleDescription().isEmpty());
}

TEST(SettingsChoicesTest, TheHoverFillFadesUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        ChoicesRig rig({.reduceMotion = reduced});
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QAbstractButton* plum = rig.control->segments().at(2);
        QApplication::sendEvent(plum, &enter);
        // The index is set at once in both modes; only the opacity depends on the motion setting.
        EXPECT_EQ(rig.control->hoverFillIndex(), std::optional<int>(2));
        if (reduced) {
            EXPECT_DOUBLE_EQ(rig.control->hoverFillOpacity(), 1) << "shown at once";
            QApplication::sendEvent(plum, &leave);
            EXPECT_DOUBLE_EQ(rig.control->hoverFillOpacity(), 0) << "removed at once";
        } else {
            // Read straight after the enter event, so a fill that jumped to full strength would be
            // caught before the wait below.
            EXPECT_LT(rig.control->hoverFillOpacity(), 1) << "fades in";
            QTRY_COMPARE_WITH_TIMEOUT(rig.control->hoverFillOpacity(), 1.0, 2000);
            QApplication::sendEvent(plum, &leave);
            QTRY_COMPARE_WITH_TIMEOUT(rig.control->hoverFillOpacity(), 0.0, 2000);
        }
    }
}

namespace {

// The control drawn over black, as the settings window shows it.
QImage drawn(SettingsChoices& control)
{
    QImage image(control.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // Only the children flag is passed, so the widget's own background is left out and the black
    // stays visible behind translucent parts.
    control.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The largest channel value the highlight's outline reaches on the selected
// segment's top edge.
int outlineStrength(SettingsChoices& control)
{
    const QImage image = drawn(control);
    // Position 1 is pear, the rig's default, so this works only while the selection is unchanged.
    const QRect segment = control.segments().at(1)->geometry();
    int strongest = 0;
    // Takes the brightest green value, 0 to 255, over two pixel rows. Ten pixels are skipped at
    // each end: a segment spanning x 120 to 239 is sampled from 130 to 228.
    for (int y = segment.top(); y <= segment.top() + 1; ++y)
        for (int x = segment.left() + 10; x < segment.right() - 10; ++x)
            strongest = std::max(strongest, qGreen(image.pixel(x, y)));
    return strongest;
}

} // namespace

TEST(SettingsChoicesTest, IncreasedContrastStrengthensTheHighlightsOutline)
{
    // Reduced motion in both rigs keeps any animation out of the picture, so the contrast setting
    // is the only difference between them.
    ChoicesRig standard({.reduceMotion = true});
    ChoicesRig increased({.reduceMotion = true, .increaseContrast = true});
    // The margin of 40 levels out of 255 asks for a visible difference, not a rounding effect.
    EXPECT_GT(outlineStrength(*increased.control), outlineStrength(*standard.control) + 40);
}

TEST(SettingsChoicesTest, ADisabledControlShowsNoHoverFill)
{
    // With reduced motion a hover fill appears at once, so a single drawing after the event is
    // enough to see it or to rule it out.
    ChoicesRig rig({.reduceMotion = true});
    rig.control->setEnabled(false);
    const QImage before = drawn(*rig.control);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rig.control->segments().at(2), &enter);
    EXPECT_EQ(drawn(*rig.control), before);
    // Ends the hover before the control is enabled, so the next reference picture is taken without
    // one.
    QApplication::sendEvent(rig.control->segments().at(2), &leave);
    rig.control->setEnabled(true);
    // A new reference is needed because an enabled control may look different from a disabled one.
    // The final comparison then shows that a hover does change the picture, which gives the
    // earlier equality its meaning.
    const QImage enabled = drawn(*rig.control);
    QApplication::sendEvent(rig.control->segments().at(2), &enter);
    EXPECT_NE(drawn(*rig.control), enabled) << "enabled, the hover shows";
}
