// Construction, the store's own subscriptions, its small operations and the
// transient dock and notch state.

#include "dock/model/DockStoreTestFixture.h"

#include "dock/services/UtilityClipboardTick.h"
#include "clipboard/ClipboardManagerService.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DockSurfacePreferences.h"
#include "platform/PermissionFocusSession.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/AppNotifications.h"
#include "platform/DataFolder.h"
#include "platform/memory/MemoryWorkspace.h"
#include "dock/model/FolderPins.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryFile>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Opens reach the store's workspace, an in-memory one of its own here.
qsizetype openCount(const DockStore& store)
{
    // A workspace of another type gives -1. The tests expect the count to grow by one, and -1 + 1
    // = 0 never equals -1, so a wrong workspace fails them instead of passing unnoticed.
    auto* workspace = qobject_cast<MemoryWorkspace*>(store.workspace());
    return workspace ? workspace->opens.size() : -1;
}

// What plays, as the store is told it: a shown item, with or without a
// title, playing or not.
DockMusicPlayback shown(bool titled, bool playing)
{
    // The present flag is always set here. The opposite case, nothing shown at all, is a
    // default-constructed DockMusicPlayback.
    DockMusicPlayback playback;
    playback.present = true;
    playback.titled = titled;
    playback.playing = playing;
    return playback;
}

// Every synchronisation hands the folder pins their widgets once.
int syncs(const DockStore& store)
{
    // The count is cumulative, so tests take a reading once the services are started and compare
    // differences, not absolute numbers.
    return store.folders()->syncCount();
}

} // namespace

// Besides the getters this pins a side effect: building a normal store leaves
// defaultDockSmartOrder written out as false in the user defaults. A preview store must leave that
// key absent, which PreviewStoreNeitherReadsNorWrites checks.
TEST_F(DockStoreFixture, FreshStoreStartsFromItsInitialValues)
{
    auto store = makeStore();
    EXPECT_EQ(store->completedTasks(), 2);
    EXPECT_TRUE(store->dockVisible());
    EXPECT_FALSE(store->notchVisible());
    EXPECT_FALSE(store->notchExpanded());
    EXPECT_FALSE(store->notchActivity().has_value());
    EXPECT_FALSE(store->musicMode());
    EXPECT_FALSE(store->hasDockInteraction());
    EXPECT_FALSE(store->defaultSmartOrder());
    EXPECT_FALSE(store->defaultAppOrder().enabled);
    EXPECT_TRUE(store->reminders().isEmpty());
    EXPECT_FALSE(store->servicesRunning());
    EXPECT_EQ(defaults.boolValue(QStringLiteral("defaultDockSmartOrder")), std::optional<bool>(false));

    // This is the widget dockMusicWidget() falls back to when the configuration holds no music
    // widget, so it needs a real id and a usable size of its own.
    // DockMusicWidgetPrefersTheConfiguredOne relies on the same width of 200.
    const DockWidget& fallback = store->fallbackMusicWidget();
    EXPECT_EQ(fallback.kind, WidgetKind::music);
    EXPECT_DOUBLE_EQ(fallback.width, 200);
    EXPECT_DOUBLE_EQ(fallback.heightFraction, 1);
    EXPECT_FALSE(fallback.compact);
    EXPECT_FALSE(fallback.id.isNull());
    EXPECT_FALSE(fallback.preserveWidth.has_value());
}

TEST_F(DockStoreFixture, StoredPreferencesSetTheStartingState)
{
    // An empty optional means the key is left unset, which is a different case from storing 0 or
    // false.
    struct Case {
        std::optional<QVariant> onboardingVersion;
        bool onboardingVisible;
        std::optional<bool> tokenUsage;
    };
    // A missing onboarding version counts like 0 and shows the onboarding. Versions 1 and 3 both
    // hide it, so a stored number above 1 is accepted as done as well. The token usage column
    // varies independently of it.
    const std::vector<Case> table{
        {std::nullopt, true, std::nullopt},
        {QVariant(0), true, true},
        {QVariant(1), false, false},
        {QVariant(3), false, true},
    };
    for (const Case& c : table) {
        // Each row gets its own defaults, so a key set by one row cannot leak into a row that
        // expects it unset. The object is declared before the store that points to it and
        // therefore outlives it.
        MemoryUserDefaults local;
        if (c.onboardingVersion)
            local.setValue(QStringLiteral("guidedOnboardingVersion"), *c.onboardingVersion);
        if (c.tokenUsage)
            local.setValue(QStringLiteral("musicModeTokenUsage"), *c.tokenUsage);
        DockStore::Environment env = environment();
        env.defaults = &local;
        DockStore store(false, documentPath(), env);
        EXPECT_EQ(store.onboardingVisible(), c.onboardingVisible);
        // An unset token usage key must read as false.
        EXPECT_EQ(store.musicModeTokenUsage(), c.tokenUsage.value_or(false));
    }
}

