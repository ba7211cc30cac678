#include "app/ApplicationRoot.h"

#include "agents/AgentBotAvatarCache.h"
#include "agents/CombinedAgentActivityReader.h"
#include "agents/T3AgentActivityReader.h"
#include "agents/T3ReplyActivityRouting.h"
#include "agents/T3ReplyCLIPairing.h"
#include "agents/T3ReplyConnector.h"
#include "app/LaunchPreparation.h"
#include "platform/DataFolder.h"
#include "platform/DesktopEntryScan.h"
#include "agents/T3ReplyHTTPClient.h"
#include "agents/T3ReplyKeychain.h"
#include "agents/T3ReplyWebSocket.h"
#include "agents/TokenUsageClock.h"
#include "agents/TokenUsageDiscovery.h"
#include "agents/TokenUsageService.h"
#include "app/KeychainItemAccess.h"
#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "dock/model/DockStore.h"
#include "dock/apps/DockMotionTrace.h"
#include "tools/conversion/FileConversionService.h"
#include "tools/conversion/ImageCodecs.h"
#include "tools/presentations/PresentationWordService.h"
#include "notch/tabs/NotchFileThumbnailDecoder.h"
#include "dock/model/FileShelfPolicy.h"
#include "tools/presentations/PresentationPDFService.h"
#include "dock/model/NotchPreferences.h"
#include "tools/script/TeleprompterModel.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptVoiceService.h"
#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "platform/AppNotifications.h"
#include "platform/DeferredGlobalHotKeys.h"
#include "platform/AppWindowAccess.h"
#include "platform/CameraCapture.h"
#include "platform/CaptureDevices.h"
#include "platform/MediaFileWriter.h"
#include "platform/AudioOutput.h"
#include "platform/MediaAssetReader.h"
#include "platform/MediaAudioTimeStretch.h"
#include "platform/ModuleAudioOutput.h"
#include "platform/ModuleCameraCapture.h"
#include "platform/ModuleMediaAssetReader.h"
#include "platform/ModuleMediaAudioTimeStretch.h"
#include "platform/ModuleCaptureSources.h"
#include "platform/ModuleImageCodec.h"
#include "platform/ModulePdfPageRenderer.h"
#include "platform/ModuleMediaFileEncoder.h"
#include "platform/ModuleSoundInput.h"
#include "platform/ModuleSpeechRecognizer.h"
#include "platform/ModuleHttpTransport.h"
#include "platform/ModuleDesktopSettings.h"
#include "platform/ModuleMessageDigests.h"
#include "platform/ModuleNetworkPathMonitor.h"
#include "platform/ModuleReadOnlyDatabases.h"
#include "platform/ModuleWebSocketClients.h"
#include "platform/ModuleSignatureVerifier.h"
#include "platform/ModuleTextRecognizer.h"
#include "platform/QtMessageDigests.h"
#include "platform/ModulePdfDocumentEngine.h"
#include "platform/ModulePdfPageRenderer.h"
#include "platform/memory/MemoryPdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "platform/ScreenFrameStream.h"
#include "platform/SoundInput.h"
#include "platform/linux/LinuxCaptureDevices.h"
#include "platform/linux/X11PointerSampler.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "music/LyricsNetwork.h"
#include "music/MediaHelper.h"
#include "platform/ModuleAudioCapture.h"
#include "platform/ModuleAudioDevices.h"
#include "platform/ModuleCalendarStore.h"
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/BluezBluetoothDevices.h"
#include "platform/linux/FileSystemDock.h"
#include "platform/linux/FreedesktopUserNotifications.h"
#include "platform/linux/InotifyDirectoryWatcher.h"
#include "platform/linux/LinuxPermissionProvider.h"
#include "platform/linux/LinuxSystemControls.h"
#include "platform/linux/ProcHostStatistics.h"
#include "platform/linux/SettingsLocationProvider.h"
#include "platform/linux/SysfsBacklight.h"
#include "platform/linux/SysfsPowerSources.h"
#include "platform/linux/SysfsThermalSensors.h"
#include "platform/linux/X11ClientWindowTitles.h"
#include "platform/linux/X11DesktopState.h"
#include "platform/linux/X11GlobalHotKeys.h"
#include "platform/linux/X11KeyboardMonitor.h"
#include "platform/linux/X11MediaKeys.h"
#include "platform/linux/X11PointerMonitor.h"
#include "platform/linux/X11ScreenCapture.h"
#include "platform/linux/X11RootWatch.h"
#include "platform/linux/X11Spaces.h"
#include "platform/linux/X11StatusWindowRole.h"
#include "platform/linux/X11SystemTrayWatch.h"
#include "platform/linux/X11WindowEvents.h"
#include "platform/linux/X11WindowActivation.h"
#include "platform/linux/X11WindowKeyboardFocus.h"
#include "platform/linux/X11WindowOcclusion.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryPointerMonitor.h"
#include "recorder/render/RecorderCaptionService.h"
#include "recorder/render/RecorderTextAnalysis.h"
#include "recorder/views/RecordingFileDialogSavePanel.h"
#include "tools/views/FileConversionFileDialogs.h"
#include "platform/DefaultApplications.h"
#include "platform/DockWindowRole.h"
#include "platform/FileReveal.h"
#include "platform/FloatingPanelRole.h"
#include "platform/ModuleKeychain.h"
#include "platform/Pasteboard.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/PermissionFocusSession.h"
#include "platform/ModuleStreamingSpeechRecognizer.h"
#include "platform/memory/MemoryStreamingSpeechRecognizer.h"
#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptVoiceService.h"
#include "platform/SessionState.h"
#include "platform/SystemAppearance.h"
#include "platform/UserDefaults.h"
#include "platform/WindowCompositing.h"
#include "platform/WindowServerWorkspace.h"
#include "platform/Workspace.h"
#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/FreedesktopFileReveal.h"
#include "platform/linux/ProcListeningPorts.h"
#include "platform/linux/XdgDefaultApplications.h"
#include "platform/linux/X11AppWindowAccess.h"
#include "platform/linux/X11DockWindowRole.h"
#include "platform/linux/X11FloatingPanelRole.h"
#include "platform/linux/X11WindowCompositing.h"
#include "platform/linux/X11WindowServer.h"
#include "platform/linux/X11WindowStacking.h"
#include "platform/memory/MemoryAppWindowAccess.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryFloatingPanelRole.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "platform/memory/MemorySpeechRecognizer.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "platform/memory/MemoryWorkspace.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/FeedbackDiagnostics.h"
#include "foundation/ProjectVersion.h"
#include "support/FeedUpdater.h"
#include "support/UpdateBuildSettings.h"
#include "support/UpdateService.h"
#include "widgets/personal/QuickNoteStore.h"
#include "tools/ocr/OCRService.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/kit/UncompositedWindows.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QMessageBox>
#include <QPushButton>
#include <QtGlobal>

