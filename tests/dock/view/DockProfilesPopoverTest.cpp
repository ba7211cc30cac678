/*
 * Works the dock's profiles popover as a user would, through clicks, the Return key and menu
 * entries, and reads the outcome from the store, the widgets and a count of close requests. Each
 * popover stands over a store of its own, so profiles, shelf and companion state do not carry over
 * from one case to the next. Choosing or creating a profile leaves the popover open, while an
 * action that leads elsewhere, such as a settings window, the file shelf or a companion panel,
 * asks for it to be closed. Where a change reaches the chips or the layout through the event loop,
 * pending events are processed before the check.
 */
#include "dock/model/ProfileTestSupport.h"

#include "dock/model/RunningAppsService.h"
#include "dock/model/DockComposition.h"
#include "dock/view/DockProfilesPopover.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/model/NotchPreferences.h"
#include "platform/PermissionFocusSession.h"
#include "settings/SettingsTestSupport.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "dock/view/CompanionQuickActionsPopover.h"
#include "dock/view/CompanionQuickActionsPresentation.h"
#include "support/RecordingDeskTools.h"
#include "notch/tabs/views/NotchFileCard.h"
#include "tools/views/FileShelfWindowController.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QAccessible>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A popover over a fresh store; counts how often it asked to be closed.
struct PopoverHarness {
    // The close callback holds this harness's address, so the harness must stay where it was
    // built. The popover also gets the address of the desk tools access, which lets a test put its
    // own tools there after the popover exists.
    PopoverHarness()
    {
        store = &harness.make();
        popover = std::make_unique<DockProfilesPopover>(store, &deskTools, [this] { ++closes; });
    }

    // Separators become "---", so an expected list shows the grouping of a menu along with its
    // texts.
    QStringList menuTexts(QMenu* menu) const
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return texts;
    }

    // Returns the first entry whose text matches exactly, or null when there is none, so a caller
    // that is not sure of the entry has to check before using it.
    QAction* menuAction(QMenu* menu, const QString& text) const
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    StoreHarness harness;
    DockStore* store = nullptr;
    DeskToolsAccess deskTools;
    // Declared after the store harness and the desk tools it points to, so it is destroyed before
    // them.
    std::unique_ptr<DockProfilesPopover> popover;
    int closes = 0;
};

// The names come in the order of the strip, so comparing them with the store's profiles checks the
// order too.
QStringList chipNames(const DockProfilesPopover& popover)
{
    QStringList names;
    for (QAbstractButton* chip : popover.profileChips())
        names.append(chip->text());
    return names;
}

// Collects every chip marked active instead of stopping at the first. Compared with a list of one
// name, a strip with two active chips fails just as one with none does. A chip without the
// property counts as inactive.
QStringList activeChips(const DockProfilesPopover& popover)
{
    QStringList names;
    for (QAbstractButton* chip : popover.profileChips()) {
        if (chip->property("active").toBool())
            names.append(chip->text());
    }
    return names;
}

} // namespace

// Takes a picture of the popover at rest and another with the create row open, and checks that
// opening the row adds height but no width.
TEST(DockProfilesPopover, RendersAtItsNaturalSize)
{
    PopoverHarness h;
    h.popover->show();
    QApplication::processEvents();
    const QImage image = h.popover->grab().toImage();
    saveSnapshot(image, QStringLiteral("profiles-popover.png"));
    // A grabbed picture is measured in device pixels, so this number holds at a device pixel ratio
    // of 1.
    EXPECT_EQ(image.width(), 366);
    // 52 points, the height of two rows of the strip's 26-point controls, so there must be more in
    // the picture than the strip.
    EXPECT_GT(image.height(), 2 * 26);
    // A blank or flatly filled picture has very few colours; more than 20 means that text and
    // symbols were drawn.
    EXPECT_GT(distinctColours(image), 20);

    h.popover->plusButton()->click();
    h.popover->nameField()->setText(QStringLiteral("Trips"));
    QApplication::processEvents();
    const QImage adding = h.popover->grab().toImage();
    saveSnapshot(adding, QStringLiteral("profiles-popover-adding.png"));
    EXPECT_EQ(adding.width(), 366);
    EXPECT_GT(adding.height(), image.height());
}

