// The menu of a widget: its entries by kind and what each does.
#include "widgets/WidgetContextMenu.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/kit/SettingsPage.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Flattens the menu into one list in display order, with "-" for each separator, so a single
// comparison covers wording, order and grouping.
QStringList menuTitles(const QMenu& menu)
{
    QStringList result;
    for (QAction* action : menu.actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

QAction* find(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// The in-memory defaults are shared by the menus of one test, so a preference changed through one
// menu is read by the next.
class WidgetContextMenuTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    MemoryUserDefaults defaults;
    // Set by the callback that menuFor hands to the menu; the details entry is the one expected to
    // call it.
    bool expanded = false;

    void SetUp() override { store = makeStore(); }

    // Builds a new menu on each call, for the store's displayed target unless one is given. A menu
    // used as a temporary lives to the end of the full expression, which is long enough to find an
    // entry and trigger it.
    std::unique_ptr<QMenu> menuFor(const DockWidget& widget, std::optional<DockContentTarget> target = std::nullopt)
    {
        return WidgetContextMenu::make(*store, widget, target.value_or(store->displayedContentTarget()),
                                       [this](bool on) { expanded = on; }, defaults);
    }

    // The photo's ID and name are set together. The widget belongs to no profile yet, so a test
    // that edits it has to append it first.
    static DockWidget photo(bool withPhoto)
    {
        DockWidget widget = DockWidget::create(WidgetKind::photo);
        if (withPhoto) {
            widget.photoAssetID = QUuid::createUuid();
            widget.photoName = QStringLiteral("Beach");
        }
        return widget;
    }
};

} // namespace

TEST_F(WidgetContextMenuTest, EntriesFollowTheKindAndTheState)
{
    // A clock has no entries of its own, so the list starts without a separator. Photo and music
    // put theirs first and a separator after them.
    EXPECT_EQ(menuTitles(*menuFor(DockWidget::create(WidgetKind::clock))),
              (QStringList{"Widget details\u2026", "Customize\u2026"}));
    EXPECT_EQ(menuTitles(*menuFor(photo(false))),
              (QStringList{"Choose photo\u2026", "-", "Widget details\u2026", "Customize\u2026"}));
    EXPECT_EQ(menuTitles(*menuFor(photo(true))),
              (QStringList{"Replace photo\u2026", "Clear photo", "-", "Widget details\u2026", "Customize\u2026"}));
    const DockWidget music = DockWidget::create(WidgetKind::music);
    EXPECT_EQ(menuTitles(*menuFor(music)),
              (QStringList{"Enter Music Mode", "Turn Off Album Colours", "Music settings\u2026", "-",
                           "Widget details\u2026", "Customize\u2026"}));

    // Each opening reads the mode and the preference anew.
    find(*menuFor(music), QStringLiteral("Enter Music Mode"))->trigger();
    EXPECT_TRUE(store->musicMode());
    find(*menuFor(music), QStringLiteral("Turn Off Album Colours"))->trigger();
    EXPECT_EQ(defaults.boolValue(WidgetContextMenu::albumAmbientKey), false);
    // Both titles have flipped: music mode was entered and the colours were turned off by two
    // separate menus. mid(0, 2) leaves out the entries that do not change.
    EXPECT_EQ(menuTitles(*menuFor(music)).mid(0, 2), (QStringList{"Exit Music Mode", "Turn On Album Colours"}));
    find(*menuFor(music), QStringLiteral("Exit Music Mode"))->trigger();
    EXPECT_FALSE(store->musicMode());
}

TEST_F(WidgetContextMenuTest, DetailsAndHandlersDoNothingUntilInstalled)
{
    const DockWidget music = DockWidget::create(WidgetKind::music);
    find(*menuFor(music), QStringLiteral("Widget details\u2026"))->trigger();
    EXPECT_TRUE(expanded);
    // No handlers installed: nothing happens and nothing fails.
    find(*menuFor(music), QStringLiteral("Music settings\u2026"))->trigger();
    find(*menuFor(music), QStringLiteral("Customize\u2026"))->trigger();

    std::optional<SettingsPage> settings;
    std::optional<std::pair<DockContentTarget, SettingsPage>> editor;
    // Both handlers write to locals by reference, and the store outlives the test body, so
    // triggers have to stay inside it.
    store->showSettings = [&](SettingsPage page) { settings = page; };
    store->showContentEditor = [&](const DockContentTarget& target, SettingsPage page) { editor = {target, page}; };
    find(*menuFor(music), QStringLiteral("Music settings\u2026"))->trigger();
    EXPECT_EQ(settings, SettingsPage::music);
    // An explicit target shows that the one given to the menu is the one that reaches the editor.
    const DockContentTarget unsaved = DockContentTarget::unsaved();
    find(*menuFor(music, unsaved), QStringLiteral("Customize\u2026"))->trigger();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->first, unsaved);
    EXPECT_EQ(editor->second, SettingsPage::widgets);
}

TEST_F(WidgetContextMenuTest, ClearPhotoEditsTheWidgetsOwnProfileOnly)
{
    // A profile that is not the active one holds the photo widget.
    std::optional<SavedPreset> other;
    // The loop runs on after a match, so the last inactive profile is taken; any inactive one
    // would do.
    for (const SavedPreset& preset : store->presets()) {
        if (preset.id != store->activePresetID())
            other = preset;
    }
    ASSERT_TRUE(other) << "the starter profiles give more than one";
    const DockContentTarget target = DockContentTarget::preset(other->id);
    const DockWidget widget = photo(true);
    // The widget has to be in the profile before its menu can clear it there.
    store->updateContent(target, [&](DockConfiguration& configuration) { configuration.widgets.append(widget); });
    // Copied after the append, so the comparison below covers only what Clear photo changes.
    const DockConfiguration live = store->configuration();

    find(*menuFor(widget, target), QStringLiteral("Clear photo"))->trigger();
    // The copy in other dates from before the edit, so the profile is read from the store again
    // and matched by ID.
    for (const SavedPreset& preset : store->presets()) {
        if (preset.id != other->id)
            continue;
        const auto found = std::find_if(preset.configuration.widgets.begin(), preset.configuration.widgets.end(),
                                        [&](const DockWidget& candidate) { return candidate.id == widget.id; });
        ASSERT_NE(found, preset.configuration.widgets.end());
        // Clearing empties both photo fields but leaves the widget in its profile with its kind.
        EXPECT_FALSE(found->photoAssetID);
        EXPECT_FALSE(found->photoName);
        EXPECT_EQ(found->kind, WidgetKind::photo);
    }
    EXPECT_EQ(store->configuration(), live) << "the live dock is another profile";

    // A preview store never edits.
    auto preview = makeStore(true);
    DockWidget previewWidget = photo(true);
    preview->updateContent(preview->displayedContentTarget(),
                           [&](DockConfiguration& configuration) { configuration.widgets.append(previewWidget); });
    // Taken after the append, so the equality at the end measures the trigger alone.
    const DockConfiguration before = preview->displayedConfiguration();
    // The details entry is not used here, so an empty callback will do.
    auto menu = WidgetContextMenu::make(*preview, previewWidget, preview->displayedContentTarget(), {}, defaults);
    // The entry is still listed in a preview; it is its action that changes nothing.
    find(*menu, QStringLiteral("Clear photo"))->trigger();
    EXPECT_EQ(preview->displayedConfiguration(), before);
}
