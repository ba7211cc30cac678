// The menu of an application icon: its items for running, recent and other
// applications, what each item does, the Alt alternate of Quit, and pinning.

#include "dock/apps/AppActionMenuItem.h"
#include "dock/apps/AppDockMenu.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/memory/MemoryDefaultApplications.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryWorkspace.h"
#include "widgets/kit/SettingsPage.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The menu as text: one entry per action, "-" for a separator, the submenu
// as "Options > (…)"; a hidden action is written "~Title", a disabled one
// "!Title" (a hidden action always counts as disabled).
QString describeEntries(const QMenu& menu)
{
    QStringList entries;
    for (QAction* action : menu.actions()) {
        QString entry;
        if (action->isSeparator())
            entry = QStringLiteral("-");
        else if (action->menu())
            entry = action->text() + QStringLiteral(" > (") + describeEntries(*action->menu()) + QStringLiteral(")");
        else
            entry = action->text();
        // Visibility has to be tested before the enabled state. A hidden action also reports
        // itself as disabled, so with the order reversed the hidden alternate would read "!Force
        // Quit" instead of "~Force Quit".
        if (!action->isVisible())
            entry.prepend(QLatin1Char('~'));
        else if (!action->isEnabled())
            entry.prepend(QLatin1Char('!'));
        entries.append(entry);
    }
    return entries.join(QStringLiteral("; "));
}

// As text gtest prints readably.
std::string describe(const QMenu& menu)
{
    return describeEntries(menu).toStdString();
}

// Every action of the menu and its submenus.
QList<QAction*> allActions(const QMenu& menu)
{
    QList<QAction*> result;
    for (QAction* action : menu.actions()) {
        result.append(action);
        if (action->menu())
            result += allActions(*action->menu());
    }
    return result;
}

// Searches the menu and its submenus depth first and returns the first action with this exact
// text, hidden ones included. The result is null when the title is absent, and also when the
// action found is of another type, such as the plain action that holds a submenu. The pointer
// belongs to the menu, so the menu has to stay alive while it is used.
AppActionMenuItem* item(const QMenu& menu, const QString& title)
{
    for (QAction* action : allActions(menu)) {
        if (action->text() == title)
            return qobject_cast<AppActionMenuItem*>(action);
    }
    return nullptr;
}

// Holds one store, one service and the in-memory platform parts they work on. The member order
// matters: members are destroyed in reverse, so the service goes before the store, and both go
// before the workspace, defaults and application list that the service reaches through raw
// pointers and a captured this.
class AppDockMenuTest : public DockStoreFixture {
protected:
    QTemporaryDir apps{privateRoot() + QStringLiteral("/apps-XXXXXX")};
    QString editor;      // an application entry that exists
    QString editorLink;  // a symbolic link to it
    QString gone;        // an entry without a file
    MemoryWorkspace workspace;
    MemoryUserDefaults runningDefaults;
    MemoryFileReveal reveal;
    // What the service reads as the running applications.
    QList<std::shared_ptr<MemoryWorkspaceApplication>> running;
    std::unique_ptr<DockStore> store;
    std::unique_ptr<RunningAppsService> service;
    QList<RunningDockApp> shownWindows;

    // Leaves three kinds of path behind: a real but empty entry, a link to it, and a path that is
    // never created. Pins are cleared so that a test starts from an empty list. The service is not
    // started here, because its history and running applications differ per test; a test has to
    // call startService() before menu(), which dereferences it.
    void SetUp() override
    {
        editor = apps.filePath(QStringLiteral("Editor.desktop"));
        editorLink = apps.filePath(QStringLiteral("EditorLink.desktop"));
        gone = apps.filePath(QStringLiteral("Gone.desktop"));
        QFile file(editor);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(QFile::link(editor, editorLink));
        store = makeStore();
        setShortcuts({});
    }

