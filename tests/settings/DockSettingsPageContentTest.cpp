// The dock layout page's widget list: one row per widget of the edited
// configuration, rows that survive moves, edits through the row binding that
// land in the edited profile, and the empty text.
#include "settings/DockSettingsPageContent.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "settings/SettingsChoices.h"
#include "widgets/WidgetSettingsRow.h"

#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Starts each test with three widgets of different kinds in the live dock, and offers two id
// lists, one from the page's rows and one from the store, whose equality shows that rows and
// widgets match in number, order and identity.
class DockSettingsPageContentTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;

    void SetUp() override
    {
        store = makeStore();
        // Three distinct kinds, so that a wrong order or a wrong row can be noticed. Tests rely on
        // the positions: clock first, weather second, cpu last.
        store->updateContent(DockContentTarget::unsaved(), [](DockConfiguration& configuration) {
            configuration.widgets = {DockWidget::create(WidgetKind::clock), DockWidget::create(WidgetKind::weather),
                                     DockWidget::create(WidgetKind::cpu)};
        });
    }

    // Reads the ids from the widgets the rows hold, so a row still showing an old widget is found
    // out.
    QList<QUuid> rowIDs(const DockSettingsPageContent& page) const
    {
        QList<QUuid> ids;
        for (WidgetSettingsRow* row : page.rows())
            ids.append(row->widget().id);
        return ids;
    }

    // The target has to name an existing profile, because the optional is dereferenced without a
    // check.
    QList<QUuid> configurationIDs(const DockContentTarget& target) const
    {
        QList<QUuid> ids;
        // Kept in a named variable because a range-for directly over the widgets of the returned
        // temporary would, before C++23, walk a list already destroyed.
        const std::optional<DockConfiguration> configuration = store->contentConfiguration(target);
        for (const DockWidget& widget : configuration->widgets)
            ids.append(widget.id);
        return ids;
    }
};

} // namespace

TEST_F(DockSettingsPageContentTest, RowsFollowTheListAndSurviveMoves)
{
    const DockContentTarget live = store->activeContentTarget();
    // Without a target the page edits the live dock, which is why its rows are compared with the
    // active content.
    DockSettingsPageContent page(*store, store->appearance(), std::nullopt);
    EXPECT_EQ(rowIDs(page), configurationIDs(live));
    // The page is never shown in these tests, so isVisible() would be false for every child.
    // isVisibleTo() asks whether the label would appear if the page did.
    EXPECT_FALSE(page.emptyLabel()->isVisibleTo(&page));

    WidgetSettingsRow* weather = page.rows().at(1);
    // Expanded before the move, because this state lives in the row: a row built anew for the
    // moved widget would be collapsed.
    weather->toggleExpanded();
    // An offset of 1 takes the weather widget from index 1 to index 2, changing places with cpu.
    store->moveWidget(weather->widget().id, 1, live);
    EXPECT_EQ(rowIDs(page), configurationIDs(live));
    EXPECT_EQ(page.rows().at(2), weather) << "the same row moves with its widget";
    EXPECT_TRUE(weather->expanded());

    store->updateContent(live, [](DockConfiguration& configuration) { configuration.widgets.clear(); });
    EXPECT_TRUE(page.rows().isEmpty());
    EXPECT_TRUE(page.emptyLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.emptyLabel()->text(), QStringLiteral("Your dock is a blank canvas"));
}

