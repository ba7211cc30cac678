/*
 * Drives the notch's navigation row, its tool menu and its screen-sharing control as real widgets,
 * clicking and triggering them directly and reading the results back. Geometry is checked first on
 * the plain layout value, then on buttons built from the same width and cutout pairs. The fixture
 * supplies the stores, the preferences and a recording session whose phase the tests set by hand,
 * and its callbacks record the chosen tab and count collapses. Two closing tests measure pixels
 * instead of properties, comparing the contrast of menu symbols with the background they are drawn
 * on.
 */
#include "notch/NotchNavigation.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/NotchPreferences.h"
#include "notch/NotchNavigationLayout.h"
#include "notch/NotchSharingControl.h"
#include "notch/tabs/NotchStyle.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/kit/SettingsPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace pierlane;
using pierlane::testsupport::DockStoreFixture;

// The expected sides follow from width minus gap (cutout + 12) minus both paddings, halved and
// never below zero. For 404 and 176 the gap is 188, and 404 - 188 - 32 = 184 gives a side of 92.
// The 32 is what the identity at the end of the loop leaves for the two paddings.
TEST(NotchNavigationLayout, SidesAndSlots)
{
    // One row of the table: the two inputs, then what the layout must derive from them.
    struct Case {
        double width;
        double cutout;
        double side;
        bool wide;
        double slot;
    };
    // The third and fourth rows sit either side of the wide threshold, at a side of 92. A wide
    // side is split into four slots (92 / 4 = 23, 200 / 4 = 50) and a narrower one into three
    // (91.5 / 3 = 30.5), so losing one unit of width makes each slot larger.
    const Case cases[] = {
        {224, 180, 0, false, 0},         // 44 wider than the cutout: nothing left
        {200, 180, 0, false, 0},         // narrower still
        {404, 176, 92, true, 23},        // exactly wide
        {403, 176, 91.5, false, 30.5},   // just below
        {620, 176, 200, true, 50},
    };
    for (const Case& c : cases) {
        const NotchNavigationLayout layout{c.width, c.cutout};
        SCOPED_TRACE(testing::Message() << c.width << " " << c.cutout);
        EXPECT_DOUBLE_EQ(layout.sideWidth(), c.side);
        EXPECT_EQ(layout.wide(), c.wide);
        EXPECT_DOUBLE_EQ(layout.slotWidth(), c.slot);
        EXPECT_DOUBLE_EQ(layout.gapWidth(), c.cutout + 12);
        // Padding, sides and gap add up to the full width only while the side is positive. Once it
        // is clamped to zero the fixed parts can exceed the width: at 200 and 180 they come to 32
        // + 192 = 224.
        if (c.side > 0) {
            EXPECT_DOUBLE_EQ(2 * layout.padding + 2 * layout.sideWidth() + layout.gapWidth(), c.width);
        }
    }
}

namespace {

// Holds the collaborators a navigation row or sharing control is given by reference. Widgets made
// in a test body are locals, so they are destroyed before these members, and the callbacks that
// capture the fixture stay valid for as long as the widgets exist.
class NotchNavigationFixture : public DockStoreFixture {
protected:
    // Preferences, privacy and options share the one defaults object, which belongs to the base
    // fixture and so outlives them.
    void SetUp() override
    {
        store = makeStore();
        preferences = std::make_unique<NotchPreferences>(&defaults);
        privacy = std::make_unique<OverlayPrivacyController>(defaults);
        options = std::make_unique<RecordingOptions>(defaults);
    }

    // Builds a row on the fixture's store unless another is passed, as the preview test does. The
    // row is sized by hand because it is never shown or placed in a window here.
    std::unique_ptr<NotchNavigation> make(NotchActivity activity, NotchNavigationLayout layout, DockStore* on = nullptr)
    {
        // The two callbacks are the row's only way to report back to a test: the latest tab
        // overwrites the previous one, while collapses accumulate over the whole test.
        auto navigation = std::make_unique<NotchNavigation>(
            on ? *on : *store, *preferences, nullptr, activity, layout, [this](NotchActivity tab) { selected = tab; },
            [this] { ++collapses; }, *privacy, *options, recording);
        navigation->resize(int(layout.width), 32);
        return navigation;
    }

