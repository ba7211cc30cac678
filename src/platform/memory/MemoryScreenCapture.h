#pragma once

// Screen access driven by tests: they choose the preflight answer and whether
// the grab succeeds or with which error. Safe from any thread.

#include "platform/ScreenCapture.h"

#include <QHash>
#include <QMutex>

#include <optional>

namespace pierlane {

class MemoryScreenCapture : public ScreenCapture {
public:
    bool preflight() override;
    bool grabRootPixel(ScreenCaptureError* error = nullptr) override;
    QList<ScreenWindow> dockPanelWindows(ScreenCaptureError* error = nullptr) override;
    QImage grabWindow(quint32 window, ScreenCaptureError* error = nullptr) override;
    // The still set with setScreenImage (null until then); the grab error
    // above fails it too.
    QImage grabScreen(ScreenCaptureError* error = nullptr) override;
    void setScreenImage(QImage image);

    void setPreflight(bool allowed);
    // Nothing means the grab succeeds.
    void setGrabError(std::optional<ScreenCaptureError> error);

    // The marked windows the screen shows, and their pixels; a window
    // without pixels set grabs as a null image (nothing to encode). The
    // grab error above also fails the window grab; the listing fails with
    // its own error.
    void setDockPanelWindows(QList<ScreenWindow> windows);
    void setListError(std::optional<ScreenCaptureError> error);
    void setWindowImage(quint32 window, QImage image);

    int preflightCount() const;
    int grabCount() const;

private:
    mutable QMutex m_mutex;
    bool m_preflight = true;
    std::optional<ScreenCaptureError> m_grabError;
    int m_preflightCount = 0;
    int m_grabCount = 0;
    std::optional<ScreenCaptureError> m_listError;
    QList<ScreenWindow> m_windows;
    QHash<quint32, QImage> m_images;
    QImage m_screen;
};

} // namespace pierlane
