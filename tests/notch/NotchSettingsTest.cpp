/*
 * Drives the notch settings pages as a user would and checks the texts they show, the keys they
 * write and how they react to preferences, preview stores and presentation mode. A harness
 * supplies a dock store and NotchPreferences over in-memory defaults; a test builds a page from
 * it, finds controls through the page's accessors, uses them, then reads the defaults or the
 * preferences. Two pages built from one harness share its preferences, which is how a change on
 * one is seen on the other. The last two tests build pages through the registry and sample
 * rendered pixels.
 */
#include "notch/NotchSettings.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/ProfileTestSupport.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsToggle.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::StoreHarness;

namespace {

using N = NotchActivity;

// A store and preferences over in-memory defaults for one page.
struct NotchSettingsHarness {
    StoreHarness stores;
    // Must stay above preferences, which takes its address: members are constructed in this order
    // and destroyed in reverse.
    MemoryUserDefaults defaults;
    NotchPreferences preferences{&defaults};
    DockStore* store = nullptr;

    // With preview set, the store is a preview one, for which the page disables its controls.
    explicit NotchSettingsHarness(bool preview = false) { store = &stores.make(preview); }

    NotchSettings page(SettingsPage which, bool showsEnabledToggle = false)
    {
        // A QWidget cannot be copied or moved, so this has to stay a direct return of a temporary,
        // which is built straight in the caller's variable. Declare the harness before the page,
        // so that the page is destroyed first.
        return NotchSettings(*store, preferences, store->appearance(), which, showsEnabledToggle);
    }
};

// Collects non-empty label and button texts from the whole subtree. Visibility is not tested,
// because most pages here are never shown on screen. Combo box entries are not included;
// notchComboTitles reads those.
QStringList notchShownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QWidget* child : root->findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->text().isEmpty())
            texts.append(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(child); button && !button->text().isEmpty())
            texts.append(button->text());
    }
    return texts;
}

QStringList notchComboTitles(const QComboBox* box)
{
    QStringList titles;
    for (int i = 0; i < box->count(); ++i)
        titles.append(box->itemText(i));
    return titles;
}

struct NotchPageTextsCase {
    SettingsPage page;
    QString card;
    // Texts that have to be present; the card may hold more, since only containment is checked.
    QStringList texts;
};

TEST(NotchSettingsTest, EachPageShowsItsCardWithItsTexts)
{
    // The value texts "+0 pt" and "1.0×" also fix what the sliders read when nothing is stored
    // yet.
    const NotchPageTextsCase cases[] = {
        {SettingsPage::companion,
         QStringLiteral("Your notch"),
         {QStringLiteral("Keep open after hovering"), QStringLiteral("Open on hover"),
          QStringLiteral("Reveal navigation on hover"), QStringLiteral("Open notch"),
          QStringLiteral("Home brings music and calendar together. Home, Agents and tools live beside the camera "
                         "cutout.")}},
        {SettingsPage::notchLayout,
         QStringLiteral("Shape & motion"),
         {QStringLiteral("Expanded width"), QStringLiteral("Expanded height"), QStringLiteral("Animation speed"),
          QStringLiteral("+0 pt"), QStringLiteral("1.0×"), QStringLiteral("Reset"),
          QStringLiteral("The compact outline always follows your computer’s camera cutout.")}},
        {SettingsPage::notchInteractions,
         QStringLiteral("Interactions"),
         {QStringLiteral("Widen sideways when dragging files"), QStringLiteral("Show action circles beside the notch"),
          QStringLiteral("Focus position"), QStringLiteral("Recording position"), QStringLiteral("Files position"),
          QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Volume & audio connection feedback"),
          QStringLiteral("Timers, recording and saved files stay within reach when the notch closes.")}},
        {SettingsPage::notchWidgets,
         QStringLiteral("Widgets"),
         {QStringLiteral("Choose the activities available on hover and beside the notch. All tools remain available "
                         "in the top menu."),
          QStringLiteral("Music"), QStringLiteral("Events"), QStringLiteral("Mirror"), QStringLiteral("Recording"),
          QStringLiteral(">_"), QStringLiteral("Agents"), QStringLiteral("Script"), QStringLiteral("Focus"),
          QStringLiteral("Files"), QStringLiteral("Clipboard")}},
    };
    for (const NotchPageTextsCase& row : cases) {
        SCOPED_TRACE(row.card.toStdString());
        // A new harness for each row, so no row sees preferences left by the one before.
        NotchSettingsHarness h;
        const NotchSettings page = h.page(row.page);
        // Stops the test here, since the pointer is used on the following lines.
        ASSERT_NE(page.card(), nullptr);
        EXPECT_EQ(page.card()->title(), row.card);
        const QStringList shown = notchShownTexts(page.card());
        for (const QString& text : row.texts)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString();
        EXPECT_EQ(page.enabledToggle(), nullptr) << "without the flag the page starts with its card";
        EXPECT_FALSE(shown.contains(QStringLiteral("Enable Notch")));
    }
}