namespace pierlane {

namespace {

// The connector to the local agent host (T3 Code) in `host`'s home: its
// HTTP and WebSocket exchanges, each sending a token only to a listener of
// our own user, the pairing through the host's own tool, the credential in
// the host's keychain (which outlives the connector), the thread checks
// against the host's database read afresh, and the system clocks.
std::shared_ptr<T3ReplyConnector> makeAgentHostConnector(const ApplicationRoot::AgentHost& host,
                                                         std::shared_ptr<HttpTransport> http)
{
    auto clock = std::make_shared<BootTokenUsageClock>();
    std::shared_ptr<ListeningPorts> ports = host.ports;
    // The client holds the socket tables by reference; they go with it.
    std::shared_ptr<T3ReplyHTTPClient> client(
        new T3ReplyHTTPClient(*ports, std::move(http), [clock] { return clock->now(); }),
        [ports](T3ReplyHTTPClient* made) { delete made; });
    auto dispatch = std::make_shared<T3ReplyWebSocket>(host.sockets, clock, [ports](const T3ReplyEndpoint& endpoint) {
        return ports->heldByCurrentUser(quint16(endpoint.url().port()));
    });
    T3ReplyCLIPairing::Options pairing;
    pairing.homeFolder = host.home;
    auto routing = std::make_shared<T3ReplyActivityRouting>(
        std::make_shared<T3AgentActivityReader>(host.databases, T3AgentActivityReader::databasePath(host.home)));
    return std::make_shared<T3ReplyConnector>(std::move(client), std::make_shared<T3ReplyCLIPairing>(pairing),
                                              std::make_shared<T3ReplyKeychain>(*host.keychain), std::move(routing),
                                              std::move(dispatch), std::move(clock));
}

// Why the editor listens to a recording's speech, which a caption run must
// be able to say.
const QString captionUsageDescription =
    QStringLiteral("PierLane turns the speech in your recordings into captions on this computer.");

bool quitAnywayAlert(const QString& informative)
{
    QMessageBox alert;
    alert.setIcon(QMessageBox::Warning);
    alert.setText(QStringLiteral("The recording could not be saved"));
    alert.setInformativeText(informative);
    QPushButton* keepOpen = alert.addButton(QStringLiteral("Keep Open"), QMessageBox::RejectRole);
    QPushButton* quitAnyway = alert.addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
    alert.setDefaultButton(keepOpen);
    alert.exec();
    return alert.clickedButton() == quitAnyway;
}

// The update service over the feed checker: alerts and the offer of a newer
// version are windows of their own that do not hold up the event loop.
UpdateService::Environment updateEnvironment(QVariantMap settings, const SignatureVerifier* verifier,
                                             std::shared_ptr<HttpTransport> http)
{
    UpdateService::Environment environment;
    const QByteArray key = QByteArray::fromBase64(settings.value(UpdateService::publicKeyKey).toString().toLatin1());
    environment.info = std::move(settings);
    environment.makeUpdater = [key, verifier, http](UpdaterDelegate& delegate) -> std::unique_ptr<Updater> {
        FeedUpdater::Settings feed;
        feed.transport = http;
        feed.publicKey = key;
        // The feed's items are compared with this build's own version.
        feed.installedVersion = projectVersion();
        feed.verifier = verifier;
        feed.offer = [](const AppcastItem& item, std::function<void(bool)> answer) {
            auto* offer = new QMessageBox(QMessageBox::Information, QStringLiteral("PierLane"),
                                          QStringLiteral("PierLane ") + item.displayVersionString
                                              + QStringLiteral(" is available."));
            offer->setAttribute(Qt::WA_DeleteOnClose);
            QString informative = QStringLiteral("Its download page opens in your browser. PierLane downloads and "
                                                 "installs nothing by itself.");
            if (!item.releaseNotesURL.isEmpty())
                informative += QStringLiteral("\n\nRelease notes: ") + item.releaseNotesURL.toString();
            offer->setInformativeText(informative);
            QPushButton* open = offer->addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
            offer->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
            offer->setDefaultButton(open);
            QObject::connect(offer, &QMessageBox::finished, offer,
                             [offer, open, answer] { answer(offer->clickedButton() == open); });
            offer->open();
        };
        feed.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
        return std::make_unique<FeedUpdater>(delegate, std::move(feed));
    };
    environment.showAlert = [](const QString& message, const QString& informative) {
        auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("PierLane"), message, QMessageBox::Ok);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setInformativeText(informative);
        alert->setWindowModality(Qt::ApplicationModal);
        alert->open();
    };
    return environment;
}

// Opens a backend the environment holds when the delegate makes its
// connections; one the environment no longer holds by then is left alone.
template <typename Backend>
std::function<void()> opening(const std::shared_ptr<Backend>& backend)
{
    return [held = std::weak_ptr<Backend>(backend)] {
        if (const std::shared_ptr<Backend> backend = held.lock())
            backend->open();
    };
}

} // namespace

