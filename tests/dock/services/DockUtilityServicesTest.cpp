// The utility and personal-feed services beside the store: what they are
// built over, and which of them run for which widgets as the store's turns
// come.

#include "dock/model/DockStoreTestFixture.h"

#include "clipboard/ClipboardManagerService.h"
#include "dock/services/DockUtilityServices.h"
#include "notch/tabs/NotchDocumentExport.h"
#include "dock/services/UtilityClipboardTick.h"
#include "platform/DataFolder.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/memory/MemoryPasteboard.h"
#include "widgets/utility/FakeProgram.h"
#include "widgets/personal/GitHubService.h"
#include "widgets/utility/DownloadsService.h"
#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/WebSearchService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A store and the utility services over it, wired as the application wires
// them.
struct UtilitySession {
    // The store is declared first and therefore destroyed last; the services are built over a
    // reference to it.
    std::unique_ptr<DockStore> store;
    std::unique_ptr<DockUtilityServices> services;

    // These shortcuts are const but hand out pointers that aren't, so a test can hold the session
    // as const and still drive its services.
    GitHubService* github() const { return services->github(); }
    DownloadsService* downloads() const { return services->downloads(); }
    UtilityKit* utilities() const { return services->utilities(); }
};

class DockUtilityServicesFixture : public DockStoreFixture {
protected:
    // Builds the store on the fixture's document and defaults, without starting it. The default
    // arguments give services with no clipboard history behind them.
    UtilitySession makeSession(DockUtilityServices::Environment utilityEnvironment = {}, bool preview = false)
    {
        UtilitySession session;
        session.store = std::make_unique<DockStore>(preview, documentPath(), environment());
        session.services = std::make_unique<DockUtilityServices>(*session.store, std::move(utilityEnvironment));
        return session;
    }

    // The services over the application's clipboard history `clipboard`.
    UtilitySession makeSession(ClipboardManagerService& clipboard)
    {
        DockUtilityServices::Environment utilityEnvironment;
        // The tick refers to the caller's history, so the tests declare the clipboard before the
        // session and it is destroyed after it.
        utilityEnvironment.clipboardTick = utilityClipboardTick(clipboard);
        return makeSession(std::move(utilityEnvironment));
    }
};

class DockUtilityServicesGitHubFixture : public DockUtilityServicesFixture {
protected:
    // Points the data folder at the fixture's own folder, so the GitHub cache is read and written
    // there. The override is static, so TearDown clears it for the tests that follow.
    void SetUp() override { DataFolder::setOverride(documentFolder()); }
    void TearDown() override { DataFolder::clearOverride(); }
};

} // namespace

TEST_F(DockUtilityServicesGitHubFixture, AccountComesFromTheStoreDefaults)
{
    // Set before the session is made, as the account is read without the store ever being started.
    defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("store-octo"));
    defaults.setValue(QStringLiteral("githubUseCLI"), true);
    const UtilitySession session = makeSession();
    EXPECT_EQ(session.github()->username(), QStringLiteral("store-octo"));
    EXPECT_TRUE(session.github()->usesCLI());
    // The user's defaults file was never consulted for the account.
    const SettingsUserDefaults userFile;
    // Checks the other side as well: the name written to the in-memory defaults must not turn up
    // in the user's settings file.
    EXPECT_FALSE(userFile.stringValue(QStringLiteral("githubUsername")).has_value());
}

