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

private:
    QString m_displayName;
};

} // namespace pierlane
