#pragma once

// Whether other windows cover a window of ours, as the X server tells it in
// VisibilityNotify events. A connection of our own asks for the events of
// each watched window (event masks are kept per client, so the toolkit's own
// are left alone) and reads them from its socket on the owning thread's
// event loop. The server reports a window's visibility when the window
// becomes viewable and at every change after that; a window already mapped
// when it is first watched counts as not covered until the first change.
// Under a compositing manager the server reports redirected windows as not
// covered, whatever lies over them.
//
// The windows watched are made by the toolkit on its own connection, which
// sends its requests when it gets round to it, so before a window's events
// are asked for, a round trip on the toolkit's connection (Qt's, when it runs
// on X) makes sure the server has made it; and a round trip on ours makes
// sure the request is in before the toolkit maps the window.
//
// The connection is opened by the first watch (or the first question whether
// the display is reached), not at construction: a session that never shows a
// pane that needs it never opens it, and the launch does not wait for it.

#include "platform/WindowOcclusion.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <xcb/xcb.h>

#include <memory>

class QSocketNotifier;

namespace pierlane {

class X11WindowOcclusion : public WindowOcclusion {
    Q_OBJECT
public:
    // `displayName` empty: $DISPLAY.
    explicit X11WindowOcclusion(const QString& displayName = {}, QObject* parent = nullptr);
    ~X11WindowOcclusion() override;

    // False when the display could not be reached; no window is then ever
    // covered. Opens the connection if nothing did yet.
    bool connected() const;

    void watch(WId window) override;
    void unwatch(WId window) override;
    bool fullyObscured(WId window) const override;

    // The connection on which the watched windows were made; unset: Qt's own
    // when it runs on X, none otherwise. For tests that make windows on a
    // connection of their own.
    void setToolkitConnection(xcb_connection_t* connection);

private:
    struct Watched {
        int watches = 0;
        bool obscured = false;
    };

    void selectVisibility(xcb_window_t window, bool follow);
    void processEvents();
    // A round trip moves the events that arrived before its reply into xcb's
    // own queue, where the socket notifier no longer sees them.
    void scheduleProcessing();

    // Connects to the display, once.
    void open();

    QByteArray m_displayName;
    bool m_opened = false;
    xcb_connection_t* m_xcb = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_processingScheduled = false;
    QHash<WId, Watched> m_windows;
    xcb_connection_t* m_toolkit = nullptr;
    bool m_toolkitChosen = false;
};

} // namespace pierlane