ApplicationRoot::Backends::Backends() = default;
ApplicationRoot::Backends::~Backends() = default;
ApplicationRoot::Backends::Backends(Backends&&) noexcept = default;
ApplicationRoot::Backends& ApplicationRoot::Backends::operator=(Backends&&) noexcept = default;

void ApplicationRoot::addAgentHost(Backends& backends, AgentHost host)
{
    // Agent activity reads the agents' logs and the host, whose database the
    // reply connector checks threads against as well.
    backends.delegate.agentActivityReader =
        CombinedAgentActivityReader::forHome(host.home, host.environment, host.databases);
    backends.delegate.agentReplyConnector = makeAgentHostConnector(host, backends.delegate.http);
}

void ApplicationRoot::addFocusNotices(AppDelegateEnvironment& environment)
{
    // A notice is a message to the desktop's notification service
    // (org.freedesktop.Notifications) on the session bus, sent by this
    // process when it is due; it needs no registration with the system, so
    // it works the same whichever folder the program runs from. What decides
    // whether the timer may post notices is therefore the session bus: a
    // copy that reaches one schedules them (and, with no service owning the
    // name there, says that notices are off); a copy with no session bus at
    // all leaves them alone and says nothing.
    //
    // Connecting waits for the dock to be on screen: until then a bus address
    // stands for the bus, and the answer is asked again once connected.
    auto notices = std::make_shared<FreedesktopUserNotifications>();
    environment.focusNotificationsInstalled = notices->hasBusAddress();
    environment.focusNotificationsReachBus = [notices = std::weak_ptr(notices)] {
        const std::shared_ptr<FreedesktopUserNotifications> held = notices.lock();
        return held && held->reachesSessionBus();
    };
    environment.connectOnceDockShows.push_back(opening(notices));
    environment.focusNotifications = std::move(notices);
}

AppDelegateEnvironment ApplicationRoot::toolDelegateBackends(UserDefaults& defaults)
{
    AppDelegateEnvironment environment;
    environment.arguments = QCoreApplication::arguments();
    environment.defaults = &defaults;
    // The area selector hands the keyboard back, and our windows are brought
    // back to the user, on the X display only when this session runs on it.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        environment.keyboardFocus = std::make_shared<X11WindowKeyboardFocus>();
        environment.windowActivation = std::make_shared<X11WindowActivation>();
        // The notch steps back beneath our dialogs and tool windows.
        environment.windowStacking = std::make_shared<X11WindowStacking>();
    }
    // The microphone's answer asks the sound server through its module, which
    // the first read loads.
    environment.permissions =
        std::make_shared<LinuxPermissionProvider>(LinuxPermissionProvider::Endpoints{}, ModuleCaptureSources());
    environment.screenCapture = std::make_shared<X11ScreenCapture>();
    return environment;
}

std::unique_ptr<UserDefaults> ApplicationRoot::defaultsFile(const QString& path)
{
    return std::make_unique<SettingsUserDefaults>(path);
}

