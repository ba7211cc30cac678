#include "dock/model/RunningAppsService.h"

#include "dock/model/AppActionPolicy.h"
#include "dock/model/RunningAppsOrdering.h"
#include "foundation/MonotonicClock.h"
#include "foundation/StandardizedPath.h"
#include "platform/Processes.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QStyleHints>

#include <array>

namespace pierlane {

namespace {

const QString historyKey = QStringLiteral("recentDockApplications");

// The delays after the immediate refresh of a reconcile: refreshes at about
// 0, 150, 600 and 1,500 ms, so late window-manager updates are caught.
constexpr std::array<int, 3> reconcileDelaysMs{150, 450, 900};

constexpr int launchPollMs = 250;
constexpr int launchAttempts = 60;
// A launch shows feedback for at least this many polls (about 1.5 s).
constexpr int launchMinimumAttempt = 5;
constexpr qsizetype launchTokenLimit = 64;

double platformClickInterval()
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return application->styleHints()->mouseDoubleClickInterval() / 1000.0;
    return 0.4;
}

std::optional<QString> bundlePath(const AppActionApplication& application)
{
    const std::optional<QUrl> url = application.bundleURL();
    if (!url || !url->isLocalFile())
        return std::nullopt;
    return url->toLocalFile();
}

} // namespace

struct RunningAppsService::LaunchWatch {
    QTimer timer;
    int attempt = 0;
};

RunningAppsService::RunningAppsService(DefaultAppUsageTracker* defaultAppUsage, QObject* parent)
    : RunningAppsService(Environment{}, defaultAppUsage, parent)
{
}

RunningAppsService::RunningAppsService(Environment environment, DefaultAppUsageTracker* defaultAppUsage,
                                       QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_defaultAppUsage(defaultAppUsage)
{
    if (!m_environment.defaults)
        m_environment.defaults = new MemoryUserDefaults(this);
    QPointer<Workspace> workspace = m_environment.workspace;
    m_workspace = workspace;
    if (!m_environment.actionApps) {
        m_environment.actionApps = [workspace] {
            QList<std::shared_ptr<AppActionApplication>> result;
            if (workspace) {
                for (const WorkspaceApplicationPointer& application : workspace->runningApplications())
                    result.append(application);
            }
            return result;
        };
    }
    if (!m_environment.uptime)
        m_environment.uptime = monotonicSeconds;
    if (!m_environment.clickInterval)
        m_environment.clickInterval = platformClickInterval;
    if (!m_environment.openApplication) {
        m_environment.openApplication = [workspace](const QString& path, const WorkspaceOpenConfiguration& configuration,
                                                    Workspace::OpenCompletion completion) {
            if (!workspace) {
                completion(QStringLiteral("The application could not be opened."));
                return;
            }
            workspace->openApplication(path, configuration, std::move(completion));
        };
    }
    if (!m_environment.pathExists)
        m_environment.pathExists = RunningAppsOrdering::fileExists;
    if (m_environment.ownPID <= 0)
        m_environment.ownPID = Processes::currentId();

    m_reconciliation = new QTimer(this);
    m_reconciliation->setSingleShot(true);
    m_reconciliation->setTimerType(Qt::PreciseTimer);
    connect(m_reconciliation, &QTimer::timeout, this, [this] {
        refresh();
        if (++m_reconcileStep < int(reconcileDelaysMs.size()))
            m_reconciliation->start(reconcileDelaysMs[m_reconcileStep]);
    });
}

RunningAppsService::~RunningAppsService()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
}

UserDefaults& RunningAppsService::defaults() const
{
    return *m_environment.defaults;
}

// MARK: Lifecycle

void RunningAppsService::start()
{
    if (isStarted())
        return;
    m_history = defaults().stringListValue(historyKey).value_or(QStringList());

    Workspace* workspace = m_workspace;
    if (!workspace)
        return;
    auto track = [this](QMetaObject::Connection connection) { m_subscriptions.append(connection); };
    // The launch notices act as they come, so that the bounce starts with the
    // launch; the rest are handled in the next turn of the event loop, after
    // the window manager's own updates that came with them.
    track(connect(workspace, &Workspace::willLaunchApplication, this,
                  [this](const WorkspaceApplicationPointer& application) { onLaunch(application); }));
    track(connect(workspace, &Workspace::didLaunchApplication, this,
                  [this](const WorkspaceApplicationPointer& application) {
                      onLaunch(application);
                      QMetaObject::invokeMethod(this, [this] { reconcile(); }, Qt::QueuedConnection);
                  }));
    track(connect(
        workspace, &Workspace::didActivateApplication, this,
        [this](const WorkspaceApplicationPointer& application) {
            if (!application)
                return;
            onActivate(application);
            reconcile();
        },
        Qt::QueuedConnection));
    track(connect(
        workspace, &Workspace::didTerminateApplication, this,
        [this](const WorkspaceApplicationPointer& application) {
            onTerminate(application);
            reconcile();
        },
        Qt::QueuedConnection));
    auto reconcileOnly = [this](const WorkspaceApplicationPointer& application) {
        if (application)
            reconcile();
    };
    track(connect(workspace, &Workspace::didHideApplication, this, reconcileOnly, Qt::QueuedConnection));
    track(connect(workspace, &Workspace::didUnhideApplication, this, reconcileOnly, Qt::QueuedConnection));
    track(connect(workspace, &Workspace::didWake, this, [this] { reconcile(); }, Qt::QueuedConnection));
    refresh();
}