    // Builds a fresh service and replaces the former one. The history is written to the defaults
    // first, so that it is there when the service starts. The path check accepts everything, which
    // lets an entry without a file stay in the history, and the clock is fixed so that no result
    // depends on real time.
    void startService(const QStringList& history = {})
    {
        runningDefaults.setStringList(QStringLiteral("recentDockApplications"), history);
        RunningAppsService::Environment environment;
        environment.workspace = &workspace;
        // Reads the list at the time of the call, so applications added or flagged after the start
        // are seen too. The copy is needed because a list of the derived pointer type does not
        // convert to a list of the interface type.
        environment.actionApps = [this] {
            QList<std::shared_ptr<AppActionApplication>> result;
            for (const auto& application : running)
                result.append(application);
            return result;
        };
        environment.defaults = &runningDefaults;
        environment.pathExists = [](const QString&) { return true; };
        environment.uptime = [] { return 100.0; };
        environment.clickInterval = [] { return 0.4; };
        service = std::make_unique<RunningAppsService>(environment, nullptr);
        service->start();
    }

    // Puts the same object in both lists, so a flag set on the returned pointer shows up through
    // the workspace and through the service's action list alike. The name is "Editor" whatever the
    // path.
    std::shared_ptr<MemoryWorkspaceApplication> run(qint32 pid, const QString& path, const QString& identifier = {})
    {
        auto application = MemoryWorkspaceApplication::make(pid, QStringLiteral("Editor"), path, identifier);
        running.append(application);
        workspace.applications.append(application);
        return application;
    }

    // Replaces the pins together with the limit, layout and mirror setting. An omitted argument
    // clears its setting rather than keeping it, so nothing carries over from one table row to the
    // next.
    void setShortcuts(const QStringList& paths, std::optional<int> limit = std::nullopt,
                      std::optional<DockAppLayout> layout = std::nullopt, std::optional<bool> mirror = std::nullopt)
    {
        DockConfiguration configuration = store->configuration();
        configuration.shortcuts.clear();
        for (const QString& path : paths)
            configuration.shortcuts.append(AppShortcut::create(path));
        configuration.pinnedAppLimit = limit;
        configuration.appLayout = layout;
        configuration.mirrorNativeDock = mirror;
        store->setConfiguration(configuration);
    }

    QStringList shortcutPaths() const
    {
        QStringList paths;
        for (const AppShortcut& shortcut : store->configuration().shortcuts)
            paths.append(shortcut.path);
        return paths;
    }

    // Builds a new menu from the current state; an earlier one is not updated. The caller owns the
    // result and has to keep it while using its items. Requests to show windows are recorded in
    // shownWindows. Without a fileExists function the real file system decides, which the tests
    // with the missing entry depend on.
    std::unique_ptr<QMenu> menu(const QString& path, const QString& title = QStringLiteral("Editor"),
                                std::function<bool(const QString&)> fileExists = {})
    {
        AppDockMenu::Environment environment;
        environment.reveal = &reveal;
        environment.fileExists = std::move(fileExists);
        return AppDockMenu::make(*store, *service, path, title,
                                 [this](const RunningDockApp& app) { shownWindows.append(app); }, environment);
    }
};

// ---- The menus in full ----