AppDelegateEnvironment ApplicationRoot::sessionDelegateBackends(UserDefaults& defaults,
                                                                std::shared_ptr<X11EwmhAtoms> atoms)
{
    AppDelegateEnvironment environment = toolDelegateBackends(defaults);
    // The desktop's keys, pointer and state are X11's only when this session
    // runs on the X display; an offscreen one (renderers, tests) has none.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // The keyboard tables and grabs wait for the dock to be on screen.
        auto hotKeys = std::make_shared<DeferredGlobalHotKeys>([] { return std::make_unique<X11GlobalHotKeys>(); });
        environment.connectOnceDockShows.push_back(opening(hotKeys));
        environment.hotKeys = std::move(hotKeys);
        environment.pointerMonitor = std::make_shared<X11PointerMonitor>();
        environment.spaces = std::make_shared<X11Spaces>(QString(), nullptr, atoms);
        auto desktop = std::make_shared<X11DesktopState>(QString(), nullptr, atoms);
        if (desktop->open()) {
            environment.desktop = std::move(desktop);
            environment.windowEvents = std::make_shared<X11WindowEvents>();
        }
        auto monitor = std::make_shared<X11KeyboardMonitor>();
        if (monitor->hasDisplay())
            environment.keyboardMonitor = std::move(monitor);
        // The browser music check reads the browsers' window titles on this
        // session's display; elsewhere it has none to read and cannot decide.
        environment.browserWindowTitles = std::make_shared<X11ClientWindowTitles>();
        // The usage panes read only while no other window covers theirs.
        environment.windowOcclusion = std::make_shared<X11WindowOcclusion>();
    } else {
        environment.hotKeys = std::make_shared<MemoryGlobalHotKeys>();
        environment.pointerMonitor = std::make_shared<MemoryPointerMonitor>();
    }
    environment.loginItem = std::make_shared<AutostartLoginItem>();
    environment.systemDockDomain = std::make_shared<FileSystemDock>();
    // The iCalendar files, read through their module once a calendar is first shown.
    environment.calendarStore = ModuleCalendarStore::forDataFolder();
    environment.locationProvider = std::make_shared<SettingsLocationProvider>(defaults);
    environment.hostStatistics = std::make_shared<ProcHostStatistics>();
    environment.powerSources = std::make_shared<SysfsPowerSources>();
    environment.thermalSensors = std::make_shared<SysfsThermalSensors>();
    // Everything fetched from servers goes through the network module,
    // loaded on the first exchange; so does the network path.
    environment.http = std::make_shared<ModuleHttpTransport>();
    environment.networkPaths = std::make_shared<ModuleNetworkPathMonitor>();
    // One lyrics session for the application, which it outlives.
    environment.lyricsTransport = LyricsNetwork::transport(environment.http, QCoreApplication::instance());
    environment.trayWatch = std::make_shared<X11SystemTrayWatch>();
    environment.statusWindowRole = std::make_shared<X11StatusWindowRole>();
    // Do not disturb is GNOME's setting, read through GIO in this process
    // once its module is loaded by the first reading.
    environment.systemControls = std::make_shared<LinuxSystemControls>(
        LinuxSystemControls::Programs::standard(), LinuxSystemControls::Endpoints{},
        std::make_shared<ModuleDesktopSettings>());
    // The notch's output notices: the sound server's default sink (through
    // its module, loaded when the notices are first switched on), the media
    // keys of this session's X display, the backlight and BlueZ.
    environment.notchHardware.audio = std::make_shared<ModuleAudioDevices>();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        environment.notchHardware.keys = std::make_shared<X11MediaKeys>();
    environment.notchHardware.backlight = std::make_shared<SysfsBacklight>();
    environment.notchHardware.bluetooth = std::make_shared<BluezBluetoothDevices>();
    // The focus timer's end notice and the water reminder's notices go to
    // the desktop's notification daemon, each over a connection of its own.
    addFocusNotices(environment);
    auto reminders = std::make_shared<FreedesktopUserNotifications>();
    environment.connectOnceDockShows.push_back(opening(reminders));
    environment.reminderNotifications = std::move(reminders);
    // Voice memos come from the sound server's default source, through the
    // capture module loaded with the first take.
    environment.voiceMemoCapture = std::make_shared<ModuleAudioCapture>();
    // The utility kit's screen captures grab the X display this session
    // runs on.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        environment.utilityScreenCapture = environment.screenCapture;
    environment.directoryWatchers = InotifyDirectoryWatcher::factory();
    // The media helper is this program in its helper mode.
    environment.mediaHelper = &MediaHelper::sessionExecutablePath;
    environment.quitAnyway = quitAnywayAlert;
    return environment;
}

ApplicationRoot::Backends ApplicationRoot::toolBackends()
{
    Backends backends;
    // The user's preferences for as long as the application runs.
    backends.defaults = std::make_unique<SettingsUserDefaults>();
    backends.delegate = toolDelegateBackends(*backends.defaults);
    addToolBackends(backends);
    return backends;
}

void ApplicationRoot::addToolBackends(Backends& backends)
{
    backends.teleprompter = std::make_unique<TeleprompterModel>(*backends.defaults);
    // libheif, OpenJPEG, giflib and Poppler are mapped by the first
    // conversion or PDF page that needs them.
    backends.imageCodecs = ModuleImageCodec::all();
    backends.pdfPages = std::make_unique<ModulePdfPageRenderer>();
    backends.overlayPrivacy = std::make_unique<OverlayPrivacyController>(*backends.defaults,
                                                                         backends.teleprompter.get());
    // The file manager on the session bus.
    backends.fileReveal = std::make_unique<FreedesktopFileReveal>();
    // Files, web pages and mail addresses open through xdg-open in the
    // user's home, so what they open starts there as well. Off the X display
    // (the offscreen platform) Qt's opener opens nothing, and so it stays.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        backends.urlOpener = std::make_unique<DesktopUrlOpener>();
    // The permission guides' settings programs, read when a guide first
    // asks.
    backends.installedApplications = std::make_shared<const DesktopEntryScan>();
    // The offscreen platform offers an X11 native interface too, but it shows
    // nothing on a display: only a session on xcb has a compositor and a
    // window manager to tell.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        backends.compositing = std::make_unique<X11WindowCompositing>();
        backends.floatingPanelRole = std::make_unique<X11FloatingPanelRole>();
    }
    // Dark or light and the accessibility settings come from the session's
    // settings portal for as long as the application runs.
    backends.appearance = makeSessionAppearance();
    // Nothing hides the system Dock until it is asked to.
    backends.systemDockOperations = std::make_unique<SystemDockRuntime>();
    // libcrypto is mapped by the first file the Local utilities hash.
    backends.digests = std::make_unique<ModuleMessageDigests>();
    // The update check reads the settings the build was made with; libcrypto
    // verifies its feed.
    backends.updateSettings = UpdateBuildSettings::info();
    backends.signatureVerifier = std::make_unique<ModuleSignatureVerifier>();
    // The tools copy to this session's CLIPBOARD (none off the X display).
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        backends.clipboardPasteboard = std::make_unique<X11Pasteboard>();
    // The recorder captures this session's X display, none off it.
    addRecordingBackends(backends, QGuiApplication::platformName() == QLatin1String("xcb")
                                       ? std::optional<QString>(QString())
                                       : std::nullopt);
}