TEST(DockProfilesPopover, StripShowsOneChipPerProfileAndTheActiveOne)
{
    PopoverHarness h;
    QStringList names;
    for (const SavedPreset& preset : h.store->presets())
        names.append(preset.name);
    // With a single profile the check of the active chip would prove little, since there would be
    // no other chip that must stay unmarked.
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(chipNames(*h.popover), names);
    EXPECT_EQ(activeChips(*h.popover), QStringList{h.store->currentProfileName()});
    for (QAbstractButton* chip : h.popover->profileChips())
        EXPECT_EQ(chip->toolTip(), QStringLiteral("Switch to ") + chip->text());
    EXPECT_LE(h.popover->strip()->width(), DockProfilesPopover::stripMaximumWidth);
}

// The chips stand in the order of the store's profiles, so one index serves for both lists.
TEST(DockProfilesPopover, ClickingAChipSelectsItsProfileAndStaysOpen)
{
    PopoverHarness h;
    const QList<SavedPreset> presets = h.store->presets();
    int other = -1;
    // Ends with the last profile that is not the active one; -1 is left if there is no such
    // profile.
    for (int i = 0; i < presets.size(); ++i) {
        if (presets[i].id != h.store->activePresetID())
            other = i;
    }
    ASSERT_GE(other, 0);
    h.popover->profileChips()[other]->click();
    QApplication::processEvents();
    EXPECT_EQ(h.store->activePresetID(), presets[other].id);
    EXPECT_EQ(activeChips(*h.popover), QStringList{presets[other].name});
    EXPECT_EQ(h.closes, 0);

    // The active chip again: nothing changes.
    const DockConfiguration live = h.store->configuration();
    h.popover->profileChips()[other]->click();
    QApplication::processEvents();
    EXPECT_EQ(h.store->activePresetID(), presets[other].id);
    EXPECT_EQ(h.store->configuration(), live);
}

TEST(DockProfilesPopover, AfterASwitchTheOpenStripStillShowsEveryChip)
{
    PopoverHarness h;
    h.popover->show();
    QApplication::processEvents();
    const QList<SavedPreset> presets = h.store->presets();
    // Three profiles give at least one switch between two neither of which is the first.
    ASSERT_GE(presets.size(), 3);
    QStringList names;
    for (const SavedPreset& preset : presets)
        names.append(preset.name);

    // Each profile in turn, by a click on its chip while the popover is on
    // screen; the last one back to the first.
    QList<SavedPreset> order = presets;
    // With profiles A, B and C the clicks go A, B, C, A, so the way back from the last chip to the
    // first is covered as well.
    order.append(presets.first());
    for (const SavedPreset& target : order) {
        SCOPED_TRACE(target.name.toStdString());
        QAbstractButton* clicked = nullptr;
        // The chip is looked up by name for every click. No pointer is carried over a switch,
        // since the strip may build its chips anew.
        for (QAbstractButton* chip : h.popover->profileChips()) {
            if (chip->text() == target.name)
                clicked = chip;
        }
        ASSERT_NE(clicked, nullptr);
        clicked->click();
        QApplication::processEvents();
        EXPECT_EQ(h.store->activePresetID(), target.id);

        EXPECT_EQ(chipNames(*h.popover), names);
        EXPECT_EQ(activeChips(*h.popover), QStringList{target.name});
        // Every chip, then the plus and the overflow button, at full width
        // one after another, and all of it inside what the strip shows.
        QList<QWidget*> row;
        for (QAbstractButton* chip : h.popover->profileChips())
            row.append(chip);
        row.append(h.popover->plusButton());
        row.append(h.popover->overflowButton());
        const QWidget* viewport = h.popover->strip()->viewport();
        // The first free column after the items seen so far. QRect::right() is the last column
        // inside, so an item at 0 with a width of 60 ends at 59 and the next may start at 60.
        int right = 0;
        for (const QWidget* item : std::as_const(row)) {
            const QString label = item->accessibleName();
            EXPECT_TRUE(item->isVisible()) << label.toStdString();
            // An item narrower than its size hint would cut off its label.
            EXPECT_GE(item->width(), item->sizeHint().width()) << label.toStdString();
            EXPECT_EQ(item->height(), 26) << label.toStdString();
            const QRect shown(item->mapTo(viewport, QPoint(0, 0)), item->size());
            EXPECT_GE(shown.left(), right) << label.toStdString();
            // The last column the strip shows is its width minus 1. Anything beyond it could be
            // reached only by scrolling.
            EXPECT_LE(shown.right(), viewport->width() - 1) << label.toStdString();
            right = shown.right() + 1;
        }
    }
    EXPECT_EQ(h.closes, 0);
}

