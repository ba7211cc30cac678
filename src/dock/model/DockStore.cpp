#include "dock/model/DockStore.h"

#include "dock/model/PermissionSnapshot.h"

#include "dock/model/NotchPreferences.h"
#include "foundation/OwnIfAbsent.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/DefaultAppUsageTracker.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/model/DockThemeObserver.h"
#include "foundation/AtomicFile.h"
#include "dock/model/PermissionMonitor.h"
#include "dock/model/PermissionSnapshot.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/AppNotifications.h"
#include "platform/ApplicationName.h"
#include "platform/DataFolder.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/Workspace.h"
#include "platform/memory/MemoryAppWindowAccess.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryWorkspace.h"
#include "dock/model/WidgetServiceDemand.h"
#include "dock/model/FolderPins.h"

#include <QFileInfo>
#include <QPointer>

namespace pierlane {

namespace {

// The key strings here name values kept in the user defaults. Changing one makes the stored value
// unreachable, and the setting reads as absent again.
const QString musicModeTokenUsageKey = QStringLiteral("musicModeTokenUsage");
// Imported lyrics, inside the data folder.
const QString lyricsFolderName = QStringLiteral("Lyrics");
// The clipboard history's store folder, inside the data folder.
const QString clipboardHistoryFolderName = QStringLiteral("ClipboardHistory");
const QString guidedOnboardingVersionKey = QStringLiteral("guidedOnboardingVersion");
const QString defaultDockSmartOrderKey = QStringLiteral("defaultDockSmartOrder");
const QString missingAppSuffix = QStringLiteral(" was moved or removed. Choose it again in App shortcuts.");
constexpr double fallbackMusicWidth = 200;

// The ids are new at each call, so two lists from here never compare equal.
QList<LocalReminder> sampleReminders()
{
    return {
        {QUuid::createUuid(), QStringLiteral("Send invoice"), QStringLiteral("Today"), true, false},
        {QUuid::createUuid(), QStringLiteral("Buy groceries"), QStringLiteral("Tomorrow"), false, false},
        {QUuid::createUuid(), QStringLiteral("Renew library books"), QStringLiteral("Overdue"), true, false},
    };
}

} // namespace

// m_platformApps copies the application source out of the parameter before m_environment takes the
// rest by move. Members are initialised in the order the class declares them, so m_platformApps
// has to stay declared ahead of m_environment.
DockStore::DockStore(bool preview, std::optional<QString> configurationFile, Environment environment, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_platformApps(environment.defaultApplications)
    , m_environment(std::move(environment))
{
    // Initial values and the services, in their fixed order.
    ownIfAbsent<MemoryUserDefaults>(m_environment.defaults, m_ownDefaults);
    m_defaults = m_environment.defaults;
    ownIfAbsent<AppNotifications>(m_environment.notifications, m_ownNotifications);
    ownIfAbsent<NotchPreferences>(m_environment.notchPreferences, m_ownNotchPreferences, m_defaults);
    ownIfAbsent<PermissionSettingsHandoff>(m_environment.permissionHandoff, m_ownPermissionHandoff);
    ownIfAbsent<MemoryWorkspace>(m_environment.workspace, m_ownWorkspace);
    ownIfAbsent<MemoryFileReveal>(m_environment.fileReveal, m_ownFileReveal);
    if (!m_environment.windowAccess)
        m_environment.windowAccess = std::make_shared<MemoryAppWindowAccess>();
    ownIfAbsent<MemorySystemAppearance>(m_environment.appearance, m_ownAppearance);
    m_configuration = DockConfiguration::standard();
    m_musicModeTokenUsage = m_defaults->boolValue(musicModeTokenUsageKey).value_or(false);
    // The id is made once per store, so dockMusicWidget() returns the same widget identity each
    // time it falls back to this one.
    m_fallbackMusicWidget.id = QUuid::createUuid();
    m_fallbackMusicWidget.kind = WidgetKind::music;
    m_fallbackMusicWidget.width = fallbackMusicWidth;
    m_fallbackMusicWidget.compact = false;
    m_fallbackMusicWidget.heightFraction = 1;

    m_theme = std::make_unique<DockThemeObserver>(*m_environment.appearance);
    // A preview gives the surface preferences and the usage tracker no defaults at all, while the
    // running-apps service below gets m_defaults in both cases.
    m_surfacePreferences = std::make_unique<DockSurfacePreferences>(m_preview ? nullptr : m_defaults);
    m_appUsage = std::make_unique<DefaultAppUsageTracker>(m_preview ? nullptr : m_defaults);
    RunningAppsService::Environment runningEnvironment;
    runningEnvironment.workspace = m_environment.workspace;
    runningEnvironment.defaults = m_defaults;
    // Gets the usage tracker as a plain pointer, so the tracker has to be created first and
    // ownership stays with m_appUsage.
    m_runningApps = std::make_unique<RunningAppsService>(std::move(runningEnvironment), m_appUsage.get());
    m_permissions = std::make_unique<PermissionMonitor>(*m_environment.permissionHandoff, *m_environment.notifications,
                                                        m_preview, m_environment.permissionProvider, nullptr,
                                                        m_environment.workspace);
    m_folders = std::make_unique<FolderPins>(m_preview);
    m_folders->fileReveal = m_environment.fileReveal;

    // Where the document lives. Without a per-user data folder there is
    // no document: nothing is read and saving reports it.
    if (configurationFile) {
        // A file named by the caller wins over the data folder, and no stale temporaries are
        // cleared on this path.
        m_file = configurationFile;
    } else if (const auto folder = DataFolder::applicationSupport()) {
        m_file = *folder + QLatin1Char('/') + configurationFileName;
        // The launch's store clears the temporary files that writers killed
        // mid-write left in the data folder and in its folders written the
        // same way (those of the clipboard history hold clips); a file still
        // being written by a live process (its lock held) stays.
        if (!m_preview)
            AtomicFile::removeStaleTemporaries(*folder, {clipboardHistoryFolderName, lyricsFolderName});
    }

    // The standard configuration, with the automatic width off, stands until a
    // document is read.
    DockConfiguration initial = m_configuration;
    initial.autoWidth = false;
    // installSubscriptions() runs at the end of the constructor, so the changes made up to there
    // do not start the save timer.
    setConfiguration(initial);

    bool loadDocument = true;
    if (m_preview) {
        // A preview never shows the onboarding and reads a document only when
        // it was given one.
        setOnboardingVisible(false);
        loadDocument = configurationFile.has_value();
    } else {
        // The session's store shows the onboarding until its first version
        // has been completed.
        setOnboardingVisible(m_defaults->integerValue(guidedOnboardingVersionKey).value_or(0) < 1);
    }

    if (loadDocument)
        load();
    // Whether a saved document was read: only then do its photo copies count.
    const bool documentRead = loadDocument && m_file && !m_loadFailed && QFileInfo::exists(*m_file);
    // Without one the configuration is new, and its pins are the apps this
    // desktop really has; a document keeps the pins it holds.
    if (!documentRead && m_environment.defaultApplications) {
        DockConfiguration fresh = m_configuration;
        // Only the pins are replaced; whatever else the configuration holds at this point is
        // carried over by the copy. An environment without an application source keeps the pins it
        // already has.
        fresh.shortcuts = DockConfiguration::defaultShortcuts(m_platformApps);
        setConfiguration(fresh);
    }

    prepareProfiles();
    prepareSharedPresentation();

    m_defaultSmartOrder = false;

    // A preview stops here with sample reminders. The session's store records
    // the smart order as off in the defaults too, prepares the photo copies
    // (counted only from a document that was read) and subscribes to its
    // services.
    if (m_preview) {
        setReminders(sampleReminders());
        return;
    }
    m_defaults->setValue(defaultDockSmartOrderKey, false);
    preparePhotoCopies(documentRead);
    installSubscriptions();
}

// Stopping the timers drops a save that is still waiting, it does not carry it out. An edit that
// relies on the delayed save has to be followed by an explicit save() if the store is about to go
// away.
DockStore::~DockStore()
{
    // Services are released below; none of them may reach back into a store
    // that is going away.
    m_persistence.stop();
    m_shelfPersistence.stop();
}

UserDefaults* DockStore::defaults() const
{
    return m_defaults;
}

// The environment's own check, when set, replaces the look at the disk entirely, so openApp()
// follows its answer.
bool DockStore::fileExists(const QString& path) const
{
    if (m_environment.fileExists)
        return m_environment.fileExists(path);
    return QFileInfo::exists(path);
}

void DockStore::installSubscriptions()
{
    // A second run would connect everything twice, and each timeout would then save twice.
    if (m_subscribed)
        return;
    m_subscribed = true;

    // Configuration: save and re-synchronise once the edits have settled.
    m_persistence.setSingleShot(true);
    m_persistence.setInterval(saveDebounceMs);
    connect(&m_persistence, &QTimer::timeout, this, [this] {
        save();
        syncServices();
    });
    // Starting a running timer begins its interval anew, so a burst of edits leads to one save,
    // after the last of them. The overload without arguments keeps the interval set above.
    connect(this, &DockStore::configurationChanged, &m_persistence, qOverload<>(&QTimer::start));

    // File shelf: save only.
    m_shelfPersistence.setSingleShot(true);
    m_shelfPersistence.setInterval(shelfSaveDebounceMs);
    connect(&m_shelfPersistence, &QTimer::timeout, this, [this] { save(); });
    connect(this, &DockStore::shelfChanged, &m_shelfPersistence, qOverload<>(&QTimer::start));
    // Shares the timer with shelfChanged: a drop that changes both the shelf and the indicator, as
    // retainSharedFiles() can, is saved once.
    connect(this, &DockStore::shelfIndicatorDismissedChanged, &m_shelfPersistence, qOverload<>(&QTimer::start));

    // Low Power Mode changes the metric sampling interval.
    connect(m_environment.notifications, &AppNotifications::posted, this,
            [this](const QString& name) {
                // The connection is queued, so this runs from the event loop after the poster has
                // returned, not in the middle of its work.
                if (name == NotificationName::powerStateChanged)
                    syncServices();
            },
            Qt::QueuedConnection);
}

// ---- Configuration ----

void DockStore::setConfiguration(const DockConfiguration& configuration)
{
    // While m_preservingSharedPresentation is set, a write changes the live configuration and
    // leaves the shared look as it is.
    writeConfiguration(configuration, m_preservingSharedPresentation);
}

void DockStore::writeConfiguration(const DockConfiguration& configuration, bool preserveSharedLook)
{
    // Stopping on equality also leaves the save timer alone, so writing the same configuration
    // again neither causes a save nor delays a waiting one.
    if (configuration == m_configuration)
        return;
    // Copied before the overwrite, since the shared look is updated from the old and the new
    // configuration together.
    const DockConfiguration previous = m_configuration;
    m_configuration = configuration;
    // The shared look follows the edit before anyone is told, so observers
    // that draw presentedConfiguration() see both changes together.
    if (!preserveSharedLook && m_sharedPresentation)
        m_sharedPresentation = m_sharedPresentation->updating(previous, m_configuration);
    emit configurationChanged();
}

DockConfiguration DockStore::presentedConfiguration(const DockConfiguration& configuration) const
{
    return m_sharedPresentation ? m_sharedPresentation->applying(configuration) : configuration;
}

DockConfiguration DockStore::displayedConfiguration() const
{
    // The preview hides the live configuration without replacing it: edits still go to
    // m_configuration, and clearing the preview brings it back into view.
    return m_nativeDockPreview ? *m_nativeDockPreview : m_configuration;
}

DockConfiguration DockStore::panelConfiguration() const
{
    // Built from the live configuration even while the system dock preview is set, unlike
    // displayedConfiguration().
    return presentedConfiguration(m_configuration);
}

void DockStore::setPresets(const QList<SavedPreset>& presets)
{
    // No timer listens to presetsChanged, so whoever changes the profiles has to call save() as
    // well, as updateContent() does.
    if (presets == m_presets)
        return;
    m_presets = presets;
    emit presetsChanged();
}

void DockStore::setActivePresetID(const std::optional<QUuid>& id)
{
    if (id == m_activePresetID)
        return;
    m_activePresetID = id;
    emit activePresetIDChanged();
}

void DockStore::setNativeDockPreview(const std::optional<DockConfiguration>& preview)
{
    if (preview == m_nativeDockPreview)
        return;
    m_nativeDockPreview = preview;
    emit nativeDockPreviewChanged();
    // The preview can show other widgets than the live configuration, so which services are needed
    // is decided again.
    syncServices();
}

void DockStore::setShelf(const QList<QUrl>& shelf)
{
    if (shelf == m_shelf)
        return;
    m_shelf = shelf;
    emit shelfChanged();
}

void DockStore::setShelfIndicatorDismissed(bool dismissed)
{
    if (dismissed == m_shelfIndicatorDismissed)
        return;
    m_shelfIndicatorDismissed = dismissed;
    emit shelfIndicatorDismissedChanged();
}

// ---- Transient dock and notch state ----

void DockStore::setDockVisible(bool visible)
{
    if (visible == m_dockVisible)
        return;
    // Only announces the change. Unlike setNotchVisible(), it does not re-synchronise the
    // services, so a caller that needs this does it separately.
    m_dockVisible = visible;
    emit dockVisibleChanged();
}

void DockStore::setNotchVisible(bool visible)
{
    if (visible == m_notchVisible)
        return;
    m_notchVisible = visible;
    emit notchVisibleChanged();
    syncServices();
}

void DockStore::setNotchPresentation(bool expanded, std::optional<NotchActivity> activity)
{
    // Both values are settled before the single signal goes out, so an observer never sees a new
    // expansion paired with an old activity.
    bool changed = false;
    if (expanded != m_notchExpanded) {
        m_notchExpanded = expanded;
        changed = true;
    }
    // A collapsed notch has no activity: a call with false and music stores none, and expanding
    // later needs the activity passed again.
    const std::optional<NotchActivity> effective = expanded ? activity : std::nullopt;
    if (effective != m_notchActivity) {
        m_notchActivity = effective;
        changed = true;
    }
    if (changed)
        emit notchPresentationChanged();
}

void DockStore::setMusicMode(bool on)
{
    if (on != m_musicMode) {
        m_musicMode = on;
        emit musicModeChanged();
    }
    // Runs even when the mode did not change, so calling this with the current value still makes
    // the services be decided anew.
    syncServices();
}

void DockStore::setMusicModeTokenUsage(bool on)
{
    if (on != m_musicModeTokenUsage) {
        m_musicModeTokenUsage = on;
        emit musicModeTokenUsageChanged();
    }
    if (!m_preview)
        m_defaults->setValue(musicModeTokenUsageKey, on);
    syncServices();
}

void DockStore::holdInteraction(const QUuid& holder, bool active)
{
    // Holders form a set, so holding twice under one id counts once and one release ends it. If A
    // and B hold and A lets go, the state stays true without a signal; only when B lets go does it
    // turn false. Each holder must release with the id it held with.
    if (active)
        m_interactions.insert(holder);
    else
        m_interactions.remove(holder);
    const bool held = !m_interactions.isEmpty();
    if (held != m_hasDockInteraction) {
        m_hasDockInteraction = held;
        emit hasDockInteractionChanged();
    }
}

void DockStore::holdUsageVisibility(const QUuid& holder, bool active)
{
    bool changed = false;
    if (active) {
        if (!m_usageVisibility.contains(holder)) {
            m_usageVisibility.insert(holder);
            changed = true;
        }
    } else {
        changed = m_usageVisibility.remove(holder);
    }
    // Synchronises at each real change of the set, not just at the first and last holder.
    // Repeating a hold, or releasing an unknown id, does nothing.
    if (changed)
        syncServices();
}

void DockStore::openApp(const AppShortcut& shortcut)
{
    // Checked at each click rather than when the shortcut was made, because the application may
    // have been removed since. Nothing is opened then; the user gets a message with the
    // application's name.
    if (fileExists(shortcut.path)) {
        m_runningApps->open(shortcut.path);
        return;
    }
    setMessage(ApplicationName::of(shortcut.path) + missingAppSuffix);
}

// Gates shelf drops and both music hand-offs. An unset presentationMode callback counts as no
// presentation. Open permission requests and a hand-off that is not idle are tested separately,
// and either one is enough to refuse.
bool DockStore::canUseCompanion() const
{
    if (m_preview)
        return false;
    if (presentationMode && presentationMode())
        return false;
    if (m_environment.permissionHandoff->openPermissionRequests() > 0)
        return false;
    return m_environment.permissionHandoff->state().phase == PermissionSettingsHandoff::Phase::idle;
}

bool DockStore::musicModePlaying() const
{
    // The player is asked only while the mode is on.
    return m_musicMode && musicPlayback().playing;
}

DockMusicPlayback DockStore::musicPlayback() const
{
    // Without a source the answer has all its flags false, so both music hand-offs decline instead
    // of failing.
    return m_environment.musicPlayback ? m_environment.musicPlayback() : DockMusicPlayback();
}

bool DockStore::musicModeVisible() const
{
    // A system dock preview covers music mode but does not end it: musicModePlaying() stays true
    // and the music returns once the preview is cleared.
    return musicModePlaying() && !m_nativeDockPreview;
}

DockWidget DockStore::dockMusicWidget() const
{
    for (const DockWidget& widget : m_configuration.widgets) {
        // The first music widget in configuration order wins when there are several.
        if (widget.kind == WidgetKind::music)
            return widget;
    }
    return m_fallbackMusicWidget;
}

bool DockStore::presentMusicInNotch()
{
    if (!canUseCompanion())
        return false;
    // Asked once and kept, so the tests below judge the same moment. A paused item is accepted
    // here, whereas presentMusicFromNotch() also requires that it plays.
    const DockMusicPlayback playback = musicPlayback();
    if (!playback.present || !playback.titled || !companionOpenHandler)
        return false;
    // The handler's own answer is passed on, so true means that it reported success.
    return companionOpenHandler(NotchActivity::music, true);
}

bool DockStore::presentMusicFromNotch()
{
    if (!m_surfacePreferences->dockEnabled() || !canUseCompanion())
        return false;
    const DockMusicPlayback playback = musicPlayback();
    if (!playback.present || !playback.titled || !playback.playing)
        return false;
    // The preview goes first, because musicModeVisible() is false while one is set.
    setNativeDockPreview(std::nullopt);
    setMusicMode(true);
    syncServices();
    // Posted last, so that a receiver finds the preview gone and music mode on. The store travels
    // as a plain QObject pointer, which is the type a receiver has to ask the QVariant for.
    m_environment.notifications->post(NotificationName::revealMusic, QVariant::fromValue(static_cast<QObject*>(this)));
    return true;
}

void DockStore::setMessage(const std::optional<QString>& message)
{
    // Setting the message that still stands announces nothing. To show the same text again, the
    // message has to be cleared in between.
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void DockStore::setCompletedTasks(int count)
{
    if (count == m_completedTasks)
        return;
    m_completedTasks = count;
    emit completedTasksChanged();
}

void DockStore::setMediaPlaying(bool playing)
{
    if (playing == m_mediaPlaying)
        return;
    m_mediaPlaying = playing;
    emit mediaPlayingChanged();
}

void DockStore::setOnboardingVisible(bool visible)
{
    if (visible == m_onboardingVisible)
        return;
    m_onboardingVisible = visible;
    emit onboardingVisibleChanged();
}

void DockStore::setOnboardingExpanded(bool expanded)
{
    if (expanded == m_onboardingExpanded)
        return;
    m_onboardingExpanded = expanded;
    emit onboardingExpandedChanged();
}

void DockStore::setOnboardingTourFinished(bool finished)
{
    if (finished == m_onboardingTourFinished)
        return;
    m_onboardingTourFinished = finished;
    emit onboardingTourFinishedChanged();
}

void DockStore::setPermissionNoticeVisible(bool visible)
{
    if (visible == m_permissionNoticeVisible)
        return;
    m_permissionNoticeVisible = visible;
    emit permissionNoticeVisibleChanged();
}

void DockStore::updatePermissionReadiness(const PermissionSnapshot& snapshot)
{
    UserDefaults* store = defaults();
    if (m_preview || !store)
        return;
    // Granting access also resets the acknowledgement. If access is lost later, the notice appears
    // again, even for a user who had once accepted working without it.
    if (snapshot.accessibility) {
        setPermissionNoticeVisible(false);
        store->setValue(acknowledgedLimitedAccessibilityKey, false);
        return;
    }
    if (m_onboardingVisible)
        return; // the welcome leads through the permissions itself
    // An acknowledgement that was never stored counts as not given, so the notice shows at the
    // first snapshot without access after the welcome has closed.
    setPermissionNoticeVisible(!store->boolValue(acknowledgedLimitedAccessibilityKey).value_or(false));
}

void DockStore::acknowledgeLimitedPermissions()
{
    // The notice closes in a preview too, but only the session's store remembers the
    // acknowledgement.
    setPermissionNoticeVisible(false);
    if (UserDefaults* store = defaults(); store && !m_preview)
        store->setValue(acknowledgedLimitedAccessibilityKey, true);
}

void DockStore::setFileDropTargeted(bool targeted)
{
    if (targeted == m_fileDropTargeted)
        return;
    m_fileDropTargeted = targeted;
    emit fileDropTargetedChanged();
}

void DockStore::setConverterOpen(bool open)
{
    if (open == m_converterOpen)
        return;
    m_converterOpen = open;
    emit converterOpenChanged();
}

void DockStore::setSearchText(const QString& text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
}

void DockStore::setReminders(const QList<LocalReminder>& reminders)
{
    if (reminders == m_reminders)
        return;
    m_reminders = reminders;
    emit remindersChanged();
}

void DockStore::setPhotoImporting(const QSet<QUuid>& ids)
{
    if (ids == m_photoImporting)
        return;
    m_photoImporting = ids;
    emit photoImportingChanged();
}

void DockStore::setLayoutContext(const DockLayoutContext& context)
{
    if (context == m_layoutContext)
        return;
    m_layoutContext = context;
    emit layoutContextChanged();
}

// ---- Small operations ----

void DockStore::cycleAppearance()
{
    // Edits a copy, because setConfiguration() compares against the live value: changing
    // m_configuration directly would look like no change, and neither the signal nor the delayed
    // save would follow. Three calls lead from system through light and dark back to system.
    DockConfiguration next = m_configuration;
    switch (next.appearance) {
    case DockAppearance::system: next.appearance = DockAppearance::light; break;
    case DockAppearance::light: next.appearance = DockAppearance::dark; break;
    case DockAppearance::dark: next.appearance = DockAppearance::system; break;
    }
    setConfiguration(next);
}

} // namespace pierlane
