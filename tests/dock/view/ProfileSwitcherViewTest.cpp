/*
 * Drives a real switcher view with clicks, sent hover events, stage changes and menu actions, then
 * reads back its geometry, colours, animators and the store behind it. The fixture connects the
 * view to a store, settings, playback, desk tools and a presentation; tests change those objects
 * and expect the view to follow without a refresh call. Reduce Motion starts on, so changes land
 * at once and can be checked on the next line. Tests that turn it off check the running spring
 * first and, where the end value matters, wait for it to stop.
 */
#include "dock/model/ProfileTestSupport.h"

#include "dock/model/DockSurfacePreferences.h"
#include "dock/view/ProfileSwitcherPanel.h"
#include "dock/view/ProfileSwitcherView.h"
#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/SettingsPage.h"
#include "support/TestEnvironment.h"
#include "support/RecordingDeskTools.h"
#include "tools/views/FileShelfWindowController.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;
using Stage = ProfileSwitcherStage;

namespace {

// Google Test makes a new fixture for each test, so a stage, palette or store changed in one is
// not carried into the next through these members.
class ProfileSwitcherViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second flag is Reduce Motion; the third is Reduce Transparency, which the look test
        // switches.
        appearance.set(AppearanceSettings{false, true, false, false}); // Reduce Motion on
        // The harness gets the address, not a copy, and gets it before make() runs, so later
        // appearance.set() calls change the very object it was given.
        harness.appearance = &appearance;
        store = &harness.make();
        // Requests for a settings page are recorded in call order instead of opening anything. The
        // callback captures the fixture, so it is valid only while the fixture lives.
        store->showSettings = [this](SettingsPage page) { pages.append(page); };
        // The view is given pointers into the fixture, so it has to be built last and destroyed
        // before the objects it was given.
        view = std::make_unique<ProfileSwitcherView>(*store, &nowPlaying, &deskTools, presentation, &harness.defaults);
    }

    void TearDown() override
    {
        // Ends the view while the store, playback and presentation still exist. After the hold
        // test it is already gone, and reset() on an empty pointer does nothing.
        view.reset();
    }

    // Replaces all four flags, so a Reduce Transparency set earlier in the test is switched off as
    // well.
    void setReduceMotion(bool on) { appearance.set(AppearanceSettings{false, on, false, false}); }

    // Counts what assistive tools would find below the view. Without an accessible interface it
    // gives -1, so a caller testing for "> 0" treats that like an empty view.
    int accessibleChildren() const
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view.get());
        return accessible ? accessible->childCount() : -1;
    }

    // The items as the menu shows them: an "&" of the text marks no shortcut.
    QStringList menuTexts(QMenu& menu) const
    {
        QStringList texts;
        // Qt derives iconText() from the text by dropping a single "&" and turning "&&" into "&":
        // "Size && spacing…" reads "Size & spacing…". The one-character ellipsis stays; three
        // separate dots would be removed.
        for (QAction* action : menu.actions())
            texts.append(action->iconText());
        return texts;
    }

    // Finds the first item by its shown text, so callers write a plain "&". The action belongs to
    // the menu, and the result is null when nothing matches.
    QAction* menuAction(QMenu& menu, const QString& text) const
    {
        for (QAction* action : menu.actions()) {
            if (action->iconText() == text)
                return action;
        }
        return nullptr;
    }

    MemorySystemAppearance appearance;
    // What plays, whose colours the switcher takes.
    NowPlayingService nowPlaying;
    StoreHarness harness;
    // Points at the store returned by harness.make(); the fixture never deletes it.
    DockStore* store = nullptr;
    DeskToolsAccess deskTools;
    ProfileSwitcherPresentation presentation;
    // Declared below the objects it uses: members are destroyed in reverse order, so the view
    // would go before them even without TearDown.
    std::unique_ptr<ProfileSwitcherView> view;
    QList<SettingsPage> pages;
};

} // namespace