ApplicationRoot::Backends ApplicationRoot::sessionBackends(LaunchPreparation* preparation)
{
    Backends backends;
    // The user's preferences for as long as the application runs.
    backends.defaults = std::make_unique<SettingsUserDefaults>();
    // The root connections to the display read its EWMH atoms once.
    const auto atoms = std::make_shared<X11EwmhAtoms>();
    backends.delegate = sessionDelegateBackends(*backends.defaults, atoms);
    addToolBackends(backends);
    // The launch already reads every desktop entry: the guides share it.
    if (preparation && preparation->installedApplications())
        backends.installedApplications = preparation->installedApplications();
    // Token usage searches this user's home folder for the agents' logs.
    backends.delegate.tokenUsageDiscovery = TokenUsageService::homeDiscovery();
    // The dock's role, which reads the window's own connection and so does
    // nothing off the X display.
    backends.dockWindowRole = std::make_unique<X11DockWindowRole>();
    // The GitHub token lives in the session's keyring; a new item trusts this
    // executable only. The keyring's module is loaded and the keyring first
    // asked on the connector's worker, so the start never waits on either.
    backends.keychain = std::make_unique<ModuleKeychain>();
    backends.delegate.gitHubKeychainAccess = [] { return KeychainItemAccess::trusted(QStringLiteral("PierLane GitHub")); };
    // Agent activity reads the same agents' logs and this user's agent host;
    // replies to the host's threads are paired from the composer and kept in
    // the same keyring, which outlives the delegate, the store and with them
    // the connector. libsqlite3 is loaded by the first read of a database
    // that is there, Qt WebSockets with the first reply sent.
    AgentHost agentHost;
    agentHost.home = QDir::homePath();
    agentHost.environment = TokenUsageDiscovery::processEnvironment();
    agentHost.databases = std::make_shared<ModuleReadOnlyDatabases>();
    agentHost.sockets = std::make_shared<ModuleWebSocketClients>();
    agentHost.ports = std::make_shared<ProcListeningPorts>();
    agentHost.keychain = backends.keychain.get();
    addAgentHost(backends, std::move(agentHost));
    // The login session as logind, the screen saver and the display's power
    // level give it, for the clipboard history and the workspace.
    backends.loginSession = makeLoginSessionState();
    // The offscreen platform offers an X11 native interface too, but it shows
    // nothing on a display: only a session on xcb has a compositor, a window
    // manager and other applications' windows to tell.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        backends.windowAccess = std::make_shared<X11AppWindowAccess>(QString(), QString(), atoms);
        auto server = std::make_unique<X11WindowServer>(QString(), nullptr, atoms);
        if (server->open()) {
            WindowServerWorkspace::Environment environment = WindowServerWorkspace::systemEnvironment(
                preparation ? preparation->installedApplications() : nullptr);
            environment.session = backends.loginSession.get();
            auto workspace = std::make_unique<WindowServerWorkspace>(server.get(), std::move(environment));
            // The window server goes with the workspace that reads it.
            server.release()->setParent(workspace.get());
            backends.workspace = std::move(workspace);
        }
    }
    // The notch's output notices follow the session's Reduce Motion.
    backends.delegate.notchHardware.reduceMotion = [appearance = backends.appearance.get()] {
        return appearance->reduceMotion();
    };
    // Read from the association files when a new dock is first made, unless
    // the launch has begun answering them.
    if (preparation)
        backends.defaultApplications = preparation->takeDefaultApplications();
    if (!backends.defaultApplications)
        backends.defaultApplications = std::make_unique<XdgDefaultApplications>();

    // The clipboard history watches this session's CLIPBOARD (none off the X
    // display), keeps its list in the data folder and pauses with the login
    // session and presentation mode.
    ClipboardManagerServiceEnvironment clipboard;
    clipboard.defaults = backends.defaults.get();
    if (const std::optional<QString> folder = ClipboardManagerCache::standardDirectory())
        clipboard.cache = std::make_shared<ClipboardManagerCache>(*folder);
    clipboard.pasteboard = backends.clipboardPasteboard.get();
    clipboard.watchInChild = clipboard.pasteboard && clipboard.pasteboard->announcesChanges();
    OverlayPrivacyController* privacy = backends.overlayPrivacy.get();
    clipboard.presentationMode = [privacy] { return privacy->presentationMode(); };
    clipboard.sessionGuard = [session = backends.loginSession.get(),
                              privacy](ClipboardManagerSessionGuard::Changed changed) {
        return std::make_unique<ClipboardManagerSessionGuard>(
            *session, ClipboardManagerSessionGuard::PresentationMode::of(*privacy), std::move(changed));
    };
    backends.clipboard = std::make_unique<ClipboardManagerService>(std::move(clipboard));
    return backends;
}