TEST_F(AppDockMenuTest, MenusListTheirItemsInOrder)
{
    const QString keep = QStringLiteral("Options > (Keep in Dock; Show in Folder)");
    const QString remove = QStringLiteral("Options > (Remove from Dock; Show in Folder)");
    const QString mirrored = QStringLiteral("Options > (Edit mirrored apps…; Show in Folder)");
    struct Case {
        const char* name;
        bool running;
        bool hidden;
        bool terminated;
        QString identifier;
        bool ownProcess;
        bool recent;
        QStringList pins;
        bool mirror;
        QString expected;
    };
    // The running state decides the outer items, the pin state the submenu. The Finder and the own
    // process lose both quit items, not just the visible one. Mirroring wins over a pin: the
    // mirrored row pins the editor and still offers editing instead of removal. A terminated
    // instance counts as not running although it is still listed, so its menu equals that of an
    // application neither running nor recent.
    const std::vector<Case> table{
        {"running", true, false, false, QStringLiteral("editor.desktop"), false, false, {}, false,
         QStringLiteral("Show All Windows; Open; ") + keep + QStringLiteral("; -; Hide; Quit; ~Force Quit")},
        {"running without a known identifier", true, false, false, QString(), false, false, {}, false,
         QStringLiteral("Show All Windows; Open; ") + keep + QStringLiteral("; -; Hide; Quit; ~Force Quit")},
        {"hidden and pinned", true, true, false, QStringLiteral("editor.desktop"), false, false, {QStringLiteral("E")},
         false, QStringLiteral("Show All Windows; Open; ") + remove + QStringLiteral("; -; Show; Quit; ~Force Quit")},
        {"the Finder", true, false, false, QStringLiteral("com.apple.finder"), false, false, {}, false,
         QStringLiteral("Show All Windows; Open; ") + keep + QStringLiteral("; -; Hide")},
        {"PierLane itself", true, false, false, QStringLiteral("pierlane.desktop"), true, false, {}, false,
         QStringLiteral("Show All Windows; Open; ") + keep + QStringLiteral("; -; Hide")},
        {"mirrored", true, false, false, QStringLiteral("editor.desktop"), false, false, {QStringLiteral("E")}, true,
         QStringLiteral("Show All Windows; Open; ") + mirrored + QStringLiteral("; -; Hide; Quit; ~Force Quit")},
        {"recent", false, false, false, QString(), false, true, {}, false,
         QStringLiteral("Open; ") + keep + QStringLiteral("; Remove from Recent Apps")},
        {"recent and pinned", false, false, false, QString(), false, true, {QStringLiteral("E")}, false,
         QStringLiteral("Open; ") + remove + QStringLiteral("; Remove from Recent Apps")},
        {"neither running nor recent", false, false, false, QString(), false, false, {}, false,
         QStringLiteral("Open; ") + keep},
        {"ended but not yet gone from the list", true, false, true, QStringLiteral("editor.desktop"), false, false, {},
         false, QStringLiteral("Open; ") + keep},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        running.clear();
        workspace.applications.clear();
        QStringList pins;
        for (const QString& pin : c.pins)
            pins.append(pin == QStringLiteral("E") ? editor : pin);
        setShortcuts(pins, std::nullopt, std::nullopt, c.mirror ? std::optional<bool>(true) : std::nullopt);
        // The own-process row needs the real process id of the test, since that is what the
        // service compares against; the identifier alone would not take the quit items away. The
        // flags are set before the menu is built because the items are chosen at that moment.
        if (c.running) {
            auto application = run(c.ownProcess ? qint32(QCoreApplication::applicationPid()) : 4242, editor,
                                   c.identifier);
            application->hidden = c.hidden;
            application->terminated = c.terminated;
        }
        startService(c.recent ? QStringList{editor} : QStringList{});
        auto built = menu(editor);
        EXPECT_EQ(describe(*built), c.expected.toStdString());
        EXPECT_EQ(built->title().toStdString(), "Editor");
        // Every item that acts carries its action and nothing else.
        for (QAction* action : allActions(*built)) {
            if (action->isSeparator() || action->menu())
                continue;
            SCOPED_TRACE(action->text().toStdString());
            EXPECT_NE(qobject_cast<AppActionMenuItem*>(action), nullptr);
            EXPECT_TRUE(action->shortcut().isEmpty());
            EXPECT_TRUE(action->icon().isNull());
            EXPECT_FALSE(action->isCheckable());
        }
    }
}

