// The shell is the one place that picks the platform: the standard session
// gets this desktop's backends, and a shell handed in-memory ones mirrors and
// peeks through exactly those.

#include "app/AppDelegate.h"
#include "app/ApplicationRoot.h"

#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "dock/apps/NativeDockMirror.h"
#include "dock/apps/NativeDockPeek.h"
#include "dock/model/DockStore.h"
#include "dock/services/DockLiveServices.h"
#include "dock/model/DockThemeObserver.h"
#include "dock/model/PlatformApps.h"
#include "foundation/AtomicFile.h"
#include "platform/DataFolder.h"
#include "platform/ModuleAudioDevices.h"
#include "platform/ModuleCalendarStore.h"
#include "platform/SystemAppearance.h"
#include "platform/ModuleAudioCapture.h"
#include "platform/linux/FileSystemDock.h"
#include "platform/linux/FreedesktopUserNotifications.h"
#include "platform/linux/LinuxSystemControls.h"
#include "platform/linux/X11ScreenCapture.h"
#include "platform/memory/MemoryDefaultApplications.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryKeyboardMonitor.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/memory/MemoryScreenCapture.h"
#include "platform/memory/MemorySystemControls.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryUserNotifications.h"
#include "support/TestEnvironment.h"
#include "widgets/live/FocusService.h"
#include "widgets/utility/UtilityKit.h"

#include "app/ShellDelegateFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

QVariantMap backendsDockTile(const QString& path)
{
    const QVariantMap fileData{{QStringLiteral("_CFURLString"), QUrl::fromLocalFile(path).toString()}};
    return {{QStringLiteral("tile-type"), QStringLiteral("file-tile")},
            {QStringLiteral("tile-data"), QVariantMap{{QStringLiteral("file-data"), fileData}}}};
}

// The tiles keep the order of the given list, which the tests rely on when they compare whole
// shortcut lists.
QVariantMap backendsDockLayout(const QStringList& apps, int tileSize)
{
    QVariantList tiles;
    for (const QString& app : apps)
        tiles.append(backendsDockTile(app));
    return {{QStringLiteral("persistent-apps"), tiles}, {QStringLiteral("tilesize"), tileSize}};
}

// Holds the in-memory backends by shared pointer, so a test and the shell work on the same
// objects: the test prepares or changes them on one side and sees the effect on the other.
class AppDelegateBackends : public ::testing::Test {
public:
    void SetUp() override
    {
        // A failed assertion here makes gtest skip the test body, so no test goes on without its
        // folder.
        ASSERT_TRUE(m_folder.isValid());
    }

    // Hands the fixture's backends over and builds the shell from them. Other entries of the
    // environment, stored defaults and the first dock layout have to be set before this call if
    // the shell is to start with them.
    AppDelegate& make()
    {
        AppDelegateEnvironment& environment = m_application.environment();
        environment.systemDockDomain = m_domain;
        environment.keyboardMonitor = m_keyboard;
        environment.systemControls = m_systemControls;
        return m_application.build();
    }

    // Finds the profile by its starter kind and not by its name. The pointer leads into the
    // store's own list, so the tests call this again after a change instead of keeping the result.
    const SavedPreset* defaultProfile() const
    {
        for (const SavedPreset& preset : m_application.delegate()->store().presets()) {
            if (preset.starter == StarterProfile::standard)
                return &preset;
        }
        return nullptr;
    }

    static QStringList shortcutPaths(const DockConfiguration& configuration)
    {
        QStringList paths;
        for (const AppShortcut& shortcut : configuration.shortcuts)
            paths.append(shortcut.path);
        return paths;
    }

    // QTemporaryDir replaces the X characters with a unique ending and removes the folder when the
    // fixture goes away.
    QTemporaryDir m_folder{privateRoot() + QStringLiteral("/backends-XXXXXX")};
    TestApplication m_application;
    std::shared_ptr<MemorySystemDock> m_domain = std::make_shared<MemorySystemDock>();
    std::shared_ptr<MemoryKeyboardMonitor> m_keyboard = std::make_shared<MemoryKeyboardMonitor>();
    // Stays null unless a test fills it before make(), unlike the dock domain and the keyboard,
    // which are always handed over.
    std::shared_ptr<SystemControls> m_systemControls;
};

} // namespace