    // Matches the whole title, so "Script" does not find "Script reader", and titles ending in an
    // ellipsis need the single character "…". Returns null when no entry matches, which the tests
    // for the stop item rely on.
    QAction* menuItem(NotchNavigation& navigation, const QString& title)
    {
        for (QAction* action : navigation.toolMenu()->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    // WCAG contrast ratio of two opaque colours (1 to 21).
    static double contrast(const QColor& a, const QColor& b)
    {
        // Relative luminance: each channel is converted from its gamma-encoded value to linear
        // light, then weighted by how bright the eye finds it. The weights sum to 1, so black
        // gives 0 and white gives 1.
        auto luminance = [](const QColor& c) {
            auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        // Putting the lighter colour on top makes the order of the arguments irrelevant. White
        // against black is 1.05 / 0.05 = 21, and two equal colours give 1.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // The strongest contrast any pixel of the icon, drawn in `mode` over
    // `background`, makes with that background.
    static double iconContrast(const QIcon& icon, QIcon::Mode mode, const QColor& background)
    {
        // An opaque format, so each pixel read back is the icon already blended with the
        // background and needs no alpha handling.
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(background);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            icon.paint(&painter, image.rect(), Qt::AlignCenter, mode);
        }
        // Starts at 1, the ratio of a colour with itself, which is also the result when the icon
        // draws nothing. Taking the maximum keeps faint antialiased edges from lowering the score.
        double strongest = 1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                strongest = std::max(strongest, contrast(image.pixelColor(x, y), background));
        }
        return strongest;
    }

    std::unique_ptr<DockStore> store;
    std::unique_ptr<NotchPreferences> preferences;
    std::unique_ptr<OverlayPrivacyController> privacy;
    std::unique_ptr<RecordingOptions> options;
    RecordingSession recording;
    std::optional<NotchActivity> selected;
    int collapses = 0;
};

} // namespace

TEST_F(NotchNavigationFixture, WideAndNarrowRows)
{
    auto wide = make(NotchActivity::home, {620, 176});
    EXPECT_NE(wide->tabButton(NotchActivity::focus), nullptr);
    // Asks for the button's own hidden state. The row is never shown, so isVisible() would be
    // false for the wide row as well.
    EXPECT_FALSE(wide->settingsButton()->isHidden());
    NotchNavigationButton* home = wide->tabButton(NotchActivity::home);
    ASSERT_NE(home, nullptr);
    // Side 200 in four slots gives 50, and the highlight is centred in it, hence the 25 below.
    EXPECT_EQ(home->width(), 50);
    EXPECT_EQ(home->highlightRect().size(), QSizeF(28, 26));
    EXPECT_DOUBLE_EQ(home->highlightRect().center().x(), 25);
    EXPECT_EQ(home->objectName(), QStringLiteral("PierLane.Notch.Home"));
    EXPECT_EQ(wide->objectName(), QStringLiteral("PierLane.Notch.TopNavigation"));

    auto narrow = make(NotchActivity::home, {403, 176});
    // A narrow row has no focus button at all, whereas the settings button still exists and is
    // merely hidden.
    EXPECT_EQ(narrow->tabButton(NotchActivity::focus), nullptr);
    EXPECT_TRUE(narrow->settingsButton()->isHidden());

    auto cramped = make(NotchActivity::home, {224, 180});
    // With no room at the sides the buttons are still created, at zero width, so callers get a
    // valid pointer.
    EXPECT_EQ(cramped->tabButton(NotchActivity::home)->width(), 0);
    EXPECT_EQ(cramped->collapseButton()->width(), 0);
}

TEST_F(NotchNavigationFixture, CurrentTabIsHighlightedAndNamed)
{
    auto navigation = make(NotchActivity::usage, {620, 176});
    NotchNavigationButton* agents = navigation->tabButton(NotchActivity::usage);
    ASSERT_NE(agents, nullptr);
    EXPECT_EQ(agents->objectName(), QStringLiteral("PierLane.Notch.Agents"));
    EXPECT_TRUE(agents->highlighted());
    EXPECT_FALSE(navigation->tabButton(NotchActivity::home)->highlighted());
    EXPECT_EQ(navigation->toolButton()->accessibleDescription(), QStringLiteral("Agents"));
    QAction* agentsItem = menuItem(*navigation, QStringLiteral("Agents"));
    ASSERT_NE(agentsItem, nullptr);
    // An entry's data holds its symbol name. The current tab's own symbol gives way to the check
    // mark, while other entries such as Events keep theirs.
    EXPECT_EQ(agentsItem->data().toString(), QStringLiteral("checkmark"));
    EXPECT_EQ(menuItem(*navigation, QStringLiteral("Events"))->data().toString(), QStringLiteral("calendar"));

    navigation->setActivity(NotchActivity::clipboard);
    // With the clipboard current, no button in the row is highlighted and only the menu marks it.
    // Only the row's own tabs are visited because tabButton returns null for a tab without a
    // button.
    for (NotchActivity tab : NotchNavigation::rowTabs(navigation->layout()))
        EXPECT_FALSE(navigation->tabButton(tab)->highlighted());
    EXPECT_EQ(menuItem(*navigation, QStringLiteral("Clipboard"))->data().toString(), QStringLiteral("checkmark"));
}

TEST_F(NotchNavigationFixture, MenuListsTheTabsWithoutBuddyOrRoutines)
{
    auto navigation = make(NotchActivity::home, {620, 176});
    QStringList titles;
    for (QAction* action : navigation->toolMenu()->actions())
        if (!action->isSeparator())
            titles.append(action->text());
    // Compared as a whole list, so an extra, missing or reordered entry fails. Separators are left
    // out above and can move without affecting this.
    const QStringList expected{QStringLiteral("Script reader"), QStringLiteral("Write or import script…"),
                               QStringLiteral("Clipboard"),     QStringLiteral("Feedback…"),
                               QStringLiteral("Quick actions…"), QStringLiteral("Music"),
                               QStringLiteral("Events"),        QStringLiteral("Mirror"),
                               QStringLiteral("Recording"),     QStringLiteral("Agents"),
                               QStringLiteral("Script"),        QStringLiteral("Focus"),
                               QStringLiteral("Home"),          QStringLiteral("Files"),
                               QStringLiteral("Keep notch open")};
    EXPECT_EQ(titles, expected);
}

TEST_F(NotchNavigationFixture, ButtonsAndItemsReportChoices)
{
    std::optional<SettingsPage> shown;
    store->showSettings = [&](SettingsPage page) { shown = page; };
    auto navigation = make(NotchActivity::home, {620, 176});
    // Choosing a tab does not collapse the notch: the count is still 0 here, since the collapse
    // button below brings it to 1.
    navigation->tabButton(NotchActivity::camera)->click();
    EXPECT_EQ(selected, NotchActivity::camera);
    navigation->collapseButton()->click();
    EXPECT_EQ(collapses, 1);
    navigation->settingsButton()->click();
    // Opening settings also collapses the notch, and so does Feedback below. Each adds one to the
    // running count, so the order of these steps matters.
    EXPECT_EQ(collapses, 2);
    EXPECT_EQ(shown, SettingsPage::companion);
    menuItem(*navigation, QStringLiteral("Feedback…"))->trigger();
    EXPECT_EQ(collapses, 3);
    EXPECT_EQ(shown, SettingsPage::feedback);
    menuItem(*navigation, QStringLiteral("Script reader"))->trigger();
    EXPECT_EQ(selected, NotchActivity::script);
    QAction* pin = menuItem(*navigation, QStringLiteral("Keep notch open"));
    pin->trigger();
    EXPECT_TRUE(preferences->pinned());
}

TEST_F(NotchNavigationFixture, PreviewStoreDisablesWhatWouldLeaveThePreview)
{
    std::optional<SettingsPage> shown;
    // The first argument makes this a preview store. The recording phase is set before the row is
    // built, so the missing stop entry at the end comes from the preview and not from an idle
    // session.
    auto preview = std::make_unique<DockStore>(true, std::nullopt, environment());
    preview->showSettings = [&](SettingsPage page) { shown = page; };
    recording.setStateForTesting(RecordingPhase::recording);
    auto navigation = make(NotchActivity::home, {620, 176}, preview.get());
    EXPECT_FALSE(navigation->settingsButton()->isEnabled());
    // Qt ignores click() on a disabled button, so neither the settings hook nor the collapse
    // callback may run.
    navigation->settingsButton()->click();
    EXPECT_FALSE(shown.has_value());
    EXPECT_EQ(collapses, 0);
    EXPECT_FALSE(menuItem(*navigation, QStringLiteral("Write or import script…"))->isEnabled());
    EXPECT_FALSE(menuItem(*navigation, QStringLiteral("Keep notch open"))->isEnabled());
    EXPECT_EQ(menuItem(*navigation, QStringLiteral("Stop recording")), nullptr);
}

TEST_F(NotchNavigationFixture, StopItemOnlyWhileRecording)
{
    auto navigation = make(NotchActivity::home, {620, 176});
    for (RecordingPhase phase : allCases<RecordingPhase>()) {
        recording.setStateForTesting(phase);
        // Spelled out here as everything except idle, ready and failed. A phase added to the
        // enumeration therefore counts as busy, and must show the stop entry, until it is listed
        // here.
        const bool busy = phase != RecordingPhase::idle && phase != RecordingPhase::ready
                          && phase != RecordingPhase::failed;
        // Looked up again for each phase, because the entry comes and goes while the same row
        // stays alive.
        QAction* stop = menuItem(*navigation, QStringLiteral("Stop recording"));
        EXPECT_EQ(stop != nullptr, busy) << rawValue(phase).toStdString();
        if (stop) {
            EXPECT_EQ(stop->data().toString(), QStringLiteral("stop.circle.fill"));
        }
    }
}

TEST_F(NotchNavigationFixture, SharingControlFollowsTheCaptureChoice)
{
    NotchSharingControl control(*privacy, *options, recording, 40);
    EXPECT_EQ(control.objectName(), QStringLiteral("PierLane.Notch.Sharing"));
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Notch screen sharing"));
    EXPECT_EQ(control.symbolName(), QStringLiteral("eye"));
    EXPECT_EQ(control.symbolColour(), NotchStyle::secondary());
    EXPECT_EQ(control.toolTip(), QStringLiteral("Notch visible in screen capture · click to change"));
    EXPECT_EQ(control.accessibilityValue(), QStringLiteral("Visible"));

    control.setOpen(true);
    // The popover is examined only after opening; the status label and the switches used below are
    // part of the opened control.
    ASSERT_NE(control.popover(), nullptr);
    EXPECT_EQ(control.statusLabel()->text(), QStringLiteral("Notch may appear in screen shares"));
    control.captureSwitch()->click();
    EXPECT_TRUE(privacy->hideNotchFromCapture());
    // Flipping the switch must leave the popover open, so that the new status text can be read in
    // place.
    EXPECT_TRUE(control.isOpen());
    EXPECT_EQ(control.symbolName(), QStringLiteral("eye.slash"));
    EXPECT_EQ(control.symbolColour(), QColor::fromRgbF(0.69f, 0.91f, 0.75f, 1.0f));
    EXPECT_EQ(control.toolTip(), QStringLiteral("Capture hiding on · click to change"));
    EXPECT_EQ(control.accessibilityValue(), QStringLiteral("Hide requested"));
    EXPECT_EQ(control.statusLabel()->text(), QStringLiteral("Hiding requested · still visible to you"));
    EXPECT_EQ(control.popover()->palette().color(QPalette::Window).lightness() < 80, true);

    // Read first and compared with its negation, so the check does not depend on the option's
    // default.
    const bool before = options->hideNotch();
    control.recordingsSwitch()->click();
    EXPECT_EQ(options->hideNotch(), !before);
    control.setOpen(false);
    EXPECT_FALSE(control.isOpen());
}

TEST_F(NotchNavigationFixture, RecordingsSwitchIsLockedDuringATake)
{
    NotchSharingControl control(*privacy, *options, recording, 40);
    control.setOpen(true);
    for (RecordingPhase phase : allCases<RecordingPhase>()) {
        recording.setStateForTesting(phase);
        // Takes the control's lock from the session's own isBusy, so switch and note must follow
        // that rule in each phase: switch enabled and note hidden when not busy, the reverse
        // during a take.
        const bool busy = RecordingSession::isBusy(phase);
        SCOPED_TRACE(rawValue(phase).toStdString());
        EXPECT_EQ(control.recordingsSwitch()->isEnabled(), !busy);
        EXPECT_EQ(control.stopNote()->isHidden(), !busy);
    }
    control.setOpen(false);
}

TEST(RecordingOptions, HideNotchIsStoredAndDefaultsOn)
{
    MemoryUserDefaults defaults;
    RecordingOptions options(defaults);
    EXPECT_TRUE(options.hideNotch());
    options.setHideNotch(false);
    EXPECT_EQ(defaults.boolValue(RecordingOptions::hideNotchKey), false);
    // A second object over the same defaults must find the stored false, which proves the value
    // was written through and not just kept in the first object.
    RecordingOptions again(defaults);
    EXPECT_FALSE(again.hideNotch());
}

TEST_F(NotchNavigationFixture, MenuSymbolsAreInkedInTheMenusOwnPalette)
{
    auto navigation = make(NotchActivity::usage, {620, 176});
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, QColor(0x1e, 0x1e, 0x1e));
    light.setColor(QPalette::WindowText, QColor(0x1e, 0x1e, 0x1e));
    light.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    light.setColor(QPalette::HighlightedText, Qt::white);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::WindowText, QColor(0xf0, 0xf0, 0xf0));
    dark.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    dark.setColor(QPalette::HighlightedText, Qt::white);

