// The widget row of the settings window: its rules, what the header and the
// sizing section show, and what each control writes.
#include "widgets/WidgetSettingsRow.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/WidgetKind.h"
#include "widgets/kit/SettingsToggle.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;
using namespace pierlane::testsupport;
namespace rules = pierlane::WidgetSettingsRowRules;

namespace {

// Widgets of one kind still have ids of their own, and the tests tell them apart by id alone.
QList<DockWidget> makeWidgets(int count, WidgetKind kind = WidgetKind::clock)
{
    QList<DockWidget> widgets;
    for (int index = 0; index < count; ++index)
        widgets.append(DockWidget::create(kind));
    return widgets;
}

// A list and not a set, because the order of the widgets is what the move buttons change.
QList<QUuid> ids(const QList<DockWidget>& widgets)
{
    QList<QUuid> result;
    for (const DockWidget& widget : widgets)
        result.append(widget.id);
    return result;
}

// Puts real rows on a real store inside a shown window. A row reads its widget through a getter
// and writes it back through a setter that also logs the value, so a test can compare what was
// written with what is stored. Rows are held by the test body and are destroyed before the window
// and the store they refer to.
class WidgetSettingsRowTest : public DockStoreFixture {
protected:
    // Rows hold on to this store, so it has to outlive them.
    std::unique_ptr<DockStore> store;
    // Every value written through the binding, in order.
    QList<DockWidget> writes;
    // The window the rows live in, as on the settings page.
    QWidget window;

    void SetUp() override
    {
        store = makeStore();
        auto* list = new QVBoxLayout(&window);
        // Keeps the layout from imposing its own minimum size on the window, so the size set below
        // stays whatever the rows ask for.
        list->setSizeConstraint(QLayout::SetNoConstraint);
        // The stretch takes up the spare height, so rows inserted ahead of it are not pulled
        // taller than they ask to be.
        list->addStretch(1);
        window.resize(420, 900);
        // A child counts as visible only if all its ancestors are shown, and several tests check
        // visibility.
        window.show();
    }

    // Asked afresh on each call, so it follows the store if another profile becomes active.
    DockContentTarget live() const { return store->activeContentTarget(); }

    void setWidgets(const DockContentTarget& target, const QList<DockWidget>& widgets)
    {
        store->updateContent(target, [&](DockConfiguration& configuration) { configuration.widgets = widgets; });
        // Confirms that the store kept the widgets and their order before a test relies on them. A
        // fatal assertion leaves only this helper, not the test that called it.
        ASSERT_EQ(ids(store->contentConfiguration(target)->widgets), ids(widgets));
    }

    // A target without a configuration gives an empty list, the same as a configuration without
    // widgets.
    QList<DockWidget> widgetsOf(const DockContentTarget& target) const
    {
        const auto configuration = store->contentConfiguration(target);
        return configuration ? configuration->widgets : QList<DockWidget>{};
    }

    // Empty when the target has no such widget, which lets the row's getter fall back to its own
    // copy.
    std::optional<DockWidget> stored(const DockContentTarget& target, const QUuid& id) const
    {
        for (const DockWidget& widget : widgetsOf(target)) {
            if (widget.id == id)
                return widget;
        }
        return std::nullopt;
    }

    // A row bound the way the settings page binds it: reads the widget with
    // the id from the target's configuration (the captured copy once it is
    // gone) and writes it back in place.
    std::unique_ptr<WidgetSettingsRow> makeRow(const DockWidget& widget, std::optional<DockContentTarget> target,
                                               bool reduceMotion = true)
    {
        // The binding fixes its target when the row is made. The row itself receives the optional
        // unchanged, so its own handling of an absent target is tested as well.
        const DockContentTarget bound = target.value_or(live());
        // The widget is captured by value, so the getter still has something to return after the
        // row's remove button has taken the widget out of the store.
        auto getter = [this, bound, widget] { return stored(bound, widget.id).value_or(widget); };
        // Logs the value first, then replaces the whole widget with the same id where it stands,
        // so the order is kept. If no id matches, no widget changes.
        auto setter = [this, bound](const DockWidget& value) {
            writes.append(value);
            store->updateContent(bound, [&](DockConfiguration& configuration) {
                for (DockWidget& each : configuration.widgets) {
                    if (each.id == value.id)
                        each = value;
                }
            });
        };
        auto row = std::make_unique<WidgetSettingsRow>(*store, store->appearance(), getter, setter, target, &window);
        // Reduce Motion is on unless a test asks otherwise, so a click on the expand button has
        // its full effect at once and needs no waiting.
        row->setReduceMotion(reduceMotion);
        // Index 0 puts the newest row on top, ahead of the stretch. The unique pointer deletes the
        // row, which also takes it out of its parent and the layout.
        static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, row.get());
        row->show();
        return row;
    }

