/*
 * Drives a real DockStore through StoreHarness and checks how edits to a dock's content reach the
 * live configuration, the stored profiles and the document. An edit names a DockContentTarget,
 * either a profile by id or the unsaved dock, and updateContent applies a callback to that
 * target's configuration. Widget, folder and application edits are checked against the same
 * outcomes: a real change is stored and counted in harness.saves, while a stale target or an edit
 * without effect leaves everything as it was. File pickers are replaced by callbacks set on the
 * store, which have to be in place before the pick is made. The last tests cover the file shelf,
 * whose content and dismissed indicator are store state apart from the configuration.
 */
#include "ProfileTestSupport.h"

#include "dock/model/StarterProfile.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/model/NotchPreferences.h"
#include "dock/model/FolderPins.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Paths are numbered from app0.desktop, so a count of 2 pins app0 and app1. The picking test
// relies on app0 being among them for its already pinned case. A count of 0 gives an empty list.
QList<AppShortcut> editingShortcuts(int count)
{
    QList<AppShortcut> result;
    for (int i = 0; i < count; ++i)
        result.append(AppShortcut::create(QStringLiteral("/usr/share/applications/app%1.desktop").arg(i)));
    return result;
}

// All the widgets are clocks, so they differ by id alone. Tests that move or update one widget
// depend on create giving each its own id.
QList<DockWidget> widgets(int count)
{
    QList<DockWidget> result;
    for (int i = 0; i < count; ++i)
        result.append(DockWidget::create(WidgetKind::clock));
    return result;
}

// Takes the file name with its extension and returns a file URL, the form a panel answers with.
// Calling toLocalFile on it gives back the plain path that a shortcut stores.
QUrl app(const QString& name)
{
    return QUrl::fromLocalFile(QStringLiteral("/usr/share/applications/") + name);
}

} // namespace

// MARK: Targets

TEST(ContentEditing, TargetsFollowTheActiveProfileAndThePreview)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // Dereferencing needs a store that starts with an active profile, which is what the harness
    // builds here. The id is copied, so it stays usable after the active profile is cleared below.
    const QUuid home = *store.activePresetID();
    const QUuid defaults = harness.starter(StarterProfile::standard)->id;
    EXPECT_EQ(store.activeContentTarget(), DockContentTarget::preset(home));
    EXPECT_EQ(store.displayedContentTarget(), DockContentTarget::preset(home));

    // The preview holds the very same configuration as the live dock, yet the displayed target
    // moves to the Default profile. It is the presence of a preview that decides the target, not a
    // difference in content.
    store.setNativeDockPreview(store.configuration());
    EXPECT_EQ(store.displayedContentTarget(), DockContentTarget::preset(defaults));
    store.setNativeDockPreview(std::nullopt);

    // With no active profile and no preview left, both questions fall back to the unsaved dock.
    store.setActivePresetID(std::nullopt);
    EXPECT_EQ(store.activeContentTarget(), DockContentTarget::unsaved());
    EXPECT_EQ(store.displayedContentTarget(), DockContentTarget::unsaved());

    // A preview without a Default profile shows what is active.
    QList<SavedPreset> presets = store.presets();
    // The removal works on a copy of the list, so the store sees it only once setPresets hands the
    // list back.
    presets.removeIf([](const SavedPreset& p) { return p.starter == StarterProfile::standard; });
    store.setPresets(presets);
    store.setNativeDockPreview(store.configuration());
    EXPECT_EQ(store.displayedContentTarget(), DockContentTarget::unsaved());
}

