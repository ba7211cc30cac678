#pragma once

// The hub of the application: owns the live dock configuration, the saved
// profiles, the shared look, the file shelf, the transient dock and notch
// state and every long-lived data service. Lives on the main thread for the
// life of the process.

#include "dock/model/DefaultAppUsage.h"
#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "dock/model/DockMusicPlayback.h"
#include "dock/model/DockServiceState.h"
#include "dock/model/FileShelfPolicy.h"
#include "dock/model/SavedPreset.h"
#include "dock/model/SharedDockPresentation.h"
#include "dock/model/NativeDockSnapshot.h"
#include "dock/model/DockLayout.h"
#include "dock/model/NotchActivity.h"
#include "platform/Keychain.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AppWindowAccess;
class FileReveal;
class MemoryFileReveal;
class MemoryWorkspace;
class Workspace;
class AppNotifications;
class NotchPreferences;
class SystemAppearance;
class DefaultAppUsageTracker;
class DockSurfacePreferences;
class DockThemeObserver;
class ClipboardManagerThumbnailDecoder;
class FolderPins;
class NotchFileThumbnailDecoder;
class PermissionMonitor;
class PermissionProvider;
class PermissionSettingsHandoff;
class PowerSources;
class RunningAppsService;
class SerialWorker;
class SystemDock;
class DefaultApplications;
class UserDefaults;
class WidgetServiceDemand;
enum class SettingsPage;

// A reminder of the reminders widget.
struct PermissionSnapshot;

struct LocalReminder {
    QUuid id;
    QString title;
    QString detail;
    bool urgent = false;
    bool complete = false;

    bool operator==(const LocalReminder&) const = default;
};

// What an open panel is asked to show. The shell installs the panel itself
// (DockStore::runOpenPanel), so the model stays free of views.
struct OpenPanelRequest {
    bool applicationsOnly = false;   // only application entries may be chosen
    QString directory;               // starting folder, empty for the default
    bool allowsMultipleSelection = true;
    bool canChooseDirectories = false;
    bool imagesOnly = false;         // only pictures may be chosen
    QString title;                   // the panel's title, empty for the default
    QString prompt;                  // the confirm button's text, empty for the default
};

// The system readers the store uses; absent members take the process's
// standard instances. Tests pass in-memory ones. (Declared outside the store
// so that it can serve as a default argument of the store's constructor.)
struct DockStoreEnvironment {
    // The user defaults the store and its services read and write (the
    // application root's); absent: the store keeps its own in memory.
    UserDefaults* defaults = nullptr;
    // The system dock's preferences domain, which the Default profile
    // mirrors; the shell hands in the session's. Absent: no system dock.
    SystemDock* systemDock = nullptr;
    std::function<bool(const QString& path)> fileExists; // absent: the file system
    // What the session says about the privacy permissions; absent: an
    // in-memory provider that reports nothing granted.
    std::shared_ptr<PermissionProvider> permissionProvider;
    // The machine's power supplies, which the music overlay and the notch
    // read; absent: none.
    std::shared_ptr<PowerSources> powerSources = nullptr;
    // The application's notch preferences; absent: the store keeps its own
    // over its user defaults.
    NotchPreferences* notchPreferences = nullptr;
    // The session's workspace (running applications, launches, sleep and
    // wake); absent: the store keeps an empty in-memory one of its own.
    Workspace* workspace = nullptr;
    // Shows files in the desktop's file manager; absent: the store keeps an
    // in-memory one that only records the paths.
    FileReveal* fileReveal = nullptr;
    // Lists and acts on other applications' windows; absent: an empty
    // in-memory access that trusts.
    std::shared_ptr<AppWindowAccess> windowAccess = nullptr;
    // What plays now (the session's now-playing service answers), which the
    // music mode and the music hand-offs between dock and notch ask; absent:
    // nothing plays.
    std::function<DockMusicPlayback()> musicPlayback = nullptr;
    // The application's trip to the desktop's settings, which the
    // permission views, the calendar and weather services open and the
    // companions hold back for; absent: the store keeps its own, which opens
    // nothing.
    PermissionSettingsHandoff* permissionHandoff = nullptr;
    // The application's source of dark or light and the accessibility
    // settings; absent: the store keeps an in-memory one with every setting
    // off.
    SystemAppearance* appearance = nullptr;
    // The application's notification centre, on which the store, its
    // services and the views over it post and listen; absent: the store keeps
    // one of its own.
    AppNotifications* notifications = nullptr;
    // The applications the desktop uses as file manager, browser, editor,
    // terminal and calendar, which a new configuration and the starter
    // profiles pin and the system dock's apps follow; asked only when
    // something new is made or the system dock is read, never for a dock
    // loaded from its document. Absent: the GNOME desktop's entries.
    const DefaultApplications* defaultApplications = nullptr;
};

class DockStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dockVisible READ dockVisible WRITE setDockVisible NOTIFY dockVisibleChanged)
    Q_PROPERTY(bool musicMode READ musicMode WRITE setMusicMode NOTIFY musicModeChanged)
    Q_PROPERTY(bool musicModeTokenUsage READ musicModeTokenUsage WRITE setMusicModeTokenUsage NOTIFY musicModeTokenUsageChanged)
    Q_PROPERTY(bool hasDockInteraction READ hasDockInteraction NOTIFY hasDockInteractionChanged)
    Q_PROPERTY(bool notchVisible READ notchVisible NOTIFY notchVisibleChanged)
    Q_PROPERTY(bool notchExpanded READ notchExpanded NOTIFY notchPresentationChanged)
    Q_PROPERTY(bool onboardingVisible READ onboardingVisible WRITE setOnboardingVisible NOTIFY onboardingVisibleChanged)
    Q_PROPERTY(bool shelfIndicatorDismissed READ shelfIndicatorDismissed WRITE setShelfIndicatorDismissed NOTIFY shelfIndicatorDismissedChanged)

public:
    using Environment = DockStoreEnvironment;

    static inline const QString configurationFileName = QStringLiteral("configuration.json");
    static constexpr int documentVersion = 11;
    static constexpr int saveDebounceMs = 400;
    static constexpr int shelfSaveDebounceMs = 250;
    static constexpr int maximumWidgets = 24;
    static constexpr int maximumShortcuts = 32;
    // Bounds of a document that is read at all; one beyond them is a failed
    // load (kept aside by the next save) and is never parsed. Each leaves a
    // wide margin over what the dock writes: twenty ordinary profiles come to
    // about 125 kB; twenty with all 24 widgets and 32 shortcuts, long names
    // and a full shelf to about 670 kB, 8,000 values and a nesting of six
    // (document, profiles, profile, configuration, widgets, widget). The
    // parser's time and memory grow with the number of values more than with
    // the bytes, so the values are bounded too; a document at these bounds
    // loads in a fraction of a second with some tens of megabytes.
    static constexpr qint64 maximumDocumentBytes = 8 * 1024 * 1024;
    static constexpr int maximumDocumentDepth = 32;
    static constexpr qsizetype maximumDocumentItems = 200'000; // arrays, objects and commas

    static inline const QString loadFailedMessage = QStringLiteral(
        "Saved configuration could not be loaded. Defaults are shown; save a change to replace it.");
    static inline const QString saveFailedPrefix = QStringLiteral("Could not save settings: ");
    static inline const QString noDataFolderMessage = QStringLiteral(
        "Could not save settings: no per-user data folder is available.");
    static inline const QString builtInProfileMessage = QStringLiteral(
        "Default, Home and Work can be customized or renamed, but not removed.");
    static inline const QString widgetLimitMessage = QStringLiteral("This prototype supports up to 24 widgets.");
    static inline const QString shortcutLimitMessage = QStringLiteral("This profile supports up to 32 app shortcuts.");
    static inline const QString unsavedProfileName = QStringLiteral("My dock");

    explicit DockStore(bool preview = false, std::optional<QString> configurationFile = std::nullopt,
                       Environment environment = {}, QObject* parent = nullptr);
    ~DockStore() override;

    bool isPreview() const { return m_preview; }
    // Where the document is read and written; absent when there is no
    // per-user data folder (then nothing is saved).
    std::optional<QString> file() const { return m_file; }

    // ---- Configuration and the document ----
    const DockConfiguration& configuration() const { return m_configuration; }
    // Publishes the value; unless preservingSharedPresentation is set, carries
    // the changed look values into the shared presentation. Saves 400 ms after
    // the last change.
    void setConfiguration(const DockConfiguration& configuration);

    const QList<SavedPreset>& presets() const { return m_presets; }
    void setPresets(const QList<SavedPreset>& presets);
    std::optional<QUuid> activePresetID() const { return m_activePresetID; }
    void setActivePresetID(const std::optional<QUuid>& id);

    const std::optional<SharedDockPresentation>& sharedPresentation() const { return m_sharedPresentation; }
    // The configuration with the shared look applied: what every view draws.
    DockConfiguration presentedConfiguration(const DockConfiguration& configuration) const;

    // The configuration the dock shows while the system Dock preview is on;
    // written only by the preview operations below.
    const std::optional<DockConfiguration>& nativeDockPreview() const { return m_nativeDockPreview; }
    void setNativeDockPreview(const std::optional<DockConfiguration>& preview);
    // What the dock's content draws: the preview while one is on, else the
    // live configuration.
    DockConfiguration displayedConfiguration() const;
    // What sizes the dock panel: the live configuration with the shared look,
    // so the panel keeps the live look while a preview is shown.
    DockConfiguration panelConfiguration() const;

    // Writes the whole document (stash, normalised copy, version 11).
    void save();

    // ---- Profiles ----
    // The desktop's entries for Finder, Safari, Notes, Terminal, Calendar and
    // Reminders.
    const PlatformApps& platformApps() const { return m_platformApps; }
    QString currentProfileName() const;
    void stashActiveProfile();
    void prepareProfiles();
    void selectProfile(const QUuid& id);
    void savePreset(const QString& name);
    void deletePreset(const QUuid& id);
    QList<SavedPreset> primaryProfiles() const;
    void duplicateProfile(const QUuid& id);
    void renameProfile(const QUuid& id, const QString& name);
    void prepareStarterProfiles(const std::optional<NativeDockSnapshot>& nativeDock);
    // The system dock's layout as its preferences hold it now; nothing
    // without a system dock, when its domain cannot be read, or when it
    // names neither apps nor an icon size.
    std::optional<NativeDockSnapshot> readNativeDock() const;
    bool syncNativeDock(const NativeDockSnapshot& snapshot, bool persist);

    // ---- Shared presentation ----
    void prepareSharedPresentation();

    // ---- App usage and smart order ----
    bool defaultSmartOrder() const { return m_defaultSmartOrder; }
    const DefaultAppUsageProjection& defaultAppOrder() const { return m_defaultAppOrder; }
    void refreshDefaultAppOrder(DefaultAppUsageProjection::Boundary at);
    bool isDefaultProfile() const;
    const DefaultAppUsageTracker& appUsageTracker() const { return *m_appUsage; }

    // ---- System Dock preview ----
    // The Default profile's layout (the live configuration while Default is
    // active) in the panel's look; nothing without a Default profile.
    std::optional<DockConfiguration> defaultPreviewConfiguration() const;
    // Turns the preview on or off. The preview shows the store's profiles, so
    // the snapshot and the width are not consulted.
    void previewNativeDock(bool show, const std::optional<NativeDockSnapshot>& snapshot = std::nullopt,
                           double availableWidth = 0);
    // Recomputes a preview that is on (after every content edit).
    void refreshNativeDockPreview();

    // ---- Content editing ----
    DockContentTarget activeContentTarget() const;
    DockContentTarget displayedContentTarget() const;
    std::optional<DockConfiguration> contentConfiguration(const DockContentTarget& target) const;
    bool updateContent(const DockContentTarget& target, const std::function<void(DockConfiguration&)>& edit);
    bool updateWidget(const QUuid& widgetID, const DockContentTarget& target,
                      const std::function<void(DockWidget&)>& edit);
    void addWidget(WidgetKind kind, const std::optional<DockContentTarget>& target = std::nullopt);
    void moveWidget(const QUuid& widgetID, int offset, const std::optional<DockContentTarget>& target = std::nullopt);
    void setPinned(const QString& path, bool pinned, const std::optional<DockContentTarget>& target = std::nullopt);
    // Opens the photo chooser for the photo widget `widgetID` of the target's
    // configuration (absent: the displayed one). Nothing on a preview store.
    void choosePhoto(const QUuid& widgetID, const std::optional<DockContentTarget>& target = std::nullopt);
    // Forgets the photo of the widget `widgetID`; its copy goes once the
    // configuration without it has been saved. Nothing on a preview store.
    void clearPhoto(const QUuid& widgetID, const std::optional<DockContentTarget>& target = std::nullopt);
    void pickApp(const std::optional<DockContentTarget>& target = std::nullopt);
    void chooseFolder(const QUuid& widgetID, const std::optional<DockContentTarget>& target = std::nullopt);
    void pickFiles();

    // ---- File shelf ----
    const QList<QUrl>& shelf() const { return m_shelf; }
    void setShelf(const QList<QUrl>& shelf);
    bool shelfIndicatorDismissed() const { return m_shelfIndicatorDismissed; }
    void setShelfIndicatorDismissed(bool dismissed);
    bool acceptsShelfDrops(FileShelfOrigin origin) const;
    bool retainSharedFiles(const QList<QUrl>& urls);
    bool showsShelfIndicator() const { return !m_shelf.isEmpty() && !m_shelfIndicatorDismissed; }

    // ---- Service synchronisation ----
    void startServices(bool includingPersonalTimers);
    void stopServices();
    void syncServices();
    QList<DockWidget> serviceWidgets() const;
    WidgetServiceDemand widgetServiceDemand() const;
    QSet<QUuid> renderedContentIDs(const DockComposition& underlying, double height,
                                   std::optional<double> width) const;
    const std::optional<QSet<QUuid>>& renderedWidgetIDs() const { return m_renderedWidgetIDs; }
    void setRenderedWidgetIDs(const std::optional<QSet<QUuid>>& ids) { m_renderedWidgetIDs = ids; }
    bool servicesRunning() const { return m_servicesRunning; }
    // What the services are asked for now (see servicesSynced).
    DockServiceState serviceState() const;

    void setNotchUsageVisible(bool visible) { m_notchUsageVisible = visible; }
    void setNotchAgendaVisible(bool visible) { m_notchAgendaVisible = visible; }
    void setCompactAgentsVisible(bool visible) { m_compactAgentsVisible = visible; }
    bool notchUsageVisible() const { return m_notchUsageVisible; }
    bool notchAgendaVisible() const { return m_notchAgendaVisible; }
    bool compactAgentsVisible() const { return m_compactAgentsVisible; }

    // ---- Transient dock and notch state ----
    bool dockVisible() const { return m_dockVisible; }
    void setDockVisible(bool visible);
    bool notchVisible() const { return m_notchVisible; }
    void setNotchVisible(bool visible);
    bool notchExpanded() const { return m_notchExpanded; }
    std::optional<NotchActivity> notchActivity() const { return m_notchActivity; }
    void setNotchPresentation(bool expanded, std::optional<NotchActivity> activity);
    bool musicMode() const { return m_musicMode; }
    void setMusicMode(bool on);
    bool musicModeTokenUsage() const { return m_musicModeTokenUsage; }
    void setMusicModeTokenUsage(bool on);
    bool hasDockInteraction() const { return m_hasDockInteraction; }
    void holdInteraction(const QUuid& holder, bool active);
    void holdUsageVisibility(const QUuid& holder, bool active);
    const QSet<QUuid>& usageVisibility() const { return m_usageVisibility; }
    void openApp(const AppShortcut& shortcut);
    bool canUseCompanion() const;
    bool musicModePlaying() const;
    // What plays now, as the environment answers it (nothing without it).
    DockMusicPlayback musicPlayback() const;
    bool musicModeVisible() const;
    DockWidget dockMusicWidget() const;
    const DockWidget& fallbackMusicWidget() const { return m_fallbackMusicWidget; }
    bool presentMusicInNotch();
    bool presentMusicFromNotch();

    std::optional<QString> message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    int completedTasks() const { return m_completedTasks; }
    void setCompletedTasks(int count);
    bool mediaPlaying() const { return m_mediaPlaying; }
    void setMediaPlaying(bool playing);
    bool onboardingVisible() const { return m_onboardingVisible; }
    void setOnboardingVisible(bool visible);
    bool onboardingExpanded() const { return m_onboardingExpanded; }
    void setOnboardingExpanded(bool expanded);
    bool onboardingTourFinished() const { return m_onboardingTourFinished; }
    void setOnboardingTourFinished(bool finished);
    bool permissionNoticeVisible() const { return m_permissionNoticeVisible; }
    void setPermissionNoticeVisible(bool visible);
    // Follows the permission picture: with window access granted the notice
    // hides and a stored acknowledgement is cleared (so a later loss brings
    // the notice back); without it, and while the welcome is not in front,
    // the notice shows exactly when the user has not acknowledged running
    // with limitations. Nothing in a preview store.
    void updatePermissionReadiness(const PermissionSnapshot& snapshot);
    // The user chose to run without window access: the notice hides and,
    // unless this is a preview store, the choice is stored.
    void acknowledgeLimitedPermissions();
    static inline const QString acknowledgedLimitedAccessibilityKey = QStringLiteral("acknowledgedLimitedAccessibility");
    bool fileDropTargeted() const { return m_fileDropTargeted; }
    void setFileDropTargeted(bool targeted);
    bool converterOpen() const { return m_converterOpen; }
    void setConverterOpen(bool open);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const QList<LocalReminder>& reminders() const { return m_reminders; }
    void setReminders(const QList<LocalReminder>& reminders);
    const QSet<QUuid>& photoImporting() const { return m_photoImporting; }
    void setPhotoImporting(const QSet<QUuid>& ids);
    const DockLayoutContext& layoutContext() const { return m_layoutContext; }
    void setLayoutContext(const DockLayoutContext& context);

    // ---- Small operations ----
    void cycleAppearance();

    // ---- Services ----
    DockThemeObserver* theme() const { return m_theme.get(); }
    // The power supplies the environment gave; null without them.
    PowerSources* powerSources() const { return m_environment.powerSources.get(); }
    // The session backends the store was handed (or its in-memory stand-ins),
    // for the views that show its applications, windows and files.
    Workspace* workspace() const { return m_environment.workspace; }
    FileReveal& fileReveal() const { return *m_environment.fileReveal; }
    const std::shared_ptr<AppWindowAccess>& windowAccess() const { return m_environment.windowAccess; }
    DockSurfacePreferences* surfacePreferences() const { return m_surfacePreferences.get(); }
    // The notch companion's preferences the store and its views follow.
    NotchPreferences& notchPreferences() const { return *m_environment.notchPreferences; }
    PermissionSettingsHandoff& permissionHandoff() const { return *m_environment.permissionHandoff; }
    // The system's appearance the store's theme and its views follow.
    SystemAppearance& appearance() const { return *m_environment.appearance; }
    // The notification centre the store's services and views post on.
    AppNotifications& notifications() const { return *m_environment.notifications; }
    RunningAppsService* runningApps() const { return m_runningApps.get(); }
    PermissionMonitor* permissions() const { return m_permissions.get(); }
    // The user defaults the store reads and writes (the environment's, or
    // the store's own in memory); never null.
    UserDefaults* defaults() const;
    FolderPins* folders() const { return m_folders.get(); }
    // The desktop's applications for its roles (the calendar the Events tab
    // opens); null without them.
    const DefaultApplications* defaultApplications() const { return m_environment.defaultApplications; }

    // ---- Actions the shell installs ----
    std::function<void()> showEditor;
    std::function<void()> showCustomizer;
    std::function<void(const DockContentTarget&, SettingsPage)> showContentEditor;
    std::function<void()> showConnections;
    std::function<void(SettingsPage)> showSettings;
    std::function<void()> presentOnboardingTour;
    std::function<void()> dismissOnboardingTour;
    std::function<bool(NotchActivity, bool)> companionOpenHandler;
    // Whether the screen is being presented; the companion stays closed
    // meanwhile. Unset: never presenting.
    std::function<bool()> presentationMode;
    // Runs a modal open panel; answers the chosen URLs in panel order, or
    // nothing when the user cancelled.
    std::function<std::optional<QList<QUrl>>(const OpenPanelRequest&)> runOpenPanel;
    // Opens an URL with the desktop (system settings panes); answers success.
    std::function<bool(const QUrl&)> openURL;
    // The application's clipboard thumbnail decoder; none: a face decodes on
    // one of its own.
    ClipboardManagerThumbnailDecoder* clipboardThumbnails = nullptr;
    // The application's decoder of file previews; none: shelf files show
    // their symbol.
    NotchFileThumbnailDecoder* fileThumbnails = nullptr;