    template <typename T>
    static T* part(const WidgetSettingsRow& row, const char* name)
    {
        // Searches all descendants by object name and type. Asking for a base class such as
        // QAbstractButton finds any button with that name.
        T* found = row.findChild<T*>(QString::fromLatin1(name));
        // A fatal assertion cannot be used in a function that returns a value, so a missing part
        // is reported here under its name.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QString text(const WidgetSettingsRow& row, const char* name) { return part<QLabel>(row, name)->text(); }

    // Sends a real mouse press and release, so a disabled button does not react, as it would not
    // for a user.
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Expects a collapsed row, because the button toggles: on an expanded row the click would
    // close it and the assertion would fail.
    static void expand(WidgetSettingsRow& row)
    {
        click(part<QAbstractButton>(row, "expandButton"));
        ASSERT_TRUE(row.expanded());
    }

    // Another profile than the active one.
    DockContentTarget otherProfile() const
    {
        // Skips the active profile, since editing that one would change the live dock, which these
        // tests need to keep apart.
        for (const SavedPreset& preset : store->presets()) {
            if (preset.id != store->activePresetID())
                return DockContentTarget::preset(preset.id);
        }
        ADD_FAILURE() << "the starter profiles give more than one";
        return DockContentTarget::unsaved();
    }
};

} // namespace

// ---- Rules ----

TEST(WidgetSettingsRowRules, MoveEnablementFollowsThePlaceInTheList)
{
    const QList<DockWidget> five = makeWidgets(5);
    const QList<DockWidget> one = makeWidgets(1);
    struct Case {
        const char* name;
        QList<DockWidget> list;
        // Given apart from the list, so a row can name a widget that the list does not hold.
        QUuid id;
        rules::MoveEnablement expected;
    };
    // Only a known place at an end of the list turns a button off. An id that is not found leaves
    // both on, as the last two rows show.
    const std::vector<Case> cases{
        {"first", five, five[0].id, {false, true}},
        {"middle", five, five[2].id, {true, true}},
        {"last", five, five[4].id, {true, false}},
        {"only", one, one[0].id, {false, false}},
        {"empty list", {}, five[0].id, {true, true}},
        {"not in the list", five, one[0].id, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules::moveEnablement(c.list, c.id), c.expected);
    }
}

TEST(WidgetSettingsRowRules, NumbersShowTheirWholePart)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Fractions of a point are cut off, not rounded: 152.9 shows as 152. Infinity and not a number
    // have no integer value, so they need a rule of their own and show as 0.
    const std::vector<std::pair<double, QString>> widths{
        {152, "152 pt"}, {152.9, "152 pt"}, {80, "80 pt"}, {nan, "0 pt"}, {inf, "0 pt"}};
    for (const auto& [width, expected] : widths)
        EXPECT_EQ(rules::widthText(width), expected) << width;
    // The percentage is cut off too: 0.655 is 65.5 percent and shows 65%. A height just short of
    // full, 0.999, shows 99%, so 100% is kept for the full height.
    const std::vector<std::pair<double, QString>> heights{
        {0.655, "65%"}, {0.65, "65%"}, {1.0, "100%"}, {0.999, "99%"}, {nan, "0%"}};
    for (const auto& [fraction, expected] : heights)
        EXPECT_EQ(rules::heightText(fraction), expected) << fraction;
}