TEST(ContentEditing, ContentConfigurationOfEachTarget)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid home = *store.activePresetID();
    const QUuid work = harness.starter(StarterProfile::work)->id;

    // The active profile reads the live value, even when its stored copy lags.
    DockConfiguration live = store.configuration();
    // Setting the configuration changes the live value without copying it into the active profile.
    // That gap is what lets the two expectations below tell a read of the live value from a read
    // of the stored one.
    live.spacing = 12;
    store.setConfiguration(live);
    EXPECT_EQ(store.contentConfiguration(DockContentTarget::preset(home)), live);
    EXPECT_NE(harness.preset(home)->configuration, live);

    EXPECT_EQ(store.contentConfiguration(DockContentTarget::preset(work)), harness.preset(work)->configuration);
    // The unsaved target has a configuration only while no profile is active, and an id that names
    // no profile has none either. Callers get an empty optional and must check it.
    EXPECT_FALSE(store.contentConfiguration(DockContentTarget::unsaved()).has_value());
    EXPECT_FALSE(store.contentConfiguration(DockContentTarget::preset(QUuid::createUuid())).has_value());

    // Clearing the active profile keeps the live value, spacing 12 included, which now answers for
    // the unsaved target.
    store.setActivePresetID(std::nullopt);
    EXPECT_EQ(store.contentConfiguration(DockContentTarget::unsaved()), live);
}

// MARK: The funnel

TEST(ContentEditing, AnEditThatChangesNothingWritesNothing)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    DockConfiguration live = store.configuration();
    // With two widgets, moving the first up and the last down both point outside the list, to
    // index -1 and index 2.
    live.widgets = widgets(2);
    store.setConfiguration(live);
    // The counter is cleared after the setup so that what it shows at the end belongs to the edits
    // below.
    harness.saves = 0;
    int published = 0;
    // Both signals feed one counter, so a publication of either kind breaks the expectation of
    // zero.
    QObject::connect(&store, &DockStore::configurationChanged, [&] { ++published; });
    QObject::connect(&store, &DockStore::presetsChanged, [&] { ++published; });

    store.moveWidget(live.widgets.first().id, -1);
    store.moveWidget(live.widgets.last().id, +1);
    store.moveWidget(QUuid::createUuid(), +1);
    // The callback runs on a valid target but leaves the configuration equal to what it was, so
    // the result is false. The return value reports a change, not that the target was found.
    EXPECT_FALSE(store.updateContent(store.activeContentTarget(), [](DockConfiguration&) {}));
    EXPECT_FALSE(store.updateWidget(QUuid::createUuid(), store.activeContentTarget(),
                                    [](DockWidget& w) { w.width = 1; }));
    EXPECT_EQ(published, 0);
    EXPECT_EQ(harness.saves, 0);
    // The counter was reset but the disk was not, so this also shows that neither building the
    // store nor setConfiguration wrote the document.
    EXPECT_FALSE(QFileInfo::exists(harness.documentPath()));
    EXPECT_EQ(store.configuration(), live);
}

TEST(ContentEditing, AnEditOfTheActiveTargetChangesTheLiveDockAndSaves)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid home = *store.activePresetID();
    // Counts how often the callback runs. One edit must call it once, since a callback may have
    // effects beyond the configuration it is given, as this one does.
    int edits = 0;
    EXPECT_TRUE(store.updateContent(store.activeContentTarget(), [&](DockConfiguration& c) {
        ++edits;
        c.radius = 28;
    }));
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(store.configuration().radius, 28);
    // Saving copies the live value into the active profile.
    EXPECT_EQ(harness.preset(home)->configuration.radius, 28);
    EXPECT_EQ(harness.saves, 1);
    EXPECT_TRUE(QFileInfo::exists(harness.documentPath()));
}

TEST(ContentEditing, AnEditOfAnotherProfileLeavesTheDockAlone)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUuid work = harness.starter(StarterProfile::work)->id;
    // A copy taken before the edit. The work profile is not the active one, so its radius may
    // become 9 while the live dock still equals this value.
    const DockConfiguration live = store.configuration();
    EXPECT_TRUE(store.updateContent(DockContentTarget::preset(work), [](DockConfiguration& c) { c.radius = 9; }));
    EXPECT_EQ(harness.preset(work)->configuration.radius, 9);
    EXPECT_EQ(store.configuration(), live);
    EXPECT_EQ(harness.saves, 1);
}