void RunningAppsService::stop()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
    m_reconciliation->stop();
    m_launchTasks.clear();
    if (!m_launchTokens.isEmpty()) {
        m_launchTokens.clear();
        emit launchTokensChanged();
    }
    m_openRequests = AppOpenRequests{};
}

// MARK: Lists

QList<RunningDockApp> RunningAppsService::countedApplications() const
{
    QList<RunningDockApp> counted;
    Workspace* workspace = m_workspace;
    if (!workspace)
        return counted;
    const WorkspaceApplicationPointer front = workspace->frontmostApplication();
    const std::optional<qint32> frontPID =
        front ? std::optional<qint32>(front->processIdentifier()) : std::nullopt;
    for (const WorkspaceApplicationPointer& application : workspace->runningApplications()) {
        if (!application->isRegular() || application->processIdentifier() == m_environment.ownPID
            || application->isTerminated() || m_terminatedPIDs.contains(application->processIdentifier()))
            continue;
        const std::optional<QString> path = bundlePath(*application);
        if (!path)
            continue;
        QString name = application->localizedName();
        if (name.isEmpty())
            name = RunningAppsOrdering::recentName(*path);
        counted.append(RunningDockApp{application->processIdentifier(), name, *path,
                                      frontPID == application->processIdentifier(), true});
    }
    return counted;
}

void RunningAppsService::setSnapshot(const RunningAppsSnapshot& snapshot)
{
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    emit snapshotChanged();
}

void RunningAppsService::refresh()
{
    const RunningAppsSnapshot next =
        RunningAppsOrdering::refreshed(m_snapshot, countedApplications(), m_history, m_environment.pathExists);
    setSnapshot(next);
}

void RunningAppsService::reconcile()
{
    m_reconciliation->stop();
    refresh();
    m_reconcileStep = 0;
    m_reconciliation->start(reconcileDelaysMs[0]);
}

QList<RunningDockApp> RunningAppsService::rightApps(const DockConfiguration& configuration) const
{
    return RunningAppsOrdering::rightApps(m_snapshot, configuration);
}

QList<RunningDockApp> RunningAppsService::composeRight(const QList<RunningDockApp>& running,
                                                       const QList<RunningDockApp>& recent,
                                                       const QList<AppShortcut>& shortcuts, int pinnedLimit,
                                                       bool showRecent)
{
    return RunningAppsOrdering::composeRight(running, recent, shortcuts, pinnedLimit, showRecent);
}

QList<std::shared_ptr<AppActionApplication>> RunningAppsService::applications(const QString& path) const
{
    const QString key = standardizedPath(path);
    QList<std::shared_ptr<AppActionApplication>> result;
    for (const std::shared_ptr<AppActionApplication>& application : m_environment.actionApps()) {
        if (!application || application->isTerminated())
            continue;
        const std::optional<QString> bundle = bundlePath(*application);
        if (bundle && standardizedPath(*bundle) == key)
            result.append(application);
    }
    return result;
}

// MARK: History

void RunningAppsService::recordActivation(const QString& path)
{
    m_history = RunningAppsOrdering::recordActivation(m_history, path);
    writeHistory();
}

void RunningAppsService::removeRecent(const QString& path)
{
    m_history = RunningAppsOrdering::removingRecent(m_history, path);
    writeHistory();
    refresh();
}

void RunningAppsService::writeHistory()
{
    defaults().setStringList(historyKey, m_history);
}

// MARK: Notices

void RunningAppsService::onLaunch(const WorkspaceApplicationPointer& application)
{
    if (!application || !application->isRegular())
        return;
    const std::optional<QString> path = bundlePath(*application);
    if (!path)
        return;
    beginLaunch(*path);
    m_terminatedPIDs.remove(application->processIdentifier());
}

void RunningAppsService::onActivate(const WorkspaceApplicationPointer& application)
{
    if (!application->isRegular() || application->processIdentifier() == m_environment.ownPID)
        return;
    if (const std::optional<QString> path = bundlePath(*application))
        recordActivation(*path);
}

void RunningAppsService::onTerminate(const WorkspaceApplicationPointer& application)
{
    if (!application)
        return;
    const qint32 pid = application->processIdentifier();
    const qsizetype before = m_snapshot.apps.size();
    m_snapshot.apps.removeIf([pid](const RunningDockApp& app) { return app.id == pid; });
    if (m_snapshot.apps.size() != before)
        emit snapshotChanged();
    m_terminatedPIDs.insert(pid);
    if (const std::optional<QString> path = bundlePath(*application))
        finishLaunch(*path);
}