TEST(NotchSettingsTest, TheEnabledSwitchHeadsThePageWhenAskedFor)
{
    NotchSettingsHarness h;
    const NotchSettings page = h.page(SettingsPage::notchWidgets, true);
    ASSERT_NE(page.enabledToggle(), nullptr);
    EXPECT_EQ(page.enabledToggle()->text(), QStringLiteral("Enable Notch"));
    EXPECT_EQ(page.enabledToggle()->objectName(), QStringLiteral("PierLane.Settings.NotchEnabled"));
    const QLayout* column = page.column()->layout();
    // The position in the layout is checked, not just the presence: the switch comes first and the
    // card follows directly.
    EXPECT_EQ(column->indexOf(page.enabledToggle()), 0);
    EXPECT_EQ(column->indexOf(page.card()), 1);
    // One click has to turn the notch on, so this relies on it being off while the defaults are
    // empty. Both the live preference and the stored key must follow.
    page.enabledToggle()->click();
    EXPECT_TRUE(h.preferences.enabled());
    EXPECT_EQ(h.defaults.boolValue(NotchPreferences::enabledKey), true);

    // A page outside the notch's four still constructs, even with the flag set, but its card() is
    // null. Callers have to check for that.
    NotchSettingsHarness other;
    const NotchSettings plain = other.page(SettingsPage::feedback, true);
    EXPECT_EQ(plain.card(), nullptr) << "a page that is not the notch's shows nothing more";
}

// One control used the way the user would and the key it must write.
struct NotchControlCase {
    std::string name;
    SettingsPage page;
    // Receives the page and works its control through click(), setValue() or setCurrentIndex(), so
    // the real signal connections are exercised.
    std::function<void(NotchSettings&)> use;
    QString key;
    // Compared as a QVariant with the raw stored value, so the storage format is checked and not
    // only what NotchPreferences makes of it.
    QVariant stored;
};

class NotchSettingsControls : public ::testing::TestWithParam<NotchControlCase> {};

// No event loop runs between using the control and reading the key, so a control that delayed its
// write would fail here.
TEST_P(NotchSettingsControls, WriteTheirKeyAtOnce)
{
    const NotchControlCase& row = GetParam();
    NotchSettingsHarness h;
    NotchSettings page = h.page(row.page);
    row.use(page);
    EXPECT_EQ(h.defaults.value(row.key), row.stored);
}