// The first menu finds no file on disk. The second is for an entry that does exist, but the
// injected check denies it, so the item can only be disabled if the injected function is the one
// consulted.
TEST_F(AppDockMenuTest, ShowInFinderIsDisabledWithoutAFile)
{
    startService();
    EXPECT_EQ(describe(*menu(gone)), std::string("Open; Options > (Keep in Dock; !Show in Folder)"));
    // Read at build time through the injected check.
    EXPECT_EQ(describe(*menu(editor, QStringLiteral("Editor"), [](const QString&) { return false; })),
              std::string("Open; Options > (Keep in Dock; !Show in Folder)"));
}

TEST_F(AppDockMenuTest, TheSubmenuFollowsTheDisplayedConfiguration)
{
    // The live configuration pins the editor; the system Dock preview shown
    // in its place mirrors the system Dock.
    setShortcuts({editor});
    startService();
    // Live and preview state are made to disagree: a menu that read the live pins would offer
    // "Remove from Dock" here. Clearing the preview below brings that item back, which shows that
    // the live pins were left alone.
    DockConfiguration preview = store->configuration();
    preview.shortcuts.clear();
    preview.mirrorNativeDock = true;
    store->setNativeDockPreview(preview);
    EXPECT_EQ(describe(*menu(editor)),
              std::string("Open; Options > (Edit mirrored apps…; Show in Folder)"));
    store->setNativeDockPreview(std::nullopt);
    EXPECT_EQ(describe(*menu(editor)), std::string("Open; Options > (Remove from Dock; Show in Folder)"));
}

// ---- What the items do ----

TEST_F(AppDockMenuTest, ShowAllWindowsNamesTheFirstInstanceAsAskedWhenChosen)
{
    // Both processes count as the same application because links are resolved for the comparison.
    // The first in the list, 501, is reported, but with the title and the link path the menu was
    // asked for, not with its own "Editor" and real path.
    run(501, editor);
    run(502, editorLink);
    startService();
    auto built = menu(editorLink, QStringLiteral("My Editor"));
    item(*built, QStringLiteral("Show All Windows"))->trigger();
    ASSERT_EQ(shownWindows.size(), 1);
    EXPECT_EQ(shownWindows[0], (RunningDockApp{501, QStringLiteral("My Editor"), editorLink, false, true}));

    // Quit after the menu was built: nothing happens.
    for (const auto& application : running)
        application->terminated = true;
    item(*built, QStringLiteral("Show All Windows"))->trigger();
    EXPECT_EQ(shownWindows.size(), 1);
}

// Whether the item hides or shows is settled when the menu is built. If it looked at the state
// when triggered, the second trigger of the old menu would unhide the application, and the counts
// would be one hide and one unhide instead of two hides and none. Only a new menu, built while the
// application is hidden, offers "Show".
TEST_F(AppDockMenuTest, HideAndShowActOnTheStateReadAtBuildTime)
{
    auto application = run(600, editor);
    startService();
    auto hideMenu = menu(editor);
    item(*hideMenu, QStringLiteral("Hide"))->trigger();
    EXPECT_EQ(application->hideRequests, 1);
    EXPECT_TRUE(application->hidden);
    // The stale menu still hides.
    item(*hideMenu, QStringLiteral("Hide"))->trigger();
    EXPECT_EQ(application->hideRequests, 2);
    EXPECT_EQ(application->unhideRequests, 0);

    auto showMenu = menu(editor);
    item(*showMenu, QStringLiteral("Show"))->trigger();
    EXPECT_EQ(application->unhideRequests, 1);
    EXPECT_FALSE(application->hidden);
    EXPECT_EQ(application->hideRequests, 2);
}

// The history holds the real path while the menu is opened for the link, so the entry has to be
// found through the resolved path. The removal must reach the saved defaults as well as the
// service's own list, or the entry would return at the next start.
TEST_F(AppDockMenuTest, RemoveFromRecentAppsForgetsTheApplication)
{
    startService({gone, editor});
    ASSERT_EQ(service->snapshot().recent.size(), 2);
    auto built = menu(editorLink);
    item(*built, QStringLiteral("Remove from Recent Apps"))->trigger();
    EXPECT_EQ(service->history(), QStringList{gone});
    EXPECT_EQ(runningDefaults.stringListValue(QStringLiteral("recentDockApplications")), QStringList{gone});
    EXPECT_EQ(describe(*menu(editor)), std::string("Open; Options > (Keep in Dock; Show in Folder)"));
}