TEST(WidgetSettingsRowRules, ExpandAnimationAndLabel)
{
    struct Case {
        bool expandedNow;
        bool reduceMotion;
        std::optional<Spring> expected;
    };
    // The spring depends on the expanded state, 0.28 for false and 0.22 for true. Reduce Motion
    // overrides both and gives no animation.
    const std::vector<Case> cases{
        {false, false, Spring{0.28, 1.0}},
        {true, false, Spring{0.22, 1.0}},
        {false, true, std::nullopt},
        {true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "expanded " << c.expandedNow << " reduce " << c.reduceMotion);
        EXPECT_EQ(rules::expandAnimation(c.expandedNow, c.reduceMotion), c.expected);
    }
    // The label names what a click will do, not the state the row is in.
    EXPECT_EQ(rules::expandLabel(false, "Weather"), "Expand Weather");
    EXPECT_EQ(rules::expandLabel(true, "Weather"), "Collapse Weather");
}

TEST(WidgetSettingsRowRules, EffectiveTargetAndHeightScale)
{
    const DockContentTarget profile = DockContentTarget::preset(QUuid::createUuid());
    const DockContentTarget active = DockContentTarget::preset(QUuid::createUuid());
    // An explicit target wins over the active one, which is used only when no target is given.
    EXPECT_EQ(rules::effectiveTarget(profile, active), profile);
    EXPECT_EQ(rules::effectiveTarget(std::nullopt, active), active);
    EXPECT_EQ(rules::effectiveTarget(std::nullopt, DockContentTarget::unsaved()), DockContentTarget::unsaved());

    // The slider counts in thousandths of the fraction, as it holds only integers. Fractions are
    // first held to 0.65 to 1, so 0.2 lands where 0.65 does and 1.5 where 1.0 does.
    EXPECT_EQ(rules::heightSliderValue(0.655), 655);
    EXPECT_EQ(rules::heightSliderValue(0.2), rules::heightSliderValue(0.65));
    EXPECT_EQ(rules::heightSliderValue(1.5), rules::heightSliderValue(1.0));
    // A round trip through the slider, 0.8 to 800 and back, must not shift the stored height.
    EXPECT_DOUBLE_EQ(rules::heightFraction(rules::heightSliderValue(0.8)), 0.8);
}

// ---- The row on a store ----

