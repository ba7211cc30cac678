#pragma once

// Screen access on X11. The X server asks no one: access is there exactly when
// a display answers. Every capture opens its own short connection, so the
// backend may be used from any thread; the access check, which the
// permission guide repeats every few seconds, keeps one connection while the
// display answers.

#include "platform/ScreenCapture.h"

#include <QString>

#include <memory>
#include <mutex>

namespace pierlane {

class X11ShortConnection;

class X11ScreenCapture : public ScreenCapture {
public:
    // `displayName` like ":0"; empty means $DISPLAY.
    explicit X11ScreenCapture(const QString& displayName = {});
    ~X11ScreenCapture() override;

    // True when the display accepts a connection and has a screen.
    bool preflight() override;
    // A 1x1 xcb_get_image at 0,0 of the root window.
    bool grabRootPixel(ScreenCaptureError* error = nullptr) override;
    // Walks the root window's children front to back, each with two levels
    // of descendants (a window manager's frame holds the client), and keeps
    // the viewable windows whose marker property has the marker value; the
    // owner is _NET_WM_PID.
    QList<ScreenWindow> dockPanelWindows(ScreenCaptureError* error = nullptr) override;
    // xcb_get_image of the whole window; 24- and 32-bit depths at 32 bits
    // per pixel, the layouts X servers use for true colour.
    QImage grabWindow(quint32 window, ScreenCaptureError* error = nullptr) override;
    // grabWindow of the default screen's root window.
    QImage grabScreen(ScreenCaptureError* error = nullptr) override;

    // xcb_get_image of that part of the root window alone, so a capture of
    // one monitor reads no other.
    QImage grabScreenArea(const QRect& area, ScreenCaptureError* error = nullptr) override;
    // The root window's children in stacking order: the top-level window of
    // each one asked for, less the viewable windows above it.
    QList<QRect> visibleParts(const QList<quint32>& windows, ScreenCaptureError* error = nullptr) override;
    // RandR's active monitors (X11Monitors), in pixels.
    QList<ScreenMonitor> monitors(ScreenCaptureError* error = nullptr) override;

private:
    // `area` of the default screen's root window (all of it when null).
    QImage grabRootArea(const QRect& area, ScreenCaptureError* error);
    // `area` of `window`, or the whole window when `area` is null.
    QImage grabWindowArea(quint32 window, const QRect& area, ScreenCaptureError* error);

    QString m_displayName;
    std::mutex m_checkLock;
    std::unique_ptr<X11ShortConnection> m_check;
};

} // namespace pierlane