TEST(ContentEditing, StaleTargetsDoNothing)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QList<SavedPreset> before = store.presets();
    const DockConfiguration live = store.configuration();
    // Two ways for a target to be stale: the unsaved dock while a profile is active, and a profile
    // id that no preset carries. The first would be valid after setActivePresetID(std::nullopt).
    const std::vector<DockContentTarget> stale{DockContentTarget::unsaved(),
                                               DockContentTarget::preset(QUuid::createUuid())};
    for (const DockContentTarget& target : stale) {
        EXPECT_FALSE(store.updateContent(target, [](DockConfiguration& c) { c.radius = 9; }));
        store.addWidget(WidgetKind::clock, target);
        store.pickApp(target);
    }
    EXPECT_EQ(store.presets(), before);
    EXPECT_EQ(store.configuration(), live);
    EXPECT_EQ(harness.saves, 0);
}

// MARK: Widgets

TEST(ContentEditing, AddWidgetUpToTheLimit)
{
    // One row gives the widgets present before the add, the count wanted after it, and whether the
    // store should leave a message.
    struct Case {
        int existing;
        int expected;
        bool message;
    };
    // The rows sit at both sides of the limit: 23 widgets leave room for one more, giving 24,
    // while 24 stay 24 and produce the message. Each row builds a new harness, so no message
    // carries over from the row before.
    for (const Case& c : std::vector<Case>{{0, 1, false}, {23, 24, false}, {24, 24, true}}) {
        StoreHarness harness;
        DockStore& store = harness.make();
        const QUuid work = harness.starter(StarterProfile::work)->id;
        // Fills the work profile through the same edit path, which may save, so the counter is
        // cleared before the call being tested.
        store.updateContent(DockContentTarget::preset(work), [&](DockConfiguration& conf) { conf.widgets = widgets(c.existing); });
        harness.saves = 0;

        store.addWidget(WidgetKind::weather, DockContentTarget::preset(work));
        const DockConfiguration& stored = harness.preset(work)->configuration;
        // This stops the test on a wrong count, so that last() below is not reached with an empty
        // list.
        ASSERT_EQ(stored.widgets.size(), c.expected) << c.existing;
        EXPECT_EQ(store.message().has_value(), c.message) << c.existing;
        if (c.message) {
            EXPECT_EQ(store.message(), QStringLiteral("This prototype supports up to 24 widgets."));
            EXPECT_EQ(harness.saves, 0);
            // After a refusal the last widget is a clock from the setup, so the checks on the
            // added weather widget do not apply.
            continue;
        }
        const DockWidget& added = stored.widgets.last();
        EXPECT_EQ(added.kind, WidgetKind::weather);
        // The expected width is computed from the kind's own default and bounds, so the test keeps
        // holding when those numbers change. A default outside the bounds would be pulled to the
        // nearer one.
        EXPECT_EQ(added.width, std::clamp(defaultWidth(WidgetKind::weather), bounds(WidgetKind::weather).lower,
                                          bounds(WidgetKind::weather).upper));
        EXPECT_FALSE(added.compact);
        EXPECT_EQ(added.heightFraction, 1);
        EXPECT_FALSE(added.id.isNull());
        EXPECT_EQ(harness.saves, 1);
    }
}

TEST(ContentEditing, AddWidgetWithoutTargetEditsTheActiveDock)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    // The starting number of widgets comes from the starter content, so the test compares against
    // it instead of a fixed count.
    const qsizetype before = store.configuration().widgets.size();
    store.addWidget(WidgetKind::cpu);
    ASSERT_EQ(store.configuration().widgets.size(), before + 1);
    EXPECT_EQ(store.configuration().widgets.last().kind, WidgetKind::cpu);
}