    for (const QPalette& palette : {light, dark}) {
        const bool isDark = &palette == &dark;
        SCOPED_TRACE(isDark ? "dark menu" : "light menu");
        // The icons are read straight after this call, with no event loop in between, so their ink
        // must already match the new palette.
        navigation->toolMenu()->setPalette(palette);
        int icons = 0;
        for (QAction* action : navigation->toolMenu()->actions()) {
            if (action->icon().isNull())
                continue;
            ++icons;
            SCOPED_TRACE(action->text().toStdString());
            // Readable on the menu's window and base colours, and on the
            // highlight under the pointer.
            EXPECT_GE(iconContrast(action->icon(), QIcon::Normal, palette.color(QPalette::Window)), 4.5);
            // 4.5 is the WCAG AA minimum for normal text, and the 3.0 used on the highlight is its
            // lower minimum for large text and graphics.
            EXPECT_GE(iconContrast(action->icon(), QIcon::Normal, palette.color(QPalette::Base)), 4.5);
            EXPECT_GE(iconContrast(action->icon(), QIcon::Active, palette.color(QPalette::Highlight)), 3.0);
        }
        // Entries without an icon are skipped above, so without this count a menu that had lost
        // its symbols would pass.
        EXPECT_GE(icons, 5) << "the menu shows its symbols";
    }