// Emptying the store's list must clear every chip yet leave the two buttons, since plus is the way
// to a first profile.
TEST(DockProfilesPopover, WithoutProfilesTheStripHoldsOnlyPlusAndOverflow)
{
    PopoverHarness h;
    h.store->setPresets({});
    QApplication::processEvents();
    EXPECT_TRUE(h.popover->profileChips().isEmpty());
    const auto buttons = h.popover->strip()->widget()->findChildren<QAbstractButton*>();
    QList<QAbstractButton*> shown;
    for (QAbstractButton* button : buttons) {
        // The popover is not shown in this test, so isVisible() would be false for every button.
        // isHidden() asks for the button's own state, whatever its window does.
        if (!button->isHidden())
            shown.append(button);
    }
    EXPECT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.contains(h.popover->plusButton()));
    EXPECT_TRUE(shown.contains(h.popover->overflowButton()));
    EXPECT_EQ(h.popover->plusButton()->toolTip(), "Create a dock profile");
    EXPECT_EQ(h.popover->overflowButton()->toolTip(), "Customize and show overflow");
}

TEST(DockProfilesPopover, PlusButtonTogglesTheCreateRowAndKeepsTheName)
{
    PopoverHarness h;
    h.popover->show();
    EXPECT_FALSE(h.popover->adding());
    EXPECT_FALSE(h.popover->createRow()->isVisible());
    h.popover->plusButton()->click();
    EXPECT_TRUE(h.popover->adding());
    EXPECT_TRUE(h.popover->createRow()->isVisible());
    EXPECT_EQ(h.popover->nameField()->placeholderText(), "New dock name");
    EXPECT_EQ(h.popover->createButton()->text(), "Create");
    h.popover->nameField()->setText(QStringLiteral("Half typed"));
    // Closing the row keeps the half-typed name for the next time, whereas creating a profile
    // clears it.
    h.popover->plusButton()->click();
    EXPECT_FALSE(h.popover->adding());
    EXPECT_FALSE(h.popover->createRow()->isVisible());
    h.popover->plusButton()->click();
    EXPECT_EQ(h.popover->name(), "Half typed");
}

// Every name is tried with the Create button and with Return, because a disabled button stops only
// the click: the Return key needs a check of its own.
TEST(DockProfilesPopover, CreateSavesAProfileFromTheName)
{
    struct Case {
        const char* label;
        QString typed;
        bool createEnabled;
        std::optional<QString> created; // the new profile's name, if any
        bool rowClosed;
    };
    // Spaces and tabs around a name are cut off, so "  Trips\t" is saved as "Trips". A name made
    // of nothing else counts as empty and leaves Create disabled.
    const std::vector<Case> cases{
        {"a name", QStringLiteral("Trips"), true, QStringLiteral("Trips"), true},
        {"spaces around", QStringLiteral("  Trips\t"), true, QStringLiteral("Trips"), true},
        {"spaces only", QStringLiteral("   "), false, std::nullopt, false},
        {"tabs only", QStringLiteral("\t\t"), false, std::nullopt, false},
        {"empty", QString(), false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        for (bool submit : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (submit ? " submitted" : " clicked"));
            PopoverHarness h;
            h.popover->show();
            const qsizetype before = h.store->presets().size();
            h.popover->plusButton()->click();
            h.popover->nameField()->setText(c.typed);
            EXPECT_EQ(h.popover->createButton()->isEnabled(), c.createEnabled);
            if (submit)
                QTest::keyClick(h.popover->nameField(), Qt::Key_Return);
            else
                h.popover->createButton()->click();
            QApplication::processEvents();
            if (c.created) {
                ASSERT_EQ(h.store->presets().size(), before + 1);
                EXPECT_EQ(h.store->presets().last().name, *c.created);
                // The new profile goes to the end of the list and becomes the active one at once.
                EXPECT_EQ(h.store->activePresetID(), h.store->presets().last().id);
                EXPECT_EQ(chipNames(*h.popover).last(), *c.created);
                EXPECT_EQ(activeChips(*h.popover), QStringList{*c.created});
            } else {
                EXPECT_EQ(h.store->presets().size(), before);
            }
            // Where nothing was created the row stays open, so the user can correct the name.
            EXPECT_EQ(h.popover->adding(), !c.rowClosed);
            // The field is empty after a profile was created or when nothing was typed. The three
            // spaces of the third row are refused but stay in the field as typed.
            EXPECT_EQ(h.popover->name().isEmpty(), c.rowClosed || c.typed.isEmpty());
            EXPECT_EQ(h.closes, 0);
        }
    }
}