TEST_F(DockUtilityServicesGitHubFixture, CalendarCacheLivesInTheDataFolder)
{
    EXPECT_EQ(makeSession().github()->cacheFile(), documentFolder() + QStringLiteral("/github-activity.json"));

    defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("store-octo"));
    QDir().mkpath(documentFolder());
    QFile cache(documentFolder() + QStringLiteral("/github-activity.json"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    // Two days with 4 and 0 contributions, which add up to the total of 4 passed along with them.
    const QList<ContributionDay> days{{QStringLiteral("2026-01-01"), 4}, {QStringLiteral("2026-01-02"), 0}};
    // The snapshot carries the same user name as the defaults and a time one minute in the past,
    // so it belongs to this account and is recent.
    cache.write(GitHubService::encodeSnapshot(QStringLiteral("store-octo"), days, 4,
                                              QDateTime::currentDateTimeUtc().addSecs(-60)));
    // Closed before the session is made, so that the complete file is on disk when the service
    // looks for it.
    cache.close();

    const UtilitySession session = makeSession();
    // No service was started, so these days can't come from a refresh: the cache is loaded when
    // the service is made.
    EXPECT_EQ(session.github()->days(), days);
    EXPECT_EQ(session.github()->total(), 4);
}

TEST_F(DockUtilityServicesGitHubFixture, NoDataFolderMeansNoCache)
{
    // Replaces the folder set by SetUp with none at all. The cache path must then be empty and not
    // fall back to some other place.
    DataFolder::setOverride(std::nullopt);
    EXPECT_TRUE(makeSession().github()->cacheFile().isEmpty());
}

TEST_F(DockUtilityServicesFixture, TheMessageLineSaysWhyTheTrashCouldNotBeShown)
{
    // Moves the user data directory, under which the desktop keeps its trash, into the test's
    // folder for the length of the test.
    ScopedEnvironment data("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    const UtilitySession session = makeSession();
    UtilityKit& kit = *session.utilities();
    // Both ways of opening the trash are made to fail: `gio` is a script that exits with 1, and
    // the opener has no program at all. The message has to name the second reason, the missing
    // xdg-open.
    kit.programs.gio = testsupport::writeFakeProgram(folder.path(), QStringLiteral("gio"), QStringLiteral("exit 1"));
    kit.programs.opener.clear();
    kit.openTrash();
    // The programs run beside the event loop, so the message is read once the attempt has ended.
    ASSERT_TRUE(waitUntil([&] { return !kit.trashOpening(); }));
    EXPECT_EQ(session.store->message(), QStringLiteral("Could not open the Trash: xdg-open, which opens folders in the "
                                                       "file manager, is not installed."));
}

TEST_F(DockUtilityServicesFixture, NothingRunsBeforeStartOrAfterStop)
{
    const UtilitySession session = makeSession();
    DockStore& store = *session.store;
    const QList<WidgetKind> demanding{WidgetKind::github, WidgetKind::cpu, WidgetKind::weather, WidgetKind::downloads};
    store.setConfiguration(withWidgets(store.configuration(), demanding));
    // The store isn't running yet, so the GitHub and downloads widgets must not switch anything
    // on.
    store.syncServices();
    EXPECT_FALSE(session.github()->isActive());
    EXPECT_FALSE(session.downloads()->isWatching());

    store.startServices(true);
    EXPECT_TRUE(session.github()->isActive());
    EXPECT_TRUE(session.downloads()->isWatching());

    store.stopServices();
    // Changes the widgets after the stop, so that the store has a new configuration to save and to
    // act on while it must stay quiet.
    store.setConfiguration(withWidgets(store.configuration(), demanding + QList<WidgetKind>{WidgetKind::memory}));
    store.syncServices();
    spinFor(DockStore::saveDebounceMs + 150); // the debounced save also tries to synchronise
    EXPECT_FALSE(session.github()->isActive());
    EXPECT_FALSE(session.downloads()->isWatching());
}

TEST_F(DockUtilityServicesFixture, StopServicesStopsEverything)
{
    const UtilitySession session = makeSession();
    DockStore& store = *session.store;
    store.setConfiguration(withWidgets(store.configuration(),
                                       {WidgetKind::github, WidgetKind::cpu, WidgetKind::calendar,
                                        WidgetKind::weather, WidgetKind::downloads, WidgetKind::tokens}));
    store.startServices(true);
    ASSERT_TRUE(session.github()->isActive());
    ASSERT_TRUE(session.downloads()->isWatching());

    store.stopServices();
    // Exactly one stop reaches the GitHub service, and the same holds for the utility kit below.
    EXPECT_EQ(session.github()->stopCount(), 1);
    EXPECT_FALSE(session.downloads()->active());
    EXPECT_FALSE(session.downloads()->isWatching());
    EXPECT_EQ(session.utilities()->stopCount(), 1);
    EXPECT_FALSE(session.utilities()->isActive());
    // The stop must not cancel an export when there is none, so the count stays at 0 here.
    EXPECT_EQ(session.services->documentExport()->cancelCount(), 0); // nothing was open
}

TEST_F(DockUtilityServicesFixture, AppLayoutNeedsNoWidgetServices)
{
    const UtilitySession session = makeSession();
    DockStore& store = *session.store;
    store.startServices(false);
    DockConfiguration apps = withWidgets(store.configuration(), {WidgetKind::github, WidgetKind::folder});
    // Set after withWidgets(), so the GitHub and folder widgets remain listed while the layout
    // shows apps alone. Listed widgets must not count as demand then.
    apps.appLayout = DockAppLayout::apps;
    store.setConfiguration(apps);
    store.syncServices();
    EXPECT_FALSE(session.github()->isActive());

    // A system Dock preview with widgets still adds them.
    const DockConfiguration preview = withWidgets(DockConfiguration::standard(), {WidgetKind::github, WidgetKind::folder});
    // The store's own layout is still the apps one. The preview brings the demand, and it takes
    // effect without a call to syncServices().
    store.setNativeDockPreview(preview);
    EXPECT_TRUE(session.github()->isActive());
}

TEST_F(DockUtilityServicesFixture, HiddenDockDemandsNothing)
{
    // The history beside the store, wired as the application wires its own.
    ClipboardManagerService clipboard;
    const UtilitySession session = makeSession(clipboard);
    DockStore& store = *session.store;
    store.setConfiguration(withWidgets(store.configuration(),
                                       {WidgetKind::github, WidgetKind::downloads, WidgetKind::cpu,
                                        WidgetKind::calendar, WidgetKind::weather, WidgetKind::recording}));
    // Remembered so that the end of the test can put the history's settings back as they were.
    const bool wasEnabled = clipboard.enabled();
    const bool wasPaused = clipboard.paused();
    // With the history off, the kit can be active below because of the visible dock alone, and
    // hiding the dock must then switch it off.
    clipboard.setEnabled(false);
    store.startServices(false);
    ASSERT_TRUE(session.downloads()->isWatching());
    ASSERT_TRUE(session.utilities()->isActive());

    store.setDockVisible(false);
    store.syncServices();
    EXPECT_FALSE(session.github()->isActive());
    EXPECT_FALSE(session.downloads()->isWatching());
    EXPECT_FALSE(session.utilities()->surfaceVisible());
    EXPECT_FALSE(session.utilities()->isActive());

    // The utility tick keeps running only while the clipboard history records.
    struct Case {
        bool enabled, paused, active;
    };
    // The dock is hidden throughout, so the history alone decides: enabled and not paused keeps
    // the kit active, while pausing or disabling it lets the kit rest.
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        clipboard.setEnabled(c.enabled);
        clipboard.setPaused(c.paused);
        store.syncServices();
        EXPECT_EQ(session.utilities()->isActive(), c.active);
    }
    clipboard.setEnabled(wasEnabled);
    clipboard.setPaused(wasPaused);
}

TEST_F(DockUtilityServicesFixture, AVisibleDockWithTheHistoryOffHasNoUtilityTick)
{
    ClipboardManagerService clipboard;
    const UtilitySession session = makeSession(clipboard);
    DockStore& store = *session.store;
    const bool wasEnabled = clipboard.enabled();
    const bool wasPaused = clipboard.paused();
    // Off from the start, so that neither the history nor any widget asks for the tick.
    clipboard.setEnabled(false);
    store.startServices(false);
    store.setDockVisible(true);
    store.syncServices();
    // The kit is on for the dock's faces, but nothing needs its tick.
    ASSERT_TRUE(session.utilities()->isActive());
    EXPECT_FALSE(session.utilities()->ticking());

    // An enabled history polls on the tick, paused or not.
    struct Case {
        bool enabled, paused, ticking;
    };
    // The kit is active in all three cases because of the dock; just the tick follows the history.
    // A paused history still ticks here, whereas under a hidden dock it doesn't keep the kit
    // active at all.
    for (const Case& c : {Case{true, false, true}, Case{true, true, true}, Case{false, false, false}}) {
        clipboard.setEnabled(c.enabled);
        clipboard.setPaused(c.paused);
        store.syncServices();
        EXPECT_TRUE(session.utilities()->isActive());
        EXPECT_EQ(session.utilities()->ticking(), c.ticking) << c.enabled << c.paused;
    }
    clipboard.setEnabled(wasEnabled);
    clipboard.setPaused(wasPaused);
}

TEST_F(DockUtilityServicesFixture, AHistoryWatchingThePasteboardHasNoUtilityTickAndKeepsNoKitAwake)
{
    MemoryPasteboard pasteboard;
    // A pasteboard that announces its changes lets the history watch it instead of polling. The
    // tests above, where the history polls, need the tick for that.
    pasteboard.setAnnouncesChanges(true);
    MemoryUserDefaults clipboardDefaults;
    // Stored before the service is made, which reads its enabled state from these defaults.
    clipboardDefaults.setValue(ClipboardManagerService::enabledKey, true);
    ClipboardManagerServiceEnvironment clipboardEnvironment;
    // The environment holds plain pointers, so the defaults and the pasteboard are declared ahead
    // of the history and outlive it.
    clipboardEnvironment.defaults = &clipboardDefaults;
    clipboardEnvironment.pasteboard = &pasteboard;
    ClipboardManagerService clipboard(std::move(clipboardEnvironment));
    ASSERT_TRUE(clipboard.enabled());
    ASSERT_TRUE(clipboard.watchesChanges());
    const UtilitySession session = makeSession(clipboard);
    DockStore& store = *session.store;
    store.startServices(false);

    // The kit is on only for the dock's faces, and nothing needs its tick.
    struct Case {
        bool dockVisible, paused, active;
    };
    // In each case the kit is active exactly when the dock is visible. Pausing makes no
    // difference, and the tick stays off even with the history recording.
    for (const Case& c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, true},
                          Case{false, true, false}}) {
        store.setDockVisible(c.dockVisible);
        clipboard.setPaused(c.paused);
        store.syncServices();
        EXPECT_EQ(session.utilities()->isActive(), c.active) << c.dockVisible << c.paused;
        EXPECT_FALSE(session.utilities()->ticking()) << c.dockVisible << c.paused;
    }
    // The kit's stop when the dock hides leaves the watching history as it was.
    clipboard.setPaused(false);
    store.setDockVisible(true);
    store.syncServices();
    ASSERT_TRUE(session.utilities()->isActive());
    // Waits until the history has caught up with the pasteboard, so that the comparison after the
    // kit's stop starts from equal counts.
    ASSERT_TRUE(waitUntil([&] { return clipboard.observedCount() == pasteboard.changeCount(); }));
    store.setDockVisible(false);
    store.syncServices();
    ASSERT_FALSE(session.utilities()->isActive());
    // The kit stopping must not reset what the history has seen; otherwise old content could look
    // like a new change.
    EXPECT_EQ(clipboard.observedCount(), pasteboard.changeCount());
}