void ApplicationRoot::addRecordingBackends(Backends& backends, const std::optional<QString>& display,
                                           const QStringList& moduleFolders)
{
    // The sound server's streams come through the voice-capture module, the
    // MP4 files and the camera through the media module: each module is
    // loaded by the first take that needs it. The microphones are the sound
    // server's sources through its own module, the cameras the V4L2 nodes.
    if (display) {
        backends.screenFrames = std::make_unique<X11ScreenFrameStreams>(*display);
        // One connection per take: a reader kept for the whole process would
        // pile up the presses nobody reads between takes.
        backends.makePointerSampler = [name = *display]() -> std::unique_ptr<PointerSampler> {
            return std::make_unique<X11PointerSampler>(name);
        };
    }
    backends.soundInput = std::make_unique<ModuleSoundInput>(moduleFolders);
    backends.mediaEncoder = std::make_unique<ModuleMediaFileEncoder>(moduleFolders);
    backends.camera = std::make_unique<ModuleCameraCapture>(moduleFolders);
    // PocketSphinx and its models are mapped when captions are first made.
    backends.speechRecognizer = std::make_unique<ModuleSpeechRecognizer>(moduleFolders);
    // Voice following's streaming recogniser is in the same module.
    backends.streamingRecognizer = std::make_unique<ModuleStreamingSpeechRecognizer>(moduleFolders);
    // Tesseract and its data are mapped by the first text scan.
    backends.textRecognizer = std::make_unique<ModuleTextRecognizer>(moduleFolders);
    // qpdf and Poppler are mapped by the first PDF the workbench reads.
    backends.pdfEngine = std::make_unique<ModulePdfDocumentEngine>(moduleFolders);
    backends.presentationOffice = PresentationPDFService::installedProgram();
    backends.pdfRenderer = std::make_unique<ModulePdfPageRenderer>(moduleFolders);
    backends.captureDevices = std::make_unique<LinuxCaptureDevices>(
        [sources = ModuleCaptureSources(moduleFolders)](const QString& server, std::chrono::milliseconds deadline) {
            return sources.sources(server, deadline);
        });
    backends.recordingSavePanel = std::make_unique<RecordingFileDialogSavePanel>();
    backends.conversionPanels = std::make_unique<FileConversionFileDialogs>();
    backends.documentExportPanels = std::make_unique<FileConversionFileDialogs>();
    // The editor reads and plays through the media module, its sound
    // through the sound server's module; each is loaded on first use.
    backends.mediaReader = std::make_unique<ModuleMediaAssetReader>(moduleFolders);
    backends.audioTimeStretch = std::make_unique<ModuleMediaAudioTimeStretch>(moduleFolders);
    backends.audioOutput = std::make_unique<ModuleAudioOutput>(moduleFolders);
}