// Slider positions are not the stored units. Width and height count in steps of 2, so -7 stores
// -14 and 60 stores 120; speed counts tenths, so 13 stores 1.3. Switches expected to store false
// start out on. Sides are stored as a JSON object holding just the changed item. Widgets are
// stored as a JSON array that keeps its order, with a newly enabled one at the end. Stored names
// can differ from the labels: "Agents" is kept as "AI usage".
const NotchControlCase notchControlCases[] = {
    {"pinned", SettingsPage::companion, [](NotchSettings& s) { s.pinnedToggle()->click(); },
     NotchPreferences::pinnedKey, true},
    {"reveal navigation", SettingsPage::companion, [](NotchSettings& s) { s.navigationToggle()->click(); },
     NotchPreferences::hidesNavigationKey, true},
    {"open on hover", SettingsPage::companion,
     [](NotchSettings& s) { s.homePicker()->setCurrentIndex(s.homePicker()->findText(QStringLiteral("Agents"))); },
     NotchPreferences::homeActivityKey, QStringLiteral("AI usage")},
    {"expanded width", SettingsPage::notchLayout, [](NotchSettings& s) { s.widthSlider()->setValue(-7); },
     NotchPreferences::widthAdjustmentKey, -14.0},
    {"expanded height", SettingsPage::notchLayout, [](NotchSettings& s) { s.heightSlider()->setValue(60); },
     NotchPreferences::heightAdjustmentKey, 120.0},
    {"animation speed", SettingsPage::notchLayout, [](NotchSettings& s) { s.speedSlider()->setValue(13); },
     NotchPreferences::animationSpeedKey, 1.3},
    {"file drop", SettingsPage::notchInteractions, [](NotchSettings& s) { s.fileDropToggle()->click(); },
     NotchPreferences::fileDropEnabledKey, false},
    {"action circles", SettingsPage::notchInteractions, [](NotchSettings& s) { s.actionItemsToggle()->click(); },
     NotchPreferences::actionItemsKey, false},
    {"audio feedback", SettingsPage::notchInteractions, [](NotchSettings& s) { s.audioFeedbackToggle()->click(); },
     NotchPreferences::audioFeedbackKey, false},
    {"focus on the left", SettingsPage::notchInteractions,
     [](NotchSettings& s) { s.sideButton(NotchActionItem::focus, NotchActionSide::left)->click(); },
     NotchPreferences::actionSidesKey, QStringLiteral(R"({"focus":"Left"})")},
    {"recording on the right", SettingsPage::notchInteractions,
     [](NotchSettings& s) { s.sideButton(NotchActionItem::recording, NotchActionSide::right)->click(); },
     NotchPreferences::actionSidesKey, QStringLiteral(R"({"recording":"Right"})")},
    {"clipboard switched on", SettingsPage::notchWidgets,
     [](NotchSettings& s) { s.widgetToggle(N::clipboard)->click(); }, NotchPreferences::widgetsKey,
     QStringLiteral(R"(["Music","AI usage","Focus","Files","Events","Mirror","Recording","Clipboard"])")},
    {"agents switched off", SettingsPage::notchWidgets, [](NotchSettings& s) { s.widgetToggle(N::usage)->click(); },
     NotchPreferences::widgetsKey, QStringLiteral(R"(["Music","Focus","Files","Events","Mirror","Recording"])")},
};