TEST_F(DockUtilityServicesFixture, SwitchedServicesAreToldOnlyAboutChanges)
{
    const UtilitySession session = makeSession();
    DockStore& store = *session.store;
    const DockConfiguration base = withWidgets(store.configuration(), {WidgetKind::downloads, WidgetKind::recording});
    store.setConfiguration(base);
    store.startServices(false);
    ASSERT_TRUE(session.downloads()->isWatching());
    // The start leads to a single call, and the two synchronisations that follow, with the same
    // demand, must add none.
    EXPECT_EQ(session.downloads()->startCount(), 1);

    store.syncServices();
    store.syncServices();
    EXPECT_EQ(session.downloads()->startCount(), 1);

    store.setConfiguration(withWidgets(base, {WidgetKind::clock}));
    store.syncServices();
    EXPECT_FALSE(session.downloads()->isWatching());
    // The downloads widget is gone, which has to lead to one stop, not one for each decision.
    EXPECT_EQ(session.downloads()->stopCount(), 1);
}

TEST_F(DockUtilityServicesFixture, APreviewStoreRunsNoneOfThem)
{
    // With two arguments the empty braces can only mean the default environment, as the overload
    // for a clipboard takes one.
    const UtilitySession session = makeSession({}, true);
    DockStore& store = *session.store;
    store.setConfiguration(withWidgets(store.configuration(), {WidgetKind::github, WidgetKind::downloads}));
    store.startServices(true);
    store.syncServices();
    // The service is told that it belongs to a preview, beyond simply not being started.
    EXPECT_TRUE(session.github()->isPreview());
    EXPECT_FALSE(session.github()->isActive());
    EXPECT_FALSE(session.downloads()->isWatching());
    EXPECT_FALSE(session.utilities()->isActive());
}

