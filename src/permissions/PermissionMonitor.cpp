/*
 * Mirrors the screen-capture checker's answer into a snapshot and signals when that snapshot
 * changes. start() leads to refresh(), which attaches the checker on first use; the checker's
 * first answer and its later changes both pass through setSnapshot().
 */
#include "permissions/PermissionMonitor.h"

#include "app/ScreenCapturePermission.h"

namespace pierlane {

PermissionMonitor::PermissionMonitor(bool preview, std::shared_ptr<ScreenCapturePermission> screenCapture,
                                     QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_screenCapture(std::move(screenCapture))
{
}

PermissionMonitor::~PermissionMonitor() = default;

void PermissionMonitor::attachScreenCapture()
{
    // stop() leaves the connection in place, so connecting again after a restart would handle each
    // change twice.
    if (m_screenCaptureAttached)
        return;
    m_screenCaptureAttached = true;
    if (!m_screenCapture)
        m_screenCapture = std::make_shared<ScreenCapturePermission>();
    connect(m_screenCapture.get(), &ScreenCapturePermission::allowedChanged, this, [this](bool allowed) {
        // Copies the snapshot as it is when the signal arrives, so the other fields keep their
        // latest values.
        PermissionSnapshot next = m_snapshot;
        next.screenRecording = allowed;
        setSnapshot(next);
    });
    PermissionSnapshot next = m_snapshot;
    next.screenRecording = m_screenCapture->allowed();
    setSnapshot(next);
}

void PermissionMonitor::setSnapshot(const PermissionSnapshot& snapshot)
{
    // Listeners hear of real changes only; a checker that repeats its answer causes no redraw.
    if (snapshot == m_snapshot)
        return;
    m_snapshot = snapshot;
    emit snapshotChanged();
}

void PermissionMonitor::start()
{
    if (m_preview || m_started)
        return;
    m_started = true;
    ++m_startCount;
    refresh();
}

void PermissionMonitor::refresh()
{
    if (m_preview)
        return;
    attachScreenCapture();
    if (!m_screenCapture->hasCheck())
        m_screenCapture->refresh();
}

void PermissionMonitor::stop()
{
    ++m_generation;
    m_started = false;
    ++m_stopCount;
    if (m_screenCapture)
        m_screenCapture->stop();
}

} // namespace pierlane