TEST_F(DockSettingsPageContentTest, RowEditsLandInTheEditedProfileOnly)
{
    store->savePreset(QStringLiteral("Home"));
    store->savePreset(QStringLiteral("Work"));
    ASSERT_GE(store->presets().size(), 2);
    // The page edits a profile that is not the active one.
    const DockContentTarget profile = DockContentTarget::preset(store->presets().first().id);
    const DockContentTarget active = store->activeContentTarget();
    // Ends the test if the first preset is the active one, since an edit could then not be shown
    // to stay out of the live profile.
    ASSERT_NE(active, profile);
    // A copy taken before any edit, compared with the active profile at the very end.
    const QList<DockWidget> activeBefore = store->contentConfiguration(active)->widgets;
    DockSettingsPageContent page(*store, store->appearance(), profile);
    ASSERT_EQ(rowIDs(page), configurationIDs(profile));

    WidgetSettingsRow* first = page.rows().front();
    first->toggleExpanded();
    // The first slider is the width: dragging it writes through the page's
    // binding into the profile.
    const QList<QSlider*> sliders = first->findChildren<QSlider*>();
    ASSERT_FALSE(sliders.isEmpty());
    // Copied before the slider moves, because the row's own widget changes with the edit; the id
    // and kind are needed afterwards.
    const DockWidget before = first->widget();
    // QSlider works in whole numbers, so the lower bound is converted to int before it is set.
    const int lower = int(bounds(before.kind).lower);
    sliders.front()->setValue(lower);
    DockWidget stored;
    const std::optional<DockConfiguration> edited = store->contentConfiguration(profile);
    // Searches by id and not by position. If nothing matched, stored would stay a default widget
    // and the comparison with the row would fail.
    for (const DockWidget& widget : edited->widgets)
        if (widget.id == before.id)
            stored = widget;
    EXPECT_DOUBLE_EQ(stored.width, lower);
    // Setting a width by hand also marks it as one to keep, so the edit writes two fields.
    EXPECT_EQ(stored.preserveWidth, std::optional<bool>(true));
    EXPECT_EQ(first->widget(), stored) << "the binding reads the profile's widget back";

    const QUuid removed = page.rows().back()->widget().id;
    // The removal goes through the store and not the page, so the row can only disappear if the
    // page follows changes to its profile.
    store->updateContent(profile, [&](DockConfiguration& configuration) {
        configuration.widgets.removeIf([&](const DockWidget& widget) { return widget.id == removed; });
    });
    EXPECT_FALSE(rowIDs(page).contains(removed));
    EXPECT_EQ(store->contentConfiguration(active)->widgets, activeBefore) << "the active profile is untouched";
}

TEST_F(DockSettingsPageContentTest, ARowEditChangesOnlyTheFirstWidgetWithItsID)
{
    // A stored list may carry one id twice; the row reads the first and its
    // edit must land there alone.
    const DockContentTarget live = store->activeContentTarget();
    DockWidget twin = DockWidget::create(WidgetKind::music);
    store->updateContent(live, [&](DockConfiguration& configuration) {
        DockWidget first = configuration.widgets.front();
        // The twin is captured by reference, so the id it gets here is also in the copy that the
        // test compares with later.
        twin.id = first.id;
        configuration.widgets = {first, twin};
    });
    // Makes sure the store kept both widgets under the shared id; without the duplicate the rest
    // would prove nothing.
    ASSERT_EQ(store->configuration().widgets.at(1), twin);
    DockSettingsPageContent page(*store, store->appearance(), std::nullopt);
    WidgetSettingsRow* row = page.rows().front();
    row->toggleExpanded();
    const QList<QSlider*> sliders = row->findChildren<QSlider*>();
    ASSERT_FALSE(sliders.isEmpty());
    const int lower = int(bounds(WidgetKind::clock).lower);
    sliders.front()->setValue(lower);

    const QList<DockWidget> widgets = store->configuration().widgets;
    ASSERT_EQ(widgets.size(), 2);
    // The twin is a music widget, so the kinds tell the two apart although their ids are equal. An
    // edit that wrote to every match would change the twin's width as well.
    EXPECT_EQ(widgets.at(0).kind, WidgetKind::clock);
    EXPECT_DOUBLE_EQ(widgets.at(0).width, lower);
    EXPECT_EQ(widgets.at(1), twin) << "the second widget with the id is left as it was";
}

TEST_F(DockSettingsPageContentTest, AddWidgetOffersTheAvailableKindsAndAddsToThePagesProfile)
{
    store->savePreset(QStringLiteral("Other"));
    const DockContentTarget other = DockContentTarget::preset(store->presets().back().id);
    // Makes another profile active, so that adding to the page's profile can be told apart from
    // adding to the live dock.
    store->selectProfile(store->presets().front().id);
    const DockConfiguration live = store->configuration();
    DockSettingsPageContent page(*store, store->appearance(), other);
    const QList<QAction*> actions = page.addWidgetButton()->menu()->actions();
    // The titles as the menu shows them: "Clock & date" keeps its "&".
    QStringList titles;
    for (QAction* action : actions)
        titles.append(action->iconText());
    QStringList expected;
    for (const WidgetKind kind : availableWidgetKinds())
        expected.append(title(kind));
    EXPECT_EQ(titles, expected);
    // Checked separately because the list above comes from availableWidgetKinds() itself: if that
    // offered these kinds, both lists would still agree.
    EXPECT_FALSE(titles.contains(title(WidgetKind::apps)));
    EXPECT_FALSE(titles.contains(title(WidgetKind::revenue)));
    EXPECT_FALSE(titles.contains(title(WidgetKind::visitors)));

    const qsizetype before = store->contentConfiguration(other)->widgets.size();
    // Titles were collected in the order of the actions, so an index found in one list is valid in
    // the other.
    actions.at(titles.indexOf(title(WidgetKind::quickNote)))->trigger();
    const QList<DockWidget> widgets = store->contentConfiguration(other)->widgets;
    ASSERT_EQ(widgets.size(), before + 1);
    EXPECT_EQ(widgets.back().kind, WidgetKind::quickNote);
    EXPECT_EQ(store->configuration(), live) << "the live dock is another profile";
    // The page picks up its own addition, with one row for each stored widget.
    EXPECT_EQ(page.rows().size(), widgets.size());
}

