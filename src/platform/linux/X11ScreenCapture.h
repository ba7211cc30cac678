#pragma once

// Screen access on X11. The X server asks no one: access is there exactly when
// a display answers. Every call opens its own short connection, so the
// backend may be used from any thread.

#include "platform/ScreenCapture.h"

#include <QString>

namespace pierlane {

class X11ScreenCapture : public ScreenCapture {
public:
    // `displayName` like ":0"; empty means $DISPLAY.
    explicit X11ScreenCapture(const QString& displayName = {});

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
    QImage grabScreen(ScreenCaptureError* error = nullptr) override;

private:
    QString m_displayName;
};

} // namespace pierlane