INSTANTIATE_TEST_SUITE_P(Keys, NotchSettingsControls, ::testing::ValuesIn(notchControlCases),
                         [](const ::testing::TestParamInfo<NotchControlCase>& info) {
                             // Unlike the presentation table, no index is added, so row names must
                             // still differ once other characters become underscores: "file drop"
                             // gives "file_drop".
                             std::string name;
                             for (char c : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(NotchSettingsTest, OpenOnHoverListsHomeThenTheChosenTabsAndFollowsTheWidgetsPage)
{
    NotchSettingsHarness h;
    // Deliberately untidy input: files appears twice and home is listed. The picker below shows
    // Home once at the front, then the remaining tabs in first-seen order: Files, Agents,
    // Clipboard.
    h.preferences.setWidgets({N::files, N::usage, N::home, N::files, N::clipboard});
    h.preferences.setHomeActivity(N::clipboard);
    // Both pages exist before the click below, so the companion page has to update its live picker
    // rather than read the list once at construction.
    const NotchSettings companion = h.page(SettingsPage::companion);
    const NotchSettings widgets = h.page(SettingsPage::notchWidgets);
    EXPECT_EQ(notchComboTitles(companion.homePicker()),
              (QStringList{QStringLiteral("Home"), QStringLiteral("Files"), QStringLiteral("Agents"),
                           QStringLiteral("Clipboard")}));
    EXPECT_EQ(companion.homePicker()->currentText(), QStringLiteral("Clipboard"));
    EXPECT_TRUE(widgets.widgetToggle(N::clipboard)->isChecked());
    EXPECT_FALSE(widgets.widgetToggle(N::music)->isChecked());

    // Removing the tab that opens on hover must not leave a dangling choice: the preference falls
    // back to home, and the picker drops the entry and selects Home, all within the click.
    widgets.widgetToggle(N::clipboard)->click();
    EXPECT_EQ(h.preferences.homeActivity(), N::home);
    EXPECT_EQ(companion.homePicker()->currentText(), QStringLiteral("Home"));
    EXPECT_EQ(notchComboTitles(companion.homePicker()),
              (QStringList{QStringLiteral("Home"), QStringLiteral("Files"), QStringLiteral("Agents")}));
}

TEST(NotchSettingsTest, OnlyUserSelectableTabsOtherThanHomeHaveASwitch)
{
    NotchSettingsHarness h;
    const NotchSettings page = h.page(SettingsPage::notchWidgets);
    for (N activity : allCases<N>()) {
        SCOPED_TRACE(rawValue(activity).toStdString());
        // For these three activities widgetToggle() returns null, so callers looping over all
        // activities must check the pointer.
        const bool offered = activity != N::home && activity != N::buddy && activity != N::routines;
        EXPECT_EQ(page.widgetToggle(activity) != nullptr, offered);
    }
    EXPECT_EQ(page.widgetToggle(N::usage)->text(), QStringLiteral("Agents"));
    EXPECT_EQ(page.widgetToggle(N::agenda)->text(), QStringLiteral("Events"));
}

struct NotchOpenButtonCase {
    std::string name;
    bool enabled;
    bool presentation;
    // Whether the store gets a companionOpenHandler; without one, a click has nobody to ask.
    bool handler;
    // Kept apart from called because the two can differ: without a handler the button stays
    // enabled, yet clicking it has no effect.
    bool buttonEnabled;
    bool called;
};

TEST(NotchSettingsTest, OpenNotchAsksTheStoreOnlyWhenTheNotchMayOpen)
{
    const NotchOpenButtonCase cases[] = {
        {"notch off", false, false, true, false, false},
        {"presentation mode", true, true, true, false, false},
        {"notch on", true, false, true, true, true},
        {"no notch controller", true, false, false, true, false},
    };
    for (const NotchOpenButtonCase& row : cases) {
        SCOPED_TRACE(row.name);
        NotchSettingsHarness h;
        // The preference, presentation mode and handler are all in place before the page is built,
        // so the button's first state already reflects them.
        h.preferences.setEnabled(row.enabled);
        // Capturing the row by reference works because the harness lives for one pass of the loop,
        // while the table outlives them all.
        h.store->presentationMode = [&row] { return row.presentation; };
        QList<std::pair<N, bool>> calls;
        if (row.handler) {
            h.store->companionOpenHandler = [&calls](N activity, bool transfer) {
                calls.append({activity, transfer});
                return true;
            };
        }
        const NotchSettings page = h.page(SettingsPage::companion);
        EXPECT_EQ(page.openButton()->isEnabled(), row.buttonEnabled);
        // QAbstractButton::click() does nothing on a disabled button, so the disabled rows can go
        // through the same path and must leave calls empty.
        page.openButton()->click();
        // A single request for home, the default activity, with the second argument false.
        if (row.called)
            EXPECT_EQ(calls, (QList<std::pair<N, bool>>{{N::home, false}}));
        else
            EXPECT_TRUE(calls.isEmpty());
    }
}

TEST(NotchSettingsTest, APreviewStoreShowsEveryControlDisabled)
{
    NotchSettingsHarness h(true);
    const NotchSettings page = h.page(SettingsPage::notchInteractions, true);
    ASSERT_NE(page.fileDropToggle(), nullptr);
    // Clicking each disabled control is part of the check: together with the empty key list below,
    // it shows that neither building a preview page nor using it writes to the defaults.
    for (QAbstractButton* control : std::initializer_list<QAbstractButton*>{
             page.enabledToggle(), page.fileDropToggle(), page.actionItemsToggle(), page.audioFeedbackToggle(),
             page.sideButton(NotchActionItem::files, NotchActionSide::right)}) {
        EXPECT_FALSE(control->isEnabled()) << control->text().toStdString();
        control->click();
    }
    EXPECT_TRUE(h.defaults.keys().isEmpty());
}

TEST(NotchSettingsTest, ALowerCaseSideShowsTheDefaultSide)
{
    NotchSettingsHarness h;
    // Side names are matched exactly. "left" is not "Left", so focus falls back to its default,
    // right; recording has no entry and gets its default, left.
    h.defaults.setValue(NotchPreferences::actionSidesKey, QStringLiteral(R"({"focus":"left","files":"Right"})"));
    // A second preferences object is needed because the harness built its own before this value
    // was stored. That is also why the page is constructed directly instead of through h.page().
    NotchPreferences loaded(&h.defaults);
    const NotchSettings page(*h.store, loaded, h.store->appearance(), SettingsPage::notchInteractions, false);
    EXPECT_TRUE(page.sideButton(NotchActionItem::focus, NotchActionSide::right)->isChecked());
    EXPECT_FALSE(page.sideButton(NotchActionItem::focus, NotchActionSide::left)->isChecked());
    EXPECT_TRUE(page.sideButton(NotchActionItem::files, NotchActionSide::right)->isChecked());
    EXPECT_TRUE(page.sideButton(NotchActionItem::recording, NotchActionSide::left)->isChecked());
}

TEST(NotchSettingsTest, SlidersShowSignedValuesInStepsAndResetPutsThemBack)
{
    NotchSettingsHarness h;
    const NotchSettings page = h.page(SettingsPage::notchLayout);
    // One slider position is 2 points, so the width slider runs from -20 to 60 and the height
    // slider from 0 to 60. Height can only grow.
    EXPECT_EQ(page.widthSlider()->minimum() * 2, -40);
    EXPECT_EQ(page.widthSlider()->maximum() * 2, 120);
    EXPECT_EQ(page.heightSlider()->minimum() * 2, 0);
    EXPECT_EQ(page.heightSlider()->maximum() * 2, 120);
    EXPECT_EQ(page.widthSlider()->accessibleName(), QStringLiteral("Expanded width"));
    EXPECT_EQ(page.speedSlider()->accessibleName(), QStringLiteral("Notch animation speed"));

    // Position 6 reads as 6 * 2 = +12 pt, and the lowest position, -20, as -40 pt. The speed
    // slider divides by ten, so 12 reads as 1.2×.
    page.widthSlider()->setValue(6);
    EXPECT_EQ(page.widthValue()->text(), QStringLiteral("+12 pt"));
    page.widthSlider()->setValue(-20);
    EXPECT_EQ(page.widthValue()->text(), QStringLiteral("-40 pt"));
    page.heightSlider()->setValue(5);
    EXPECT_EQ(page.heightValue()->text(), QStringLiteral("+10 pt"));
    page.speedSlider()->setValue(12);
    EXPECT_EQ(page.speedValue()->text(), QStringLiteral("1.2×"));

    page.resetButton()->click();
    EXPECT_EQ(page.widthValue()->text(), QStringLiteral("+0 pt"));
    EXPECT_EQ(page.heightValue()->text(), QStringLiteral("+0 pt"));
    EXPECT_EQ(page.speedValue()->text(), QStringLiteral("1.0×"));
    // The handles have to move back along with the labels; 10 is the speed slider's position for
    // 1.0×.
    EXPECT_EQ(page.widthSlider()->value(), 0);
    EXPECT_EQ(page.speedSlider()->value(), 10);
    EXPECT_EQ(h.defaults.value(NotchPreferences::widthAdjustmentKey).toDouble(), 0.0);
}

// Zero carries a plus sign and NaN reads as zero. 500 lies beyond the sliders' maximum of 120 yet
// is printed unchanged, so the formatter does no clamping.
TEST(NotchSettingsTest, ValueTextsAreSignedWholeNumbers)
{
    const std::pair<double, const char*> cases[] = {
        {0, "+0 pt"}, {12, "+12 pt"}, {-40, "-40 pt"}, {120, "+120 pt"}, {500, "+500 pt"}, {std::nan(""), "+0 pt"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(NotchSettings::adjustmentText(value, QStringLiteral("pt")), QString::fromUtf8(text)) << value;
    EXPECT_EQ(NotchSettings::speedText(0.6), QStringLiteral("0.6×"));
    EXPECT_EQ(NotchSettings::speedText(1.8), QStringLiteral("1.8×"));
}

} // namespace


namespace {

TEST(NotchSettings, ContributesTheNotchsFourPages)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    NotchPreferences preferences(&harness.defaults);
    // Starts out empty, so whatever it contains below came from registerPages().
    SettingsPageRegistry pages;
    NotchSettings::registerPages(pages, preferences);
    for (SettingsPage page : {SettingsPage::companion, SettingsPage::notchLayout, SettingsPage::notchInteractions,
                              SettingsPage::notchWidgets}) {
        SCOPED_TRACE(title(page).toStdString());
        // Owns the view made in this pass and deletes it when the pass ends, so the view needs no
        // cleanup of its own.
        QWidget parent;
        QWidget* view = pages.make({store, page, std::nullopt, true, nullptr, withSessionServices(store)}, &parent);
        // The registry hands back a plain QWidget; the cast gives null if another kind of page was
        // built.
        auto* notch = qobject_cast<NotchSettings*>(view);
        ASSERT_NE(notch, nullptr);
        EXPECT_EQ(notch->parentWidget(), &parent);
        // The notch pages show their own part, headed by the enabled switch on request.
        EXPECT_EQ(notch->page(), page);
        EXPECT_TRUE(notch->showsEnabledToggle());
        EXPECT_NE(notch->enabledToggle(), nullptr);
    }
    // Registering must add nothing for pages that belong to other parts of the settings.
    for (SettingsPage page : {SettingsPage::behavior, SettingsPage::music, SettingsPage::widgets})
        EXPECT_FALSE(pages.contains(page)) << title(page).toStdString();
}

} // namespace

TEST(NotchSettingsTest, ItsButtonsAndPickersAreDrawnInTheSettingsLookNotTheStylesGrey)
{
    // The pages are black; a control's face is the kit's faint raised
    // capsule (white at a few percent over black), not the style's grey
    // bevelled button face (grey 44 and lighter).
    for (SettingsPage which : {SettingsPage::companion, SettingsPage::notchLayout}) {
        NotchSettingsHarness h;
        NotchSettings page = h.page(which);
        // A fixed size with plenty of height, so that the layout does not squeeze the controls
        // before their heights are measured.
        page.resize(640, 1000);
        page.show();
        // Lets the pending show and layout events run, so the grabbed image has the final
        // geometry.
        QCoreApplication::processEvents();
        const QImage image = page.grab().toImage();
        // Counts the controls actually sampled. Without the check after the loop, a page on which
        // every control was skipped would pass unnoticed.
        int checked = 0;
        for (QWidget* control : page.findChildren<QWidget*>()) {
            auto* button = qobject_cast<QAbstractButton*>(control);
            // Keeps push buttons and combo boxes that are visible within the page. Toggles are
            // buttons as well, so they need to be excluded by type.
            if ((!button && !qobject_cast<QComboBox*>(control)) || !control->isVisibleTo(&page)
                || qobject_cast<SettingsToggle*>(control))
                continue;
            // The chosen segment of a two-way picker is filled with the accent.
            if (button && button->isCheckable())
                continue;
            ++checked;
            // A combo box has no text of its own, so its accessible name identifies it in the
            // trace.
            const QString name = button ? button->text() : control->accessibleName();
            SCOPED_TRACE(name.toStdString());
            // Samples 5 px in from the left edge at mid height, translated to page coordinates.
            // These are used directly as image pixels, which fits a device pixel ratio of 1.
            const QPoint face = control->mapTo(&page, QPoint(5, control->height() / 2));
            // The limit sits between the two looks: white at 10 percent over black is about 26 and
            // passes, while a style face of 44 fails.
            EXPECT_LE(qGray(image.pixel(face)), 28);
            EXPECT_GE(control->height(), 24);
        }
        EXPECT_GE(checked, 1);
    }
}