TEST_F(WidgetSettingsRowTest, MoveButtonsFollowTheTargetsList)
{
    const QList<DockWidget> five = makeWidgets(5);
    setWidgets(live(), five);
    const DockContentTarget other = otherProfile();
    const QList<DockWidget> one = makeWidgets(1);
    setWidgets(other, one);
    // A freshly made id belongs to no stored profile, which the next line confirms before the last
    // case depends on it.
    const DockContentTarget missing = DockContentTarget::preset(QUuid::createUuid());
    ASSERT_FALSE(store->contentConfiguration(missing));

    struct Case {
        const char* name;
        DockWidget widget;
        std::optional<DockContentTarget> target;
        bool earlier;
        bool later;
    };
    // The other profile holds only one[0], so five[4] is not found there and both buttons stay on.
    // Against the live list, where it is last, moving later would be off.
    const std::vector<Case> cases{
        {"first", five[0], std::nullopt, false, true},
        {"middle", five[2], std::nullopt, true, true},
        {"last", five[4], live(), true, false},
        {"only widget of another profile", one[0], other, false, false},
        // The same widget seen through the live list is the first of five.
        {"the target decides the list", five[4], other, true, true},
        {"missing configuration", five[0], missing, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row lasts for one pass of the loop, so each case starts with a new one.
        const auto row = makeRow(c.widget, c.target);
        EXPECT_EQ(part<QToolButton>(*row, "moveEarlier")->isEnabled(), c.earlier);
        EXPECT_EQ(part<QToolButton>(*row, "moveLater")->isEnabled(), c.later);
        // Removal does not depend on the widget's place and stays on even without a configuration.
        EXPECT_EQ(part<QToolButton>(*row, "removeWidget")->isEnabled(), true);
    }
}

TEST_F(WidgetSettingsRowTest, MoveLaterSwapsWithTheNextAndKeepsTheRowExpanded)
{
    const QList<DockWidget> five = makeWidgets(5);
    setWidgets(live(), five);
    // The widget starts at index 2. One step later swaps it with index 3, giving the order 0, 1,
    // 3, 2, 4.
    const auto row = makeRow(five[2], std::nullopt);
    expand(*row);

    click(part<QToolButton>(*row, "moveLater"));
    EXPECT_EQ(ids(widgetsOf(live())), (QList<QUuid>{five[0].id, five[1].id, five[3].id, five[2].id, five[4].id}));
    // The same row object must survive the reordering with its section still open, so that a user
    // can click again.
    EXPECT_TRUE(row->expanded());
    EXPECT_TRUE(part<QWidget>(*row, "sizingSection")->isVisible());

    // Now fourth of five; once more makes it the last, which turns "Move later" off.
    click(part<QToolButton>(*row, "moveLater"));
    EXPECT_EQ(ids(widgetsOf(live())).last(), five[2].id);
    EXPECT_FALSE(part<QToolButton>(*row, "moveLater")->isEnabled());
    EXPECT_TRUE(part<QToolButton>(*row, "moveEarlier")->isEnabled());

    // One step back from the end restores the order reached after the first move.
    click(part<QToolButton>(*row, "moveEarlier"));
    EXPECT_EQ(ids(widgetsOf(live())), (QList<QUuid>{five[0].id, five[1].id, five[3].id, five[2].id, five[4].id}));
    EXPECT_TRUE(writes.isEmpty()) << "moves go through the store, not the binding";
}

TEST_F(WidgetSettingsRowTest, EditsOfAnotherProfileLeaveTheLiveDockAlone)
{
    // The same widget (same id) sits in the live dock and in another profile.
    const QList<DockWidget> widgets = makeWidgets(3);
    // With the same ids in both places, an edit that looked widgets up by id alone, without the
    // target, could reach the wrong dock.
    setWidgets(live(), widgets);
    const DockContentTarget other = otherProfile();
    setWidgets(other, widgets);
    // Taken after the live widgets are set, so any later difference comes from the row's edits.
    const DockConfiguration liveBefore = store->configuration();

    const auto row = makeRow(widgets[1], other);
    click(part<QToolButton>(*row, "moveEarlier"));
    EXPECT_EQ(ids(widgetsOf(other)), (QList<QUuid>{widgets[1].id, widgets[0].id, widgets[2].id}));
    EXPECT_EQ(store->configuration(), liveBefore);
    // The widget went from index 1 to 0 just before, so moving later brings back the original
    // order.
    click(part<QToolButton>(*row, "moveLater"));
    EXPECT_EQ(ids(widgetsOf(other)), ids(widgets));
    EXPECT_EQ(store->configuration(), liveBefore);

    click(part<QToolButton>(*row, "removeWidget"));

    // The row is still alive here although its widget has left the profile, and its getter now
    // returns the captured copy.
    EXPECT_EQ(ids(widgetsOf(other)), (QList<QUuid>{widgets[0].id, widgets[2].id}));
    EXPECT_EQ(store->configuration(), liveBefore);

    // Without a target the row edits the live dock.
    const auto liveRow = makeRow(widgets[0], std::nullopt);
    click(part<QToolButton>(*liveRow, "removeWidget"));
    // Removing widgets[0] through a row without a target must shorten the live list, where the
    // earlier edits had no effect.
    EXPECT_EQ(ids(widgetsOf(live())), (QList<QUuid>{widgets[1].id, widgets[2].id}));
}

TEST_F(WidgetSettingsRowTest, HeaderAndLinesShowTheWidgetsNumbers)
{
    DockWidget widget = DockWidget::create(WidgetKind::weather);
    widget.width = 152;
    widget.heightFraction = 0.655;
    setWidgets(live(), {widget});
    // Makes sure that the store took 152 and 0.655 unchanged, as otherwise the texts below would
    // be checked against the wrong numbers.
    ASSERT_EQ(stored(live(), widget.id)->width, 152);
    ASSERT_DOUBLE_EQ(stored(live(), widget.id)->heightFraction, 0.655);

    const auto row = makeRow(widget, std::nullopt);
    expand(*row);
    EXPECT_EQ(text(*row, "headerTitle"), "Weather");
    EXPECT_EQ(text(*row, "headerWidth"), "152 pt");
    EXPECT_EQ(text(*row, "widthValue"), "152 pt");
    EXPECT_EQ(text(*row, "heightValue"), "65%");
    EXPECT_EQ(part<QSlider>(*row, "widthSlider")->value(), 152);
    // The label cuts 65.5 down to 65%, but the slider keeps the finer value in thousandths.
    EXPECT_EQ(part<QSlider>(*row, "heightSlider")->value(), 655);

    // The height slider and the compact switch write one value each.
    part<QSlider>(*row, "heightSlider")->setValue(800);
    click(part<SettingsToggle>(*row, "compactInformation"));
    // Fatal, because the entries are read by index right below. A control that wrote twice would
    // fail here as well.
    ASSERT_EQ(writes.size(), 2);
    // Slider value 800 is divided by 1000 before it is written.
    EXPECT_DOUBLE_EQ(writes[0].heightFraction, 0.8);
    EXPECT_TRUE(writes[1].compact);
    EXPECT_DOUBLE_EQ(stored(live(), widget.id)->heightFraction, 0.8);
    EXPECT_TRUE(stored(live(), widget.id)->compact);
    // The test asks for no refresh: the row has to follow the change in the store by itself.
    EXPECT_EQ(text(*row, "heightValue"), "80%");
    EXPECT_TRUE(part<SettingsToggle>(*row, "compactInformation")->isChecked());
    EXPECT_EQ(text(*row, "headerWidth"), "152 pt") << "other fields stay as they were";
}

TEST_F(WidgetSettingsRowTest, WidthSliderKeepsTheWidthAndTheDefaultLinkReleasesIt)
{
    const DockWidget widget = DockWidget::create(WidgetKind::clock);
    // The test needs a widget on which the setting was not made yet, to tell absent from a stored
    // false.
    ASSERT_FALSE(widget.preserveWidth.has_value());
    setWidgets(live(), {widget});
    const auto row = makeRow(widget, std::nullopt);
    expand(*row);
    auto* keep = part<SettingsToggle>(*row, "keepWidth");
    EXPECT_FALSE(keep->isChecked()) << "absent reads as off";

    part<QSlider>(*row, "widthSlider")->setValue(150);
    // One slider move gives two writes in a fixed order: the width, then the flag that keeps it.
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].width, 150);
    EXPECT_FALSE(writes[0].preserveWidth.has_value()) << "first the width alone";
    EXPECT_EQ(writes[1].preserveWidth, std::optional<bool>(true));
    // The setter replaces the whole widget, so the second write must already carry the new width,
    // or it would put the old one back.
    EXPECT_EQ(stored(live(), widget.id)->width, 150);
    EXPECT_TRUE(keep->isChecked());
    EXPECT_EQ(text(*row, "headerWidth"), "150 pt");

    // Empties the log so that indexes 0 and 1 below refer to the writes of the link alone.
    writes.clear();
    click(part<QPushButton>(*row, "useDefaultWidth"));
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].width, defaultWidth(WidgetKind::clock));
    EXPECT_EQ(writes[1].preserveWidth, std::optional<bool>(false));
    const DockWidget after = *stored(live(), widget.id);
    EXPECT_EQ(after.width, defaultWidth(WidgetKind::clock));
    EXPECT_EQ(after.preserveWidth, std::optional<bool>(false)) << "stored as false, not absent";
    EXPECT_FALSE(keep->isChecked());

    // The switch itself stores true and false.
    click(keep);
    // The link left the flag at false, so the first click turns it on and the second turns it off
    // again.
    EXPECT_EQ(stored(live(), widget.id)->preserveWidth, std::optional<bool>(true));
    click(keep);
    EXPECT_EQ(stored(live(), widget.id)->preserveWidth, std::optional<bool>(false));
}