TEST_F(ProfileSwitcherViewTest, OnePillPerStarterProfileInOrder)
{
    const QList<SavedPreset> profiles = store->primaryProfiles();
    // Both sizes are asserted, not just expected, because the loop below indexes the two lists up
    // to 2.
    ASSERT_EQ(profiles.size(), 3);
    ASSERT_EQ(view->pills().size(), 3);
    // Pills are 72 wide with gaps of 3, so each starts 75 after the last: 3, 3 + 75 = 78, 78 + 75
    // = 153.
    const std::vector<int> lefts{3, 78, 153};
    for (int i = 0; i < 3; ++i) {
        ProfileSwitcherPill* pill = view->pills()[i];
        EXPECT_EQ(pill->profile(), profiles[i].id);
        EXPECT_EQ(pill->name(), profiles[i].name);
        EXPECT_EQ(pill->accessibleName(), QStringLiteral("Switch to ") + profiles[i].name);
        EXPECT_EQ(pill->toolTip(), QStringLiteral("Switch to ") + profiles[i].name);
        EXPECT_EQ(pill->geometry(), QRect(lefts[size_t(i)], 3, 72, 24));
        EXPECT_EQ(pill->isChecked(), store->activePresetID() == profiles[i].id);
        EXPECT_EQ(pill->font().pixelSize(), 10);
        EXPECT_EQ(pill->font().weight(), QFont::Medium);
    }
}

TEST_F(ProfileSwitcherViewTest, ClickSwitchesTheProfileAndMovesTheMarker)
{
    ProfileSwitcherPill* target = view->pills()[2];
    // If the third profile were already active, the click could change nothing and the checks
    // below would pass without proving a switch.
    ASSERT_NE(store->activePresetID(), target->profile());
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(store->activePresetID(), target->profile());
    EXPECT_TRUE(target->isChecked());
    EXPECT_FALSE(view->pills()[0]->isChecked());
    // Reduce Motion: the marker jumps.
    ASSERT_TRUE(view->markerLeft().has_value());
    EXPECT_DOUBLE_EQ(*view->markerLeft(), 153);

    // With motion the marker glides on the 0.28 s spring to the new pill.
    setReduceMotion(false);
    // Going back to the first pill gives the marker a real distance to travel, from 153 to 3.
    QTest::mouseClick(view->pills()[0], Qt::LeftButton);
    EXPECT_EQ(store->activePresetID(), view->pills()[0]->profile());
    EXPECT_TRUE(view->selectionAnimator().isRunning());
    EXPECT_DOUBLE_EQ(view->selectionAnimator().target(), 3);
    // The spring needs the event loop to advance, so the test waits; the marker must then rest
    // exactly on 3, not merely near it.
    ASSERT_TRUE(waitUntil([&] { return !view->selectionAnimator().isRunning(); }));
    EXPECT_DOUBLE_EQ(*view->markerLeft(), 3);
}

TEST_F(ProfileSwitcherViewTest, StageSlidesFadesAndHidesFromAccessibility)
{
    struct Case {
        Stage stage;
        double offset;
        double opacity;
        bool accessible;
    };
    // The order matters: ending on expanded shows that the offset, the fading and the hiding from
    // accessibility are all undone again, and it leaves the row at 0 for the spring check below.
    const std::vector<Case> cases{
        {Stage::expanded, 0, 1, true},
        {Stage::peek, 19, 0.6, false},
        {Stage::tucked, 31, 0, false},
        {Stage::expanded, 0, 1, true},
    };
    for (const Case& c : cases) {
        presentation.setStage(c.stage);
        EXPECT_DOUBLE_EQ(view->rowOffset(), c.offset) << rawValue(c.stage).toStdString();
        EXPECT_DOUBLE_EQ(view->rowOpacity(), c.opacity) << rawValue(c.stage).toStdString();
        EXPECT_EQ(view->row()->y(), int(c.offset));
        EXPECT_EQ(view->accessibilityHidden(), !c.accessible);
        EXPECT_EQ(accessibleChildren() > 0, c.accessible) << rawValue(c.stage).toStdString();
    }
    // With motion the row moves on the 0.24 s spring.
    setReduceMotion(false);
    presentation.setStage(Stage::peek);
    EXPECT_TRUE(view->offsetAnimator().isRunning());
    EXPECT_DOUBLE_EQ(view->offsetAnimator().target(), 19);
}

