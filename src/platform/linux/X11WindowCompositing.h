#pragma once

// Compositing on X11, over a connection of its own to the display:
// - a compositor runs while the selection _NET_WM_CM_S<screen> has an owner;
//   the XFixes selection notices about it (a new owner, the owner's window
//   destroyed, the owner's client gone) are read from the connection's socket
//   on the owning thread's event loop and announced as a change;
// - a window has an alpha channel when its visual is 32 bits deep;
// - blur behind a window is the _KDE_NET_WM_BLUR_BEHIND_REGION property (an
//   empty list: the whole window), offered when the compositor announces the
//   atom in _NET_SUPPORTED or as a property of the root window;
// - the shape is the window's bounding shape, the input shape its input
//   region (SHAPE extension, version 1.1 for input).
//
// The windows written to are usually made by the toolkit on its own
// connection, which sends its requests when it gets round to it: a shape or
// property sent here for a window the server has not been asked to create yet
// would be refused and lost. So before the first write to each window, a
// round trip on the toolkit's connection (Qt's, when it runs on X) makes sure
// everything the toolkit asked for so far has been done.

#include "platform/WindowCompositing.h"

#include <QSet>
#include <QString>

#include <xcb/xcb.h>

#include <memory>

class QSocketNotifier;

namespace pierlane {

class X11WindowCompositing : public WindowCompositing {
    Q_OBJECT
public:
    // `displayName` empty: $DISPLAY.
    explicit X11WindowCompositing(const QString& displayName = {}, QObject* parent = nullptr);
    ~X11WindowCompositing() override;

    // False when the display could not be reached; every answer is then
    // "nothing" and every request is dropped.
    bool connected() const;
    // Whether compositor changes are announced (the server has XFixes).
    bool followsCompositor() const { return m_notifier != nullptr; }

    bool compositorRunning() override;
    bool hasAlphaVisual(WId window) override;
    bool blurOffered() override;
    void setBlurBehind(WId window, bool enabled) override;
    bool blurBehind(WId window) override;
    void setShape(WId window, const std::optional<QRegion>& region) override;
    std::optional<QRegion> shape(WId window) override;
    void setInputShape(WId window, const std::optional<QRegion>& region) override;
    std::optional<QRegion> inputShape(WId window) override;

    // The connection on which the windows written to were made; unset: Qt's
    // own when it runs on X, none otherwise. For tests that make windows on a
    // connection of their own.
    void setToolkitConnection(xcb_connection_t* connection);

private:
    // Before the first write to `window`: the round trip on the toolkit's
    // connection described above.
    void waitForToolkit(xcb_window_t window);
    void writeShape(WId window, uint8_t kind, const std::optional<QRegion>& region);
    std::optional<QRegion> readShapeRectangles(WId window, uint8_t kind);
    xcb_atom_t atom(const char* name, bool onlyIfExists);
    bool readCompositorRunning();
    void followCompositor();
    void processEvents();
    // A round trip moves the events that arrived before its reply into xcb's
    // own queue, where the socket notifier no longer sees them.
    void scheduleProcessing();

    xcb_connection_t* m_xcb = nullptr;
    int m_screen = 0;
    xcb_screen_t* m_screenData = nullptr;
    bool m_shapeExtension = false;
    xcb_atom_t m_compositorSelection = XCB_ATOM_NONE;
    uint8_t m_xfixesFirstEvent = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_processingScheduled = false;
    // What was last announced.
    bool m_lastRunning = false;
    xcb_connection_t* m_toolkit = nullptr;
    bool m_toolkitChosen = false;
    // The windows the toolkit's requests were waited for once.
    QSet<xcb_window_t> m_settledWindows;
};

} // namespace pierlane
