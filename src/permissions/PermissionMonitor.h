#pragma once

#include "permissions/PermissionSnapshot.h"

#include <QObject>

namespace pierlane {

// Keeps the live picture of the privacy permissions the application uses.
class PermissionMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(PermissionSnapshot snapshot READ snapshot NOTIFY snapshotChanged)

public:
    explicit PermissionMonitor(bool preview = false, QObject* parent = nullptr);

    bool isPreview() const { return m_preview; }
    const PermissionSnapshot& snapshot() const { return m_snapshot; }
    void setSnapshot(const PermissionSnapshot& snapshot);

    // Begins tracking; does nothing in a preview or when already started.
    void start();
    // Stops tracking; results of earlier checks are dropped.
    void stop();

    bool isStarted() const { return m_started; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }

signals:
    void snapshotChanged();

private:
    bool m_preview = false;
    PermissionSnapshot m_snapshot;
    bool m_started = false;
    int m_generation = 0;
    int m_startCount = 0;
    int m_stopCount = 0;
};

} // namespace pierlane