// Paints the view into an image at each stage and looks at which pixel rows have anything on them,
// so it tests the clipping itself and not just the reported offset.
TEST_F(ProfileSwitcherViewTest, ClipShowsOnlyTheTopOfAPeekingRowAndNothingTucked)
{
    // The configuration is set as a whole, so a copy is taken, one field changed and the copy
    // handed back.
    store->setConfiguration([&] {
        DockConfiguration configuration = store->configuration();
        configuration.appearance = DockAppearance::dark;
        return configuration;
    }());
    // Exactly the row with its margins: 3 × 75 + 3 = 228 wide and 3 + 24 + 3 = 30 high.
    view->resize(228, 30);
    // Returns the painted rows from top to bottom, each once, so first() and last() are the upper
    // and lower edges. Image rows equal widget coordinates only at a device pixel ratio of 1.
    const auto opaqueRows = [&](Stage stage) {
        presentation.setStage(stage);
        const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QList<int> rows;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Any alpha above 0 counts, and the first such pixel settles the row, hence the
                // break.
                if (qAlpha(image.pixel(x, y)) > 0) {
                    rows.append(y);
                    break;
                }
            }
        }
        return rows;
    };
    const QList<int> expanded = opaqueRows(Stage::expanded);
    ASSERT_FALSE(expanded.isEmpty());
    EXPECT_GE(expanded.first(), 3);
    // A pill starts at 3 and is 24 high, so its last row is 3 + 24 - 1 = 26.
    EXPECT_LE(expanded.last(), 26);
    const QList<int> peek = opaqueRows(Stage::peek);
    ASSERT_FALSE(peek.isEmpty());
    // The peeking row sits 19 lower, so pills begin at 22 and only rows 22 to 29 of the 30 can
    // show. Tucked, the offset of 31 lies below the view altogether.
    EXPECT_GE(peek.first(), 19 + 3);
    EXPECT_TRUE(opaqueRows(Stage::tucked).isEmpty());
}

TEST_F(ProfileSwitcherViewTest, HoldIsTakenOnHoverAndReleasedOnEveryExit)
{
    // Remembered to check that the view keeps one hold id through repeated taking and releasing,
    // rather than a new one per hover.
    const QUuid hold = view->hold();
    struct Case {
        const char* name;
        std::function<void()> release;
    };
    // The actions are only stored here and run in the loop, one per round. They capture by
    // reference, so the view must still exist when they run.
    const std::vector<Case> cases{
        {"leaving", [&] {
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(view.get(), &leave);
         }},
        {"hiding", [&] { view->hide(); }},
        {"stage peek", [&] { presentation.setStage(Stage::peek); }},
        {"stage tucked", [&] { presentation.setStage(Stage::tucked); }},
        {"Space transition", [&] { harness.notifications.post(NotificationName::spaceTransition); }},
    };
    for (const Case& c : cases) {
        // Undoes what the previous round left behind, a peek or tucked stage or a hidden view,
        // before the pointer enters again.
        presentation.setStage(Stage::expanded);
        view->show();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(view.get(), &enter);
        EXPECT_TRUE(store->hasDockInteraction()) << c.name;
        c.release();
        EXPECT_FALSE(store->hasDockInteraction()) << c.name;
        EXPECT_EQ(view->hold(), hold);
    }
    // Disappearing for good releases too.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    presentation.setStage(Stage::expanded);
    QCoreApplication::sendEvent(view.get(), &enter);
    ASSERT_TRUE(store->hasDockInteraction());
    // Destroys the view with the hold still taken; no leave or hide event is sent first, so the
    // release has to come from the destruction.
    view.reset();
    EXPECT_FALSE(store->hasDockInteraction());
}