// The missing file makes the store report a message, which serves as proof that the request went
// through it. The message says "Gone", taken from the path, although the menu was built with the
// default title "Editor".
TEST_F(AppDockMenuTest, OpenGoesThroughTheStore)
{
    startService();
    auto built = menu(gone);
    item(*built, QStringLiteral("Open"))->trigger();
    EXPECT_EQ(store->message(), QStringLiteral("Gone was moved or removed. Choose it again in App shortcuts."));
}

// The link is passed on as given, not resolved to the file it points to.
TEST_F(AppDockMenuTest, ShowInFolderHandsOffThePath)
{
    startService();
    auto built = menu(editorLink);
    item(*built, QStringLiteral("Show in Folder"))->trigger();
    EXPECT_EQ(reveal.revealed(), QStringList{editorLink});
}

TEST_F(AppDockMenuTest, StartupApplicationsOpenTheDesktopsSettingsWhereInstalled)
{
    // An installed entry of the desktop's startup settings, and a desktop
    // that has none.
    const QString settings = apps.filePath(QStringLiteral("gnome-session-properties.desktop"));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* why;
        QString entry;
        std::string expected;
        QStringList opened;
    };
    const std::vector<Case> cases{
        {"installed", settings, "Open; Options > (Keep in Dock; Startup Applications…; Show in Folder)", {settings}},
        {"not installed", QString(), "Open; Options > (Keep in Dock; Show in Folder)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MemoryDefaultApplications desktop;
        if (!c.entry.isEmpty())
            desktop.setEntryPath(DefaultApplicationRole::startupSettings, c.entry);
        // The default applications are part of the environment a store is constructed with, so
        // each case needs a new store; the one made in SetUp() cannot be given them afterwards.
        DockStore::Environment withDesktop = environment();
        withDesktop.defaultApplications = &desktop;
        store = std::make_unique<DockStore>(false, documentPath(), withDesktop);
        startService();
        auto built = menu(editor);
        EXPECT_EQ(describe(*built), c.expected);
        // In the second case the item is missing and the lookup gives null, so nothing is
        // triggered and the list of opened paths has to stay empty.
        if (AppActionMenuItem* startup = item(*built, QStringLiteral("Startup Applications…")))
            startup->trigger();
        // The store opens things through its own workspace. The fixture's workspace member is
        // handed to the service only and would not record these calls.
        auto* ownWorkspace = qobject_cast<MemoryWorkspace*>(store->workspace());
        ASSERT_NE(ownWorkspace, nullptr);
        QStringList opened;
        for (const auto& call : ownWorkspace->opens)
            opened.append(call.path);
        EXPECT_EQ(opened, c.opened);
        EXPECT_FALSE(store->message().has_value());
        // The store holds a pointer to the desktop object, which is local to this iteration, so
        // the store has to go before the loop body ends. The menu and the service were built on
        // the store and are released first, in that order.
        built.reset();
        service.reset();
        store.reset();
    }
}

TEST_F(AppDockMenuTest, EditMirroredAppsOpensTheShortcutsPageOfTheNotedProfile)
{
    setShortcuts({}, std::nullopt, std::nullopt, true);
    startService();
    const DockContentTarget noted = store->displayedContentTarget();
    auto built = menu(editor);

    // Without an installed action nothing happens.
    item(*built, QStringLiteral("Edit mirrored apps…"))->trigger();

    std::vector<std::pair<DockContentTarget, SettingsPage>> calls;
    // Installed after the menu was built and still called, so the item looks the function up when
    // triggered. The single call below also shows that the earlier trigger was dropped rather than
    // kept for later.
    store->showContentEditor = [&](const DockContentTarget& target, SettingsPage page) {
        calls.emplace_back(target, page);
    };
    item(*built, QStringLiteral("Edit mirrored apps…"))->trigger();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, noted);
    EXPECT_EQ(calls[0].second, SettingsPage::shortcuts);
}