TEST(ContentEditing, MoveWidget)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    DockConfiguration live = store.configuration();
    live.widgets = widgets(3);
    store.setConfiguration(live);
    // Ids are kept because positions shift with each move, while an id goes on naming the same
    // widget.
    const QUuid a = live.widgets[0].id, b = live.widgets[1].id, c = live.widgets[2].id;

    struct Case {
        QUuid moved;
        int offset;
        QList<QUuid> expected;
    };
    // The rows run in order on one store, so each starts from the order the previous row left.
    // Starting at a, b, c, the first move swaps a with b and the second swaps it with c. In the
    // fifth row a goes from index 2 to index 0 and trades places with b, leaving c in the middle.
    // The last row would take c from index 1 to index 6, outside the list, so nothing moves.
    const std::vector<Case> cases{
        {a, +1, {b, a, c}},
        {a, +1, {b, c, a}},
        {a, +1, {b, c, a}},  // past the end: unchanged
        {b, -1, {b, c, a}},  // past the start: unchanged
        {a, -2, {a, c, b}},  // swaps with the widget two places up
        {c, 5, {a, c, b}},
    };
    for (const Case& step : cases) {
        store.moveWidget(step.moved, step.offset);
        QList<QUuid> order;
        for (const DockWidget& widget : store.configuration().widgets)
            order.append(widget.id);
        EXPECT_EQ(order, step.expected);
    }
}

TEST(ContentEditing, UpdateWidgetEditsTheFirstMatch)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    DockConfiguration live = store.configuration();
    live.widgets = widgets(2);
    store.setConfiguration(live);
    // The second widget is the one edited, so an update that ignored the id and took the first
    // entry would show in the checks below.
    const QUuid second = live.widgets[1].id;
    EXPECT_TRUE(store.updateWidget(second, store.activeContentTarget(), [](DockWidget& w) { w.compact = true; }));
    EXPECT_FALSE(store.configuration().widgets[0].compact);
    EXPECT_TRUE(store.configuration().widgets[1].compact);

    // The folder of a folder widget, chosen while the system dock preview is
    // on screen, lands in Default: the displayed target.
    const QUuid defaults = harness.starter(StarterProfile::standard)->id;
    store.updateContent(DockContentTarget::preset(defaults), [](DockConfiguration& c) {
        c.widgets = {DockWidget::create(WidgetKind::folder)};
    });
    const QUuid folder = harness.preset(defaults)->configuration.widgets.first().id;
    // From here the displayed target is Default while the active target is still the profile
    // behind the live dock. Passing the active target below would look for the folder widget in
    // the wrong configuration.
    store.previewNativeDock(true);
    EXPECT_TRUE(store.updateWidget(folder, store.displayedContentTarget(), [](DockWidget& w) {
        w.folderName = QStringLiteral("Projects");
    }));
    EXPECT_EQ(harness.preset(defaults)->configuration.widgets.first().folderName, "Projects");
    // The preview on screen has to carry the new name too, not just the stored profile.
    EXPECT_EQ(store.nativeDockPreview()->widgets.first().folderName, "Projects");
}