signals:
    void configurationChanged();
    void presetsChanged();
    void activePresetIDChanged();
    void nativeDockPreviewChanged();
    void shelfChanged();
    void shelfIndicatorDismissedChanged();
    void messageChanged();
    void dockVisibleChanged();
    void notchVisibleChanged();
    void notchPresentationChanged();
    void musicModeChanged();
    void musicModeTokenUsageChanged();
    void hasDockInteractionChanged();
    void defaultSmartOrderChanged();
    void defaultAppOrderChanged();
    void completedTasksChanged();
    void mediaPlayingChanged();
    void onboardingVisibleChanged();
    void onboardingExpandedChanged();
    void onboardingTourFinishedChanged();
    void permissionNoticeVisibleChanged();
    void fileDropTargetedChanged();
    void converterOpenChanged();
    void searchTextChanged();
    void remindersChanged();
    void photoImportingChanged();
    void layoutContextChanged();
    // The services' turns, for whoever owns an area's services: all start
    // together (personal timers too when asked), then each sync re-decides
    // from serviceState() which run; all stop together before sleep and at
    // quit. A preview store announces none.
    void servicesStarted(bool includingPersonalTimers);
    void servicesSynced();
    void servicesStopped();
    // After each write of the document (success or failure); for observers and tests.
    void saved(bool success);

