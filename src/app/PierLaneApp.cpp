#include "app/PierLaneApp.h"

#include "widgets/kit/ApplicationAccessibility.h"

#include "app/AppDelegate.h"
#include "app/ApplicationRoot.h"
#include "clipboard/ClipboardManagerCaptureHelper.h"
#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerService.h"
#include "platform/AppNotifications.h"
#include "platform/SessionState.h"
#include "widgets/OverlayPrivacyController.h"
#include "clipboard/preview/ClipboardManagerPreviewLauncher.h"
#include "devtools/fixtures/ClipboardManagerPreviewFixture.h"
#include "platform/linux/X11Pasteboard.h"
#include "app/CurrentDockRender.h"
#include "app/DeveloperModeSettings.h"
#include "app/GlassProbeMode.h"
#include "app/LaunchPreparation.h"
#include "app/ConnectGitHubCliMode.h"
#include "app/LiveDiagnostics.h"
#include "app/NativeToolRenderMode.h"
#include "app/NativeToolsPreviewMode.h"
#include "app/StressProbeModes.h"
#include "clipboard/ClipboardManagerLinkPreview.h"
#include "dock/model/SystemMetricsService.h"
#include "music/MediaHelper.h"
#include "music/NowPlayingService.h"
#include "platform/linux/HeapArenas.h"
#include "platform/linux/ProcHostStatistics.h"
#include "platform/linux/SysfsPowerSources.h"
#include "platform/TerminationSignals.h"

#include "platform/SessionBusAddress.h"
#include "platform/SystemAppearance.h"
#include "platform/SystemDockRecovery.h"
#include "dock/view/DockCapture.h"
#include "dock/model/DockStore.h"
#include "foundation/OneOffThreads.h"
#include "foundation/ProjectVersion.h"
#include "permissions/PermissionDiagnostics.h"
#include "platform/ModuleCaptureSources.h"
#include "platform/ModuleHttpTransport.h"
#include "platform/UserDefaults.h"
#include "platform/linux/LinuxPermissionProvider.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "platform/linux/X11Monitors.h"
#include "platform/linux/X11WindowCompositing.h"
#include "platform/linux/X11ScreenCapture.h"
#include "platform/linux/DbusMediaPlayerBus.h"
#include "support/FeedbackAttachment.h"
#include "support/FeedbackDelivery.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <QGuiApplication>
#include <QIcon>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSessionManager>
#include <QTimer>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

