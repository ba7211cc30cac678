/*
 * Tests the editor's inspector tabs, icon button, control group and value slider through their
 * public calls, synthetic input, the accessibility interface and pixels read from a drawing. The
 * controls hold callbacks that capture the test's locals by reference, so counters and values are
 * declared before the control that uses them. The slider owns no value: it reads through a getter,
 * writes through a setter, and needs refresh() when the owner changes the value behind it. Tests
 * that compare readouts set the default locale first, because separators and grouping depend on
 * it.
 */
#include "recorder/editor/kit/RecorderControlGroup.h"
#include "recorder/editor/kit/RecorderIconButton.h"
#include "recorder/editor/kit/RecorderInspectorTab.h"
#include "recorder/editor/kit/RecorderValueSlider.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/CompanionControlStyle.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "recorder/RecorderWidgetProbe.h"

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Sets the default locale for one scope.
struct ScopedLocale {
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(m_old); }
    // A default-constructed QLocale is a copy of the current default, and members are initialised
    // before the constructor's body runs. This therefore holds the earlier locale, which the
    // destructor puts back even when an assertion leaves the test early.
    QLocale m_old;
};

} // namespace

TEST(RecorderInspectorTab, CasesTitlesSymbolsAndIdentifiersInOrder)
{
    // The rows stand in the order in which the tabs must be listed. Some titles differ from their
    // enumerators: frame reads "Background" and assist reads "Intelligence".
    struct Row {
        RecorderInspectorTab tab;
        const char* title;
        const char* symbol;
        const char* identifier;
    };
    const Row rows[] = {
        {RecorderInspectorTab::frame, "Background", "sparkles", "recorder.tab.background"},
        {RecorderInspectorTab::cursor, "Cursor", "cursorarrow", "recorder.tab.cursor"},
        {RecorderInspectorTab::camera, "Camera", "camera", "recorder.tab.camera"},
        {RecorderInspectorTab::captions, "Captions", "captions.bubble", "recorder.tab.captions"},
        {RecorderInspectorTab::layers, "Layers", "square.3.layers.3d", "recorder.tab.layers"},
        {RecorderInspectorTab::assist, "Intelligence", "wand.and.stars", "recorder.tab.intelligence"},
        {RecorderInspectorTab::settings, "Settings", "gearshape", "recorder.tab.settings"},
    };
    const auto& tabs = allCases<RecorderInspectorTab>();
    // This is an assertion and not an expectation because the loop indexes rows by the number of
    // tabs, and a longer list would read past the array.
    ASSERT_EQ(tabs.size(), std::size(rows));
    for (size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(tabs[i], rows[i].tab);
        EXPECT_EQ(rawValue(rows[i].tab), QString::fromLatin1(rows[i].title));
        EXPECT_EQ(symbol(rows[i].tab), QString::fromLatin1(rows[i].symbol));
        EXPECT_EQ(accessibilityIdentifier(rows[i].tab), QString::fromLatin1(rows[i].identifier));
        // The title is also the raw value, so looking it up must lead back to the same tab.
        EXPECT_EQ(fromRawValue<RecorderInspectorTab>(QString::fromLatin1(rows[i].title)), rows[i].tab);
    }
}

TEST(RecorderInspectorTab, OnlyTheExactTitlesBuildATab)
{
    // The lookup ignores neither case nor spaces, and an enumerator's name such as "frame" or
    // "assist" is not a title.
    for (const char* raw : {"background", "BACKGROUND", "frame", "Intelligence ", "", "assist"})
        EXPECT_EQ(fromRawValue<RecorderInspectorTab>(QString::fromLatin1(raw)), std::nullopt) << raw;
    EXPECT_EQ(fromRawValue<RecorderInspectorTab>(QStringLiteral("Background")), RecorderInspectorTab::frame);
}

TEST(RecorderIconButton, TitleIsTooltipAndNameAndClickRunsTheAction)
{
    MemorySystemAppearance appearance;
    int runs = 0;
    RecorderIconButton button(appearance, QStringLiteral("Layers"), QStringLiteral("square.3.layers.3d"), false,
                              [&] { ++runs; });
    button.show();
    EXPECT_EQ(button.size(), QSize(36, 36));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Layers"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Layers"));
    EXPECT_TRUE(button.text().isEmpty()); // never drawn
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(2, 2)); // a corner of the square still clicks
    EXPECT_EQ(runs, 1);
}