TEST_F(DockUtilityServicesFixture, WebSearchFailureBecomesTheStoresMessage)
{
    const UtilitySession session = makeSession();
    DockStore* store = session.store.get();
    int connections = 0;
    // Counts how often the store is asked to show its connections, which is where a failed search
    // is expected to send the user.
    store->showConnections = [&] { ++connections; };
    // No default browser and no provider chosen: the search says so.
    WebSearchService::Environment environment;
    environment.defaultBrowser = [] { return QString(); };
    // Set before the search begins. The empty browser name stands for a desktop without a default
    // browser and makes the result independent of the machine the test runs on.
    session.services->webSearch()->setEnvironment(environment);
    store->setSearchText(QStringLiteral("pier lane"));
    session.services->searchWeb();
    // The browser is looked for off the main thread; the answer comes later.
    ASSERT_TRUE(waitUntil([&] { return store->message().has_value(); }));
    EXPECT_EQ(store->message(), std::optional<QString>(QStringLiteral("No default web browser is set. Set one in your desktop\u2019s default applications settings, or "
                                          "with \u201Cxdg-settings set default-web-browser\u201D and the browser\u2019s .desktop file.")));
    // The failure shows the message and opens the connections once, not again for each step of the
    // search.
    EXPECT_EQ(connections, 1);
}
