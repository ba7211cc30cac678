#pragma once

// A running stream of screen frames for a recording: the displays and
// windows there are to record, and one stream per take that delivers the
// chosen display or window at up to a set rate, with or without the pointer
// and with chosen windows left out. Frames arrive on the stream's own
// thread, stamped on the boot clock (CLOCK_BOOTTIME), so that they line up
// with sound and pointer samples taken elsewhere.

#include "platform/ScreenCapture.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

// A display that can be recorded.
struct ScreenDisplay {
    // Stable while the display server runs.
    quint32 id = 0;
    // In pixels, screen coordinates.
    QRect frame;
    // The name the desktop shows for the display (the monitor's output,
    // such as "HDMI-1"); empty when the display server gives none.
    QString name;

    friend bool operator==(const ScreenDisplay&, const ScreenDisplay&) = default;
};

// A top-level window as a source list sees it.
struct ScreenContentWindow {
    quint32 id = 0;
    // The owning process; 0 when the window does not say.
    qint64 pid = 0;
    // Empty when the window has none.
    QString title;
    // The name of the owning application as the window gives it; empty when
    // it gives none.
    QString applicationName;
    // The window's own area (without the window manager's frame), in
    // pixels, screen coordinates.
    QRect frame;
    // 0 for ordinary application windows; above 0 for docks, panels, the
    // desktop and other windows that are part of the desktop itself.
    int layer = 0;
    // Mapped and not minimised.
    bool onScreen = true;

    friend bool operator==(const ScreenContentWindow&, const ScreenContentWindow&) = default;
};

struct ScreenShareableContent {
    QList<ScreenDisplay> displays;
    // Bottom-most first.
    QList<ScreenContentWindow> windows;

    friend bool operator==(const ScreenShareableContent&, const ScreenShareableContent&) = default;
};

struct ScreenStreamConfiguration {
    enum class Target { display, window };

    Target target = Target::display;
    // A ScreenDisplay's or a ScreenContentWindow's id.
    quint32 id = 0;
    // The frames' size in pixels. The content is scaled to fit inside it
    // with its proportions kept; a source that is at most one pixel larger
    // in a side is cut instead, so that rounding a size to even numbers
    // costs no resampling.
    QSize size;
    int maximumFramesPerSecond = 30;
    // At most this many frames are held by the receiver at once; a frame
    // that finds every one still held is dropped.
    int queueDepth = 3;
    bool showsCursor = true;
    // Windows left out of a display's frames: what lies beneath them is
    // drawn in their place. Needs a backend that can read covered windows
    // (ScreenFrameStreams::canExcludeWindows).
    QList<quint32> excludedWindows;
    // A process whose top-level windows (by their _NET_WM_PID) are left out
    // the same way, those it maps while the stream runs included; 0: none.
    qint64 excludedProcess = 0;

    // Whether a display's frames leave any window out.
    bool excludesWindows() const { return !excludedWindows.isEmpty() || excludedProcess > 0; }

    friend bool operator==(const ScreenStreamConfiguration&, const ScreenStreamConfiguration&) = default;
};

struct ScreenFrame {
    enum class Status {
        complete, // a new picture
        idle,     // nothing changed since the last picture: no image
    };
    // While nothing changes a stream may send idle frames less often than
    // its rate, or none.

    Status status = Status::complete;
    // QImage::Format_RGB32 of the configured size: blue, green, red and a
    // fourth byte in memory order, the fourth byte undefined (the display's
    // pixels go out as the server gives them, unrewritten). Null for an
    // idle frame. Shares one of the stream's `queueDepth` buffers: hold it
    // only as long as it is needed.
    QImage image;
    // When it was taken, on the boot clock.
    qint64 bootTimeNanoseconds = 0;
    // What the frame shows, in screen pixels.
    QRect screenRect;
    // Where that content lies in the frame, in frame pixels.
    QRectF contentRect;
    // Pixels per point of the content.
    double scaleFactor = 1.0;
    // The pointer in screen pixels when the stream shows it.
    std::optional<QPoint> pointer;
};

class ScreenFrameStream {
public:
    using FrameHandler = std::function<void(const ScreenFrame&)>;
    using StopHandler = std::function<void(const ScreenCaptureError&)>;

    virtual ~ScreenFrameStream() = default;

    // Begins delivering frames to `frames`, on the stream's own thread, one
    // at a time. `stopped` is called once, on that thread, when the stream
    // ends by itself (the source went, the display broke off). False, with
    // the reason in `error` when given, if the stream could not start; a
    // stream starts once.
    virtual bool start(FrameHandler frames, StopHandler stopped, ScreenCaptureError* error = nullptr) = 0;
    // Ends the stream and returns once no handler runs any more. Safe
    // without a start and a second time.
    virtual void stop() = 0;
};

class ScreenFrameStreams {
public:
    virtual ~ScreenFrameStreams() = default;

    // The displays and windows there are now. Nothing, with the reason in
    // `error` when given, if the screen could not be read.
    virtual std::optional<ScreenShareableContent> shareableContent(ScreenCaptureError* error = nullptr) = 0;
    // Whether streams can read covered windows and leave windows out.
    virtual bool canExcludeWindows() = 0;
    // A stream for `configuration`, not started. Nothing, with the reason in
    // `error` when given: the source is gone (targetGoneCode), windows are
    // to be left out where they cannot be (excludeUnavailableCode), the size
    // is unusable (grabFailedCode) or there is no display.
    virtual std::unique_ptr<ScreenFrameStream> createStream(const ScreenStreamConfiguration& configuration,
                                                            ScreenCaptureError* error = nullptr) = 0;
};

} // namespace pierlane