TEST_F(ProfileSwitcherViewTest, ContextMenuItems)
{
    const QUuid before = *store->activePresetID();
    // A pill other than the active profile's.
    ProfileSwitcherPill* home = view->pills()[0]->profile() == before ? view->pills()[1] : view->pills()[0];
    ASSERT_NE(before, home->profile());
    // Built once and reused for all cases, so its actions must act on the store as it is when
    // triggered, not as it was when the menu was made.
    std::unique_ptr<QMenu> menu(view->makeContextMenu(home->profile(), home->name()));
    const QString name = home->name();
    EXPECT_EQ(menuTexts(*menu),
              (QStringList{QStringLiteral("Open shared file shelf…"), QStringLiteral("Customize ") + name + QStringLiteral("…"),
                           QStringLiteral("Appearance…"), QStringLiteral("Size & spacing…"),
                           QStringLiteral("App shortcuts…"), QStringLiteral("Manage profiles…")}));

    struct Case {
        QString text;
        SettingsPage page;
        bool switches;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Manage profiles…"), SettingsPage::presets, false},
        {QStringLiteral("Customize ") + name + QStringLiteral("…"), SettingsPage::widgets, true},
        {QStringLiteral("Appearance…"), SettingsPage::appearance, true},
        {QStringLiteral("Size & spacing…"), SettingsPage::layout, true},
        {QStringLiteral("App shortcuts…"), SettingsPage::shortcuts, true},
    };
    for (const Case& c : cases) {
        // Each case starts from the same active profile and an empty page list, otherwise a switch
        // made by the case before would hide a missing one.
        store->selectProfile(before);
        pages.clear();
        QAction* action = menuAction(*menu, c.text);
        ASSERT_NE(action, nullptr) << c.text.toStdString();
        action->trigger();
        EXPECT_EQ(pages, QList<SettingsPage>{c.page}) << c.text.toStdString();
        // Only "Manage profiles…" leaves the active profile alone; the other entries first make
        // the clicked pill's profile active, as their pages edit that one.
        EXPECT_EQ(*store->activePresetID(), c.switches ? home->profile() : before) << c.text.toStdString();
    }

    // Without a settings opener the profile still switches.
    store->selectProfile(before);
    store->showSettings = nullptr;
    menuAction(*menu, QStringLiteral("Appearance…"))->trigger();
    EXPECT_EQ(*store->activePresetID(), home->profile());
}

TEST_F(ProfileSwitcherViewTest, AProfileNameWithAnAmpersandKeepsItInThePillAndTheMenu)
{
    ProfileSwitcherPill* pill = view->pills()[0];
    // The name is set on the pill directly and passed to the menu by hand, so the profile in the
    // store keeps its own name.
    pill->setName(QStringLiteral("Work & home"));
    // A lone "&" would take Alt+H as the pill's shortcut and vanish.
    EXPECT_TRUE(pill->shortcut().isEmpty());
    EXPECT_EQ(pill->name(), QStringLiteral("Work & home"));
    std::unique_ptr<QMenu> menu(view->makeContextMenu(pill->profile(), QStringLiteral("Work & home")));
    // Positions follow the order checked in ContextMenuItems: 1 is Customize, 3 is Size & spacing.
    // value() gives an empty string past the end, so a short menu fails the check instead of
    // crashing.
    EXPECT_EQ(menuTexts(*menu).value(1), QStringLiteral("Customize Work & home…"));
    EXPECT_EQ(menuTexts(*menu).value(3), QStringLiteral("Size & spacing…"));
}