private:
    // Construction steps and the document (configuration document file).
    void load();
    void installSubscriptions();
    void writeConfiguration(const DockConfiguration& configuration, bool preserveSharedLook);
    bool fileExists(const QString& path) const;
    // Photo copies: which ones the configurations name, the clean-up at
    // launch and after each save.
    QSet<QUuid> photoCopiesInUse() const;
    void preparePhotoCopies(bool documentRead);
    void releaseUnusedPhotoCopies();

    bool m_preview = false;
    std::optional<QString> m_file;
    PlatformApps m_platformApps;
    // Kept when the environment hands in none; outlives every service.
    std::unique_ptr<AppNotifications> m_ownNotifications;
    Environment m_environment;
    // Kept when the environment hands in none; outlives every service below.
    std::unique_ptr<UserDefaults> m_ownDefaults;
    UserDefaults* m_defaults = nullptr;

    DockConfiguration m_configuration;
    QList<SavedPreset> m_presets;
    std::optional<QUuid> m_activePresetID;
    std::optional<SharedDockPresentation> m_sharedPresentation;
    QList<QUrl> m_shelf;
    bool m_shelfIndicatorDismissed = false;
    bool m_musicModeTokenUsage = false;
    bool m_onboardingVisible = false;

    std::optional<DockConfiguration> m_nativeDockPreview;
    std::optional<QString> m_message;
    int m_completedTasks = 2;
    bool m_mediaPlaying = false;
    bool m_musicMode = false;
    bool m_defaultSmartOrder = false;
    DefaultAppUsageProjection m_defaultAppOrder;
    bool m_onboardingExpanded = false;
    bool m_onboardingTourFinished = false;
    bool m_permissionNoticeVisible = false;
    bool m_fileDropTargeted = false;
    bool m_converterOpen = false;
    QString m_searchText;
    QList<LocalReminder> m_reminders;
    QSet<QUuid> m_photoImporting;
    DockLayoutContext m_layoutContext;
    bool m_hasDockInteraction = false;
    bool m_dockVisible = true;
    bool m_notchVisible = false;
    bool m_notchExpanded = false;
    std::optional<NotchActivity> m_notchActivity;

    DockWidget m_fallbackMusicWidget;

    // Private bookkeeping.
    bool m_preservingSharedPresentation = false;
    bool m_servicesRunning = false;
    std::optional<QSet<QUuid>> m_renderedWidgetIDs;
    QSet<QUuid> m_interactions;
    QSet<QUuid> m_usageVisibility;
    bool m_notchUsageVisible = false;
    bool m_notchAgendaVisible = false;
    bool m_compactAgentsVisible = false;
    // A failed load keeps the unreadable document until the first save, which
    // moves it aside instead of overwriting it.
    bool m_loadFailed = false;

    // The store's own subscriptions.
    QTimer m_persistence;        // 400 ms after the last configuration change
    QTimer m_shelfPersistence;   // 250 ms after the last shelf change
    bool m_subscribed = false;

    // Kept when the environment hands in none; outlives every service and
    // view that holds back for or opens the settings trip.
    std::unique_ptr<PermissionSettingsHandoff> m_ownPermissionHandoff;
    // Services, in construction order.
    std::unique_ptr<DockThemeObserver> m_theme;
    // Kept when the environment hands in none.
    std::unique_ptr<NotchPreferences> m_ownNotchPreferences;
    std::unique_ptr<MemoryWorkspace> m_ownWorkspace;
    std::unique_ptr<MemoryFileReveal> m_ownFileReveal;
    std::unique_ptr<SystemAppearance> m_ownAppearance;
    std::unique_ptr<DockSurfacePreferences> m_surfacePreferences;
    std::unique_ptr<DefaultAppUsageTracker> m_appUsage;
    std::unique_ptr<RunningAppsService> m_runningApps;
    std::unique_ptr<PermissionMonitor> m_permissions;
    std::unique_ptr<FolderPins> m_folders;

    // Photo import runs here, off the main thread (a child, made on first use).
    SerialWorker* m_photoWorker = nullptr;
    // The copies the configurations named when they were last saved or loaded.
    QSet<QUuid> m_photoCopiesInUse;
};

} // namespace pierlane