TEST_F(WidgetSettingsRowTest, SlidersStopAtTheirBoundsInTheirSteps)
{
    struct Case {
        WidgetKind kind;
        double lower;
        double upper;
    };
    // Clock & date is the kind with bounds 80 to 180.
    ASSERT_EQ(bounds(WidgetKind::clock), (WidthBounds{80, 180}));
    const std::vector<Case> cases{{WidgetKind::clock, 80, 180},
                                  {WidgetKind::weather, bounds(WidgetKind::weather).lower,
                                   bounds(WidgetKind::weather).upper},
                                  {WidgetKind::photo, bounds(WidgetKind::photo).lower, bounds(WidgetKind::photo).upper}};
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        const DockWidget widget = DockWidget::create(c.kind);
        // Replaces the whole list, so each pass has a single widget in the live dock.
        setWidgets(live(), {widget});
        const auto row = makeRow(widget, std::nullopt);
        auto* width = part<QSlider>(*row, "widthSlider");
        EXPECT_EQ(width->minimum(), c.lower);
        EXPECT_EQ(width->maximum(), c.upper);
        EXPECT_EQ(width->singleStep(), 1);
        // QSlider limits a value to its range before it reports a change: for the clock 180 + 20 =
        // 200 becomes 180, and that is what gets stored.
        width->setValue(static_cast<int>(c.upper) + 20);
        EXPECT_EQ(stored(live(), widget.id)->width, c.upper);
        width->setValue(static_cast<int>(c.lower) - 20);
        EXPECT_EQ(stored(live(), widget.id)->width, c.lower);
        // Starts from the lower bound set just before, so one step takes the clock from 80 to 81.
        width->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(stored(live(), widget.id)->width, c.lower + 1) << "whole points";

        auto* height = part<QSlider>(*row, "heightSlider");
        // Overshoots in both directions, and the stored fraction must stop at 0.65 and at 1.0.
        height->setValue(height->minimum() - 50);
        EXPECT_DOUBLE_EQ(stored(live(), widget.id)->heightFraction, 0.65);
        height->setValue(height->maximum() + 50);
        EXPECT_DOUBLE_EQ(stored(live(), widget.id)->heightFraction, 1.0);
        EXPECT_EQ(text(*row, "heightValue"), "100%");
    }
}