TEST_F(AppDockMenuTest, QuitAndForceQuitReportAFailedRequest)
{
    struct Case {
        const char* item;
        bool delivers;
        int terminates;
        int forceTerminates;
        std::optional<QString> message;
    };
    // A refused request is not repeated or raised to the stronger kind: a refused "Quit" still
    // ends with one terminate and no force request. Both kinds report a failure with the same
    // message, and a delivered request leaves none.
    const std::vector<Case> table{
        {"Quit", true, 1, 0, std::nullopt},
        {"Force Quit", true, 0, 1, std::nullopt},
        {"Quit", false, 1, 0, QStringLiteral("Editor could not quit. Check its windows for an unsaved-work prompt.")},
        {"Force Quit", false, 0, 1, QStringLiteral("Editor could not quit. Check its windows for an unsaved-work prompt.")},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.item) + (c.delivers ? " delivered" : " refused"));
        running.clear();
        workspace.applications.clear();
        // The rows share one store, so a message left by a refused row would otherwise count
        // against the next.
        store->setMessage(std::nullopt);
        auto application = run(700, editor);
        application->deliversRequests = c.delivers;
        startService();
        auto built = menu(editor);
        item(*built, QString::fromUtf8(c.item))->trigger();
        // The request may arrive only after trigger() has returned, so the test waits for one. It
        // waits for either kind, so that a request of the wrong kind fails in the comparisons
        // below and not as a timeout.
        ASSERT_TRUE(waitUntil([&] { return application->terminateRequests + application->forceTerminateRequests > 0; }));
        // The completion follows the requests in the same turn.
        ASSERT_TRUE(waitUntil([&] { return !c.message || store->message().has_value(); }));
        EXPECT_EQ(application->terminateRequests, c.terminates);
        EXPECT_EQ(application->forceTerminateRequests, c.forceTerminates);
        EXPECT_EQ(store->message(), c.message);
    }
}

// ---- The Alt alternate ----

