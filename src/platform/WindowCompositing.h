#pragma once

// What the display's compositing manager gives a translucent window: whether
// one runs at all, whether a window got a visual with an alpha channel,
// blur behind the window where the compositor offers it, and the window's
// shape, which cuts rounded corners when nothing composites the window's
// transparent pixels, and its input shape, which lets clicks outside a drawn
// outline reach the windows below. Windows are named by their native id (QWindow::winId()).
// A compositor starting or stopping is announced, so that a window can change
// its look while it is shown.

#include <QObject>
#include <QRegion>
#include <qwindowdefs.h>

#include <optional>

namespace pierlane {

class WindowCompositing : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A compositing manager runs on the display's screen.
    virtual bool compositorRunning() = 0;
    // The window's visual carries an alpha channel (a 32-bit ARGB visual).
    virtual bool hasAlphaVisual(WId window) = 0;
    // The compositor announces blur behind windows.
    virtual bool blurOffered() = 0;
    // Asks for blur behind the whole window, or withdraws the request.
    virtual void setBlurBehind(WId window, bool enabled) = 0;
    // The window's blur request as set on the window.
    virtual bool blurBehind(WId window) = 0;
    // Cuts the window to `region` (window coordinates); none gives the window
    // its full rectangle back.
    virtual void setShape(WId window, const std::optional<QRegion>& region) = 0;
    // The window's bounding shape; none while the window is not shaped.
    virtual std::optional<QRegion> shape(WId window) = 0;
    // Limits where the window takes pointer input to `region` (window
    // coordinates, device pixels): a click anywhere else passes through to
    // the windows below, while the window is still drawn whole. None gives
    // the window its full rectangle back. A backend without input shapes
    // takes input over the whole window and ignores the request.
    virtual void setInputShape(WId window, const std::optional<QRegion>& region);
    // The window's input region; none while it is the whole window or cannot
    // be read.
    virtual std::optional<QRegion> inputShape(WId window);

    // The region of a rounded rectangle of `size` at the origin, for
    // setShape: corners of `radius` (clamped to half the shorter side; an
    // unusable radius gives the plain rectangle). Empty for an empty size.
    static QRegion roundedShape(QSize size, double radius);
    // The same for a window of `size` points with corners of `radius` points
    // on a screen of `ratio` device pixels per point: window shapes are in
    // device pixels. A ratio of 0 or one that is not finite counts as 1.
    static QRegion roundedShape(QSize size, double radius, double ratio);
    // `shape` with the pixels next to it, across its edges and corners: what
    // an antialiased outline inside `shape` partly covers. A compositor blends
    // those pixels and casts its shadow from the window's shape, so a window
    // that cuts itself to its outline keeps its smooth edge this way, and no
    // square shadow of the whole window shows around it.
    static QRegion withEdgePixels(const QRegion& shape);

signals:
    // A compositing manager started (`running`) or stopped on the display's
    // screen. Sent on the thread that owns the object, only for a real change.
    void compositorRunningChanged(bool running);
};

} // namespace pierlane