TEST(ContentEditing, ChooseFolderStoresTheChoiceInTheDisplayedTarget)
{
    // An empty answer stands for a chooser closed without a choice.
    struct Case {
        const char* name;
        std::optional<FolderPins::Choice> answer;
    };
    const std::vector<Case> cases{
        {"chosen", FolderPins::Choice{QByteArray("bookmark-data"), QStringLiteral("Projects")}},
        {"cancelled", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreHarness harness;
        DockStore& store = harness.make();
        const QUuid defaults = harness.starter(StarterProfile::standard)->id;
        // The widget is put into Default before the preview starts, so that the preview contains
        // it from the beginning.
        store.updateContent(DockContentTarget::preset(defaults), [](DockConfiguration& conf) {
            conf.appLayout = DockAppLayout::widgets;
            conf.widgets = {DockWidget::create(WidgetKind::folder)};
        });
        const QUuid folder = harness.preset(defaults)->configuration.widgets.first().id;
        store.previewNativeDock(true);
        // Services are started before the sync count is read, so a sync made during the start is
        // not mistaken for one caused by the choice.
        store.startServices(false);
        const DockConfiguration liveBefore = store.configuration();
        const int syncsBefore = store.folders()->syncCount();

        std::optional<QUuid> asked;
        // Replaces the folder dialog. It records which widget the question was for and answers at
        // once, so the result can be checked straight after chooseFolder returns.
        store.folders()->chooser = [&](const QUuid& widgetID) {
            asked = widgetID;
            return c.answer;
        };
        store.chooseFolder(folder);
        EXPECT_EQ(asked, std::optional<QUuid>(folder));

        const DockWidget& stored = harness.preset(defaults)->configuration.widgets.first();
        // For a cancelled choice both fields must still be empty, as they were on the new widget.
        // Bookmark and name are expected to change together or not at all.
        EXPECT_EQ(stored.folderBookmark, c.answer ? std::optional<QByteArray>(c.answer->bookmark) : std::nullopt);
        EXPECT_EQ(stored.folderName, c.answer ? std::optional<QString>(c.answer->name) : std::nullopt);
        EXPECT_EQ(store.nativeDockPreview()->widgets.first().folderName, stored.folderName);
        // The choice belongs to the previewed Default profile, so the live dock must stay equal to
        // the copy taken before it.
        EXPECT_EQ(store.configuration(), liveBefore);
        if (c.answer) {
            // The pins follow the new folder at once.
            EXPECT_GT(store.folders()->syncCount(), syncsBefore);
            ASSERT_TRUE(store.folders()->lastSync().has_value());
            const QList<DockWidget>& synced = *store.folders()->lastSync();
            // The synced list may hold other widgets as well, so the folder is found by id. The
            // assertion that follows keeps the end iterator from being dereferenced.
            const auto pinned = std::find_if(synced.begin(), synced.end(),
                                             [&](const DockWidget& w) { return w.id == folder; });
            ASSERT_NE(pinned, synced.end());
            EXPECT_EQ(pinned->folderBookmark, std::optional<QByteArray>(c.answer->bookmark));
        } else {
            EXPECT_EQ(store.folders()->syncCount(), syncsBefore);
        }
        // Services are stopped while this row's store still exists. The harness goes away at the
        // end of the loop body.
        store.stopServices();
    }
}

// MARK: Picking applications

TEST(ContentEditing, PickAppAddsNewAppsUpToTheLimit)
{
    // expectedNew lists the paths appended after the existing shortcuts, in the order they were
    // picked.
    struct Case {
        const char* name;
        int existing;
        QList<QUrl> chosen;
        int expectedCount;
        QStringList expectedNew;
    };
    const QString pinnedPath = QStringLiteral("/usr/share/applications/app0.desktop");
    // In the first row 31 shortcuts leave one place, so a.desktop is taken and the other two are
    // dropped. In the second, app0 is already among the two pinned entries, so just a.desktop is
    // added and the count becomes 3. The third row shows that a repeat inside a single pick counts
    // once.
    const std::vector<Case> cases{
        {"three into 31", 31, {app("a.desktop"), app("b.desktop"), app("c.desktop")}, 32, {app("a.desktop").toLocalFile()}},
        {"already pinned", 2, {QUrl::fromLocalFile(pinnedPath), app("a.desktop")}, 3, {app("a.desktop").toLocalFile()}},
        {"repeated in one pick", 0, {app("a.desktop"), app("a.desktop")}, 1, {app("a.desktop").toLocalFile()}},
        {"cancelled", 3, {}, 3, {}},
    };
    for (const Case& c : cases) {
        StoreHarness harness;
        DockStore& store = harness.make();
        const QUuid work = harness.starter(StarterProfile::work)->id;
        store.updateContent(DockContentTarget::preset(work), [&](DockConfiguration& conf) { conf.shortcuts = editingShortcuts(c.existing); });
        // Has to be a copy, since it is compared with the list after the pick has changed the
        // profile.
        const QList<AppShortcut> before = harness.preset(work)->configuration.shortcuts;
        std::optional<OpenPanelRequest> asked;
        store.runOpenPanel = [&](const OpenPanelRequest& request) -> std::optional<QList<QUrl>> {
            asked = request;
            // An empty choice in the table is turned into an empty optional, the answer of a
            // cancelled panel.
            if (c.chosen.isEmpty())
                return std::nullopt;
            return c.chosen;
        };
        store.pickApp(DockContentTarget::preset(work));

        ASSERT_TRUE(asked.has_value()) << c.name;
        EXPECT_TRUE(asked->applicationsOnly);
        EXPECT_EQ(asked->directory, "/usr/share/applications");
        EXPECT_TRUE(asked->allowsMultipleSelection);
        EXPECT_FALSE(asked->canChooseDirectories);
        const QList<AppShortcut>& after = harness.preset(work)->configuration.shortcuts;
        ASSERT_EQ(after.size(), c.expectedCount) << c.name;
        // Existing shortcuts keep their place at the front and new ones follow, so everything from
        // before.size() onward was added by this pick.
        EXPECT_EQ(after.first(before.size()), before) << c.name;
        QStringList added;
        for (qsizetype i = before.size(); i < after.size(); ++i)
            added.append(after[i].path);
        EXPECT_EQ(added, c.expectedNew) << c.name;
        // A pick that overflows is cut short without a message. The message belongs to a profile
        // that was full before the panel opened, as the next test shows.
        EXPECT_FALSE(store.message().has_value()) << c.name;
    }
}

TEST(ContentEditing, PickAppRefusesBeforeShowingThePanel)
{
    // The setup callback brings the active profile into the state that refuses the pick, and an
    // empty message means the refusal is silent.
    struct Case {
        const char* name;
        std::function<void(DockConfiguration&)> setup;
        std::optional<QString> message;
    };
    // The second row turns mirroring off explicitly, so that the full list is what causes the
    // refusal and its message can be told from the silent one.
    const std::vector<Case> cases{
        {"mirroring", [](DockConfiguration& c) { c.mirrorNativeDock = true; }, std::nullopt},
        {"full", [](DockConfiguration& c) { c.mirrorNativeDock = false; c.shortcuts = editingShortcuts(32); },
         QStringLiteral("This profile supports up to 32 app shortcuts.")},
    };
    for (const Case& c : cases) {
        StoreHarness harness;
        DockStore& store = harness.make();
        store.updateContent(store.activeContentTarget(), c.setup);
        // The setup is an edit of its own and may have saved, so counting starts again here.
        harness.saves = 0;
        bool shown = false;
        // The panel offers an application that is not pinned yet, so if it were shown by mistake
        // the configuration check would be able to notice too.
        store.runOpenPanel = [&](const OpenPanelRequest&) -> std::optional<QList<QUrl>> {
            shown = true;
            return QList<QUrl>{app("new.desktop")};
        };
        const DockConfiguration before = store.configuration();
        store.pickApp();
        EXPECT_FALSE(shown) << c.name;
        EXPECT_EQ(store.message(), c.message) << c.name;
        EXPECT_EQ(store.configuration(), before) << c.name;
        EXPECT_EQ(harness.saves, 0) << c.name;
    }

    // Without a panel installed nothing happens.
    StoreHarness harness;
    DockStore& store = harness.make();
    const DockConfiguration before = store.configuration();
    store.pickApp();
    EXPECT_EQ(store.configuration(), before);
}

// MARK: The file shelf

TEST(ContentEditing, PickFilesPutsThemOnTheShelf)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QList<QUrl> chosen{QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt")};
    std::optional<OpenPanelRequest> asked;
    store.runOpenPanel = [&](const OpenPanelRequest& request) -> std::optional<QList<QUrl>> {
        asked = request;
        return chosen;
    };
    // The indicator is dismissed first, so that the pick has to bring it back for the last check
    // of this part to hold.
    store.setShelfIndicatorDismissed(true);
    store.pickFiles();
    ASSERT_TRUE(asked.has_value());
    EXPECT_FALSE(asked->applicationsOnly);
    EXPECT_TRUE(asked->allowsMultipleSelection);
    EXPECT_FALSE(asked->canChooseDirectories);
    EXPECT_EQ(store.shelf(), chosen);
    EXPECT_FALSE(store.shelfIndicatorDismissed());

    // The second panel is cancelled. Both the files and the dismissed state must survive, since
    // nothing new reached the shelf.
    store.runOpenPanel = [](const OpenPanelRequest&) -> std::optional<QList<QUrl>> { return std::nullopt; };
    store.setShelfIndicatorDismissed(true);
    store.pickFiles();
    EXPECT_EQ(store.shelf(), chosen);
    EXPECT_TRUE(store.shelfIndicatorDismissed());
}

TEST(ContentEditing, RetainSharedFiles)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    const QUrl a = QUrl::fromLocalFile("/tmp/a.txt");
    const QUrl b = QUrl::fromLocalFile("/tmp/b.txt");
    EXPECT_FALSE(store.showsShelfIndicator());

    EXPECT_TRUE(store.retainSharedFiles({a}));
    EXPECT_TRUE(store.retainSharedFiles({b}));
    // The newest file comes first: a and then b gives b, a. Dropping a again moves it to the front
    // without a second entry, which gives a, b.
    EXPECT_EQ(store.shelf(), (QList<QUrl>{b, a}));
    EXPECT_TRUE(store.showsShelfIndicator());

    // Re-dropping a file already there shows the indicator again.
    store.setShelfIndicatorDismissed(true);
    EXPECT_FALSE(store.showsShelfIndicator());
    EXPECT_TRUE(store.retainSharedFiles({a}));
    EXPECT_EQ(store.shelf(), (QList<QUrl>{a, b}));
    EXPECT_FALSE(store.shelfIndicatorDismissed());

    // A refused drop changes neither the shelf nor the indicator.
    store.setShelfIndicatorDismissed(true);
    // A web address is not a local file, so the call returns false.
    EXPECT_FALSE(store.retainSharedFiles({QUrl("https://example.com/c")}));
    EXPECT_EQ(store.shelf(), (QList<QUrl>{a, b}));
    EXPECT_TRUE(store.shelfIndicatorDismissed());

    // An empty shelf never shows the indicator.
    store.setShelf({});
    // Dismissal is cleared on purpose, which leaves the empty shelf as the one reason for the
    // indicator to stay hidden.
    store.setShelfIndicatorDismissed(false);
    EXPECT_FALSE(store.showsShelfIndicator());
}