TEST_F(AppDockMenuTest, AltShowsForceQuitInPlaceOfQuitWhileHeld)
{
    run(800, editor);
    startService();
    auto built = menu(editor);
    built->popup(QPoint(0, 0));
    ASSERT_TRUE(waitUntil([&] { return built->isVisible(); }));
    AppActionMenuItem* quit = item(*built, QStringLiteral("Quit"));
    AppActionMenuItem* forceQuit = item(*built, QStringLiteral("Force Quit"));
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(forceQuit, nullptr);
    EXPECT_TRUE(quit->isVisible());
    EXPECT_FALSE(forceQuit->isVisible());

    // Another modifier key must not swap the items.
    QTest::keyPress(built.get(), Qt::Key_Shift);
    EXPECT_TRUE(quit->isVisible());
    EXPECT_FALSE(forceQuit->isVisible());
    QTest::keyRelease(built.get(), Qt::Key_Shift);

    // Exactly one of the two items is visible at a time. Both are in the menu from the start and
    // only their visibility changes, so the pointers looked up above stay valid through the swap.
    QTest::keyPress(built.get(), Qt::Key_Alt);
    EXPECT_FALSE(quit->isVisible());
    EXPECT_TRUE(forceQuit->isVisible());
    // Holding Alt leaves the menu open.
    EXPECT_TRUE(built->isVisible());

    QTest::keyRelease(built.get(), Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(quit->isVisible());
    EXPECT_FALSE(forceQuit->isVisible());
    built->hide();
}

// The quit items can be added to any menu without a store or service, and they go after what is
// already there. They are triggered in reverse order, so the recorded modes show that each item
// carries its own. The alternate acts when triggered although it is hidden.
TEST_F(AppDockMenuTest, AddQuitItemsPerformsTheModeOfEachItem)
{
    QMenu menu;
    menu.addAction(QStringLiteral("Before"));
    std::vector<AppQuitMode> performed;
    AppDockMenu::addQuitItems(menu, [&](AppQuitMode mode) { performed.push_back(mode); });
    EXPECT_EQ(describe(menu), std::string("Before; Quit; ~Force Quit"));
    item(menu, QStringLiteral("Force Quit"))->trigger();
    item(menu, QStringLiteral("Quit"))->trigger();
    EXPECT_EQ(performed, (std::vector<AppQuitMode>{AppQuitMode::force, AppQuitMode::normal}));
}

// A trigger and a direct invoke() each run the function once, which makes two. With the function
// cleared a trigger has to do nothing; calling an empty std::function would throw.
TEST(AppActionMenuItemTest, TriggeringInvokesPerform)
{
    int calls = 0;
    AppActionMenuItem action(QStringLiteral("Do"), [&] { ++calls; });
    EXPECT_EQ(action.text(), QStringLiteral("Do"));
    action.trigger();
    action.invoke();
    EXPECT_EQ(calls, 2);
    action.perform = nullptr;
    action.trigger(); // nothing to call
    EXPECT_EQ(calls, 2);
}

// ---- Pinning ----

TEST_F(AppDockMenuTest, SetPinnedEditsTheShortcuts)
{
    // Yields App0.desktop up to one below the count. None of these files is created, so pinning
    // has to work on paths alone.
    const auto numbered = [&](int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths.append(apps.filePath(QStringLiteral("App%1.desktop").arg(i)));
        return paths;
    };
    const QString other = apps.filePath(QStringLiteral("Other.desktop"));
    struct Case {
        const char* name;
        QStringList before;
        std::optional<int> limit;
        std::optional<DockAppLayout> layout;
        std::optional<bool> mirror;
        QString path;
        bool pinned;
        QStringList after;
        std::optional<int> limitAfter;
    };
    // A limit changes only when the new count no longer fits, and then becomes that count: with
    // four pins and a limit of 3, a fifth pin gives 5, not 4. An unset limit stays unset while the
    // pins fit, as with 3 + 1, but 5 + 1 sets it to 6 unless the apps layout is chosen. A list of
    // 32 takes no more. Links count as the same application when looking for a match, yet a new
    // pin stores the path as given. A mirrored list is changed in neither direction.
    const std::vector<Case> table{
        {"sixth pin raises the limit", numbered(5), std::nullopt, std::nullopt, std::nullopt, editor, true,
         numbered(5) << editor, 6},
        {"pin below the maximum keeps the limit", numbered(3), std::nullopt, std::nullopt, std::nullopt, editor, true,
         numbered(3) << editor, std::nullopt},
        {"pin below a set limit keeps it", numbered(2), 4, std::nullopt, std::nullopt, editor, true,
         numbered(2) << editor, 4},
        {"pin past a set limit raises it", numbered(4), 3, std::nullopt, std::nullopt, editor, true,
         numbered(4) << editor, 5},
        {"apps layout allows 32", numbered(5), std::nullopt, DockAppLayout::apps, std::nullopt, editor, true,
         numbered(5) << editor, std::nullopt},
        {"full list", numbered(32), std::nullopt, std::nullopt, std::nullopt, editor, true, numbered(32), std::nullopt},
        {"already pinned through a link", {other, editor}, std::nullopt, std::nullopt, std::nullopt, editorLink, true,
         {other, editor}, std::nullopt},
        {"pin keeps the path as given", {other}, std::nullopt, std::nullopt, std::nullopt, editorLink, true,
         {other, editorLink}, std::nullopt},
        {"unpin removes every match", {editorLink, other, editor}, std::nullopt, std::nullopt, std::nullopt, editor,
         false, {other}, std::nullopt},
        {"unpin of an unpinned app", {other}, 2, std::nullopt, std::nullopt, editor, false, {other}, 2},
        {"mirrored list is not pinned into", {other}, std::nullopt, std::nullopt, true, editor, true, {other},
         std::nullopt},
        {"mirrored list is not unpinned from", {other, editor}, std::nullopt, std::nullopt, true, editor, false,
         {other, editor}, std::nullopt},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        setShortcuts(c.before, c.limit, c.layout, c.mirror);
        const DockConfiguration before = store->configuration();
        store->setPinned(c.path, c.pinned);
        EXPECT_EQ(shortcutPaths(), c.after);
        EXPECT_EQ(store->configuration().pinnedAppLimit, c.limitAfter);
        // Nothing else of the configuration changes, and kept entries keep their ids.
        DockConfiguration comparable = store->configuration();
        // The two fields that may change are set back to their old values, so the comparison
        // covers all the rest of the configuration at once.
        comparable.shortcuts = before.shortcuts;
        comparable.pinnedAppLimit = before.pinnedAppLimit;
        EXPECT_EQ(comparable, before);
        for (const AppShortcut& kept : store->configuration().shortcuts) {
            // Compares whole entries, not just paths. Rebuilding the list with new ids would fail
            // here for the pins that were already present; only the path being pinned may belong
            // to an unknown entry.
            const bool known = std::any_of(before.shortcuts.cbegin(), before.shortcuts.cend(),
                                           [&](const AppShortcut& old) { return old == kept; });
            EXPECT_TRUE(known || kept.path == c.path);
            EXPECT_FALSE(kept.id.isNull());
        }
    }
}

TEST_F(AppDockMenuTest, SetPinnedEditsTheTargetProfileOnly)
{
    // Without a break the loop ends up with the last profile that is not active; which one it is
    // does not matter to the test.
    std::optional<QUuid> other;
    for (const SavedPreset& preset : store->presets()) {
        if (preset.id != store->activePresetID())
            other = preset.id;
    }
    // The store prepares its starter profiles; one of them is not active.
    ASSERT_TRUE(other.has_value());
    const QList<AppShortcut> liveBefore = store->configuration().shortcuts;
    store->setPinned(editor, true, DockContentTarget::preset(*other));
    EXPECT_EQ(store->configuration().shortcuts, liveBefore);
    const std::optional<DockConfiguration> edited = store->contentConfiguration(DockContentTarget::preset(*other));
    ASSERT_TRUE(edited.has_value());
    ASSERT_FALSE(edited->shortcuts.isEmpty());
    // A new pin goes to the end, so checking the last entry is enough whatever pins the profile
    // came with.
    EXPECT_EQ(edited->shortcuts.last().path, editor);
}

// One trigger removes both the real path and the link, which lie on either side of an unrelated
// pin. Removing only the first match would leave the application in the Dock.
TEST_F(AppDockMenuTest, RemoveFromDockRemovesTheLinkedPinsToo)
{
    const QString other = apps.filePath(QStringLiteral("Other.desktop"));
    setShortcuts({editor, other, editorLink});
    startService();
    auto built = menu(editor);
    AppActionMenuItem* remove = item(*built, QStringLiteral("Remove from Dock"));
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    EXPECT_EQ(shortcutPaths(), QStringList{other});
}

// The old item keeps asking to pin and does not turn into a toggle. The second request finds the
// application already pinned and changes nothing, so the list holds one entry instead of two or
// none.
TEST_F(AppDockMenuTest, AStaleKeepInDockPinsOnce)
{
    setShortcuts({});
    startService();
    auto built = menu(editorLink);
    item(*built, QStringLiteral("Keep in Dock"))->trigger();
    item(*built, QStringLiteral("Keep in Dock"))->trigger();
    EXPECT_EQ(shortcutPaths(), QStringList{editorLink});
    // The new menu offers the opposite, through the real path as well.
    EXPECT_NE(item(*menu(editor), QStringLiteral("Remove from Dock")), nullptr);
}

} // namespace