namespace pierlane {

namespace {

enum class Check { valueFlag, clipboardHelper, watchdog, presence };

struct Row {
    LaunchMode mode;
    const char* flag;
    Check check;
};

// First match wins, so the order here is the order of precedence.
constexpr Row dispatchTable[] = {
    {LaunchMode::renderScriptReader, "--render-script-reader", Check::valueFlag},
    {LaunchMode::clipboardHelper, nullptr, Check::clipboardHelper},
    {LaunchMode::stressDock, "--stress-dock", Check::valueFlag},
    {LaunchMode::stressSettings, "--stress-settings", Check::valueFlag},
    {LaunchMode::stressNotch, "--stress-notch", Check::valueFlag},
    {LaunchMode::previewNativeTools, "--preview-native-tools", Check::valueFlag},
    {LaunchMode::renderNativeTools, "--render-native-tools", Check::valueFlag},
    {LaunchMode::dockWatchdog, "--dock-watchdog", Check::watchdog},
    {LaunchMode::renderCurrentDock, "--render-current-dock", Check::valueFlag},
    {LaunchMode::connectGitHubCli, "--connect-github-cli", Check::presence},
    {LaunchMode::captureDock, "--capture-dock", Check::valueFlag},
    {LaunchMode::glassDiagnostics, "--glass-diagnostics", Check::presence},
    {LaunchMode::glassProbe, "--glass-probe", Check::presence},
    {LaunchMode::diagnostics, "--diagnostics", Check::presence},
    {LaunchMode::permissionDiagnostics, "--permission-diagnostics", Check::presence},
    {LaunchMode::exportWidgets, "--export-widgets", Check::valueFlag},
    {LaunchMode::mediaHelper, "--media-helper", Check::presence},
};

QUrl fileLocation(const QString& path)
{
    // absoluteFilePath keeps "." and ".." as written: the path stays unchanged.
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
}

// The helper children take over only in these exact shapes; anything else
// falls through to the later checks.
bool clipboardHelperRequested(const QStringList& arguments)
{
    if (arguments.size() > 1 && arguments[1] == ClipboardManagerPreviewLauncher::flag)
        return true;
    // The snapshot child ends here in every shape, printing nothing when its
    // arguments are wrong: the interface must never start in a capture child.
    if (arguments.size() > 1 && arguments[1] == ClipboardManagerCaptureHelper::snapshotFlag)
        return true;
    if (arguments.size() > 1 && arguments[1] == ClipboardManagerCaptureHelper::watchFlag)
        return true;
    return arguments.size() == 3 && arguments[1] == QLatin1String("--clipboard-manager-resolve");
}

// An optional sign followed by digits, nothing else, within 32 bits.
std::optional<qint32> parseProcessId(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]+$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<LaunchRequest> match(const Row& row, const QStringList& arguments)
{
    if (row.check == Check::clipboardHelper) {
        if (!clipboardHelperRequested(arguments))
            return std::nullopt;
        return LaunchRequest{row.mode, {}, {}, 0};
    }
    // Only the first occurrence of a flag is looked at.
    const qsizetype at = arguments.indexOf(QLatin1String(row.flag));
    if (at < 0)
        return std::nullopt;
    switch (row.check) {
    case Check::presence:
        return LaunchRequest{row.mode, {}, {}, 0};
    case Check::valueFlag:
        if (at + 1 >= arguments.size())
            return std::nullopt;
        return LaunchRequest{row.mode, fileLocation(arguments[at + 1]), {}, 0};
    case Check::watchdog: {
        if (at + 3 >= arguments.size())
            return std::nullopt;
        const std::optional<qint32> pid = parseProcessId(arguments[at + 3]);
        if (!pid)
            return std::nullopt;
        return LaunchRequest{row.mode, fileLocation(arguments[at + 1]), arguments[at + 2], *pid};
    }
    case Check::clipboardHelper:
        break;
    }
    return std::nullopt;
}

QString modeName(LaunchMode mode)
{
    for (const Row& row : dispatchTable) {
        if (row.mode == mode && row.flag)
            return QString::fromLatin1(row.flag);
    }
    return QStringLiteral("clipboard helper");
}

// The running executable as the kernel knows it.
std::optional<QByteArray> runningExecutablePath()
{
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (length <= 0 || length >= path.size())
        return std::nullopt;
    path.truncate(length);
    return path;
}

// The permission report reads this session: the display, the sound server,
// the data folder and the user's defaults (read here: this mode builds no
// application root).
PermissionDiagnostics::Sources sessionDiagnosticsSources()
{
    PermissionDiagnostics::Sources sources;
    sources.executablePath = runningExecutablePath;
    // The desktop-file ID the autostart entry also uses.
    sources.bundleID = QStringLiteral("pierlane.desktop");
    sources.version = projectVersion();
    // Builds carry no build number here.
    sources.build = QString();
    sources.permissions =
        std::make_shared<LinuxPermissionProvider>(LinuxPermissionProvider::Endpoints{}, ModuleCaptureSources());
    sources.screenCapture = std::make_shared<X11ScreenCapture>();
    sources.displayCount = [] { return X11Monitors::count(); };
    sources.preferences = [] {
        SettingsUserDefaults defaults;
        return DockBehaviorPreferences(defaults);
    };
    sources.write = PermissionDiagnostics::writeStandardOutput;
    sources.complain = PermissionDiagnostics::writeStandardError;
    return sources;
}

// The application delegate is not built yet: the ordinary start creates the
// store, lets the event loop turn once and quits. The store saves only after a
// change, so a quiet start and quit leaves the configuration as it was.
int normalLaunch(int argc, char* argv[])
{
    // The session bus, and once the application object exists the font
    // database, get ready beside the main thread while it builds the shell.
    // It also settles the environment first, before its threads read it.
    LaunchPreparation preparation;
    QApplication app(argc, argv);
    // The shared pool serves one-off jobs (the launch's readings, the work of
    // one event): the threads the launch starts end within seconds of it,
    // before the dock rests, not half a minute into its rest.
    expireOneOffThreadsSoon(*QThreadPool::globalInstance());
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    // The Updates page and the feedback report name the running version.
    QApplication::setApplicationVersion(projectVersion());
    // Outside a desktop that names its icon theme, Qt offers only hicolor,
    // which lacks the generic file and folder icons the dock shows.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // Before a screen reader first asks: our popovers are in its tree too.
    ApplicationAccessibility::install();

    // The session's backends and process-wide services, for as long as the
    // application runs.
    ApplicationRoot::Backends backends = ApplicationRoot::sessionBackends(&preparation);
    // A composition whose process was killed leaves its attachment folder in
    // the temporary folder: the launch clears those older than any
    // attachment lives, beside the main thread. It lists the whole temporary
    // folder, which the first frame does without: on a machine of two cores
    // it would take a core from the dock's start.
    backends.delegate.connectOnceDockShows.push_back([] {
        QThreadPool::globalInstance()->start([] {
            const FeedbackDelivery::Options delivery;
            const auto lifetime =
                std::chrono::duration_cast<std::chrono::seconds>(delivery.openedAfter + delivery.expiry);
            FeedbackAttachment::sweepAbandoned(QDir::tempPath(), lifetime + std::chrono::minutes(1));
        });
    });
    ApplicationRoot root(std::move(backends));

    // One delegate for the life of the event loop; the root destroys it
    // before the services it follows.
    AppDelegate& delegate = root.buildDelegate();
    // Every way to quit goes through the delegate's ordered quit: signals,
    // the end of the desktop session, and anything that leaves the loop
    // directly still gets the ordered shutdown.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::requested, &delegate,
                     [&delegate](int) { delegate.applicationShouldTerminate(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &delegate,
                     [&delegate](QSessionManager&) { delegate.applicationShouldTerminate(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    return app.exec();
}

// The live figures' health check: no window and no store, only the two
// services it reports on, over the system's own sources.
int liveDiagnostics(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("PierLane"));
    // The check's own notification centre: nothing else listens in this mode.
    AppNotifications notifications;
    SystemMetricsService metrics(notifications, std::make_shared<ProcHostStatistics>(),
                                 std::make_shared<SysfsPowerSources>());
    // The helper is this program in its helper mode, as for the running app;
    // without it the report could only say that the helper is unavailable.
    NowPlayingService nowPlaying(&MediaHelper::executablePath, &NowPlayingProcessStream::launch);
    nowPlaying.setArtworkFetch(ArtworkLoader::fetchOver(std::make_shared<ModuleHttpTransport>()));
    LiveDiagnostics::Run how;
    how.write = PermissionDiagnostics::writeStandardOutput;
    how.complain = PermissionDiagnostics::writeStandardError;
    return LiveDiagnostics::run(metrics, nowPlaying, how);
}

// The clipboard snapshot child: reads the X11 clipboard once, prints the
// snapshot (or nothing) and ends with status 0 whatever happened.
int clipboardSnapshotChild(int argc, char* argv[], const QStringList& arguments)
{
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<X11Pasteboard> pasteboard;
    const QByteArray output = ClipboardManagerCaptureHelper::snapshotMode(
        arguments,
        [] {
            // The child builds no application root: it reads the switch from
            // the user's defaults itself.
            const SettingsUserDefaults defaults;
            return defaults.boolValue(QStringLiteral("clipboardManager.enabled")).value_or(false);
        },
        [&](qint64 expectedCount) -> Pasteboard* {
            // Without a display Qt would end the process with a message.
            if (!X11Pasteboard::displayReachable())
                return nullptr;
            // The clipboard is the X11 one, whatever platform the parent drew on.
            qputenv("QT_QPA_PLATFORM", "xcb");
            app = std::make_unique<QGuiApplication>(argc, argv);
            pasteboard = std::make_unique<X11Pasteboard>(expectedCount);
            return pasteboard.get();
        });
    // One piece, no framing; a short write is continued.
    qsizetype written = 0;
    while (written < output.size()) {
        const ssize_t step = ::write(STDOUT_FILENO, output.constData() + written, size_t(output.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            break;
        written += step;
    }
    return 0;
}

// Writes all of `bytes` to standard output; false once the parent's end is gone.
bool writeWhole(const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}

// The watching snapshot child: follows the CLIPBOARD and prints a frame for
// each copy the moment it is announced, until the parent ends it or goes.
int clipboardWatchChild(int argc, char* argv[], const QStringList& arguments)
{
    if (arguments.size() != 2 || !X11Pasteboard::displayReachable())
        return 0;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    // What the connection announces on its way up is the content of now,
    // not a copy: it is taken in before the pasteboard is followed.
    QCoreApplication::processEvents();
    X11Pasteboard pasteboard;
    pasteboard.changeCount();
    // One read at a time; the changes announced during a read are looked at
    // once it is done (a copy already replaced by then was never readable).
    bool lookPending = false;
    const auto look = [&] {
        lookPending = false;
        // No look at the user's switch here: the parent runs this child only
        // while the history is on and ends it the moment it is switched off,
        // before the defaults file need say so.
        const QByteArray frame = ClipboardManagerCaptureHelper::watchFrame(pasteboard);
        if (!frame.isEmpty() && !writeWhole(frame))
            QCoreApplication::quit();
        // Whether the child has caught up is told, so that a parent can wait
        // for it.
        if (!lookPending && !writeWhole(ClipboardManagerCaptureHelper::idleFrame()))
            QCoreApplication::quit();
    };
    QObject::connect(&pasteboard, &Pasteboard::changed, &app, [&] {
        if (lookPending)
            return;
        lookPending = true;
        QMetaObject::invokeMethod(&app, look, Qt::QueuedConnection);
    });
    // A parent that went without ending the child leaves it to init.
    const pid_t parent = ::getppid();
    QTimer orphaned;
    orphaned.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&orphaned, &QTimer::timeout, &app, [parent] {
        if (::getppid() != parent)
            QCoreApplication::quit();
    });
    orphaned.start(2000);
    // What is on the pasteboard now goes first: the parent keeps it when a
    // copy came after it started this child, and otherwise takes it as seen.
    const QByteArray initial = ClipboardManagerCaptureHelper::watchFrame(pasteboard);
    if (!writeWhole(initial) || !writeWhole(ClipboardManagerCaptureHelper::readyFrame()))
        return 0;
    return app.exec();
}

} // namespace

LaunchRequest PierLaneApp::dispatch(const QStringList& arguments)
{
    for (const Row& row : dispatchTable) {
        if (std::optional<LaunchRequest> request = match(row, arguments))
            return *request;
    }
    return LaunchRequest{};
}

int PierLaneApp::run(int argc, char* argv[])
{
    // Before any thread, in every mode: the threads share the allocator's
    // second heap instead of each keeping one of its own.
    HeapArenas::bound();
    // Before any thread and any use of D-Bus, in every mode: a session
    // without a bus gets none, rather than one started from a running process.
    SessionBusAddress::keepFromAutolaunching();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    const LaunchRequest request = dispatch(arguments);
    // The harness's fixtures may change settings: they run on folders of
    // their own, never on the user's, from before any store opens until the
    // mode returns.
    std::optional<DeveloperModeSettings> developerSettings;
    if (DeveloperModeSettings::keepsApart(request.mode)) {
        developerSettings.emplace();
        if (!developerSettings->isReady()) {
            const QByteArray sentence =
                QStringLiteral("PierLane: the %1 mode could not make its private settings folders; nothing was run.\n")
                    .arg(modeName(request.mode))
                    .toLocal8Bit();
            std::fputs(sentence.constData(), stderr);
            return 1;
        }
    }
    if (request.mode == LaunchMode::clipboardHelper && arguments.value(1) == ClipboardManagerCaptureHelper::snapshotFlag)
        return clipboardSnapshotChild(argc, argv, arguments);
    if (request.mode == LaunchMode::clipboardHelper && arguments.value(1) == ClipboardManagerCaptureHelper::watchFlag)
        return clipboardWatchChild(argc, argv, arguments);
    // The clipboard preview windows over a synthetic history, in a run of their own.
    ClipboardManagerPreviewLauncher clipboardPreview;
    if (request.mode == LaunchMode::clipboardHelper
        && clipboardPreview.runIfRequested(arguments, makeSessionAppearance, ClipboardManagerPreviewFixture::items))
        return clipboardPreview.status();
    if (request.mode == LaunchMode::normalLaunch)
        return normalLaunch(argc, argv);
    // The watchdog needs no application object: it only waits and restores.
    if (request.mode == LaunchMode::dockWatchdog)
        return SystemDockRecovery::watchdog(request.location.toLocalFile(), request.token, request.pid);
    if (request.mode == LaunchMode::captureDock) {
        // The dock runs on this session's X display: the capture reads it.
        X11ScreenCapture screen;
        return DockCapture::run(request.location, screen);
    }
    if (request.mode == LaunchMode::renderCurrentDock) {
        // Draws offscreen: the application object only sets up the windowing
        // system; no window is shown and its event loop never runs.
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("PierLane"));
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return CurrentDockRender::run(request.location.toLocalFile());
    }
    if (request.mode == LaunchMode::diagnostics)
        return liveDiagnostics(argc, argv);
    // The link preview's resolver child: prints the public addresses of one
    // host and ends.
    if (request.mode == LaunchMode::clipboardHelper && arguments.size() == 3
        && arguments[1] == QLatin1String(ClipboardManagerPreviewFetcher::resolveArgument))
        return ClipboardManagerPreviewFetcher::runResolverMode(arguments[2]);
    // The media helper: this program following the session bus's players.
    if (request.mode == LaunchMode::mediaHelper)
        return MediaHelper::runMode(argc, argv,
                                    [] { return std::unique_ptr<MediaPlayerBus>(DbusMediaPlayerBus::session()); });
    if (request.mode == LaunchMode::connectGitHubCli)
        return connectGitHubCliMode(argc, argv);
    // Before any application object: the report starts no user interface.
    if (request.mode == LaunchMode::permissionDiagnostics)
        return PermissionDiagnostics::run(sessionDiagnosticsSources());
    // The stress probes, each until its report is written.
    if (request.mode == LaunchMode::stressDock)
        return stressProbeMode(argc, argv, StressProbeKind::dock, request.location);
    if (request.mode == LaunchMode::stressSettings)
        return stressProbeMode(argc, argv, StressProbeKind::settings, request.location);
    if (request.mode == LaunchMode::stressNotch)
        return stressProbeMode(argc, argv, StressProbeKind::notch, request.location);
    // The tools preview window, until it closes.
    if (request.mode == LaunchMode::previewNativeTools)
        return nativeToolsPreviewMode(argc, argv, request.location);
    // The tool renders, offscreen; the status says whether every picture was written.
    if (request.mode == LaunchMode::renderNativeTools)
        return nativeToolRenderMode(argc, argv, request.location);
    if (request.mode == LaunchMode::renderScriptReader)
        return scriptReaderRenderMode(argc, argv, request.location);
    if (request.mode == LaunchMode::exportWidgets)
        return widgetExportMode(argc, argv, request.location);

    if (request.mode == LaunchMode::glassDiagnostics) {
        // The offscreen platform has no compositor to ask.
        return glassDiagnosticsMode(argc, argv, []() -> std::unique_ptr<WindowCompositing> {
            if (QGuiApplication::platformName() != QLatin1String("xcb"))
                return nullptr;
            return std::make_unique<X11WindowCompositing>();
        });
    }
    if (request.mode == LaunchMode::glassProbe)
        return glassProbeMode(argc, argv);

    // A mode whose routine is not here must never look like a success.
    const QByteArray sentence = QStringLiteral("PierLane: the %1 mode is not available in this build yet.\n")
                                    .arg(modeName(request.mode))
                                    .toLocal8Bit();
    std::fputs(sentence.constData(), stderr);
    return 2;
}

} // namespace pierlane