TEST_F(DockSettingsPageContentTest, TheTwentyFifthWidgetIsRefused)
{
    store->updateContent(store->activeContentTarget(), [](DockConfiguration& configuration) {
        configuration.widgets.clear();
        // Fills the dock to exactly 24 widgets, the most it takes, so the next addition is the
        // first one over the limit.
        for (int i = 0; i < 24; ++i)
            configuration.widgets.append(DockWidget::create(WidgetKind::clock));
    });
    DockSettingsPageContent page(*store, store->appearance(), std::nullopt);
    page.addWidgetButton()->menu()->actions().front()->trigger();
    // The refusal leaves the list as it was and is reported through the store's message, so both
    // are checked.
    EXPECT_EQ(store->configuration().widgets.size(), 24);
    EXPECT_EQ(store->message(), std::optional<QString>(DockStore::widgetLimitMessage));
}

TEST_F(DockSettingsPageContentTest, TheProfileLayoutKeepsTheWidgets)
{
    DockSettingsPageContent page(*store, store->appearance(), std::nullopt);
    const QList<DockWidget> widgets = store->configuration().widgets;
    EXPECT_EQ(page.profileLayout()->selectedIndex(), std::optional<int>(0)) << "absent counts as apps and widgets";
    EXPECT_FALSE(page.appDockNote()->isVisibleTo(&page));
    // Segment 1 is the layout with apps only and segment 0 the one with apps and widgets.
    page.profileLayout()->segments().at(1)->click();
    EXPECT_EQ(store->configuration().appLayout, std::optional<DockAppLayout>(DockAppLayout::apps));
    EXPECT_TRUE(page.appDockNote()->isVisibleTo(&page));
    EXPECT_EQ(page.appDockNote()->text(), DockSettingsPageContent::appDockNoteText);
    EXPECT_EQ(page.rows().size(), widgets.size()) << "the rows stay listed";
    page.profileLayout()->segments().at(0)->click();
    // Switching to apps and back must not cost the user any widgets, so the whole list is compared
    // and not just its length.
    EXPECT_EQ(store->configuration().widgets, widgets);
}

TEST_F(DockSettingsPageContentTest, ADeletedProfilesPageShowsTheStandardWidgetsAndEditsNothing)
{
    store->savePreset(QStringLiteral("Doomed"));
    // The target is taken right after saving, when the new preset is the active one; its
    // presetID() is then used to delete it.
    const DockContentTarget doomed = store->activeContentTarget();
    // Built before the deletion, so the page has to notice that its profile went away while it was
    // open.
    DockSettingsPageContent page(*store, store->appearance(), doomed);
    store->deletePreset(doomed.presetID());
    // Both snapshots are taken after the deletion, so that a later difference can only come from
    // the clicks below.
    const DockConfiguration live = store->configuration();
    const QList<SavedPreset> presets = store->presets();

    QList<WidgetKind> kinds;
    for (WidgetSettingsRow* row : page.rows())
        kinds.append(row->widget().kind);
    // These four kinds are not the three set up by the fixture, so the page is showing the
    // standard list and not the live dock's widgets.
    EXPECT_EQ(kinds, (QList<WidgetKind>{WidgetKind::clock, WidgetKind::weather, WidgetKind::activity,
                                        WidgetKind::music}));
    // The row pointers are kept, so the later comparison shows that the rows were neither replaced
    // nor added to.
    const QList<WidgetSettingsRow*> rows = page.rows();
    page.addWidgetButton()->menu()->actions().front()->trigger();
    page.profileLayout()->segments().at(1)->click();
    EXPECT_EQ(page.rows(), rows) << "the standard widgets keep their rows";
    EXPECT_EQ(store->configuration(), live);
    EXPECT_EQ(store->presets(), presets);
}