TEST_F(AppDelegateBackends, TheStandardSessionUsesThisDesktopsSystemDockDomain)
{
    MemoryUserDefaults defaults;
    const AppDelegateEnvironment standard = ApplicationRoot::sessionDelegateBackends(defaults);
    // The cast gives null for another kind of backend, so the check below settles the type before
    // the file path is read from it.
    const auto* domain = dynamic_cast<FileSystemDock*>(standard.systemDockDomain.get());
    ASSERT_NE(domain, nullptr);
    const std::optional<QString> folder = DataFolder::applicationSupport();
    ASSERT_TRUE(folder.has_value());
    // Compared with the folder the program itself works out, so the test holds wherever the
    // environment puts its data.
    EXPECT_EQ(domain->preferencesFilePath(), *folder + QStringLiteral("/SystemDock.ini"));
    // This session runs offscreen: there is no desktop keyboard to watch.
    EXPECT_EQ(standard.keyboardMonitor, nullptr);
    // The utility toggles run on this desktop's switches.
    EXPECT_NE(dynamic_cast<LinuxSystemControls*>(standard.systemControls.get()), nullptr);
}

TEST_F(AppDelegateBackends, TheStandardSessionLoadsTheSoundServerAndCalendarModulesOnlyWhenAsked)
{
    MemoryUserDefaults defaults;
    const AppDelegateEnvironment standard = ApplicationRoot::sessionDelegateBackends(defaults);
    // The notch's output and the calendar store come through their modules,
    // and making the session loads neither.
    const auto* audio = dynamic_cast<ModuleAudioDevices*>(standard.notchHardware.audio.get());
    // Stops here if the backend is of another type, since the next line reads through the pointer.
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->isLoaded());
    const auto* calendar = dynamic_cast<ModuleCalendarStore*>(standard.calendarStore.get());
    ASSERT_NE(calendar, nullptr);
    EXPECT_FALSE(calendar->isLoaded());
    const std::optional<QString> folder = DataFolder::applicationSupport();
    ASSERT_TRUE(folder.has_value());
    // Naming the folder does not load the module: the path is already known while isLoaded() is
    // still false.
    EXPECT_EQ(calendar->folder(), *folder + QStringLiteral("/Calendars"));
}

TEST_F(AppDelegateBackends, TheStandardSessionSendsNoticesToTheDesktopAndRecordsMemosThroughItsModule)
{
    MemoryUserDefaults defaults;
    const AppDelegateEnvironment standard = ApplicationRoot::sessionDelegateBackends(defaults);
    // The focus timer and the water reminder each reach the desktop's
    // notification service over a connection of its own.
    EXPECT_NE(dynamic_cast<FreedesktopUserNotifications*>(standard.focusNotifications.get()), nullptr);
    EXPECT_NE(dynamic_cast<FreedesktopUserNotifications*>(standard.reminderNotifications.get()), nullptr);
    // Compares the two pointers, so the services must be separate objects and not one shared by
    // both.
    EXPECT_NE(standard.focusNotifications, standard.reminderNotifications);
    // Voice memos go through the sound server's capture module, which making
    // the session does not load.
    const auto* memos = dynamic_cast<ModuleAudioCapture*>(standard.voiceMemoCapture.get());
    ASSERT_NE(memos, nullptr);
    EXPECT_FALSE(memos->isLoaded());
    // The colour sampler's still is this desktop's screen; this session runs
    // offscreen, so the utility kit's screen captures have no display.
    EXPECT_NE(dynamic_cast<X11ScreenCapture*>(standard.screenCapture.get()), nullptr);
    EXPECT_EQ(standard.utilityScreenCapture, nullptr);
}

