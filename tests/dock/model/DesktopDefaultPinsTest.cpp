// The pins a new dock starts with come from the desktop's own default
// applications: a role with no application leaves no pin, and a dock read
// from its document keeps the pins it holds.
#include "ProfileTestSupport.h"

#include "dock/model/NativeDockSnapshot.h"
#include "dock/model/PlatformApps.h"
#include "dock/model/SavedPreset.h"
#include "dock/model/StarterProfile.h"
#include "platform/memory/MemoryDefaultApplications.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using PinRole = DefaultApplicationRole;

// None of these five paths is among the entries pinned when no desktop is asked, so a pin's path
// shows whether it came from the desktop's answers.
const QString desktopFiles = QStringLiteral("/usr/share/applications/pcmanfm.desktop");
const QString desktopBrowser = QStringLiteral("/usr/share/applications/chromium.desktop");
const QString desktopEditor = QStringLiteral("/usr/share/applications/vim.desktop");
const QString desktopTerminal = QStringLiteral("/usr/share/applications/debian-xterm.desktop");
const QString desktopCalendar = QStringLiteral("/usr/share/applications/org.gnome.Calendar.desktop");

// Keeps the order of the shortcuts, because the tests compare the order of the pins as well as
// their presence.
QStringList pinPaths(const QList<AppShortcut>& shortcuts)
{
    QStringList result;
    for (const AppShortcut& shortcut : shortcuts)
        result.append(shortcut.path);
    return result;
}

// Only xterm and vim installed, as on a bare Debian machine.
MemoryDefaultApplications barePinDesktop()
{
    // Roles left out of the map have no application, so file manager, browser and calendar go
    // unanswered.
    return MemoryDefaultApplications({{PinRole::textEditor, desktopEditor}, {PinRole::terminal, desktopTerminal}});
}

} // namespace

TEST(DesktopDefaultPins, PinTheDesktopsApplicationsAndLeaveOutMissingOnes)
{
    // Pins come out in the order file manager, browser, editor, terminal, whatever order the hash
    // holds them in. A role without an answer closes up and leaves no gap. In the last row the
    // editor's entry answers two roles and is pinned once.
    const struct {
        const char* why;
        QHash<PinRole, QString> desktop;
        QStringList expected;
    } cases[] = {
        {"every role answered",
         {{PinRole::fileManager, desktopFiles}, {PinRole::webBrowser, desktopBrowser}, {PinRole::textEditor, desktopEditor},
          {PinRole::terminal, desktopTerminal}, {PinRole::calendar, desktopCalendar}},
         {desktopFiles, desktopBrowser, desktopEditor, desktopTerminal}},
        {"no file manager and no browser", {{PinRole::textEditor, desktopEditor}, {PinRole::terminal, desktopTerminal}}, {desktopEditor, desktopTerminal}},
        {"only a calendar, which is no default pin", {{PinRole::calendar, desktopCalendar}}, {}},
        {"nothing installed", {}, {}},
        {"one application for two roles", {{PinRole::webBrowser, desktopEditor}, {PinRole::textEditor, desktopEditor}}, {desktopEditor}},
    };
    for (const auto& c : cases) {
        const MemoryDefaultApplications desktop(c.desktop);
        // PlatformApps is given a pointer, so the desktop is a named local that outlives the call.
        const QList<AppShortcut> shortcuts = DockConfiguration::defaultShortcuts(PlatformApps(&desktop));
        EXPECT_EQ(pinPaths(shortcuts), c.expected) << c.why;
        for (const AppShortcut& shortcut : shortcuts)
            EXPECT_FALSE(shortcut.id.isNull()) << c.why;
    }
}

TEST(DesktopDefaultPins, WithoutTheDesktopsAnswersTheGnomeEntriesArePinned)
{
    // Called without any PlatformApps, defaultShortcuts gives a fixed entry for each of the same
    // four roles, in the same order.
    EXPECT_EQ(pinPaths(DockConfiguration::defaultShortcuts()),
              (QStringList{QStringLiteral("/usr/share/applications/org.gnome.Nautilus.desktop"),
                           QStringLiteral("/usr/share/applications/firefox-esr.desktop"),
                           QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop"),
                           QStringLiteral("/usr/share/applications/org.gnome.Terminal.desktop")}));
}