TEST_F(DockStoreFixture, PreviewStoreNeitherReadsNorWrites)
{
    // A document at the default place is not read by a preview without a file.
    const auto dataFolder = DataFolder::applicationSupport();
    ASSERT_TRUE(dataFolder.has_value());
    QDir().mkpath(*dataFolder);
    const QString defaultDocument = *dataFolder + QStringLiteral("/configuration.json");
    DockConfiguration marked = DockConfiguration::standard();
    // The height is a marker: it has to differ from the standard height, or the check after
    // construction could not tell whether this document was read.
    marked.height = 99;
    {
        QFile file(defaultDocument);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("version"), 11},
                                             {QStringLiteral("configuration"), marked.toJson()},
                                             {QStringLiteral("presets"), QJsonArray()}})
                       .toJson());
    }
    // The exact bytes are kept so that the end of the test can prove the file was not rewritten,
    // not even with equal content in another layout.
    const QByteArray before = [&] {
        QFile file(defaultDocument);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    // In a normal store version 0 would show the onboarding, as the table of the previous test has
    // it. With this value stored, the hidden onboarding below comes from the preview mode and not
    // from the defaults.
    defaults.setValue(QStringLiteral("guidedOnboardingVersion"), 0);
    defaults.setValue(QStringLiteral("musicModeTokenUsage"), true);

    // With no path given, a document could come only from the default place, which now holds the
    // marked one.
    DockStore store(true, std::nullopt, environment());
    EXPECT_TRUE(store.isPreview());
    EXPECT_DOUBLE_EQ(store.configuration().height, DockConfiguration::standard().height);
    EXPECT_FALSE(store.message().has_value());
    EXPECT_FALSE(store.onboardingVisible());
    EXPECT_TRUE(store.musicModeTokenUsage()); // read also in preview

    // A preview fills in three sample reminders, while a normal store starts with none. The size
    // is asserted first because the lines below index up to 2.
    ASSERT_EQ(store.reminders().size(), 3);
    const QStringList titles{store.reminders()[0].title, store.reminders()[1].title};
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Send invoice"), QStringLiteral("Buy groceries")}));
    // The details and the urgent flags go together: the entries for today and overdue are urgent,
    // the one for tomorrow is not.
    const QStringList details{store.reminders()[0].detail, store.reminders()[1].detail, store.reminders()[2].detail};
    EXPECT_EQ(details, (QStringList{QStringLiteral("Today"), QStringLiteral("Tomorrow"), QStringLiteral("Overdue")}));
    EXPECT_TRUE(store.reminders()[0].urgent);
    EXPECT_FALSE(store.reminders()[1].urgent);
    EXPECT_TRUE(store.reminders()[2].urgent);
    for (const LocalReminder& reminder : store.reminders())
        EXPECT_FALSE(reminder.complete);

    // No subscriptions, no saving, no service, no user-defaults writes.
    QSignalSpy saved(&store, &DockStore::saved);
    DockConfiguration changed = store.configuration();
    changed.spacing = 13;
    // A real change, a stored preference and an explicit save are all tried, so that both the
    // delayed and the direct way of saving are covered.
    store.setConfiguration(changed);
    store.setMusicModeTokenUsage(false);
    store.save();
    store.startServices(true);
    // That nothing happens can be shown only by waiting longer than the save delay; the extra 150
    // ms leave room for a late timer.
    spinFor(DockStore::saveDebounceMs + 150);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_FALSE(store.servicesRunning());
    EXPECT_FALSE(store.runningApps()->isStarted());
    EXPECT_FALSE(store.permissions()->isStarted());
    EXPECT_FALSE(defaults.contains(QStringLiteral("defaultDockSmartOrder")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("tokenUsageSource")));
    // The setter was called with false above, yet the stored value is still the true written
    // before construction: a preview does not pass the change on to the defaults.
    EXPECT_EQ(defaults.boolValue(QStringLiteral("musicModeTokenUsage")), std::optional<bool>(true));
    EXPECT_FALSE(store.canUseCompanion());
    QFile file(defaultDocument);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // The default place lies outside the document path used by the other tests, so the file is
    // removed here to keep a later store from finding it.
    QFile::remove(defaultDocument);
}