ApplicationRoot::ApplicationRoot(Backends backends)
    : m_notifications(std::make_unique<AppNotifications>())
    , m_feedbackLog(std::make_unique<FeedbackLogBuffer>())
    , m_feedbackDiagnostics(std::make_unique<FeedbackDiagnostics>(*m_feedbackLog))
    , m_loginSession(std::move(backends.loginSession))
    , m_workspace(backends.workspace ? std::move(backends.workspace) : std::make_unique<MemoryWorkspace>())
    , m_fileReveal(backends.fileReveal ? std::move(backends.fileReveal) : std::make_unique<MemoryFileReveal>())
    , m_urlOpener(std::move(backends.urlOpener))
    , m_compositing(backends.compositing ? std::move(backends.compositing)
                                         : std::make_unique<MemoryWindowCompositing>())
    , m_dockWindowRole(backends.dockWindowRole ? std::move(backends.dockWindowRole)
                                               : std::make_unique<AbsentDockWindowRole>())
    , m_floatingPanelRole(backends.floatingPanelRole ? std::move(backends.floatingPanelRole)
                                                     : std::make_unique<MemoryFloatingPanelRole>())
    , m_windowAccess(backends.windowAccess ? std::move(backends.windowAccess)
                                           : std::make_shared<MemoryAppWindowAccess>())
    , m_keychain(std::move(backends.keychain))
    , m_defaults(backends.defaults ? std::move(backends.defaults) : std::make_unique<MemoryUserDefaults>())
    , m_teleprompter(backends.teleprompter ? std::move(backends.teleprompter)
                                           : std::make_unique<TeleprompterModel>(*m_defaults))
    , m_overlayPrivacy(std::move(backends.overlayPrivacy))
    , m_permissionHandoff(std::make_unique<PermissionSettingsHandoff>())
    , m_appearance(backends.appearance ? std::move(backends.appearance) : std::make_unique<MemorySystemAppearance>())
    , m_defaultApplications(std::move(backends.defaultApplications))
    , m_clipboardPasteboard(std::move(backends.clipboardPasteboard))
    , m_clipboard(backends.clipboard ? std::move(backends.clipboard) : std::make_unique<ClipboardManagerService>())
    , m_thumbnailDecoder(std::make_unique<ClipboardManagerThumbnailDecoder>())
    , m_agentAvatars(std::make_unique<AgentBotAvatarCache>())
    , m_signatureVerifier(std::move(backends.signatureVerifier))
    , m_updates(std::make_unique<UpdateService>(
          updateEnvironment(std::move(backends.updateSettings), m_signatureVerifier.get(), backends.delegate.http)))
    , m_screenFrames(std::move(backends.screenFrames))
    , m_soundInput(std::move(backends.soundInput))
    , m_mediaEncoder(std::move(backends.mediaEncoder))
    , m_camera(std::move(backends.camera))
    , m_captureDevices(std::move(backends.captureDevices))
    , m_imageCodecList(std::move(backends.imageCodecs))
    , m_pdfPages(backends.pdfPages ? std::move(backends.pdfPages) : std::make_unique<MemoryPdfPageRenderer>())
    , m_textRecognizer(std::move(backends.textRecognizer))
    , m_digests(backends.digests ? std::move(backends.digests) : std::make_unique<QtMessageDigests>())
    , m_makePointerSampler(std::move(backends.makePointerSampler))
    , m_speechRecognizer(backends.speechRecognizer
              ? std::move(backends.speechRecognizer)
              : std::make_unique<MemorySpeechRecognizer>(MemorySpeechRecognizer::Script{{}, false, {}, false}))
    , m_streamingRecognizer(backends.streamingRecognizer ? std::move(backends.streamingRecognizer)
                                                         : std::make_unique<MemoryStreamingSpeechRecognizer>())
    , m_pdfEngine(backends.pdfEngine ? std::move(backends.pdfEngine) : std::make_unique<MemoryPdfDocumentEngine>())
    , m_pdfRenderer(backends.pdfRenderer ? std::move(backends.pdfRenderer) : std::make_unique<MemoryPdfPageRenderer>())
    , m_recordingSavePanel(std::move(backends.recordingSavePanel))
    , m_conversionPanels(std::move(backends.conversionPanels))
    , m_documentExportPanels(std::move(backends.documentExportPanels))
    , m_mediaReader(std::move(backends.mediaReader))
    , m_audioTimeStretch(std::move(backends.audioTimeStretch))
    , m_audioOutput(std::move(backends.audioOutput))
    , m_environment(std::move(backends.delegate))
{
    QList<const ImageCodec*> codecs;
    for (const std::unique_ptr<ImageCodec>& codec : m_imageCodecList)
        codecs.append(codec.get());
    m_imageCodecs = std::make_unique<ImageCodecs>(codecs);
    m_conversion = std::make_unique<FileConversionService>(*m_imageCodecs, *m_pdfPages);
    m_presentationWord = std::make_unique<PresentationWordService>();
    m_fileThumbnails = std::make_unique<NotchFileThumbnailDecoder>(
        NotchFileThumbnailDecoder::Settings{m_pdfPages.get(), &FileShelfPolicy::valid});
    Q_ASSERT(backends.systemDockOperations);
    m_systemDock = std::make_unique<SystemDockManager>(std::move(backends.systemDockOperations));
    m_motionTrace = std::make_unique<DockMotionTrace>(m_feedbackLog.get(), m_environment.arguments);
    m_environment.motionTrace = m_motionTrace.get();
    m_environment.notifications = m_notifications.get();
    m_environment.defaults = m_defaults.get();
    m_environment.appearance = m_appearance.get();
    m_environment.pasteboard = m_clipboardPasteboard.get();
    m_environment.systemDock = m_systemDock.get();
    m_environment.defaultApplications = m_defaultApplications.get();
    m_environment.workspace = m_workspace.get();
    m_environment.loginSession = m_loginSession.get();
    m_environment.fileReveal = m_fileReveal.get();
    m_environment.compositing = m_compositing.get();
    m_uncompositedWindows = std::make_unique<UncompositedWindows>(*m_compositing);
    m_environment.dockWindowRole = m_dockWindowRole.get();
    m_environment.floatingPanelRole = m_floatingPanelRole.get();
    m_environment.windowAccess = m_windowAccess;
    m_environment.keychain = m_keychain.get();
    if (!m_overlayPrivacy)
        m_overlayPrivacy = std::make_unique<OverlayPrivacyController>(*m_defaults, m_teleprompter.get());
    m_environment.overlayPrivacy = m_overlayPrivacy.get();
    m_environment.permissionHandoff = m_permissionHandoff.get();
    m_permissionHandoff->installPrograms(settingsPrograms(std::move(backends.installedApplications)));
    m_environment.clipboard = m_clipboard.get();
    m_environment.thumbnailDecoder = m_thumbnailDecoder.get();
    m_environment.agentAvatars = m_agentAvatars.get();
    m_environment.updates = m_updates.get();
    m_environment.feedbackDiagnostics = m_feedbackDiagnostics.get();
    m_notchPreferences = std::make_unique<NotchPreferences>(m_defaults.get());
    m_environment.notchPreferences = m_notchPreferences.get();
    m_quickNotes = std::make_unique<QuickNoteStore>(m_defaults.get(), QuickNoteStore::defaultKey, true);
    m_environment.quickNotes = m_quickNotes.get();
    m_environment.teleprompter = m_teleprompter.get();
    // Voice following over the shipped model manifest, the sound server's
    // microphone and the streaming recogniser; selecting or removing a model
    // pauses the script reader.
    m_modelSecurity = std::make_shared<const ScriptModelSecurity>(ScriptModelSecurity::shippedManifest(),
                                                                  ScriptModelSecurity::shippedModelHost);
    ScriptModelDownload::Settings modelDownload = ScriptModelDownload::standardSettings();
    modelDownload.transport = m_environment.http;
    m_voiceModels =
        std::make_unique<ScriptModelStore>(*m_defaults, m_modelSecurity, std::move(modelDownload));
    m_voiceModels->setReaderPause([reader = m_teleprompter.get()] { reader->pause(); });
    {
        ScriptVoiceService::Backends voice;
        voice.soundInput = m_soundInput.get();
        voice.recognizer = m_streamingRecognizer.get();
        voice.permissions = m_environment.permissions.get();
        voice.security = m_modelSecurity;
        voice.permissionFocus = [notifications = m_notifications.get(), handoff = m_permissionHandoff.get()] {
            return std::shared_ptr<void>(std::make_shared<PermissionFocusSession>(
                *handoff, *notifications, PermissionFocusSession::focusWindow()));
        };
        m_voice = std::make_unique<ScriptVoiceService>(voice);
        m_environment.makeVoiceSource = [voice]() -> std::unique_ptr<ScriptVoiceProviding> {
            return std::make_unique<ScriptVoiceService>(voice);
        };
    }
    m_environment.voiceModels = m_voiceModels.get();
    m_environment.voice = m_voice.get();
    // The script reader listens through the voice source, with the selected tier.
    m_teleprompter->setVoice(m_voice.get(), m_voiceModels.get());
    m_environment.screenFrames = m_screenFrames.get();
    m_environment.soundInput = m_soundInput.get();
    m_environment.mediaEncoder = m_mediaEncoder.get();
    m_environment.camera = m_camera.get();
    m_environment.captureDevices = m_captureDevices.get();
    m_environment.textRecognizer = m_textRecognizer.get();
    // Text recognition's one service: every file and screen read goes
    // through its worker, one after another.
    if (m_textRecognizer)
        m_ocrService = std::make_unique<OCRService>(*m_textRecognizer, *m_imageCodecs);
    m_environment.ocrService = m_ocrService.get();
    m_environment.pdfEngine = m_pdfEngine.get();
    m_environment.pdfRenderer = m_pdfRenderer.get();
    m_environment.digests = m_digests.get();
    {
        PresentationPDFService::Environment presentations;
        presentations.program = backends.presentationOffice;
        presentations.pdfEngine = m_pdfEngine.get();
        presentations.notifications = m_notifications.get();
        m_presentationPDF = std::make_unique<PresentationPDFService>(std::move(presentations));
    }
    m_environment.presentationPDF = m_presentationPDF.get();
    m_environment.makePointerSampler = m_makePointerSampler;
    m_environment.recordingSavePanel = m_recordingSavePanel.get();
    m_environment.conversionService = m_conversion.get();
    m_environment.imageCodecs = m_imageCodecs.get();
    m_environment.conversionPanels = m_conversionPanels.get();
    m_environment.presentationWord = m_presentationWord.get();
    m_environment.documentExportPanels = m_documentExportPanels.get();
    m_environment.fileThumbnails = m_fileThumbnails.get();
    if (m_mediaReader) {
        m_captionService = std::make_unique<RecorderCaptionService>(
            *m_mediaReader, *m_speechRecognizer, captionUsageDescription, QDir::tempPath());
        if (m_textRecognizer)
            m_textAnalysis =
                std::make_unique<RecorderTextAnalysis>(readerTextFrames(*m_mediaReader), *m_textRecognizer);
    }
    m_environment.mediaReader = m_mediaReader.get();
    m_environment.audioTimeStretch = m_audioTimeStretch.get();
    m_environment.audioOutput = m_audioOutput.get();
    m_environment.captionService = m_captionService.get();
    m_environment.textAnalysis = m_textAnalysis.get();
}

