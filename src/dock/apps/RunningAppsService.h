#pragma once

#include "dock/apps/RunningDockApp.h"
#include "dock/model/DockConfiguration.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace pierlane {

class DefaultAppUsageTracker;

// Tracks the running and recently used applications for the app rail and
// opens or brings forward an application by its desktop entry.
class RunningAppsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(RunningAppsSnapshot snapshot READ snapshot NOTIFY snapshotChanged)

public:
    explicit RunningAppsService(DefaultAppUsageTracker* defaultAppUsage = nullptr, QObject* parent = nullptr);

    DefaultAppUsageTracker* defaultAppUsage() const { return m_defaultAppUsage; }

    const RunningAppsSnapshot& snapshot() const { return m_snapshot; }
    // Publishes a new picture of the running and recent applications.
    void setSnapshot(const RunningAppsSnapshot& snapshot);

    void start();
    void stop();
    bool isStarted() const { return m_started; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }

    // Brings the application forward or launches it.
    void open(const QString& path);
    const QStringList& openedPaths() const { return m_openedPaths; } // standardized paths, in order

    // The applications the rail shows after the pinned ones.
    QList<RunningDockApp> rightApps(const DockConfiguration& configuration) const;
    // Unpinned running apps, topped up with recent apps to at most three.
    static QList<RunningDockApp> composeRight(const QList<RunningDockApp>& running,
                                              const QList<RunningDockApp>& recent,
                                              const QList<AppShortcut>& shortcuts, int pinnedLimit,
                                              bool showRecent);

signals:
    void snapshotChanged();

private:
    DefaultAppUsageTracker* m_defaultAppUsage = nullptr;
    RunningAppsSnapshot m_snapshot;
    QStringList m_openedPaths;
    bool m_started = false;
    int m_startCount = 0;
    int m_stopCount = 0;
};

} // namespace pierlane