// Counterpart of the test above: a preview leaves the default place alone, but it does load a
// document whose path it is given. The marker height of 99 shows that the file was used.
TEST_F(DockStoreFixture, PreviewStoreReadsAGivenFile)
{
    DockConfiguration marked = DockConfiguration::standard();
    marked.height = 99;
    writeDocument(QJsonObject{{QStringLiteral("version"), 11},
                              {QStringLiteral("configuration"), marked.toJson()},
                              {QStringLiteral("presets"), QJsonArray()}});
    auto store = makeStore(true);
    EXPECT_DOUBLE_EQ(store->configuration().height, 99);
    EXPECT_FALSE(store->message().has_value());
}

TEST_F(DockStoreFixture, ConfigurationChangesSettleIntoOneSaveAndOneSync)
{
    auto store = makeStore();
    store->startServices(false);
    QSignalSpy saved(store.get(), &DockStore::saved);
    const int syncsBefore = syncs(*store);

    // Five changes arrive 60 ms apart, about 300 ms in all. As the last one is also followed by 60
    // ms, the check for no save below holds only while saveDebounceMs is greater than 60.
    for (int i = 1; i <= 5; ++i) {
        DockConfiguration changed = store->configuration();
        changed.spacing = i;
        store->setConfiguration(changed);
        spinFor(60);
    }
    EXPECT_EQ(saved.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return saved.count() == 1; }));
    // The wait above ends at the first save. Waiting out another full delay is what would expose a
    // second one.
    spinFor(DockStore::saveDebounceMs + 200);
    EXPECT_EQ(saved.count(), 1);
    // The synchronisation is gathered like the save: five writes give a difference of 1, not 5.
    EXPECT_EQ(syncs(*store) - syncsBefore, 1);
    // The save carries the last value.
    EXPECT_DOUBLE_EQ(DockConfiguration::fromJson(readDocumentObject().value(QStringLiteral("configuration"))).spacing,
                     5);
}

