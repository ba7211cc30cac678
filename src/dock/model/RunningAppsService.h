#pragma once

#include "platform/AppActionApplication.h"
#include "dock/model/AppLaunchFeedback.h"
#include "dock/model/AppOpenRequests.h"
#include "dock/model/RunningDockApp.h"
#include "dock/model/DockConfiguration.h"
#include "platform/Workspace.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class DefaultAppUsageTracker;
class UserDefaults;

// How a quit request ends an application.
enum class AppQuitMode { normal, force };

// Knows which regular applications run and which were used recently, and
// carries out the dock's application actions: open or bring forward, hide and
// show, quit, forget a recent one. While an application launches it holds a
// launch token for it (its icon bounces); a failed open publishes its text.
class RunningAppsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(pierlane::RunningAppsSnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(QString launchError READ launchErrorText NOTIFY launchErrorChanged)

public:
    using ActionApps = std::function<QList<std::shared_ptr<AppActionApplication>>()>;
    using Clock = std::function<double()>;
    using OpenApplication = std::function<void(const QString& path, const WorkspaceOpenConfiguration& configuration,
                                               Workspace::OpenCompletion completion)>;

    // What the service reads and acts through. Without a workspace no
    // application runs and none can be opened; the uptime and the
    // double-click interval left empty are the system's, and the user
    // defaults left empty are the service's own in memory.
    struct Environment {
        Workspace* workspace = nullptr;
        ActionApps actionApps;
        Clock uptime;
        Clock clickInterval;
        OpenApplication openApplication;
        UserDefaults* defaults = nullptr;
        // Whether a file or folder exists at a history entry's path.
        std::function<bool(const QString&)> pathExists;
        // PierLane's own process id.
        qint64 ownPID = 0;
    };

    explicit RunningAppsService(DefaultAppUsageTracker* defaultAppUsage = nullptr, QObject* parent = nullptr);
    RunningAppsService(Environment environment, DefaultAppUsageTracker* defaultAppUsage, QObject* parent = nullptr);
    ~RunningAppsService() override;

    DefaultAppUsageTracker* defaultAppUsage() const { return m_defaultAppUsage; }

    const RunningAppsSnapshot& snapshot() const { return m_snapshot; }
    const QHash<QString, QUuid>& launchTokens() const { return m_launchTokens; }
    const std::optional<QString>& launchError() const { return m_launchError; }
    QString launchErrorText() const { return m_launchError.value_or(QString()); }
    const QStringList& history() const { return m_history; }
    // Publishes a picture of the applications; the service's own refreshes
    // replace it. Lets a store that only backs previews show a fixed list.
    void setSnapshot(const RunningAppsSnapshot& snapshot);

    void start();
    void stop();
    bool isStarted() const { return !m_subscriptions.isEmpty(); }

    // The applications the rail shows after the pinned ones.
    QList<RunningDockApp> rightApps(const DockConfiguration& configuration) const;
    // Unpinned running apps, topped up with recent apps to at most three.
    static QList<RunningDockApp> composeRight(const QList<RunningDockApp>& running,
                                              const QList<RunningDockApp>& recent,
                                              const QList<AppShortcut>& shortcuts, int pinnedLimit,
                                              bool showRecent);

    // The running instances of the application at `path`.
    QList<std::shared_ptr<AppActionApplication>> applications(const QString& path) const;
    // Brings the application forward or launches it.
    void open(const QString& path);
    std::optional<QUuid> launchToken(const QString& path) const;
    void beginLaunch(const QString& path);
    // Returns at once; the requests go out in a later turn of the event loop
    // and `completion` tells whether every one was delivered.
    void quit(const QString& path, AppQuitMode mode, std::function<void(bool)> completion);
    void setHidden(const QString& path, bool hidden);
    void removeRecent(const QString& path);

signals:
    void snapshotChanged();
    void launchTokensChanged();
    void launchErrorChanged();

private:
    UserDefaults& defaults() const;
    QList<RunningDockApp> countedApplications() const;
    void refresh();
    void reconcile();
    void finishLaunch(const QString& path);
    void recordActivation(const QString& path);
    void writeHistory();
    void setLaunchError(const std::optional<QString>& error);
    void onLaunch(const WorkspaceApplicationPointer& application);
    void onActivate(const WorkspaceApplicationPointer& application);
    void onTerminate(const WorkspaceApplicationPointer& application);

    struct LaunchWatch;

    Environment m_environment;
    // The workspace may go first when the application object ends.
    QPointer<Workspace> m_workspace;
    DefaultAppUsageTracker* m_defaultAppUsage = nullptr;
    RunningAppsSnapshot m_snapshot;
    QHash<QString, QUuid> m_launchTokens;
    AppLaunchFeedback m_launchFeedback;
    QStringList m_history;
    QList<QMetaObject::Connection> m_subscriptions;
    QTimer* m_reconciliation = nullptr; // the delayed refreshes of the last reconcile
    int m_reconcileStep = 0;
    QHash<QString, std::shared_ptr<LaunchWatch>> m_launchTasks;
    QSet<qint32> m_terminatedPIDs;
    AppOpenRequests m_openRequests;
    std::optional<QString> m_launchError;
};

} // namespace pierlane
