#pragma once

// Access to the screen for captures. Implementations are safe to call from
// any thread: the permission checks run their blocking probes off the main
// thread.

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace pierlane {

// Why a capture could not be made, as a domain and a code.
struct ScreenCaptureError {
    // The capture service's own errors; `userDeclinedCode` there means the
    // user declined the permission.
    static inline const QString streamErrorDomain = QStringLiteral("SCStreamErrorDomain");
    static constexpr int userDeclinedCode = -3801;

    // Failures of our own backends.
    static inline const QString platformDomain = QStringLiteral("PierLane.ScreenCapture");
    static constexpr int noDisplayCode = 1;   // no display to connect to
    static constexpr int grabFailedCode = 2;  // the display refused the grab
    static constexpr int targetGoneCode = 3;  // the display or window to record is gone
    // Windows were to be left out of a recording where the display cannot.
    static constexpr int excludeUnavailableCode = 4;

    QString domain;
    int code = 0;

    bool isUserDeclined() const { return domain == streamErrorDomain && code == userDeclinedCode; }
    // One sentence for the user.
    QString description() const;
    friend bool operator==(const ScreenCaptureError&, const ScreenCaptureError&) = default;
};

// A window on screen as a capture sees it.
struct ScreenWindow {
    quint32 id = 0;
    qint64 pid = 0;  // the owning process; 0 when the window does not say
    QRect frame;     // in device pixels, screen coordinates

    friend bool operator==(const ScreenWindow&, const ScreenWindow&) = default;
};

// One monitor of the screen as the capture backend knows it.
struct ScreenMonitor {
    // Stable while the monitor is present (on X11 RandR's monitor name atom;
    // 0 for a screen without monitors).
    quint32 id = 0;
    QRect frame; // in device pixels, screen coordinates

    friend bool operator==(const ScreenMonitor&, const ScreenMonitor&) = default;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    // The quick question: could this process capture the screen at all?
    // Answers without grabbing anything.
    virtual bool preflight() = 0;

    // The real test: grabs one pixel of the screen (the top-left pixel of the
    // root window) and discards it. False, with the reason in `error` when
    // given, if the grab could not be made.
    virtual bool grabRootPixel(ScreenCaptureError* error = nullptr) = 0;

    // The windows on screen (mapped and viewable) that carry the dock panel
    // marker (DockWindowRole::panelMarkerName), front-most first. Empty, with
    // the reason in `error` when given, if the screen could not be read.
    virtual QList<ScreenWindow> dockPanelWindows(ScreenCaptureError* error = nullptr) = 0;
    // The pixels of one window at its own size. A null image, with the
    // reason in `error` when given, if the grab could not be made.
    virtual QImage grabWindow(quint32 window, ScreenCaptureError* error = nullptr) = 0;
    // The whole screen (the root window) as one still image. A null image,
    // with the reason in `error` when given, if the grab could not be made;
    // a backend without a screen grab refuses.
    virtual QImage grabScreen(ScreenCaptureError* error = nullptr)
    {
        if (error)
            *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
        return {};
    }
    // The part `area` (device pixels, screen coordinates) of the screen as
    // one still image; refused like grabScreen when it cannot be made or
    // `area` leaves the screen.
    virtual QImage grabScreenArea(const QRect& area, ScreenCaptureError* error = nullptr)
    {
        const QImage screen = grabScreen(error);
        if (screen.isNull())
            return {};
        if (area.isEmpty() || !screen.rect().contains(area)) {
            if (error)
                *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
            return {};
        }
        return screen.copy(area);
    }
    // Where the given windows show on the screen now, in device pixels,
    // screen coordinates: each one's top-level window (a window manager's
    // frame around it included) wherever no window stacked above it covers
    // it. A window that is not shown, or gone, shows nowhere. Empty, with the
    // reason in `error` when given, when the screen cannot be read; a backend
    // that cannot tell answers empty.
    virtual QList<QRect> visibleParts(const QList<quint32>& windows, ScreenCaptureError* error = nullptr)
    {
        Q_UNUSED(windows);
        Q_UNUSED(error);
        return {};
    }
    // The monitors of the screen in the system's order; empty, with the
    // reason in `error` when given, when the screen cannot be read.
    virtual QList<ScreenMonitor> monitors(ScreenCaptureError* error = nullptr)
    {
        if (error)
            *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode};
        return {};
    }
};

} // namespace pierlane