TEST(RecorderIconButton, AccessibleSelectedStateFollowsSelection)
{
    MemorySystemAppearance appearance;
    int runs = 0;
    RecorderIconButton button(appearance, QStringLiteral("Captions"), QStringLiteral("captions.bubble"), true,
                              [&] { ++runs; });
    button.show();
    // The same element is kept across the change of selection below. Its state() is asked again
    // each time, so it must follow the button and not a value stored when the element was made.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Captions"));
    EXPECT_TRUE(element->state().selected);
    button.setSelected(false);
    EXPECT_FALSE(element->state().selected);
    // Pressing through the accessible element runs the action.
    ASSERT_NE(element->actionInterface(), nullptr);
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(runs, 1);
}

TEST(RecorderIconButton, BackgroundBySelectionAndHover)
{
    // The selection blue (61, 99, 240) at 0.12 over white; the light primary
    // text colour #151515 at 0.05 over white.
    struct Case {
        bool selected, hovered;
        QColor fill;
    };
    // Selected red is 255 - 0.12 * (255 - 61), about 232; green comes to 236 and blue to 253.
    // Hover is 255 - 0.05 * (255 - 21), about 243, on all three channels.
    const Case cases[] = {
        {false, false, QColor(255, 255, 255)},
        {false, true, QColor(243, 243, 243)},
        {true, false, QColor(232, 236, 253)},
        {true, true, QColor(232, 236, 253)}, // selected wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.hovered);
        MemorySystemAppearance appearance;
        RecorderIconButton button(appearance, QStringLiteral("Camera"), QString(), c.selected, {});
        button.show();
        if (c.hovered)
            pointerEnters(button);
        // Nothing waits after the hover, so the fill has to be there at the first draw. The probe
        // is near the top, midway across the 36-point square.
        const QColor pixel = drawnOver(button, Qt::white).pixelColor(18, 4);
        EXPECT_NEAR(pixel.red(), c.fill.red(), 2);
        EXPECT_NEAR(pixel.green(), c.fill.green(), 2);
        EXPECT_NEAR(pixel.blue(), c.fill.blue(), 2);
    }
}

TEST(RecorderIconButton, SymbolIsSelectionBlueWhenSelected)
{
    MemorySystemAppearance appearance;
    RecorderIconButton button(appearance, QStringLiteral("Cursor"), QStringLiteral("cursorarrow"), true, {});
    button.show();
    // The bluest pixel of the drawn symbol is the selection colour.
    const QImage image = drawnOver(button, Qt::white);
    // Blueness is measured as blue minus red. The pure selection colour scores 240 - 61 = 179,
    // while the tinted background scores only 253 - 232 = 21, so passing 120 takes a pixel of the
    // symbol itself.
    int bluest = 0;
    QColor found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.blue() - pixel.red() > bluest) {
                bluest = pixel.blue() - pixel.red();
                found = pixel;
            }
        }
    }
    EXPECT_GT(bluest, 120);
    // The wide tolerance allows for thin strokes whose best pixel is still partly blended with the
    // background.
    EXPECT_NEAR(found.red(), 61, 30);
    button.setSelected(false);
    // Once deselected, no pixel may score 10 or more. That rules out the background tint, at 21,
    // as well as a blue symbol.
    const QImage plain = drawnOver(button, Qt::white);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x)
            ASSERT_LT(plain.pixelColor(x, y).blue() - plain.pixelColor(x, y).red(), 10);
    }
}