// MARK: Open and launch feedback

void RunningAppsService::setLaunchError(const std::optional<QString>& error)
{
    if (error == m_launchError)
        return;
    m_launchError = error;
    emit launchErrorChanged();
}

void RunningAppsService::open(const QString& path)
{
    const QString key = standardizedPath(path);
    const std::optional<QUuid> token =
        m_openRequests.begin(key, m_environment.uptime(), m_environment.clickInterval());
    if (!token)
        return;
    if (applications(key).isEmpty())
        beginLaunch(path);
    setLaunchError(std::nullopt);
    WorkspaceOpenConfiguration configuration;
    configuration.activates = true;
    configuration.createsNewApplicationInstance = false;
    configuration.allowsRunningApplicationSubstitution = false;
    QPointer<RunningAppsService> self = this;
    m_environment.openApplication(key, configuration, [self, key, token](const std::optional<QString>& error) {
        // The workspace may answer from any thread; the answer is handled on
        // the main thread, and not at all once the service is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, token, error] {
                if (!self)
                    return;
                if (!self->m_openRequests.finish(key, *token, error.has_value()))
                    return;
                if (error) {
                    self->setLaunchError(*error);
                    self->finishLaunch(key);
                }
                self->reconcile();
            },
            Qt::QueuedConnection);
    });
}

std::optional<QUuid> RunningAppsService::launchToken(const QString& path) const
{
    const auto found = m_launchTokens.constFind(standardizedPath(path));
    if (found == m_launchTokens.constEnd())
        return std::nullopt;
    return *found;
}

void RunningAppsService::beginLaunch(const QString& path)
{
    if (!m_launchFeedback.begin(path, m_environment.uptime()))
        return;
    const QString key = standardizedPath(path);
    if (m_launchTokens.size() > launchTokenLimit)
        m_launchTokens.clear();
    m_launchTokens.insert(key, QUuid::createUuid());
    emit launchTokensChanged();

    auto watch = std::make_shared<LaunchWatch>();
    m_launchTasks.insert(key, watch); // replaces (and so stops) an older watch
    watch->timer.setInterval(launchPollMs);
    connect(&watch->timer, &QTimer::timeout, this, [this, key, raw = watch.get()] {
        const int attempt = raw->attempt++;
        bool finished = attempt + 1 >= launchAttempts;
        if (!finished && attempt >= launchMinimumAttempt) {
            const QList<WorkspaceApplicationPointer> applications =
                m_workspace ? m_workspace->runningApplications() : QList<WorkspaceApplicationPointer>();
            for (const WorkspaceApplicationPointer& application : applications) {
                const std::optional<QString> bundle = bundlePath(*application);
                if (!bundle || application->isTerminated() || standardizedPath(*bundle) != key)
                    continue;
                finished = application->isFinishedLaunching();
                break;
            }
        }
        if (!finished)
            return;
        finishLaunch(key);
        reconcile();
    });
    watch->timer.start();
}

void RunningAppsService::finishLaunch(const QString& path)
{
    const QString key = standardizedPath(path);
    // Deferred: finishLaunch may run inside the watch's own timer signal.
    if (std::shared_ptr<LaunchWatch> watch = m_launchTasks.take(key)) {
        watch->timer.stop();
        QMetaObject::invokeMethod(this, [watch] {}, Qt::QueuedConnection);
    }
    if (m_launchTokens.remove(key) > 0)
        emit launchTokensChanged();
    m_launchFeedback.lastLaunch.remove(key);
}

// MARK: Hide and quit

void RunningAppsService::quit(const QString& path, AppQuitMode mode, std::function<void(bool)> completion)
{
    QPointer<RunningAppsService> self = this;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, path, mode, completion = std::move(completion)] {
            if (!self) {
                if (completion)
                    completion(false);
                return;
            }
            QList<std::shared_ptr<AppActionApplication>> instances;
            for (const std::shared_ptr<AppActionApplication>& application : self->applications(path)) {
                if (AppActionPolicy::canQuit(application->bundleIdentifier(), application->processIdentifier(),
                                             qint32(self->m_environment.ownPID)))
                    instances.append(application);
            }
            bool delivered = true;
            for (const std::shared_ptr<AppActionApplication>& application : instances)
                delivered = (mode == AppQuitMode::normal ? application->terminate() : application->forceTerminate())
                    && delivered;
            const bool success = !instances.isEmpty() && delivered;
            self->reconcile();
            if (completion)
                completion(success);
        },
        Qt::QueuedConnection);
}

void RunningAppsService::setHidden(const QString& path, bool hidden)
{
    for (const std::shared_ptr<AppActionApplication>& application : applications(path)) {
        if (hidden)
            application->hide();
        else
            application->unhide();
    }
    if (!hidden)
        open(path);
    reconcile();
}

} // namespace pierlane