TEST_F(ProfileSwitcherViewTest, SharedShelfOpensOnlyWhileTheDockIsEnabled)
{
    ProfileSwitcherPill* pill = view->pills()[0];
    std::unique_ptr<QMenu> menu(view->makeContextMenu(pill->profile(), pill->name()));
    FileShelfWindowController shelf;
    testsupport::RecordingDeskTools tools;
    tools.onFileShelf = [&shelf](DockStore* shown) { shelf.show(shown); };
    // Set after the menu was built, so the action has to look the tools up when it is triggered.
    deskTools.tools = &tools;
    ASSERT_NE(store->surfacePreferences(), nullptr);
    store->surfacePreferences()->setDockEnabled(false);
    menuAction(*menu, QStringLiteral("Open shared file shelf…"))->trigger();
    EXPECT_TRUE(!shelf.window() || !shelf.window()->isVisible());
    // A refused request must not fall back to opening a settings page either.
    EXPECT_TRUE(pages.isEmpty());

    store->surfacePreferences()->setDockEnabled(true);
    ASSERT_TRUE(store->canUseCompanion());
    menuAction(*menu, QStringLiteral("Open shared file shelf…"))->trigger();
    ASSERT_NE(shelf.window(), nullptr);
    EXPECT_TRUE(shelf.window()->isVisible());
    EXPECT_EQ(shelf.store(), store);
    // Two triggers but one recorded call: the one made while the dock was disabled never reached
    // the tools.
    EXPECT_EQ(tools.calls, QStringList{"fileShelf"});
    // The recorder is local to this test and is gone before TearDown destroys the view, so the
    // pointer to it is cleared first.
    deskTools.tools = nullptr;
}

TEST_F(ProfileSwitcherViewTest, AlbumWashFollowsPaletteAmbientAndPlayback)
{
    const AlbumPalette palette{{0.8, 0.2, 0.1}, {0.1, 0.3, 0.9}};
    struct Case {
        const char* name;
        std::optional<AlbumPalette> palette;
        std::optional<bool> ambient;
        std::optional<double> strength;
        bool playing;
        bool shown;
        double opacity;
    };
    // The cases build on each other: an empty ambient or strength writes nothing, so the setting
    // keeps its last value. The default-strength case therefore has to come before the first 0.5.
    const std::vector<Case> cases{
        {"no palette", std::nullopt, std::nullopt, std::nullopt, true, false, 0},
        {"default strength while playing", palette, std::nullopt, std::nullopt, true, true, 0.132},
        {"strength 0.5 reaches the cap", palette, true, 0.5, true, true, 0.2},
        {"paused", palette, true, 0.5, false, true, 0},
        {"wash switched off", palette, false, 0.5, true, false, 0},
    };
    for (const Case& c : cases) {
        if (c.ambient)
            harness.defaults.setValue(QStringLiteral("albumAmbientEnabled"), *c.ambient);
        if (c.strength)
            harness.defaults.setValue(QStringLiteral("albumAmbientStrength"), *c.strength);
        nowPlaying.setPalette(c.palette);
        nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), c.playing});
        EXPECT_EQ(view->washShown(), c.shown) << c.name;
        EXPECT_NEAR(view->washOpacity(), c.opacity, 1e-9) << c.name;
        EXPECT_EQ(view->displayedPalette(), c.palette) << c.name;
    }

    // With motion, a new palette is taken over on the 0.9 s spring.
    setReduceMotion(false);
    const AlbumPalette next{{0.1, 0.9, 0.2}, {0.9, 0.9, 0.1}};
    nowPlaying.setPalette(next);
    EXPECT_EQ(view->albumPalette(), next);
    EXPECT_TRUE(view->paletteAnimator().isRunning());
    // albumPalette() already gives the new colours while displayedPalette() gives those on screen,
    // which lag until the spring ends.
    EXPECT_EQ(view->displayedPalette(), palette); // still at the old one when the spring starts
    ASSERT_TRUE(waitUntil([&] { return !view->paletteAnimator().isRunning(); }));
    EXPECT_EQ(view->displayedPalette(), next);

    // With motion, playback changes ease in on the slow 2.1 s spring.
    setReduceMotion(false);
    nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), false});
    harness.defaults.setValue(QStringLiteral("albumAmbientEnabled"), true);
    // Puts the wash at 0 so that starting playback has a distance to cover. The strength of 0.5
    // left by the cases above makes the target the cap, 0.2.
    view->washAnimator().jumpTo(0);
    nowPlaying.setItem(PlayingItem{QStringLiteral("Song"), true});
    EXPECT_TRUE(view->washAnimator().isRunning());
    EXPECT_NEAR(view->washAnimator().target(), 0.2, 1e-9);
}

