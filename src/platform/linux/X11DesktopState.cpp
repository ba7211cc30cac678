#include "platform/linux/X11DesktopState.h"

#include "platform/linux/X11RootWatch.h"

#include <QMutexLocker>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <vector>

namespace pierlane {

namespace {

// The requests for one window's facts, sent together and answered together.
struct WindowCookies {
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t origin{};
    xcb_get_property_cookie_t pid{};
    xcb_get_property_cookie_t state{};
    xcb_get_property_cookie_t desktop{};
    xcb_get_property_cookie_t extents{};
};

} // namespace

struct X11DesktopState::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_ewmh_connection_t ewmh{};
    int screen = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    // The active window whose state changes we receive.
    xcb_window_t watched = XCB_WINDOW_NONE;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        if (notifier) {
            // close() may run inside a receiver of this notifier's signal.
            notifier->setEnabled(false);
            notifier.release()->deleteLater();
        }
        if (xcb) {
            xcb_ewmh_connection_wipe(&ewmh);
            xcb_disconnect(xcb);
        }
    }

    bool broken() const { return xcb_connection_has_error(xcb) != 0; }

    std::optional<quint64> readDesktop()
    {
        if (broken())
            return std::nullopt;
        uint32_t desktop = 0;
        if (!xcb_ewmh_get_current_desktop_reply(&ewmh, xcb_ewmh_get_current_desktop(&ewmh, screen), &desktop, nullptr))
            return std::nullopt;
        return quint64(desktop);
    }

    xcb_window_t readActive()
    {
        if (broken())
            return XCB_WINDOW_NONE;
        xcb_window_t window = XCB_WINDOW_NONE;
        if (!xcb_ewmh_get_active_window_reply(&ewmh, xcb_ewmh_get_active_window(&ewmh, screen), &window, nullptr))
            return XCB_WINDOW_NONE;
        return window;
    }

    WindowCookies ask(xcb_window_t window)
    {
        WindowCookies cookies;
        cookies.window = window;
        cookies.geometry = xcb_get_geometry(xcb, window);
        cookies.origin = xcb_translate_coordinates(xcb, window, root, 0, 0);
        cookies.pid = xcb_ewmh_get_wm_pid(&ewmh, window);
        cookies.state = xcb_ewmh_get_wm_state(&ewmh, window);
        cookies.desktop = xcb_ewmh_get_wm_desktop(&ewmh, window);
        cookies.extents = xcb_ewmh_get_frame_extents(&ewmh, window);
        return cookies;
    }

    // Every reply is collected, so none is left behind in the connection.
    std::optional<DesktopWindow> answer(const WindowCookies& cookies)
    {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(xcb, cookies.geometry, nullptr);
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(xcb, cookies.origin, nullptr);

        DesktopWindow window;
        window.id = cookies.window;
        uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(&ewmh, cookies.pid, &pid, nullptr))
            window.pid = qint64(pid);
        xcb_ewmh_get_atoms_reply_t state{};
        if (xcb_ewmh_get_wm_state_reply(&ewmh, cookies.state, &state, nullptr)) {
            for (uint32_t i = 0; i < state.atoms_len; ++i) {
                if (state.atoms[i] == ewmh._NET_WM_STATE_FULLSCREEN)
                    window.fullscreen = true;
                else if (state.atoms[i] == ewmh._NET_WM_STATE_HIDDEN)
                    window.hidden = true;
            }
            xcb_ewmh_get_atoms_reply_wipe(&state);
        }
        uint32_t desktop = 0;
        if (xcb_ewmh_get_wm_desktop_reply(&ewmh, cookies.desktop, &desktop, nullptr))
            window.desktop = desktop;
        xcb_ewmh_get_extents_reply_t extents{};
        const bool hasExtents = xcb_ewmh_get_frame_extents_reply(&ewmh, cookies.extents, &extents, nullptr);

        std::optional<DesktopWindow> result;
        if (geometry && origin) {
            window.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
            // A full-screen window has no decorations, whatever extents the
            // window manager last published for it.
            if (hasExtents && !window.fullscreen)
                window.frame.adjust(-int(extents.left), -int(extents.top), int(extents.right), int(extents.bottom));
            result = window;
        }
        std::free(geometry);
        std::free(origin);
        return result;
    }

    std::optional<DesktopWindow> readWindow(xcb_window_t window)
    {
        if (window == XCB_WINDOW_NONE || broken())
            return std::nullopt;
        return answer(ask(window));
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

X11DesktopState::X11DesktopState(const QString& displayName, QObject* parent)
    : DesktopState(parent)
    , m_displayName(displayName)
{
}

X11DesktopState::~X11DesktopState() = default;

bool X11DesktopState::open()
{
    QMutexLocker lock(&m_mutex);
    if (m_connection)
        return true;

    auto connection = std::make_unique<Connection>();
    const std::optional<X11RootWatch> watch = watchRootProperties(m_displayName, connection->ewmh);
    if (!watch)
        return false;
    xcb_connection_t* xcb = watch->xcb;
    connection->xcb = xcb;
    connection->screen = watch->screen;
    connection->root = watch->root;

    connection->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(xcb), QSocketNotifier::Read);
    connect(connection->notifier.get(), &QSocketNotifier::activated, this, &X11DesktopState::processEvents);

    m_lastDesktop = connection->readDesktop();
    m_lastActive = connection->readActive();
    const std::optional<DesktopWindow> active = connection->readWindow(m_lastActive);
    m_lastFullscreen = active && active->fullscreen;
    m_lastHidden = active && active->hidden;
    connection->watch(m_lastActive);
    m_connection = std::move(connection);
    scheduleProcessing();
    return true;
}

