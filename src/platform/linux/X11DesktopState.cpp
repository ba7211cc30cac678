#include "platform/linux/X11DesktopState.h"

#include "platform/linux/X11RootWatch.h"
#include "platform/linux/X11WindowFacts.h"

#include <QMutexLocker>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace pierlane {

struct X11DesktopState::Connection : X11RootConnection {
    // The active window whose state changes we receive.
    xcb_window_t watched = XCB_WINDOW_NONE;

    std::optional<DesktopWindow> readWindow(xcb_window_t window)
    {
        if (window == XCB_WINDOW_NONE || broken())
            return std::nullopt;
        return answerWindowFacts(ewmh, askWindowFacts(ewmh, root, window));
    }

    void watch(xcb_window_t window)
    {
        if (window == watched)
            return;
        if (watched != XCB_WINDOW_NONE) {
            // Our own mask on that window only; a window already gone
            // answers with an error event, which is dropped.
            const uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
            xcb_change_window_attributes(xcb, watched, XCB_CW_EVENT_MASK, none);
        }
        watched = window;
        if (window != XCB_WINDOW_NONE) {
            const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_change_window_attributes(xcb, window, XCB_CW_EVENT_MASK, mask);
        }
        xcb_flush(xcb);
    }
};

X11DesktopState::X11DesktopState(const QString& displayName, QObject* parent, std::shared_ptr<X11EwmhAtoms> atoms)
    : DesktopState(parent)
    , m_displayName(displayName)
    , m_atoms(std::move(atoms))
{
}

X11DesktopState::~X11DesktopState() = default;

bool X11DesktopState::open()
{
    QMutexLocker lock(&m_mutex);
    if (m_connection)
        return true;

    auto connection = std::make_unique<Connection>();
    if (!connection->open(m_displayName, m_atoms.get()))
        return false;

    connect(connection->notifier.get(), &QSocketNotifier::activated, this, &X11DesktopState::processEvents);

    m_lastDesktop = connection->readCurrentDesktop();
    m_lastActive = connection->readActive();
    const std::optional<DesktopWindow> active = connection->readWindow(m_lastActive);
    m_lastFullscreen = active && active->fullscreen;
    m_lastHidden = active && active->hidden;
    connection->watch(m_lastActive);
    m_connection = std::move(connection);
    // The root's changes were asked for before these reads: until one of
    // them is announced, the readers answer what was read here.
    m_known = Known{m_lastDesktop, m_lastActive, true, true};
    m_touched = {};
    scheduleProcessing();
    return true;
}

void X11DesktopState::close()
{
    QMutexLocker lock(&m_mutex);
    m_connection.reset();
    m_known = {};
    m_touched = {};
    m_lastDesktop.reset();
    m_lastActive = 0;
    m_lastFullscreen = false;
    m_lastHidden = false;
}

bool X11DesktopState::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_connection != nullptr;
}

void X11DesktopState::takeEventsLocked() const
{
    Connection& connection = *m_connection;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection.xcb)) {
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (property->window == connection.root) {
                if (property->atom == connection.ewmh._NET_CURRENT_DESKTOP) {
                    m_touched.desktop = true;
                    m_known.desktopValid = false;
                } else if (property->atom == connection.ewmh._NET_ACTIVE_WINDOW) {
                    m_touched.active = true;
                    m_known.activeValid = false;
                }
            } else if (property->window == connection.watched && property->atom == connection.ewmh._NET_WM_STATE) {
                m_touched.state = true;
            }
        }
        std::free(event);
    }
}

std::optional<quint64> X11DesktopState::currentDesktop() const
{
    std::optional<quint64> desktop;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_connection)
            return std::nullopt;
        // The server announces every change of the root's properties: a
        // value no announcement has touched since it was read is still the
        // server's, and answering it saves a round trip.
        takeEventsLocked();
        if (!m_known.desktopValid) {
            m_known.desktop = m_connection->readCurrentDesktop();
            m_known.desktopValid = !m_connection->broken();
        }
        // A server that went away answers nothing, as a read would.
        if (!m_connection->broken())
            desktop = m_known.desktop;
    }
    // A round trip may have moved pending events into xcb's own queue, where
    // the socket notifier no longer sees them; and the events taken above
    // are announced from there.
    scheduleProcessing();
    return desktop;
}