// Writing back an equal configuration must stop at the comparison: no change signal goes out, and
// so no save is scheduled.
TEST_F(DockStoreFixture, EqualConfigurationWriteSavesNothing)
{
    auto store = makeStore();
    QSignalSpy changed(store.get(), &DockStore::configurationChanged);
    QSignalSpy saved(store.get(), &DockStore::saved);
    store->setConfiguration(store->configuration());
    spinFor(DockStore::saveDebounceMs + 150);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(DockStoreFixture, ShelfChangesSaveWithoutSync)
{
    // Each edit and what the saved document must then hold under "shelf"
    // (URL texts, in order) and "shelfIndicatorDismissed".
    struct Edit {
        // Shown by SCOPED_TRACE when a check fails, since both edits run through the same lines.
        const char* name;
        std::function<void(DockStore&)> apply;
        QJsonArray shelf;
        bool dismissed;
    };
    const std::vector<Edit> edits{
        {"dismiss the indicator", [](DockStore& s) { s.setShelfIndicatorDismissed(true); }, QJsonArray{}, true},
        {"shelve two files",
         [](DockStore& s) {
             // The space in the second name is deliberate. The document holds encoded URL text, so
             // it must appear as %20, and the order of the list must be kept.
             s.setShelf({QUrl::fromLocalFile(QStringLiteral("/tmp/shelved.txt")),
                         QUrl::fromLocalFile(QStringLiteral("/tmp/second file.pdf"))});
         },
         QJsonArray{QStringLiteral("file:///tmp/shelved.txt"), QStringLiteral("file:///tmp/second%20file.pdf")},
         false},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Each edit starts without a document. Otherwise the second store would load what the
        // first one saved, with the indicator already dismissed, while its own row expects false.
        QFile::remove(documentPath());
        auto store = makeStore();
        store->startServices(false);
        QSignalSpy saved(store.get(), &DockStore::saved);
        const int syncsBefore = syncs(*store);
        edit.apply(*store);
        ASSERT_TRUE(waitUntil([&] { return saved.count() == 1; }));
        spinFor(DockStore::saveDebounceMs + 150);
        EXPECT_EQ(saved.count(), 1);
        // This is checked after the save and a further full delay, so a synchronisation that came
        // late would be counted too.
        EXPECT_EQ(syncs(*store), syncsBefore);
        const QJsonObject written = readDocumentObject();
        // Both keys are compared for either edit, so an edit that disturbed the other value would
        // fail here.
        EXPECT_EQ(written.value(QStringLiteral("shelfIndicatorDismissed")), QJsonValue(edit.dismissed));
        EXPECT_EQ(written.value(QStringLiteral("shelf")), QJsonValue(edit.shelf));
    }
}

TEST_F(DockStoreFixture, PowerAndClipboardChangesSyncWithoutSaving)
{
    // The history beside the store, wired as the application wires its own.
    ClipboardManagerService clipboard;
    auto store = makeStore();
    // The store and the history do not know each other by themselves in this test; this call makes
    // the two clipboard switches reach the store.
    followClipboardSwitches(*store, clipboard);
    store->startServices(false);
    QSignalSpy saved(store.get(), &DockStore::saved);
    // Remembered because the triggers below flip the switch and the test puts it back at the end.
    const bool wasPaused = clipboard.paused();

    const std::vector<std::function<void()>> triggers{
        [this] { notifications.post(NotificationName::powerStateChanged); },
        // Switching the history on also resumes it: the switch goes first,
        // so that each trigger changes one thing.
        [&] { clipboard.setEnabled(!clipboard.enabled()); },
        [&] { clipboard.setPaused(!clipboard.paused()); },
    };
    for (const auto& trigger : triggers) {
        // The reading is taken anew for each trigger, so every one of them has to cause its own
        // synchronisation and cannot live off an earlier one.
        const int before = syncs(*store);
        trigger();
        // The synchronisation may arrive after the trigger has returned, hence the wait. The
        // comparison is for exactly one more.
        ASSERT_TRUE(waitUntil([&] { return syncs(*store) == before + 1; }));
    }
    // Another notification does not synchronise.
    const int before = syncs(*store);
    notifications.post(NotificationName::revealConverter);
    spinFor(50);
    EXPECT_EQ(syncs(*store), before);

    spinFor(DockStore::saveDebounceMs + 150);
    EXPECT_EQ(saved.count(), 0);
    // The enabled switch was flipped once, so flipping it again restores it. The pause is restored
    // last, because switching the history on resumes it and would undo the value just set.
    clipboard.setEnabled(!clipboard.enabled());
    clipboard.setPaused(wasPaused);
}

TEST_F(DockStoreFixture, CycleAppearanceStepsThroughTheThreeLooks)
{
    auto store = makeStore();
    DockConfiguration start = store->configuration();
    // Starting from a fixed look makes the expected order independent of the default. Three steps
    // from system give light, dark and system again, so the cycle closes.
    start.appearance = DockAppearance::system;
    store->setConfiguration(start);
    std::vector<DockAppearance> seen;
    for (int i = 0; i < 3; ++i) {
        store->cycleAppearance();
        seen.push_back(store->configuration().appearance);
    }
    EXPECT_EQ(seen, (std::vector<DockAppearance>{DockAppearance::light, DockAppearance::dark, DockAppearance::system}));
}

TEST_F(DockStoreFixture, EditsCarryTheChangedLookIntoTheSharedPresentation)
{
    // The document holds a live configuration and a shared presentation built from it, both with
    // height 64, so a later difference between them comes from the edits below.
    DockConfiguration live = DockConfiguration::standard();
    live.height = 64;
    SharedDockPresentation shared(live);
    writeDocument(QJsonObject{{QStringLiteral("version"), 11},
                              {QStringLiteral("configuration"), live.toJson()},
                              {QStringLiteral("presets"), QJsonArray()},
                              {QStringLiteral("sharedPresentation"), shared.toJson()}});
    auto store = makeStore();
    ASSERT_EQ(store->sharedPresentation(), std::optional<SharedDockPresentation>(shared));

    DockConfiguration materialOnly = store->configuration();
    // Material and automatic width are not part of what an edit carries over: the shared
    // presentation must compare equal to the stored one afterwards.
    materialOnly.material = DockMaterial::frosted;
    materialOnly.autoWidth = true;
    store->setConfiguration(materialOnly);
    EXPECT_EQ(store->sharedPresentation(), std::optional<SharedDockPresentation>(shared));

    DockConfiguration taller = store->configuration();
    // The height is carried over. The width stays as it was, which shows that the changed value is
    // merged in and the presentation is not rebuilt from the whole configuration.
    taller.height = 70;
    store->setConfiguration(taller);
    ASSERT_TRUE(store->sharedPresentation().has_value());
    EXPECT_DOUBLE_EQ(store->sharedPresentation()->height, 70);
    EXPECT_DOUBLE_EQ(store->sharedPresentation()->width, shared.width);

    DockConfiguration other = DockConfiguration::standard();
    other.height = 50;
    other.autoWidth = true;
    // The shared look wins over the configuration passed in: a height of 50 comes out as 70.
    // Automatic width is switched off, so the result does not keep the value given in other.
    const DockConfiguration drawn = store->presentedConfiguration(other);
    EXPECT_DOUBLE_EQ(drawn.height, 70);
    EXPECT_FALSE(drawn.autoWidth);
}

// The counts are read straight after each call, without waiting, so this synchronisation has to
// happen inside the setter, unlike the delayed one that follows a configuration change.
TEST_F(DockStoreFixture, NativeDockPreviewSyncsOnlyOnChange)
{
    auto store = makeStore();
    store->startServices(false);
    QSignalSpy changed(store.get(), &DockStore::nativeDockPreviewChanged);
    const int before = syncs(*store);
    DockConfiguration preview = DockConfiguration::standard();
    store->setNativeDockPreview(preview);
    // The second equal write adds nothing. The whole test makes five writes but only three real
    // changes: set, new icon size, cleared.
    store->setNativeDockPreview(preview);
    EXPECT_EQ(syncs(*store), before + 1);
    EXPECT_EQ(changed.count(), 1);
    // The value must differ from the standard icon size, or this write would count as equal.
    preview.iconSize = 48;
    store->setNativeDockPreview(preview);
    EXPECT_EQ(syncs(*store), before + 2);
    store->setNativeDockPreview(std::nullopt);
    // Clearing a preview that is already gone is not a change either.
    store->setNativeDockPreview(std::nullopt);
    EXPECT_EQ(syncs(*store), before + 3);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(DockStoreFixture, SettersPublishOnlyRealChanges)
{
    auto store = makeStore();
    struct Case {
        const char* name;
        // A pointer to the signal lets one loop watch a different signal for each row. It fits
        // signals without parameters.
        void (DockStore::*signal)();
        std::function<void(DockStore&)> write;
    };
    // Each value has to differ from what the store holds at that point, or the first write would
    // publish nothing. For example, completedTasks starts at 2 and is set to 4, and dockVisible
    // starts as true and is set to false.
    const std::vector<Case> table{
        {"searchText", &DockStore::searchTextChanged, [](DockStore& s) { s.setSearchText(QStringLiteral("a")); }},
        {"completedTasks", &DockStore::completedTasksChanged, [](DockStore& s) { s.setCompletedTasks(4); }},
        {"message", &DockStore::messageChanged, [](DockStore& s) { s.setMessage(QStringLiteral("hi")); }},
        {"dockVisible", &DockStore::dockVisibleChanged, [](DockStore& s) { s.setDockVisible(false); }},
        {"onboardingExpanded", &DockStore::onboardingExpandedChanged, [](DockStore& s) { s.setOnboardingExpanded(true); }},
        {"converterOpen", &DockStore::converterOpenChanged, [](DockStore& s) { s.setConverterOpen(true); }},
        {"fileDropTargeted", &DockStore::fileDropTargetedChanged, [](DockStore& s) { s.setFileDropTargeted(true); }},
        {"layoutContext", &DockStore::layoutContextChanged,
         [](DockStore& s) { s.setLayoutContext(DockLayoutContext{true}); }},
        {"activePresetID", &DockStore::activePresetIDChanged,
         [](DockStore& s) { s.setActivePresetID(QUuid(QStringLiteral("{6c1d2f9e-0000-4000-8000-000000000001}"))); }},
        {"musicMode", &DockStore::musicModeChanged, [](DockStore& s) { s.setMusicMode(true); }},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(store.get(), c.signal);
        c.write(*store);
        // The repeated write is the point of the test: the first one must emit the signal, the
        // second one must not, so the count is 1.
        c.write(*store);
        EXPECT_EQ(spy.count(), 1);
    }
}

// ---- Transient dock and notch state ----

TEST_F(DockStoreFixture, InteractionHoldsCountHolders)
{
    // Holders are kept by id, not by number of calls. The set goes from {a}, still {a} after the
    // repeat, to {a, b}, then {b}, and at last to empty.
    auto store = makeStore();
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    QSignalSpy spy(store.get(), &DockStore::hasDockInteractionChanged);
    store->holdInteraction(a, true);
    store->holdInteraction(a, true);
    store->holdInteraction(b, true);
    EXPECT_TRUE(store->hasDockInteraction());
    // One release is enough although a was held twice; b alone keeps the interaction alive.
    store->holdInteraction(a, false);
    EXPECT_TRUE(store->hasDockInteraction());
    // Releasing an id that holds nothing must not end the hold of another.
    store->holdInteraction(QUuid::createUuid(), false);
    EXPECT_TRUE(store->hasDockInteraction());
    store->holdInteraction(b, false);
    EXPECT_FALSE(store->hasDockInteraction());
    // The signal follows the combined state and not the single holds: once when the first holder
    // comes and once when the last one leaves.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(DockStoreFixture, UsageHoldsSyncOnlyWhenTheSetChanges)
{
    auto store = makeStore();
    store->startServices(false);
    const QUuid holder = QUuid::createUuid();
    const int before = syncs(*store);
    store->holdUsageVisibility(holder, true);
    EXPECT_EQ(syncs(*store), before + 1);
    store->holdUsageVisibility(holder, true);
    // Neither a repeated hold nor the release of an unknown id alters the set, so the count stays
    // where the first hold left it.
    store->holdUsageVisibility(QUuid::createUuid(), false);
    EXPECT_EQ(syncs(*store), before + 1);
    store->holdUsageVisibility(holder, false);
    EXPECT_EQ(syncs(*store), before + 2);
}

TEST_F(DockStoreFixture, NotchSetters)
{
    auto store = makeStore();
    store->startServices(false);
    const int before = syncs(*store);
    store->setNotchVisible(true);
    store->setNotchVisible(true);
    EXPECT_EQ(syncs(*store), before + 1);

    // An activity given for a notch that is not expanded is dropped. The activity has a value only
    // while the notch is expanded.
    store->setNotchPresentation(false, NotchActivity::music);
    EXPECT_FALSE(store->notchExpanded());
    EXPECT_FALSE(store->notchActivity().has_value());
    store->setNotchPresentation(true, NotchActivity::agenda);
    EXPECT_TRUE(store->notchExpanded());
    EXPECT_EQ(store->notchActivity(), std::optional<NotchActivity>(NotchActivity::agenda));
    // Collapsing clears the activity even though the same one is passed again.
    store->setNotchPresentation(false, NotchActivity::agenda);
    EXPECT_FALSE(store->notchActivity().has_value());
    EXPECT_EQ(syncs(*store), before + 1); // the presentation never synchronises
}

TEST_F(DockStoreFixture, MusicModeTokenUsageIsStoredAndSyncs)
{
    auto store = makeStore();
    store->startServices(false);
    const int before = syncs(*store);
    store->setMusicModeTokenUsage(true);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("musicModeTokenUsage")), std::optional<bool>(true));
    EXPECT_EQ(syncs(*store), before + 1);
    // The value is the same as before, yet the count must rise. This setter does not compare
    // first, unlike those in SettersPublishOnlyRealChanges.
    store->setMusicModeTokenUsage(true);
    EXPECT_EQ(syncs(*store), before + 2); // every write synchronises
    store->setMusicModeTokenUsage(false);
    // Switching off stores an explicit false; the key is not removed.
    EXPECT_EQ(defaults.boolValue(QStringLiteral("musicModeTokenUsage")), std::optional<bool>(false));
}

TEST_F(DockStoreFixture, DockMusicWidgetPrefersTheConfiguredOne)
{
    auto store = makeStore();
    DockConfiguration configuration = store->configuration();
    // Music widgets that the standard configuration may bring are taken out first, so the one
    // appended below is the only candidate.
    configuration.widgets.removeIf([](const DockWidget& w) { return w.kind == WidgetKind::music; });
    DockWidget music = DockWidget::create(WidgetKind::music);
    music.width = 320;
    configuration.widgets.append(music);
    store->setConfiguration(configuration);
    EXPECT_EQ(store->dockMusicWidget().id, music.id);
    EXPECT_DOUBLE_EQ(store->dockMusicWidget().width, 320);

    // The music widget was appended last, so this removes exactly that one and leaves the
    // configuration without any. The id and the width of 200, instead of 320, then show that the
    // fallback is used.
    configuration.widgets.removeLast();
    store->setConfiguration(configuration);
    EXPECT_EQ(store->dockMusicWidget().id, store->fallbackMusicWidget().id);
    EXPECT_DOUBLE_EQ(store->dockMusicWidget().width, 200);
}

TEST_F(DockStoreFixture, MusicModePlayingFollowsTheItem)
{
    DockMusicPlayback playback;
    // The local is captured by reference, so each assignment to playback below changes the answer
    // the store gets the next time it asks. No signal is needed in between.
    musicPlayback = [&] { return playback; };
    auto store = makeStore();
    store->setMusicMode(true);
    EXPECT_FALSE(store->musicModePlaying());
    // Music mode is on and an item is shown, but a paused one does not count as playing.
    playback = shown(true, false);
    EXPECT_FALSE(store->musicModePlaying());
    playback = shown(true, true);
    EXPECT_TRUE(store->musicModePlaying());
    EXPECT_TRUE(store->musicModeVisible());
    // A native dock preview takes music mode off the screen without touching what plays, so the
    // two getters part here.
    store->setNativeDockPreview(DockConfiguration::standard());
    EXPECT_TRUE(store->musicModePlaying());
    EXPECT_FALSE(store->musicModeVisible());
    // The item still plays at this point; with the mode off that no longer matters.
    store->setMusicMode(false);
    EXPECT_FALSE(store->musicModePlaying());
}

TEST_F(DockStoreFixture, PresentMusicFromNotch)
{
    DockMusicPlayback playback;
    musicPlayback = [&] { return playback; };
    auto store = makeStore();
    store->startServices(false);
    // The preview serves as a witness: a refused request must leave it in place, an accepted one
    // must clear it.
    store->setNativeDockPreview(DockConfiguration::standard());
    QList<QVariant> revealed;
    // The connection lives as long as this object. It is declared after the list the lambda
    // appends to, so it is destroyed first and no notification can reach a list that is gone.
    QObject context;
    QObject::connect(&notifications, &AppNotifications::posted, &context,
                     [&](const QString& name, const QVariant& object) {
                         if (name == NotificationName::revealMusic)
                             revealed.append(object);
                     });

    // Moving the music to the dock needs an item that plays, has a title and finds the dock
    // enabled. The three refusals each break one of these conditions and keep the other two. This
    // is the paused one.
    playback = shown(true, false);
    EXPECT_FALSE(store->presentMusicFromNotch());
    EXPECT_FALSE(store->musicMode());
    EXPECT_TRUE(store->nativeDockPreview().has_value());

    playback = shown(false, true);
    EXPECT_FALSE(store->presentMusicFromNotch());

    playback = shown(true, true);
    // The item is now acceptable, so the refusal can come only from the disabled dock.
    store->surfacePreferences()->setDockEnabled(false);
    EXPECT_FALSE(store->presentMusicFromNotch());
    store->surfacePreferences()->setDockEnabled(true);
    // None of the refused requests may have posted the reveal notification.
    EXPECT_TRUE(revealed.isEmpty());

    EXPECT_TRUE(store->presentMusicFromNotch());
    EXPECT_TRUE(store->musicMode());
    EXPECT_FALSE(store->nativeDockPreview().has_value());
    ASSERT_EQ(revealed.size(), 1);
    // The notification carries the store itself as its object, which tells a listener which store
    // asked.
    EXPECT_EQ(revealed[0].value<QObject*>(), store.get());
}

TEST_F(DockStoreFixture, PresentMusicInNotch)
{
    DockMusicPlayback playback;
    musicPlayback = [&] { return playback; };
    auto store = makeStore();
    std::vector<std::pair<NotchActivity, bool>> calls;
    bool answer = true;

    playback = shown(true, false);
    // The item would do, but without companionOpenHandler there is nobody to open the notch, and
    // the answer is false.
    EXPECT_FALSE(store->presentMusicInNotch()); // no handler

    store->companionOpenHandler = [&](NotchActivity activity, bool transfer) {
        calls.emplace_back(activity, transfer);
        return answer;
    };
    playback = shown(false, true);
    EXPECT_FALSE(store->presentMusicInNotch());
    playback = DockMusicPlayback(); // nothing shown
    EXPECT_FALSE(store->presentMusicInNotch());
    // Untitled or absent items are turned down before the handler is asked, so it has seen nothing
    // yet.
    EXPECT_TRUE(calls.empty());

    playback = shown(true, false); // paused is fine here
    EXPECT_TRUE(store->presentMusicInNotch());
    // The store passes on the handler's own answer: the same item is refused once the handler says
    // no. That request still reaches the handler, which makes two calls in all.
    answer = false;
    EXPECT_FALSE(store->presentMusicInNotch());
    ASSERT_EQ(calls.size(), 2u);
    // The request asks for the music activity with transfer set to true.
    EXPECT_EQ(calls[0], std::make_pair(NotchActivity::music, true));
}

TEST_F(DockStoreFixture, CompanionIsBlockedByPrivacyAndPermissionRequests)
{
    auto store = makeStore();
    EXPECT_TRUE(store->canUseCompanion());

    {
        // Two overlapping sessions show that they are counted: finishing the first must not
        // unblock the companion while the second is still running.
        PermissionFocusSession first(store->permissionHandoff(), notifications);
        PermissionFocusSession second(store->permissionHandoff(), notifications);
        EXPECT_FALSE(store->canUseCompanion());
        first.finish();
        EXPECT_FALSE(store->canUseCompanion());
        second.finish();
        EXPECT_TRUE(store->canUseCompanion());
    }

    bool presenting = true;
    // The callback reads the flag by reference each time it is called, so flipping the local is
    // enough to change the result.
    store->presentationMode = [&presenting] { return presenting; };
    EXPECT_FALSE(store->canUseCompanion());
    presenting = false;
    EXPECT_TRUE(store->canUseCompanion());

    for (auto phase : {PermissionSettingsHandoff::Phase::opening, PermissionSettingsHandoff::Phase::inSettings}) {
        store->permissionHandoff().setPhase(phase);
        EXPECT_FALSE(store->canUseCompanion());
    }
    // Both phases of a handoff block the companion; going back to idle lifts the block.
    store->permissionHandoff().setPhase(PermissionSettingsHandoff::Phase::idle);
    EXPECT_TRUE(store->canUseCompanion());
}

TEST_F(DockStoreFixture, OpenAppOpensExistingAppsAndReportsMissingOnes)
{
    // No applications folder of this machine names the missing entries.
    ScopedEnvironment systemData("XDG_DATA_DIRS", folder.path().toUtf8());
    // The pattern is replaced by a unique name and the suffix is kept, so this is a desktop entry
    // that really exists until the object goes out of scope.
    QTemporaryFile entry(folder.path() + QStringLiteral("/XXXXXX.desktop"));
    ASSERT_TRUE(entry.open());
    auto store = makeStore();
    const qsizetype opened = openCount(*store);
    store->openApp(AppShortcut::create(entry.fileName()));
    ASSERT_EQ(openCount(*store), opened + 1);
    EXPECT_FALSE(store->message().has_value());

    // The name in the message is the last part of the path without its .app or .desktop suffix. A
    // trailing slash makes no difference, and only the suffix is cut, so the dots inside
    // org.gnome.Calendar stay.
    const std::vector<std::pair<QString, QString>> missing{
        {QStringLiteral("/nowhere/Notes.app"), QStringLiteral("Notes")},
        {QStringLiteral("/nowhere/Notes.app/"), QStringLiteral("Notes")},
        {QStringLiteral("/nowhere/firefox-esr.desktop"), QStringLiteral("firefox-esr")},
        {QStringLiteral("/nowhere/org.gnome.Calendar.desktop"), QStringLiteral("org.gnome.Calendar")},
    };
    for (const auto& [path, name] : missing) {
        store->openApp(AppShortcut::create(path));
        EXPECT_EQ(store->message(), name + QStringLiteral(" was moved or removed. Choose it again in App shortcuts."));
    }
    // The missing entries only set the message; none of them may reach the workspace.
    EXPECT_EQ(openCount(*store), opened + 1);
}

TEST_F(DockStoreFixture, AMissingAppIsNamedByItsInstalledEntry)
{
    // The pinned entry is gone from its path, but an entry of the same id is
    // installed in the (private) applications folders.
    ScopedEnvironment systemData("XDG_DATA_DIRS", folder.path().toUtf8());
    // With a German locale the entry's Name[de] is chosen over its plain Name, so the message must
    // say Kalender. Calendar would mean the translation was ignored.
    ScopedEnvironment language("LC_ALL", QByteArray("de_DE.UTF-8"));
    const QString applications = folder.path() + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    QFile installed(applications + QStringLiteral("/org.example.Calendar.desktop"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write("[Desktop Entry]\nType=Application\nName=Calendar\nName[de]=Kalender\nExec=calendar\n");
    // Closing flushes the text to disk before the store looks for it.
    installed.close();

    auto store = makeStore();
    // The directory does not exist, but the file name equals that of the installed entry, and this
    // is what links the two. The app still counts as missing: the found entry lends its name and
    // is not opened in its place.
    store->openApp(AppShortcut::create(QStringLiteral("/nowhere/org.example.Calendar.desktop")));
    EXPECT_EQ(store->message(), QStringLiteral("Kalender was moved or removed. Choose it again in App shortcuts."));
}

TEST_F(DockStoreFixture, InjectedFileCheckDecidesWhetherAnAppExists)
{
    DockStore::Environment env = environment();
    QStringList asked;
    // The check says yes to everything, so a path that does not exist on disk has to be opened
    // without a message.
    env.fileExists = [&](const QString& path) {
        asked.append(path);
        return true;
    };
    DockStore store(false, documentPath(), env);
    const qsizetype opened = openCount(store);
    store.openApp(AppShortcut::create(QStringLiteral("/nowhere/Notes.app")));
    // This asks whether the path was among those checked, so the test does not depend on how many
    // others the store asks about or in which order.
    EXPECT_TRUE(asked.contains(QStringLiteral("/nowhere/Notes.app")));
    EXPECT_FALSE(store.message().has_value());
    EXPECT_EQ(openCount(store), opened + 1);
}