TEST(RecorderControlGroup, TitleInCapitalsAndResetOnlyWhenGiven)
{
    MemorySystemAppearance appearance;
    RecorderControlGroup bare(appearance, QStringLiteral("Motion"), {}, new QLabel(QStringLiteral("x")));
    EXPECT_EQ(bare.titleLabel()->text(), QStringLiteral("MOTION"));
    EXPECT_EQ(bare.resetButton(), nullptr);
    // Without a reset action there must be no button at all, not merely a hidden one.
    EXPECT_TRUE(bare.findChildren<QAbstractButton*>().isEmpty());
    EXPECT_EQ(bare.titleLabel()->font().pixelSize(), 10);
    EXPECT_EQ(bare.titleLabel()->font().weight(), QFont::DemiBold);
    // 0.9 * 64 is 57.6, so the stored spacing is a neighbouring whole number of 64ths and can miss
    // 0.9 by up to one step.
    EXPECT_NEAR(bare.titleLabel()->font().letterSpacing(), 0.9, 1.0 / 64); // Qt keeps 64ths

    int resets = 0;
    auto* content = new QLabel(QStringLiteral("content"));
    RecorderControlGroup group(appearance, QStringLiteral("Camera motion"), [&] { ++resets; }, content);
    // The layout settles when the group is shown at its size, so both steps come before the click
    // and the geometry checks.
    group.resize(300, 120);
    group.show();
    EXPECT_EQ(group.titleLabel()->text(), QStringLiteral("CAMERA MOTION"));
    ASSERT_NE(group.resetButton(), nullptr);
    EXPECT_EQ(group.resetButton()->text(), QStringLiteral("Reset"));
    QTest::mouseClick(group.resetButton(), Qt::LeftButton);
    EXPECT_EQ(resets, 1);
    // Header on top, the content 12 points under it, at the leading edge.
    EXPECT_EQ(content->parentWidget(), &group);
    EXPECT_EQ(content->x(), 0);
    // The title and the button may differ in height, so the lower of the two ends the header.
    const int headerBottom = std::max(group.titleLabel()->geometry().bottom(), group.resetButton()->geometry().bottom());
    // QRect::bottom() is the last row inside the rectangle, so one more is taken off to get the
    // gap itself.
    EXPECT_EQ(content->y() - headerBottom - 1, 12);
    // The reset button sits at the right of the header.
    EXPECT_EQ(group.resetButton()->geometry().right(), group.width() - 1);
}