TEST_F(AppDelegateBackends, TheFocusTimerAndTheUtilityKitUseTheBackendsTheyAreHanded)
{
    // Two separate screens are handed over, so a grab that goes to the wrong one shows up in its
    // count.
    auto notices = std::make_shared<MemoryUserNotifications>();
    auto screen = std::make_shared<MemoryScreenCapture>();
    auto utilityScreen = std::make_shared<MemoryScreenCapture>();
    AppDelegateEnvironment& environment = m_application.environment();
    environment.focusNotifications = notices;
    environment.focusNotificationsInstalled = true;
    environment.screenCapture = screen;
    environment.utilityScreenCapture = utilityScreen;
    // Stored before make(), so the alerts setting is already in place when the focus service is
    // built.
    m_application.defaults().setValue(FocusService::alertsKey, true);
    AppDelegate& delegate = make();

    FocusService* focus = delegate.liveServices().focus();
    ASSERT_NE(focus, nullptr);
    focus->toggle();
    // Asserted before the optional is read on the next line. Toggling starts a session, and the
    // identifier it carries ties that session to its notice.
    ASSERT_TRUE(focus->session().notificationID.has_value());
    const QString identifier = *focus->session().notificationID;
    // The notice may arrive after the toggle has returned, hence the wait. Comparing the whole
    // list also rules out a second pending notice.
    EXPECT_TRUE(waitUntil([&] { return notices->pendingIdentifiers() == QStringList{identifier}; }));

    UtilityKit* kit = delegate.utilityServices().utilities();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->screenCapture, utilityScreen);
    // The colour sampler takes its still of the screen the permission is
    // checked on.
    const int grabs = screen->grabCount();
    // The count is taken just before the call, so a grab made while the shell was being built
    // would not disturb the comparison.
    delegate.sampleColor();
    EXPECT_EQ(screen->grabCount(), grabs + 1);
    EXPECT_EQ(utilityScreen->grabCount(), 0);
}

TEST_F(AppDelegateBackends, TheUtilityTogglesUseTheSwitchesTheyAreHandedUntilTheQuit)
{
    // The typed pointer is kept beside the member, because heldIdle() is read through the
    // in-memory class while the member is of the general type.
    auto controls = std::make_shared<MemorySystemControls>();
    m_systemControls = controls;
    AppDelegate& delegate = make();
    UtilityKit* kit = delegate.utilityServices().utilities();
    ASSERT_NE(kit, nullptr);
    kit->setStayAwake(true);
    EXPECT_TRUE(kit->stayAwake());
    // Staying awake takes a single idle hold on the handed switches, already before the shell has
    // been launched.
    EXPECT_EQ(controls->heldIdle().size(), 1);

    delegate.applicationDidFinishLaunching();
    // The launch is awaited, so the quit below acts on a shell that has fully started while the
    // hold is still in place.
    ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
    // The quit gives the hold back.
    delegate.applicationWillTerminate();
    EXPECT_TRUE(controls->heldIdle().isEmpty());
    EXPECT_FALSE(kit->stayAwake());
}

TEST_F(AppDelegateBackends, TheDefaultProfileFollowsTheDomainItIsHanded)
{
    const QString browser = QStringLiteral("/usr/share/applications/firefox-esr.desktop");
    const QString mail = QStringLiteral("/usr/share/applications/thunderbird.desktop");
    const QString file = m_folder.filePath(QStringLiteral("domain.ini"));
    // The file's text is just a marker: the layout is set on the in-memory domain, and the file
    // serves to signal that something has changed.
    ASSERT_TRUE(AtomicFile::write(file, "first\n").ok());
    m_domain->setPreferencesFilePath(file);
    // Set before make(), because a layout given later would need a change notice to reach the
    // store.
    m_domain->setLayout(backendsDockLayout({browser}, 40));

    AppDelegate& delegate = make();
    // The store reads the domain as it loads.
    ASSERT_NE(defaultProfile(), nullptr);
    // The layout names the browser alone. The file manager is put in front of it by the shell, so
    // the profile holds two shortcuts.
    EXPECT_EQ(shortcutPaths(defaultProfile()->configuration), (QStringList{PlatformApps().finder(), browser}));
    EXPECT_EQ(delegate.nativeDockMirror().preferencesPath(), file);

    delegate.applicationDidFinishLaunching();
    // The tile size of 40 arrives as the second part of the snapshot, next to the apps.
    EXPECT_EQ(delegate.nativeDockMirror().snapshot(),
              (NativeDockSnapshot{QStringList{PlatformApps().finder(), browser}, 40}));

    // A change of the domain, announced by its file, reaches the Default profile.
    m_domain->setLayout(backendsDockLayout({mail, browser}, 48));
    // Written after the new layout is set, so whoever reacts to the file finds the new apps and
    // not the old ones.
    ASSERT_TRUE(AtomicFile::write(file, "second\n").ok());
    // The file change is noticed some time after the write. The profile is looked up anew on each
    // try, since the list it sits in may have been rebuilt.
    ASSERT_TRUE(waitUntil([&] {
        return shortcutPaths(defaultProfile()->configuration)
               == QStringList{PlatformApps().finder(), mail, browser};
    }));
    // Checked after the wait, when the new layout has reached the profile: the tile size of 48
    // becomes its icon size.
    EXPECT_EQ(defaultProfile()->configuration.iconSize, 48);
}