TEST(ContentEditing, AcceptsShelfDropsByOrigin)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    NotchPreferences& notch = store.notchPreferences();
    // The two notch settings are remembered so the end of the test can put them back. The
    // assertion below can leave the test early, but at that point no setting has been changed.
    const bool notchWas = notch.enabled();
    const bool dropsWere = notch.fileDropEnabled();
    ASSERT_TRUE(store.canUseCompanion());
    struct Case {
        bool dockEnabled, notchEnabled, notchDrops;
        bool dock, notch;
    };
    // The dock's answer follows dockEnabled alone. The notch needs both its own switch and its
    // file drop switch, and the last row shows that it still accepts files with the dock turned
    // off.
    const std::vector<Case> cases{
        {true, true, true, true, true},
        {true, true, false, true, false},
        {true, false, true, true, false},
        {false, true, true, false, true},
    };
    for (const Case& c : cases) {
        store.surfacePreferences()->setDockEnabled(c.dockEnabled);
        notch.setEnabled(c.notchEnabled);
        notch.setFileDropEnabled(c.notchDrops);
        EXPECT_EQ(store.acceptsShelfDrops(FileShelfOrigin::dock), c.dock);
        EXPECT_EQ(store.acceptsShelfDrops(FileShelfOrigin::notch), c.notch);
    }

    // A preview store cannot use the companion: nothing is accepted.
    StoreHarness preview;
    // Passing true builds a preview store, in contrast to the one above that passed
    // canUseCompanion.
    DockStore& previewStore = preview.make(true);
    EXPECT_FALSE(previewStore.acceptsShelfDrops(FileShelfOrigin::dock));
    EXPECT_FALSE(previewStore.acceptsShelfDrops(FileShelfOrigin::notch));

    notch.setEnabled(notchWas);
    notch.setFileDropEnabled(dropsWere);
}