TEST(DesktopDefaultPins, ANewDockAndItsStarterProfilesPinWhatTheDesktopHas)
{
    const MemoryDefaultApplications desktop = barePinDesktop();
    StoreHarness harness;
    // Has to be set before make, which builds the new dock and its starter profiles from these
    // answers. The desktop is declared ahead of the harness, so it is destroyed after it and the
    // pointer stays valid throughout.
    harness.defaultApplications = &desktop;
    DockStore& store = harness.make();

    EXPECT_EQ(shortcutPaths(store.configuration()), (QStringList{desktopEditor, desktopTerminal}));
    ASSERT_NE(harness.starter(StarterProfile::home), nullptr);
    EXPECT_EQ(shortcutPaths(harness.starter(StarterProfile::home)->configuration), (QStringList{desktopEditor, desktopTerminal}));
    // No file manager leads the Default profile, rather than a dead one.
    ASSERT_NE(harness.starter(StarterProfile::standard), nullptr);
    EXPECT_EQ(shortcutPaths(harness.starter(StarterProfile::standard)->configuration), QStringList{});
    ASSERT_NE(harness.starter(StarterProfile::work), nullptr);
    EXPECT_EQ(shortcutPaths(harness.starter(StarterProfile::work)->configuration), (QStringList{desktopEditor, desktopTerminal}));
}

TEST(DesktopDefaultPins, WorkPinsTheCalendarOnceForCalendarAndReminders)
{
    // Editor and browser are left unanswered here, so the expected lists hold nothing beyond these
    // three applications.
    const MemoryDefaultApplications desktop({{PinRole::fileManager, desktopFiles}, {PinRole::calendar, desktopCalendar},
                                             {PinRole::terminal, desktopTerminal}});
    StoreHarness harness;
    harness.defaultApplications = &desktop;
    harness.make();
    ASSERT_NE(harness.starter(StarterProfile::work), nullptr);
    // The calendar's entry serves two purposes in the work profile but appears once, between file
    // manager and terminal. The Default profile takes just the file manager from the same answers.
    EXPECT_EQ(shortcutPaths(harness.starter(StarterProfile::work)->configuration),
              (QStringList{desktopFiles, desktopCalendar, desktopTerminal}));
    EXPECT_EQ(shortcutPaths(harness.starter(StarterProfile::standard)->configuration), QStringList{desktopFiles});
}

TEST(DesktopDefaultPins, AStoredDockKeepsItsPinsAndAsksNothing)
{
    const QString nautilus = QStringLiteral("/usr/share/applications/org.gnome.Nautilus.desktop");
    const QString gedit = QStringLiteral("/usr/share/applications/org.gnome.gedit.desktop");
    DockConfiguration live = DockConfiguration::standard();
    live.shortcuts = {AppShortcut::create(nautilus), AppShortcut::create(gedit)};
    // All three starter profiles are in the document already, so the start has none to create and
    // no reason to look up default applications.
    const QList<SavedPreset> presets{{QUuid::createUuid(), QStringLiteral("Home"), live, StarterProfile::home},
                                     {QUuid::createUuid(), QStringLiteral("Default"), live, StarterProfile::standard},
                                     {QUuid::createUuid(), QStringLiteral("Work"), live, StarterProfile::work}};

    // This desktop would answer with vim and xterm, neither of which is in the document, so a pin
    // taken from it would show in the comparisons below.
    const MemoryDefaultApplications desktop = barePinDesktop();
    StoreHarness harness;
    // The document has to be on disk before make, as the store reads it while starting. The first
    // profile's id is passed as the active one.
    harness.writeDocument(live, presets, presets[0].id);
    harness.defaultApplications = &desktop;
    DockStore& store = harness.make();

    EXPECT_EQ(shortcutPaths(store.configuration()), (QStringList{nautilus, gedit}));
    for (const SavedPreset& preset : store.presets())
        EXPECT_EQ(shortcutPaths(preset.configuration), (QStringList{nautilus, gedit})) << qPrintable(preset.name);
    // Reading the desktop's answers costs a scan of the installed entries;
    // a start over a document needs none of them.
    EXPECT_EQ(desktop.questions(), 0);
}

TEST(DesktopDefaultPins, TheSystemDocksAppsFollowTheDesktopsFileManager)
{
    // The browser's tile comes first on purpose, so that a file manager at the front of the result
    // must have been moved there.
    const QList<QVariantMap> tiles{dockTile(desktopBrowser), dockTile(desktopFiles)};
    const struct {
        const char* why;
        QString fileManager;
        QStringList expected;
    } cases[] = {
        {"a file manager leads", desktopFiles, {desktopFiles, desktopBrowser}},
        {"no file manager: the tiles alone", QString(), {desktopBrowser, desktopFiles}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NativeDockSnapshot::decodePaths(tiles, c.fileManager), c.expected) << c.why;
}