TEST_F(ProfileSwitcherViewTest, LookFollowsThemeTransparencyAndGlassTint)
{
    struct Case {
        const char* name;
        DockAppearance appearance;
        DockMaterial material;
        std::optional<double> whiteTint;
        bool reduceTransparency;
        SwitcherGlassLook look;
        int fillGrey;
        double fillAlpha;
    };
    // The fill is grey 17 on dark and 218 on light. On light glass a tint of 0.2 comes out as
    // alpha 0.08 and a negative one as 0, while 0.05 on a solid surface stays 0.05.
    const std::vector<Case> cases{
        {"dark", DockAppearance::dark, DockMaterial::mooryGlass, 0.05, false, SwitcherGlassLook::solidSurface, 17, 0.8},
        {"light glass, tint 0.2", DockAppearance::light, DockMaterial::mooryGlass, 0.2, false,
         SwitcherGlassLook::ultraThinMaterial, 218, 0.08},
        {"light frosted, negative tint", DockAppearance::light, DockMaterial::frosted, -1.0, false,
         SwitcherGlassLook::ultraThinMaterial, 218, 0},
        {"light solid", DockAppearance::light, DockMaterial::solid, 0.05, false, SwitcherGlassLook::solidSurface, 218,
         0.05},
        {"light, Reduce Transparency", DockAppearance::light, DockMaterial::glass, 0.05, true,
         SwitcherGlassLook::solidSurface, 218, 0.05},
    };
    for (const Case& c : cases) {
        appearance.set(AppearanceSettings{false, true, c.reduceTransparency, false});
        DockConfiguration configuration = store->configuration();
        configuration.appearance = c.appearance;
        configuration.material = c.material;
        // Starts from the glass settings already there, if any, so only the tint changes.
        DockGlassSettings glass = configuration.glassSettings.value_or(DockGlassSettings{});
        glass.whiteTint = c.whiteTint;
        configuration.glassSettings = glass;
        store->setConfiguration(configuration);
        EXPECT_EQ(view->glass().look(false), c.look) << c.name;
        const QColor fill = view->pillFill();
        EXPECT_EQ(fill.red(), c.fillGrey) << c.name;
        // The tolerance covers alpha rounded to steps of 1/255: 0.08 becomes 20/255, about 0.0784.
        EXPECT_NEAR(fill.alphaF(), c.fillAlpha, 0.003) << c.name;
    }
}

TEST_F(ProfileSwitcherViewTest, LongNamesAreCutAtTheTail)
{
    ProfileSwitcherPill* pill = view->pills()[0];
    const QString longName = QStringLiteral("A very long profile name that cannot fit");
    store->renameProfile(pill->profile(), longName);
    // The rename has to update the existing pill, not replace it, since the checks below go on
    // using this pointer.
    ASSERT_EQ(view->pills()[0], pill);
    EXPECT_EQ(pill->name(), longName);
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("Switch to ") + longName);
    const QString shown = pill->displayedText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its ellipsis the shown text must be an unchanged beginning of the name, so nothing
    // is cut from the middle.
    EXPECT_TRUE(longName.startsWith(shown.chopped(1)));
    EXPECT_LE(pill->fontMetrics().horizontalAdvance(shown), 72);
}

TEST_F(ProfileSwitcherViewTest, NoStarterProfilesDrawsNothing)
{
    QList<SavedPreset> others;
    // Each preset is taken by value, so the starter mark is removed from a copy and the store
    // changes only at setPresets().
    for (SavedPreset preset : store->presets()) {
        preset.starter.reset();
        others.append(preset);
    }
    store->setPresets(others);
    EXPECT_TRUE(view->pills().isEmpty());
    EXPECT_FALSE(view->markerLeft().has_value());
    // Expanded is the stage at which pills would be fully visible, so an empty image can't be put
    // down to the row being tucked away.
    presentation.setStage(Stage::expanded);
    const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    bool blank = true;
    // Both loops stop at the first pixel that isn't fully transparent.
    for (int y = 0; y < image.height() && blank; ++y) {
        for (int x = 0; x < image.width() && blank; ++x)
            blank = qAlpha(image.pixel(x, y)) == 0;
    }
    EXPECT_TRUE(blank);
}