TEST_F(WidgetSettingsRowTest, PhotoLineShowsTheNameOnOneLineAndWaitsForImports)
{
    DockWidget photo = DockWidget::create(WidgetKind::photo);
    const DockWidget clock = DockWidget::create(WidgetKind::clock);
    setWidgets(live(), {photo, clock});

    const auto clockRow = makeRow(clock, std::nullopt);
    // The label exists in rows of every kind, only its line is hidden. The check reads the line's
    // own hidden flag, because in a collapsed row it would be invisible anyway.
    EXPECT_TRUE(part<QLabel>(*clockRow, "photoName")->parentWidget()->isHidden()) << "photo widgets only";

    const auto row = makeRow(photo, std::nullopt);
    expand(*row);
    auto* name = part<QLabel>(*row, "photoName");
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), "No photo selected");
    // Measured with the short text, as the base for the comparison after the long name is set.
    const int narrow = row->minimumSizeHint().width();

    // Changes the photo through the store and not through the row's binding, so the label can
    // update only if the row follows the store.
    store->updateWidget(photo.id, live(), [](DockWidget& widget) {
        widget.photoAssetID = QUuid::createUuid();
        widget.photoName = QStringLiteral("A very long photo name from the summer holiday at the seaside.jpeg")
                               .repeated(4);
    });
    EXPECT_TRUE(name->text().startsWith("A very long photo name"));
    EXPECT_FALSE(name->wordWrap());
    EXPECT_EQ(row->minimumSizeHint().width(), narrow) << "a long name does not widen the row";
    // Two lines need twice the font height, so the limit is one pixel less: with a font height of
    // 16 the label may be at most 31.
    EXPECT_LE(name->height(), name->fontMetrics().height() * 2 - 1) << "one line";

    // Any import under way, for any widget, disables every chooser.
    auto* choose = part<QPushButton>(*row, "choosePhoto");
    EXPECT_EQ(choose->text(), QStringLiteral("Choose photo\u2026"));
    EXPECT_TRUE(choose->isEnabled());
    // The id belongs to neither widget here, which shows that the button reacts to any entry in
    // the set and not to its own photo.
    store->setPhotoImporting({QUuid::createUuid()});
    EXPECT_FALSE(choose->isEnabled());
    store->setPhotoImporting({});
    EXPECT_TRUE(choose->isEnabled());
}

