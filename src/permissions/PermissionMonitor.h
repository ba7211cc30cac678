#pragma once

#include "permissions/PermissionSnapshot.h"

#include <QObject>

#include <memory>

namespace pierlane {

class ScreenCapturePermission;

// Keeps the live picture of the privacy permissions the application uses.
class PermissionMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(PermissionSnapshot snapshot READ snapshot NOTIFY snapshotChanged)

public:
    // Without a screen-capture checker the monitor makes its own (with the
    // display probes) when it first starts.
    explicit PermissionMonitor(bool preview = false, std::shared_ptr<ScreenCapturePermission> screenCapture = nullptr,
                               QObject* parent = nullptr);
    ~PermissionMonitor() override;

    bool isPreview() const { return m_preview; }
    const PermissionSnapshot& snapshot() const { return m_snapshot; }
    void setSnapshot(const PermissionSnapshot& snapshot);

    // Begins tracking and refreshes the picture; does nothing in a preview
    // or when already started.
    void start();
    // Refreshes the picture: the screen-capture checker re-reads its quick
    // answer, unless a check of it is still running. Nothing in a preview.
    void refresh();
    // Stops tracking; results of earlier checks are dropped and the
    // screen-capture checker stops.
    void stop();

    ScreenCapturePermission* screenCapture() const { return m_screenCapture.get(); }

    bool isStarted() const { return m_started; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }

signals:
    void snapshotChanged();

private:
    void attachScreenCapture();

    bool m_preview = false;
    std::shared_ptr<ScreenCapturePermission> m_screenCapture;
    bool m_screenCaptureAttached = false;
    PermissionSnapshot m_snapshot;
    bool m_started = false;
    int m_generation = 0;
    int m_startCount = 0;
    int m_stopCount = 0;
};

} // namespace pierlane