void X11DesktopState::close()
{
    QMutexLocker lock(&m_mutex);
    m_connection.reset();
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

std::optional<quint64> X11DesktopState::currentDesktop() const
{
    std::optional<quint64> desktop;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_connection)
            return std::nullopt;
        desktop = m_connection->readDesktop();
    }
    // The round trip may have moved pending events into xcb's own queue,
    // where the socket notifier no longer sees them.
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
        window = m_connection->readWindow(m_connection->readActive());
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
        std::vector<WindowCookies> cookies;
        cookies.reserve(list.windows_len);
        for (uint32_t i = 0; i < list.windows_len; ++i)
            cookies.push_back(connection.ask(list.windows[i]));
        xcb_ewmh_get_windows_reply_wipe(&list);
        for (const WindowCookies& asked : cookies) {
            if (std::optional<DesktopWindow> window = connection.answer(asked))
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
            bool desktopTouched = false;
            bool activeTouched = false;
            bool stateTouched = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection.xcb)) {
                if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
                    const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                    if (property->window == connection.root) {
                        if (property->atom == connection.ewmh._NET_CURRENT_DESKTOP)
                            desktopTouched = true;
                        else if (property->atom == connection.ewmh._NET_ACTIVE_WINDOW)
                            activeTouched = true;
                    } else if (property->window == connection.watched
                               && property->atom == connection.ewmh._NET_WM_STATE) {
                        stateTouched = true;
                    }
                }
                std::free(event);
            }
            if (connection.broken()) {
                // The server went away: stop listening rather than spin on a
                // socket that stays readable.
                connection.notifier->setEnabled(false);
                return;
            }
            touched = desktopTouched || activeTouched || stateTouched;

            if (desktopTouched) {
                // A window manager may rewrite the desktop it already shows.
                const std::optional<quint64> desktop = connection.readDesktop();
                if (desktop && desktop != m_lastDesktop) {
                    m_lastDesktop = desktop;
                    desktopChanged = true;
                }
            }
            if (activeTouched) {
                const xcb_window_t active = connection.readActive();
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