TEST_F(AppDelegateBackends, TheDesktopsApplicationsReachTheStoreAndTheMirror)
{
    const QString files = QStringLiteral("/usr/share/applications/pcmanfm.desktop");
    const QString terminal = QStringLiteral("/usr/share/applications/debian-xterm.desktop");
    const QString browser = QStringLiteral("/usr/share/applications/chromium.desktop");
    // A local object that the environment refers to by plain pointer, so it has to outlive the
    // shell; the end of the test sees to that.
    const MemoryDefaultApplications desktop(
        {{DefaultApplicationRole::fileManager, files}, {DefaultApplicationRole::terminal, terminal}});
    m_application.environment().defaultApplications = &desktop;
    m_domain->setLayout(backendsDockLayout({browser}, 40));

    AppDelegate& delegate = make();
    EXPECT_EQ(delegate.store().platformApps().finder(), files);
    EXPECT_EQ(delegate.store().platformApps().terminal(), terminal);
    // The system dock's apps follow the desktop's file manager, in the store
    // and in the mirror alike.
    ASSERT_NE(defaultProfile(), nullptr);
    // The desktop's file manager takes the first place that the platform's default one has in the
    // previous test.
    EXPECT_EQ(shortcutPaths(defaultProfile()->configuration), (QStringList{files, browser}));
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.nativeDockMirror().snapshot(), (NativeDockSnapshot{QStringList{files, browser}, 40}));
    // The fixture, and with it the shell, lives longer than the local applications object above.
    // Destroying the shell here keeps it from holding a pointer to something already gone.
    m_application.destroyDelegate();
}

TEST_F(AppDelegateBackends, TheShiftPeekWatchesTheKeyboardItIsHanded)
{
    AppDelegate& delegate = make();
    // Building the shell must not start the watch; this is the baseline for the check after the
    // launch.
    EXPECT_FALSE(m_keyboard->isWatching());
    delegate.applicationDidFinishLaunching();
    ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
    // The welcome screens are closed before the watch is checked, so the shell is in its everyday
    // state when the taps begin.
    delegate.store().setOnboardingVisible(false);
    EXPECT_TRUE(m_keyboard->isWatching());
    EXPECT_FALSE(delegate.store().nativeDockPreview().has_value());

    // A quick tap of Shift on that keyboard latches the Default profile's
    // layout into the dock; the next tap takes it away.
    m_keyboard->pressShift(1.0);
    // The times are passed in by the test, so the tap lasts 0.1 on every machine, however slowly
    // the test runs.
    m_keyboard->releaseShift(1.1);
    EXPECT_TRUE(delegate.nativeDockPeek().isActive());
    EXPECT_TRUE(delegate.store().nativeDockPreview().has_value());
    // A tap of the same length as the first, so the opposite outcome comes from the latched state
    // and not from the timing.
    m_keyboard->pressShift(2.0);
    m_keyboard->releaseShift(2.1);
    EXPECT_FALSE(delegate.nativeDockPeek().isActive());
    EXPECT_FALSE(delegate.store().nativeDockPreview().has_value());

    // The quit stops watching the keyboard the shell was handed.
    delegate.applicationWillTerminate();
    EXPECT_FALSE(m_keyboard->isWatching());
}

TEST_F(AppDelegateBackends, TheStoreFollowsTheAppearanceTheRootOwns)
{
    AppDelegate& delegate = make();
    SystemAppearance& appearance = m_application.root().appearance();
    // Compares addresses: the store must use the root's own object, since a copy would miss later
    // changes.
    EXPECT_EQ(&delegate.store().appearance(), &appearance);

    auto* memory = dynamic_cast<MemorySystemAppearance*>(&appearance);
    // Needed for set(), which the test calls through the in-memory class.
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(delegate.store().theme(), nullptr);
    // Starting out light is what makes the dark result below proof of a change.
    EXPECT_FALSE(delegate.store().theme()->systemIsDark());
    // The settings are replaced together in one call, after the shell was built, so the theme has
    // to follow a running change and not just read the value at the start.
    memory->set({true, true, false, true});
    EXPECT_TRUE(delegate.store().theme()->systemIsDark());
    EXPECT_TRUE(delegate.store().appearance().reduceMotion());
}