// The popover and the store judge a blank name differently: a line break alone is enough to enable
// Create, but the store saves no profile under it.
TEST(DockProfilesPopover, NewlineOnlyNamePassesThePopoverButNotTheStore)
{
    PopoverHarness h;
    h.popover->show();
    const qsizetype before = h.store->presets().size();
    h.popover->plusButton()->click();
    h.popover->nameField()->setText(QStringLiteral("\n"));
    // The test needs the line break to survive in the field. Where the field changes it, there is
    // no such name to submit and the case is skipped.
    if (h.popover->nameField()->text() != QStringLiteral("\n"))
        GTEST_SKIP() << "the line edit does not keep line breaks";
    EXPECT_TRUE(h.popover->createButton()->isEnabled());
    h.popover->createButton()->click();
    // The store decides, so the count stays the same. The popover nevertheless treats the name as
    // handed over: it clears the field and closes the row.
    EXPECT_EQ(h.store->presets().size(), before);
    EXPECT_TRUE(h.popover->name().isEmpty());
    EXPECT_FALSE(h.popover->adding());
}

// The popover has to ask to be closed before the shell opens its window, so the order of the two
// matters as much as the call itself.
TEST(DockProfilesPopover, ChipMenuAndOverflowMenuCloseThenRunTheShellActions)
{
    struct Case {
        const char* label;
        bool chipMenu;
        QString item;
        bool customizer;
    };
    const std::vector<Case> cases{
        {"chip customize", true, QStringLiteral("Customize…"), true},
        {"chip settings", true, QStringLiteral("Settings…"), false},
        {"overflow customize", false, QStringLiteral("Customize widgets…"), true},
        {"overflow settings", false, QStringLiteral("Settings…"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PopoverHarness h;
        QStringList calls;
        // The handlers write down the close count at the moment they run. An entry that called the
        // shell first would leave "after 0 close" and fail the comparison below.
        h.store->showCustomizer = [&] { calls.append(QStringLiteral("customizer after %1 close").arg(h.closes)); };
        h.store->showEditor = [&] { calls.append(QStringLiteral("editor after %1 close").arg(h.closes)); };
        QMenu* menu = nullptr;
        if (c.chipMenu) {
            menu = h.popover->chipMenu(0);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(h.menuTexts(menu), (QStringList{"Customize…", "Settings…"}));
        } else {
            // On a screen this wide every widget fits, so the menu holds only its two fixed
            // entries. The frame has to be set before the menu is filled, because filling it works
            // out the overflow.
            h.popover->visibleFrame = [] { return std::optional<QRect>(QRect(0, 0, 20000, 1000)); };
            h.popover->populateOverflowMenu();
            menu = h.popover->overflowMenu();
        }
        QAction* action = h.menuAction(menu, c.item);
        ASSERT_NE(action, nullptr);
        action->trigger();
        // Comparing the whole list also rules out a second call and a call to the other handler.
        EXPECT_EQ(calls, QStringList{(c.customizer ? QStringLiteral("customizer") : QStringLiteral("editor"))
                                     + QStringLiteral(" after 1 close")});
    }

    // Without the shell's actions the popover only closes.
    PopoverHarness h;
    // A fresh store has no handlers here, and the entry must cope with that.
    h.popover->chipMenu(0)->actions().first()->trigger();
    EXPECT_EQ(h.closes, 1);
}

TEST(DockProfilesPopover, OverflowMenuOffersTheWidgetsThatDoNotFit)
{
    PopoverHarness h;
    // Everything fits on a very wide screen: only the two entries.
    h.popover->visibleFrame = [] { return std::optional<QRect>(QRect(0, 0, 20000, 1000)); };
    h.popover->populateOverflowMenu();
    EXPECT_EQ(h.menuTexts(h.popover->overflowMenu()), (QStringList{"Customize widgets…", "Settings…"}));

    // A narrow screen pushes widgets into the overflow, in the composition's order.
    const double narrow = 700;
    // The dock gets the screen's width less 32 points: 700 leaves the 668 used for the expected
    // overflow below.
    h.popover->visibleFrame = [narrow] { return std::optional<QRect>(QRect(0, 0, int(narrow), 500)); };
    const DockConfiguration live = h.store->configuration();
    const int running = int(h.store->runningApps()->rightApps(live).size());
    // Resolved here from the same live configuration, running count and layout context the popover
    // reads, so the test holds no fixed list of widgets that a changed standard dock would break.
    const QList<DockWidget> expected =
        DockComposition::resolve(live, running, narrow - 32, h.store->layoutContext(), false).widgets.overflow;
    ASSERT_FALSE(expected.isEmpty()) << "the standard dock should not fit in 668 points";
    EXPECT_EQ(h.popover->overflowWidgets(), expected);
    h.popover->populateOverflowMenu();
    // The separator and the heading come only with an overflow; on the wide screen above neither
    // was there. The heading is a label and not a choice, hence disabled.
    QStringList texts{"Customize widgets…", "Settings…", "---", "Widgets in overflow"};
    for (const DockWidget& widget : expected)
        texts.append(QStringLiteral("Show ") + title(widget.kind));
    EXPECT_EQ(h.menuTexts(h.popover->overflowMenu()), texts);
    EXPECT_FALSE(h.menuAction(h.popover->overflowMenu(), QStringLiteral("Widgets in overflow"))->isEnabled());

    // Showing one makes it the dock's first widget and closes the popover.
    const DockWidget shown = expected.last();
    h.menuAction(h.popover->overflowMenu(), QStringLiteral("Show ") + title(shown.kind))->trigger();
    const QList<DockWidget> widgets = h.store->configuration().widgets;
    // The widget is moved to the front and not added: the count stays the same, and its id appears
    // only once.
    ASSERT_EQ(widgets.size(), live.widgets.size());
    EXPECT_EQ(widgets.first().id, shown.id);
    EXPECT_EQ(std::count_if(widgets.begin(), widgets.end(), [&](const DockWidget& w) { return w.id == shown.id; }), 1);
    EXPECT_EQ(h.closes, 1);

    // Without a main screen the dock is taken to have 1068 points.
    h.popover->visibleFrame = [] { return std::optional<QRect>(); };
    // Read again, because showing the widget has just changed the order of the dock's widgets and
    // with it what overflows.
    const DockConfiguration now = h.store->configuration();
    EXPECT_EQ(h.popover->overflowWidgets(),
              DockComposition::resolve(now, int(h.store->runningApps()->rightApps(now).size()), 1068,
                                       h.store->layoutContext(), false)
                  .widgets.overflow);
}

// The companion and quick actions buttons depend on the companion alone. The file shelf needs the
// dock as well: it is off when either the dock is disabled or the companion is unavailable, as the
// second and third rows show.
TEST(DockProfilesPopover, CompanionControlsFollowTheDockAndTheCompanion)
{
    struct Case {
        const char* label;
        bool dockEnabled;
        bool focusSession; // a permission request is in front: no companion
        bool fileShelf;
        bool companion;
    };
    const std::vector<Case> cases{
        {"both available", true, false, true, true},
        {"dock disabled", false, false, false, true},
        {"companion unavailable", true, true, false, false},
        {"neither", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PopoverHarness h;
        h.store->surfacePreferences()->setDockEnabled(c.dockEnabled);
        // The permission request lasts as long as this object. Being declared after the harness,
        // it ends before the store it was made from is destroyed.
        std::optional<PermissionFocusSession> session;
        if (c.focusSession)
            session.emplace(h.store->permissionHandoff(), h.harness.notifications);
        h.popover->refresh();
        EXPECT_EQ(h.popover->fileShelfButton()->isEnabled(), c.fileShelf);
        EXPECT_EQ(h.popover->companionButton()->isEnabled(), c.companion);
        EXPECT_EQ(h.popover->quickActionsButton()->isEnabled(), c.companion);
    }
}

// The button's count has to follow the store's shelf, and a click must reach the shelf window by
// way of the desk tools with this popover's store.
TEST(DockProfilesPopover, FileShelfButtonCountsTheShelfAndOpensItsWindow)
{
    PopoverHarness h;
    EXPECT_EQ(h.popover->fileShelfButton()->text(), QStringLiteral("Files · 0"));
    EXPECT_EQ(h.popover->fileShelfButton()->objectName(), "PierLane.Dock.SharedFiles");
    EXPECT_EQ(h.popover->fileShelfButton()->symbol(), "doc.on.doc");
    EXPECT_TRUE(h.popover->fileShelfButton()->style().showsHoverSurface);
    const QList<QUrl> shelf{QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf"))};
    h.store->setShelf(shelf);
    // No refresh() is called between the change and this check, so the popover has to notice the
    // new shelf by itself.
    EXPECT_EQ(h.popover->fileShelfButton()->text(), QStringLiteral("Files · 2"));

    FileShelfWindowController shelfWindow;
    testsupport::RecordingDeskTools tools;
    // Stands in for the application: the recorded call opens a real shelf window, so the test can
    // look at the cards and not only at the call.
    tools.onFileShelf = [&shelfWindow](DockStore* shown) { shelfWindow.show(shown); };
    h.deskTools.tools = &tools;
    h.popover->fileShelfButton()->click();
    EXPECT_EQ(h.closes, 1);
    ASSERT_NE(shelfWindow.window(), nullptr);
    EXPECT_TRUE(shelfWindow.window()->isVisible());
    EXPECT_EQ(shelfWindow.store(), h.store);
    ASSERT_EQ(shelfWindow.cards().size(), 2);
    // The cards keep the order of the shelf, so the second file is the second card.
    EXPECT_EQ(shelfWindow.cards().at(1)->url().fileName(), "b.pdf");
    EXPECT_EQ(tools.calls, QStringList{"fileShelf"});
    // The tools were declared after the harness and are destroyed before it, so the pointer is
    // taken back while both still exist.
    h.deskTools.tools = nullptr;
}

TEST(DockProfilesPopover, CompanionMenuListsHomeThenTheChosenPanels)
{
    PopoverHarness h;
    // Home stands third here and usage appears twice. The menu still starts with Home, lists usage
    // once under the name Agents, leaves buddy out and keeps the others in the chosen order.
    h.store->notchPreferences().setWidgets({NotchActivity::usage, NotchActivity::music, NotchActivity::home,
                                            NotchActivity::buddy, NotchActivity::usage, NotchActivity::files});
    QMenu* menu = h.popover->companionMenu();
    EXPECT_EQ(h.menuTexts(menu), (QStringList{"Home", "Agents", "Music", "Files"}));
    EXPECT_EQ(menu->actions()[1]->toolTip(), "Open Agents in the notch");
    for (QAction* action : menu->actions())
        EXPECT_TRUE(action->data().toString().isEmpty());

    // Asks the button anew at each call, since the value changes with the notch.
    auto accessibleValue = [&] {
        return QAccessible::queryAccessibleInterface(h.popover->companionButton())->text(QAccessible::Value);
    };
    EXPECT_EQ(accessibleValue(), "Closed");
    EXPECT_EQ(h.popover->companionButton()->objectName(), "dock-companion-menu");
    EXPECT_EQ(h.popover->companionButton()->toolTip(), "Open Companion in the notch");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(h.popover->companionButton())->text(QAccessible::Help),
              "Choose Home, Agents, Files, Focus, Music, Events, Mirror, Recording, or Script");

    // A selected panel of a collapsed notch is not open.
    h.store->setNotchPresentation(false, NotchActivity::usage);
    EXPECT_FALSE(h.popover->companionActivity().has_value());
    EXPECT_EQ(accessibleValue(), "Closed");

    h.store->setNotchPresentation(true, NotchActivity::usage);
    EXPECT_EQ(h.popover->companionActivity(), NotchActivity::usage);
    EXPECT_EQ(accessibleValue(), "Agents");
    // Fetched again after the notch opened, because the mark of the current panel is set when the
    // menu is made.
    menu = h.popover->companionMenu();
    EXPECT_EQ(menu->actions()[1]->data().toString(), "Current panel");
    EXPECT_TRUE(menu->actions()[0]->data().toString().isEmpty());
    h.store->notchPreferences().setWidgets(NotchPreferences::defaultWidgets());
}

// Only an answer of true from the notch closes the popover. If the notch refuses, the popover
// stays open so the user can choose something else.
TEST(DockProfilesPopover, CompanionMenuItemAsksTheNotchToOpen)
{
    struct Case {
        const char* label;
        bool handlerInstalled;
        bool handlerAnswer;
        bool focusSession;
        bool called;
        int closes;
    };
    // The second row reaches the handler but counts no close. The last row has a willing handler,
    // yet the permission request keeps the popover from asking it at all.
    const std::vector<Case> cases{
        {"opened", true, true, false, true, 1},
        {"refused by the notch", true, false, false, true, 0},
        {"no handler", false, false, false, false, 0},
        {"companion unavailable", true, true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PopoverHarness h;
        QList<std::pair<NotchActivity, bool>> calls;
        if (c.handlerInstalled) {
            h.store->companionOpenHandler = [&](NotchActivity activity, bool transferMusic) {
                calls.append({activity, transferMusic});
                return c.handlerAnswer;
            };
        }
        std::optional<PermissionFocusSession> session;
        if (c.focusSession)
            session.emplace(h.store->permissionHandoff(), h.harness.notifications);
        // Home is the first entry of the menu, so this asks for the home panel. The false expected
        // with it means that no music is to be transferred.
        h.popover->companionMenu()->actions().first()->trigger();
        if (c.called)
            EXPECT_EQ(calls, (QList<std::pair<NotchActivity, bool>>{{NotchActivity::home, false}}));
        else
            EXPECT_TRUE(calls.isEmpty());
        EXPECT_EQ(h.closes, c.closes);
    }
}

// The palette opens over the popover, which has to stay open beneath it. The close request comes
// only once an action has been chosen.
TEST(DockProfilesPopover, QuickActionsButtonPresentsThePaletteAndAChoiceCloses)
{
    PopoverHarness h;
    testsupport::RecordingDeskTools tools;
    h.deskTools.tools = &tools;
    h.popover->show();
    CompanionButton* button = h.popover->quickActionsButton();
    EXPECT_EQ(button->text(), QStringLiteral("Quick actions…"));
    EXPECT_EQ(button->objectName(), "dock-quick-actions");
    EXPECT_EQ(button->toolTip(), "Search companion activities and tools");
    EXPECT_FALSE(h.popover->quickActionsOpen());
    button->click();
    EXPECT_TRUE(h.popover->quickActionsOpen());
    CompanionQuickActionsPresentation* presentation = h.popover->quickActions();
    EXPECT_EQ(presentation->origin(), CompanionQuickActionsOrigin::dock);
    ASSERT_NE(presentation->palette(), nullptr);
    EXPECT_TRUE(presentation->popup()->isVisible());
    // The number of actions on offer here; it has to change together with the list of available
    // quick actions.
    EXPECT_EQ(presentation->palette()->rows().size(), 13);
    EXPECT_EQ(h.closes, 0);

    // One choice does three things: it takes the palette away, runs the tool through the desk
    // tools and asks for the popover to be closed once.
    presentation->palette()->choose(CompanionQuickAction::pdf);
    EXPECT_FALSE(h.popover->quickActionsOpen());
    EXPECT_EQ(presentation->popup(), nullptr);
    EXPECT_EQ(tools.calls, QStringList{"pdfWorkbench"});
    EXPECT_EQ(h.closes, 1);
}

// Names written out by hand cover the popover's own buttons. Those of the panels and quick actions
// are read from their lists, so an entry added there is checked without a change here.
TEST(DockProfilesPopover, EverySymbolItDrawsIsInTheCatalog)
{
    QStringList symbols{"plus", "ellipsis", "doc.on.doc", "rectangle.topthird.inset.filled", "magnifyingglass",
                        "checkmark"};
    for (NotchActivity activity : availableNotchActivities())
        symbols.append(symbol(activity));
    for (CompanionQuickAction action : availableQuickActions())
        symbols.append(symbol(action));
    for (const QString& name : symbols) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(SymbolCatalog::isKnown(name));
        const QImage image = SymbolCatalog::pixmap(name, 16, Qt::white).toImage();
        ASSERT_FALSE(image.isNull());
        // A picture can exist and still be empty, so the pixels that are not fully transparent are
        // counted. Five or more are taken as a drawn symbol.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(inked, 4);
    }
    // The counter-check: a catalogue that accepted every name would pass the loop's isKnown()
    // check as well.
    EXPECT_FALSE(SymbolCatalog::isKnown(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(SymbolCatalog::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::white).isNull());
}