TEST_F(WidgetSettingsRowTest, ExpandingFollowsReduceMotion)
{
    const DockWidget widget = DockWidget::create(WidgetKind::weather);
    setWidgets(live(), {widget});

    // Reduce Motion: each toggle lands at once.
    const auto still = makeRow(widget, std::nullopt, true);
    auto* section = part<QWidget>(*still, "sizingSection");
    EXPECT_FALSE(section->isVisible()) << "a new row starts collapsed";
    click(part<QAbstractButton>(*still, "expandButton"));
    EXPECT_TRUE(still->expanded());
    EXPECT_FALSE(still->isAnimating());
    // Progress runs from 0 for collapsed to 1 for fully open.
    EXPECT_EQ(still->expansionProgress(), 1);
    EXPECT_TRUE(section->isVisible());
    const int expandedHeight = still->sizeHint().height();
    // The margin of 100 shows that the open section adds to the size hint and does not just become
    // visible.
    EXPECT_GT(expandedHeight, rules::headerHeight + 100);
    click(part<QAbstractButton>(*still, "expandButton"));
    EXPECT_FALSE(still->expanded());
    EXPECT_FALSE(still->isAnimating());
    EXPECT_EQ(still->expansionProgress(), 0);
    EXPECT_FALSE(section->isVisible());
    // A collapsed row asks for exactly the header's height, so the hidden section leaves no gap
    // between rows.
    EXPECT_EQ(still->sizeHint().height(), rules::headerHeight);

    // Otherwise the section springs open and closed.
    const auto moving = makeRow(widget, std::nullopt, false);
    click(part<QAbstractButton>(*moving, "expandButton"));
    EXPECT_TRUE(moving->expanded());
    // The expanded state changes with the click itself, while the progress is still below 1 and
    // catches up over time.
    EXPECT_TRUE(moving->isAnimating());
    EXPECT_LT(moving->expansionProgress(), 1);
    // Fatal on a timeout, because the checks that follow hold only once the spring has come to
    // rest.
    ASSERT_TRUE(waitUntil([&] { return !moving->isAnimating(); }));
    EXPECT_EQ(moving->expansionProgress(), 1);
    click(part<QAbstractButton>(*moving, "expandButton"));
    EXPECT_TRUE(moving->isAnimating());
    ASSERT_TRUE(waitUntil([&] { return !moving->isAnimating(); }));
    // After closing, the progress must land exactly on 0 and the section must be hidden, not just
    // squeezed to no height.
    EXPECT_EQ(moving->expansionProgress(), 0);
    EXPECT_FALSE(part<QWidget>(*moving, "sizingSection")->isVisible());
}

TEST_F(WidgetSettingsRowTest, AccessibilityLabelsAndTooltips)
{
    const DockWidget widget = DockWidget::create(WidgetKind::weather);
    // The expected names below spell out this title, so a renamed widget kind stops the test here.
    ASSERT_EQ(title(WidgetKind::weather), "Weather");
    setWidgets(live(), {widget});
    const auto row = makeRow(widget, std::nullopt);
    // The local name hides the fixture's helper of the same name, so this test clicks the button
    // directly.
    auto* expand = part<QAbstractButton>(*row, "expandButton");
    EXPECT_EQ(expand->accessibleName(), "Expand Weather");
    click(expand);
    // The accessible name must change with each click, as it describes the next action to a screen
    // reader.
    EXPECT_EQ(expand->accessibleName(), "Collapse Weather");
    click(expand);
    EXPECT_EQ(expand->accessibleName(), "Expand Weather");

    EXPECT_EQ(part<QToolButton>(*row, "moveEarlier")->toolTip(), "Move earlier");
    EXPECT_EQ(part<QToolButton>(*row, "moveLater")->toolTip(), "Move later");
    EXPECT_EQ(part<QToolButton>(*row, "removeWidget")->toolTip(), "Remove widget");
    // The button's parent is the header, whose real height must match the constant that the
    // collapsed size hint is compared with.
    EXPECT_EQ(row->findChild<QWidget*>("expandButton")->parentWidget()->height(), rules::headerHeight);
}