std::optional<DesktopWindow> X11DesktopState::activeWindow() const
{
    std::optional<DesktopWindow> window;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_connection)
            return std::nullopt;
        takeEventsLocked();
        if (!m_known.activeValid) {
            m_known.active = m_connection->readActive();
            m_known.activeValid = !m_connection->broken();
        }
        // The window's own facts (its frame, its state) change without a
        // word on the root: they are read each time.
        window = m_connection->readWindow(m_known.active);
    }
    scheduleProcessing();
    return window;
}

QList<DesktopWindow> X11DesktopState::windows() const
{
    QList<DesktopWindow> windows;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_connection || m_connection->broken())
            return {};
        Connection& connection = *m_connection;
        xcb_ewmh_get_windows_reply_t list{};
        if (!xcb_ewmh_get_client_list_stacking_reply(
                &connection.ewmh, xcb_ewmh_get_client_list_stacking(&connection.ewmh, connection.screen), &list, nullptr))
            return {};
        std::vector<X11WindowFactsRequest> cookies;
        cookies.reserve(list.windows_len);
        for (uint32_t i = 0; i < list.windows_len; ++i)
            cookies.push_back(askWindowFacts(connection.ewmh, connection.root, list.windows[i]));
        xcb_ewmh_get_windows_reply_wipe(&list);
        for (const X11WindowFactsRequest& asked : cookies) {
            if (std::optional<DesktopWindow> window = answerWindowFacts(connection.ewmh, asked))
                windows.append(*window);
        }
    }
    scheduleProcessing();
    return windows;
}

void X11DesktopState::scheduleProcessing() const
{
    QMetaObject::invokeMethod(const_cast<X11DesktopState*>(this), &X11DesktopState::processEvents, Qt::QueuedConnection);
}

void X11DesktopState::processEvents()
{
    bool touched = false;
    do {
        touched = false;
        bool desktopChanged = false;
        bool activeChanged = false;
        bool stateChanged = false;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_connection)
                return;
            Connection& connection = *m_connection;
            takeEventsLocked();
            const Touched taken = std::exchange(m_touched, Touched{});
            const bool desktopTouched = taken.desktop;
            const bool activeTouched = taken.active;
            bool stateTouched = taken.state;
            if (connection.broken()) {
                // The server went away: stop listening rather than spin on a
                // socket that stays readable.
                connection.notifier->setEnabled(false);
                return;
            }
            touched = desktopTouched || activeTouched || stateTouched;

            if (desktopTouched) {
                // A window manager may rewrite the desktop it already shows.
                const std::optional<quint64> desktop = connection.readCurrentDesktop();
                m_known.desktop = desktop;
                m_known.desktopValid = !connection.broken();
                if (desktop && desktop != m_lastDesktop) {
                    m_lastDesktop = desktop;
                    desktopChanged = true;
                }
            }
            if (activeTouched) {
                const xcb_window_t active = connection.readActive();
                m_known.active = active;
                m_known.activeValid = !connection.broken();
                if (active != m_lastActive) {
                    m_lastActive = active;
                    connection.watch(active);
                    activeChanged = true;
                    // The new window's state is its starting point.
                    stateTouched = true;
                }
            }
            if (stateTouched) {
                const std::optional<DesktopWindow> window = connection.readWindow(m_lastActive);
                const bool fullscreen = window && window->fullscreen;
                const bool hidden = window && window->hidden;
                if (!activeChanged && (fullscreen != m_lastFullscreen || hidden != m_lastHidden))
                    stateChanged = true;
                m_lastFullscreen = fullscreen;
                m_lastHidden = hidden;
            }
        }
        // Signals go out unlocked: a receiver may read at once, or close us.
        if (desktopChanged)
            emit currentDesktopChanged();
        if (activeChanged && isOpen())
            emit activeWindowChanged();
        if (stateChanged && isOpen())
            emit activeWindowStateChanged();
    } while (touched);
}

} // namespace pierlane