ApplicationRoot::~ApplicationRoot()
{
    m_delegate.reset();
    // The voice source goes before the reader that may still be paused.
    if (m_teleprompter)
        m_teleprompter->setVoice(nullptr, nullptr);
    m_voice.reset();
}

SettingsPrograms ApplicationRoot::settingsPrograms(std::shared_ptr<const DesktopEntryScan> installed)
{
    SettingsPrograms programs;
    // An entry counts when it is there and its TryExec program, if it
    // names one, can be found.
    const auto entry = [installed](const QString& id) -> std::optional<DesktopEntry> {
        if (!installed)
            return std::nullopt;
        std::optional<DesktopEntry> found = installed->index().entryForId(id);
        if (found && !found->tryExec.isEmpty() && QStandardPaths::findExecutable(found->tryExec).isEmpty()
            && !QFileInfo(found->tryExec).isExecutable())
            return std::nullopt;
        return found;
    };
    programs.installed = [entry](const QString& id) { return entry(id).has_value(); };
    programs.open = [this, entry](const SettingsTarget& target) {
        switch (target.kind) {
        case SettingsTarget::Kind::desktopEntry: {
            const std::optional<DesktopEntry> found = entry(target.value);
            if (!found)
                return false;
            // The launch is under way; a program that fails to start leaves
            // the trip to time out.
            m_workspace->openApplication(found->filePath, WorkspaceOpenConfiguration{},
                                         [](const std::optional<QString>&) {});
            return true;
        }
        case SettingsTarget::Kind::folder:
            // The folder the calendars go in may not be there yet.
            return QDir().mkpath(target.value) && QDesktopServices::openUrl(QUrl::fromLocalFile(target.value));
        case SettingsTarget::Kind::settingsRow:
            if (!m_delegate || !m_delegate->store().showSettings)
                return false;
            m_delegate->store().showSettings(SettingsPage::permissions);
            return true;
        }
        return false;
    };
    if (const std::optional<QString> data = DataFolder::applicationSupport())
        programs.calendarFolder = *data + QStringLiteral("/Calendars");
    return programs;
}

AppDelegate& ApplicationRoot::buildDelegate(QObject* parent)
{
    Q_ASSERT(!m_delegate);
    m_delegate = std::make_unique<AppDelegate>(m_environment, parent);
    return *m_delegate;
}

void ApplicationRoot::destroyDelegate()
{
    m_delegate.reset();
}

} // namespace pierlane