    // The current tab's check mark in particular: dark on the light menu.
    navigation->toolMenu()->setPalette(light);
    QAction* current = menuItem(*navigation, QStringLiteral("Agents"));
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->data().toString(), QStringLiteral("checkmark"));
    const QImage mark = current->icon().pixmap(16, QIcon::Normal).toImage();
    int darkInk = 0;
    for (int y = 0; y < mark.height(); ++y) {
        for (int x = 0; x < mark.width(); ++x) {
            const QColor pixel = mark.pixelColor(x, y);
            // The alpha test is essential: a fully transparent pixel reads as black with lightness
            // 0 and would otherwise count as dark ink.
            darkInk += pixel.alpha() > 128 && pixel.lightness() < 80 ? 1 : 0;
        }
    }
    EXPECT_GT(darkInk, 0);
}

TEST_F(NotchNavigationFixture, TheMenuAsDrawnShowsItsSymbolsUnderTheDarkNotch)
{
    // The notch draws itself dark with white text; its menu is a window of
    // its own, drawn by the desktop's style in the menu's palette.
    QWidget notch;
    QPalette notchPalette = notch.palette();
    notchPalette.setColor(QPalette::WindowText, Qt::white);
    notchPalette.setColor(QPalette::Text, Qt::white);
    notchPalette.setColor(QPalette::ButtonText, Qt::white);
    notchPalette.setColor(QPalette::Window, Qt::black);
    notch.setPalette(notchPalette);
    auto navigation = make(NotchActivity::usage, {620, 176});
    // The row now has two owners, its parent and the unique pointer. Because the notch is declared
    // first, the row is destroyed first and detaches itself; in the opposite order the parent
    // would delete it and the pointer would delete it again.
    navigation->setParent(&notch);
    QMenu* menu = navigation->toolMenu();
    // Gives the menu its full size before it is grabbed, so that the entry's rectangle lies within
    // the image. Grabbing renders the menu without showing it.
    menu->adjustSize();
    const QImage shot = menu->grab().toImage();
    QAction* current = menuItem(*navigation, QStringLiteral("Agents"));
    ASSERT_NE(current, nullptr);
    const QRect item = menu->actionGeometry(current);
    ASSERT_FALSE(item.isEmpty());
    // Sampled just inside the right edge at mid height, away from the leading symbol, to get the
    // colour the entry is really drawn on instead of trusting the palette.
    const QColor background = shot.pixelColor(item.right() - 2, item.center().y());
    // The symbol sits in the item's leading column, before its title.
    double strongest = 1;
    for (int y = item.top(); y <= item.bottom(); ++y) {
        // Scans only the first 24 pixels of the entry, so that the title's own text is not what
        // supplies the contrast.
        for (int x = item.left(); x < item.left() + 24; ++x)
            strongest = std::max(strongest, contrast(shot.pixelColor(x, y), background));
    }
    EXPECT_GE(strongest, 4.5);
}