TEST(RecorderValueSlider, ReadoutDigitsBySuffixInTheLocale)
{
    // The value is multiplied first and then formatted: two decimals for the multiplication sign,
    // none for the other suffixes here. So 0.355 * 100 is 35.5 and reads 36%, and 0.25 px reads 0
    // px. Grouping and the decimal sign come from the locale.
    struct Case {
        const char* locale;
        double value;
        double multiplier;
        QString suffix;
        const char* text;
    };
    const QString times = QString(QChar(0x00D7));
    const Case cases[] = {
        {"en_US", 1.5, 1, times, "1.50\u00D7"},
        {"en_US", 0.355, 100, QStringLiteral("%"), "36%"},
        {"en_US", 2, 1, times, "2.00\u00D7"},
        {"en_US", 0.25, 1, QStringLiteral(" px"), "0 px"},
        {"en_US", 1234.5, 100, QStringLiteral("%"), "123,450%"},
        {"de_DE", 1.5, 1, times, "1,50\u00D7"},
        {"de_DE", 1234.5, 100, QStringLiteral("%"), "123.450%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The locale must be in force before the readout is formatted, both by the static call and
        // by the slider built below.
        ScopedLocale locale{QLocale(QString::fromLatin1(c.locale))};
        EXPECT_EQ(RecorderValueSlider::readoutText(c.value, c.multiplier, c.suffix), QString::fromUtf8(c.text));
        MemorySystemAppearance appearance;
        double value = c.value;
        // The range is in raw values, before the multiplier, so 1234.5 lies within 0 to 5000
        // although it reads 123,450%.
        RecorderValueSlider slider(appearance, QStringLiteral("Zoom"), {[&] { return value; }, [&](double v) { value = v; }},
                                   {0, 5000}, c.suffix, c.multiplier);
        EXPECT_EQ(slider.readout(), QString::fromUtf8(c.text));
    }
}

TEST(RecorderValueSlider, PositionsMapToTheRangeAndClamp)
{
    const RecorderValueSlider::Range range{1, 2};
    EXPECT_EQ(RecorderValueSlider::position(1, range), 0);
    EXPECT_EQ(RecorderValueSlider::position(2, range), 100000);
    // In doubles 1.65 - 1 falls a hair below 0.65, so the position must be rounded; cutting off
    // the fraction would give 64999.
    EXPECT_EQ(RecorderValueSlider::position(1.65, range), 65000);
    EXPECT_EQ(RecorderValueSlider::position(0.2, range), 0);
    EXPECT_EQ(RecorderValueSlider::position(7, range), 100000);
    // Comparisons with NaN are false, so an ordinary clamp can let it through; it has to end at
    // the start of the range.
    EXPECT_EQ(RecorderValueSlider::position(std::nan(""), range), 0);
    EXPECT_DOUBLE_EQ(RecorderValueSlider::value(0, range), 1);
    EXPECT_DOUBLE_EQ(RecorderValueSlider::value(100000, range), 2);
    EXPECT_DOUBLE_EQ(RecorderValueSlider::value(50000, range), 1.5);
    // The way back clamps too, so a position outside 0 to 100000 cannot yield a value outside the
    // range.
    EXPECT_DOUBLE_EQ(RecorderValueSlider::value(-5, range), 1);
    EXPECT_DOUBLE_EQ(RecorderValueSlider::value(100005, range), 2);
    // A range of no width pins the slider to its start.
    EXPECT_EQ(RecorderValueSlider::position(3, {3, 3}), 0);
}

TEST(RecorderValueSlider, MovingWritesThroughTheBindingAtOnceAndReportsTheDrag)
{
    ScopedLocale locale{QLocale(QStringLiteral("en_US"))};
    MemorySystemAppearance appearance;
    double value = 0.5;
    std::vector<double> writes;
    std::vector<bool> edits;
    RecorderValueSlider slider(
        appearance, QStringLiteral("Volume"),
        {[&] { return value; },
         [&](double v) {
             value = v;
             writes.push_back(v);
         }},
        {0, 2}, QStringLiteral("%"), 100, [&](bool on) { edits.push_back(on); });
    slider.show();
    // 0.5 is a quarter of the way from 0 to 2, hence 25000 of 100000 steps.
    EXPECT_EQ(slider.slider()->value(), 25000);
    EXPECT_EQ(slider.readout(), QStringLiteral("50%"));
    EXPECT_TRUE(writes.empty()); // showing writes nothing
    EXPECT_EQ(slider.slider()->accessibleName(), QStringLiteral("Volume"));

    // Setting the slider down and up stands for the start and end of a drag, with the two
    // setValue() calls as its moves. Each move must write at once: 50000 gives 1.0 and 75000 gives
    // 1.5.
    slider.slider()->setSliderDown(true);
    slider.slider()->setValue(50000);
    slider.slider()->setValue(75000);
    slider.slider()->setSliderDown(false);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_DOUBLE_EQ(writes[0], 1.0);
    EXPECT_DOUBLE_EQ(writes[1], 1.5);
    EXPECT_EQ(slider.readout(), QStringLiteral("150%"));
    // The edit callback brackets the whole drag with one true and one false, however many moves
    // lie between.
    EXPECT_EQ(edits, (std::vector<bool>{true, false}));

    // The owner changes the value: refresh shows it and writes nothing back.
    value = 9; // beyond the range: the slider stops at its end, the readout tells the truth
    slider.refresh();
    EXPECT_EQ(slider.slider()->value(), 100000);
    EXPECT_EQ(slider.readout(), QStringLiteral("900%"));
    // Moving the slider during a refresh must not go through the setter. Otherwise the clamped
    // end, 2, would overwrite the owner's 9.
    EXPECT_EQ(writes.size(), 2u);
}

TEST(RecorderValueSlider, DrawnOnTheInsetWell)
{
    MemorySystemAppearance appearance;
    double value = 1;
    RecorderValueSlider slider(appearance, QStringLiteral("Speed"), {[&] { return value; }, [&](double v) { value = v; }},
                               {0.25, 4}, QString(QChar(0x00D7)));
    slider.resize(240, slider.sizeHint().height());
    // Just inside the top-left rounding, left of the title: the well itself.
    EXPECT_EQ(drawnOver(slider, Qt::red).pixelColor(5, 3), QColor(0xED, 0xED, 0xEF));
    AppearanceSettings dark;
    dark.dark = true;
    // The appearance changes after the slider was built, so the next drawing must take up the dark
    // colour without a new slider.
    appearance.set(dark);
    EXPECT_EQ(drawnOver(slider, Qt::red).pixelColor(5, 3), QColor(0x0F, 0x0F, 0x11));
    // The rounded corner itself is left bare.
    EXPECT_EQ(drawnOver(slider, Qt::red).pixelColor(0, 0), QColor(Qt::red));
}
