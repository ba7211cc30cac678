/*
 * Turns X server notifications into window events for one process id. createObserver opens a
 * connection, finds the screen's root window and hands both to a registration that owns them.
 * Callers first add the event kinds, which selects X events on the root or on single windows, and
 * then install a receiver. From then on a socket notifier runs process(), which drains the
 * connection, compares what it reads with the remembered sizes, clients and active window, and
 * passes the resulting kinds to the receiver. The connection, the atoms and these remembered
 * values are the state that all steps share.
 */
#include "platform/linux/X11WindowEvents.h"

#include <QMetaObject>
#include <QSet>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace pierlane {

namespace {

// What is remembered about one client window between events. Width and height stay at -1 until the
// server reports a size; no reported size equals -1, so a first ConfigureNotify without a known
// size counts as a resize.
struct X11WatchedWindow {
    QSet<WindowEventKind> kinds;
    // Set once StructureNotify is selected on the window, so that further kinds for the same
    // window only extend the set above.
    bool selected = false;
    int width = -1;
    int height = -1;
};

// Owns the connection passed to the constructor and closes it in the destructor. initAtoms() has
// to succeed before anything else works, because broken() reports true until then.
class X11WindowEventRegistration : public WindowEventRegistration {
public:
    X11WindowEventRegistration(xcb_connection_t* xcb, xcb_window_t root, int screen, qint64 pid)
        : m_xcb(xcb)
        , m_root(root)
        , m_screen(screen)
        , m_pid(pid)
    {
    }

    // Interns the EWMH atoms in one batch: the first call sends the requests, the second waits for
    // the replies. The result is kept because the destructor wipes the EWMH data only when it was
    // filled.
    bool initAtoms()
    {
        xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(m_xcb, &m_ewmh);
        m_atomsReady = xcb_ewmh_init_atoms_replies(&m_ewmh, cookies, nullptr) != 0;
        return m_atomsReady;
    }

    ~X11WindowEventRegistration() override
    {
        // The notifier watches the connection's socket, so it is switched off before the
        // connection is closed.
        remove();
        if (m_atomsReady)
            xcb_ewmh_connection_wipe(&m_ewmh);
        // The window manager's windows keep no trace of our event masks once
        // the connection is gone.
        xcb_disconnect(m_xcb);
    }

    // Accepts only the two kinds that come from properties of the root window. The kind is
    // recorded after the root selection worked, so a failed call leaves m_applicationKinds as it
    // was.
    bool addApplicationEvent(WindowEventKind kind) override
    {
        if (broken())
            return false;
        switch (kind) {
        case WindowEventKind::windowCreated:
            // The clients present now are the baseline: they are not reported as created when the
            // list changes later.
            m_seenClients = allClients();
            break;
        case WindowEventKind::focusedWindowChanged:
            break;
        default:
            return false; // no overview events on X11; window events are per window
        }
        if (!selectRoot())
            return false;
        m_applicationKinds.insert(kind);
        return true;
    }

    // Lists the process's windows, front first. Nothing means that the stacking list could not be
    // read; an empty list means that it was read and names no window of this process.
    std::optional<QList<quint64>> windows() override
    {
        const std::optional<QList<xcb_window_t>> stacking = readClients(true);
        if (!stacking)
            return std::nullopt;
        // All pid requests go out before the first reply is awaited, so the cost is about one
        // round trip instead of one per window.
        std::vector<xcb_get_property_cookie_t> cookies;
        cookies.reserve(stacking->size());
        for (const xcb_window_t window : *stacking)
            cookies.push_back(xcb_ewmh_get_wm_pid(&m_ewmh, window));
        QList<quint64> result;
        // The stacking list runs bottom to top; front first here.
        for (qsizetype i = stacking->size() - 1; i >= 0; --i) {
            uint32_t pid = 0;
            // The reply is fetched before the pid is compared, so every cookie is consumed, also
            // for windows of other processes. With a stacking list of A, B, C, all of this
            // process, the result is C, B, A.
            if (xcb_ewmh_get_wm_pid_reply(&m_ewmh, cookies[size_t(i)], &pid, nullptr) && qint64(pid) == m_pid)
                result.append(stacking->at(i));
        }
        return result;
    }

    // Watches one window for one kind. The X selection is made at the first kind for a window;
    // later kinds reuse it without asking the server again.
    bool addWindowEvent(quint64 window, WindowEventKind kind) override
    {
        if (broken())
            return false;
        if (kind != WindowEventKind::windowResized && kind != WindowEventKind::windowMoved
            && kind != WindowEventKind::windowMiniaturized && kind != WindowEventKind::windowDeminiaturized)
            return false;
        const auto id = static_cast<xcb_window_t>(window);
        // Creates the entry when the window is new, which is why the failure path below has to
        // erase it again. The reference stays valid because a std::map does not move its elements.
        X11WatchedWindow& watched = m_windows[id];
        if (!watched.selected) {
            const uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
            xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(m_xcb, id, XCB_CW_EVENT_MASK, mask);
            // Sent after the event selection, so a size change that this reply does not yet show
            // arrives as a ConfigureNotify. Asking first would leave a gap in which a change goes
            // unnoticed.
            xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(m_xcb, id);
            if (xcb_generic_error_t* error = xcb_request_check(m_xcb, cookie)) {
                std::free(error);
                // The geometry reply is still owed for the request already sent; it is collected
                // and dropped so that it does not stay behind in the connection.
                std::free(xcb_get_geometry_reply(m_xcb, geometryCookie, nullptr));
                m_windows.erase(id);
                return false;
            }
            // The starting size decides whether the first ConfigureNotify is a move or a resize.
            // Without a reply the size stays at -1.
            if (xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_xcb, geometryCookie, nullptr)) {
                watched.width = geometry->width;
                watched.height = geometry->height;
                std::free(geometry);
            }
            watched.selected = true;
        }
        watched.kinds.insert(kind);
        return true;
    }

    // Starts delivery to `deliver`. Installing again replaces the earlier receiver and notifier,
    // since remove() runs first. The notifier belongs to the calling thread, which needs a running
    // event loop for it to fire.
    void install(std::function<void(WindowEventKind)> deliver) override
    {
        remove();
        m_deliver = std::move(deliver);
        // Each installation gets a flag of its own, shared with the two lambdas below. They test
        // it before touching `this`, which may be gone by then.
        m_installed = std::make_shared<bool>(true);
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_xcb), QSocketNotifier::Read);
        // The notifier outlives a removal until its deferred deletion; the
        // flag keeps what it still delivers from reaching a removed (or
        // destroyed) registration.
        const std::shared_ptr<bool> installed = m_installed;
        // The notifier is also the context object of the connection and of the queued call, so
        // both lapse when it is deleted.
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this, installed] {
            if (*installed)
                process();
        });
        // Events read during the registration wait in xcb's queue, where the
        // notifier does not see them.
        QMetaObject::invokeMethod(
            m_notifier,
            [this, installed] {
                if (*installed)
                    process();
            },
            Qt::QueuedConnection);
    }

    // Stops delivery and may be called repeatedly or before install(). The event kinds, watched
    // windows and seen clients are kept, so a later install() continues with them.
    void remove() override
    {
        m_deliver = nullptr;
        if (m_installed) {
            *m_installed = false;
            m_installed.reset();
        }
        if (m_notifier) {
            // remove() may run inside the notifier's own signal.
            m_notifier->setEnabled(false);
            // The pointer is cleared at once while the object lives on until the event loop
            // deletes it; a second remove() therefore does not touch it.
            m_notifier->deleteLater();
            m_notifier = nullptr;
        }
    }

private:
    // An xcb connection does not recover from an error, so once this is true for that reason it
    // stays true.
    bool broken() const { return !m_atomsReady || xcb_connection_has_error(m_xcb) != 0; }

    // Asks for property changes on the root window, once per registration. The checked request
    // waits for the server's verdict; after a refusal the flag stays unset and the next call tries
    // again.
    bool selectRoot()
    {
        if (m_rootSelected)
            return true;
        const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(m_xcb, m_root, XCB_CW_EVENT_MASK, mask);
        if (xcb_generic_error_t* error = xcb_request_check(m_xcb, cookie)) {
            std::free(error);
            return false;
        }
        m_rootSelected = true;
        return true;
    }

    // Reads one of the two client lists from the root window. Nothing means that the read failed,
    // which callers can tell from an empty list.
    std::optional<QList<xcb_window_t>> readClients(bool stacking = false)
    {
        if (broken())
            return std::nullopt;
        xcb_ewmh_get_windows_reply_t list{};
        const bool read = stacking
            ? xcb_ewmh_get_client_list_stacking_reply(&m_ewmh, xcb_ewmh_get_client_list_stacking(&m_ewmh, m_screen),
                                                      &list, nullptr)
            : xcb_ewmh_get_client_list_reply(&m_ewmh, xcb_ewmh_get_client_list(&m_ewmh, m_screen), &list, nullptr);
        if (!read)
            return std::nullopt;
        // Copied out before the wipe, because the list points into the reply that the wipe frees.
        QList<xcb_window_t> windows(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
        return windows;
    }

    // Every client either list names: the window manager does not update
    // both at the same moment.
    QSet<xcb_window_t> allClients()
    {
        QSet<xcb_window_t> all;
        for (const bool stacking : {false, true}) {
            // A list that cannot be read adds nothing, so the result may hold one list only or be
            // empty.
            if (const std::optional<QList<xcb_window_t>> clients = readClients(stacking))
                all.unite(QSet<xcb_window_t>(clients->begin(), clients->end()));
        }
        return all;
    }

    // Nothing when there is no window or it carries no pid. Compared with m_pid, an empty optional
    // is unequal to every pid, so such windows do not count as the process's own.
    std::optional<qint64> readPid(xcb_window_t window)
    {
        uint32_t pid = 0;
        if (window == XCB_WINDOW_NONE
            || !xcb_ewmh_get_wm_pid_reply(&m_ewmh, xcb_ewmh_get_wm_pid(&m_ewmh, window), &pid, nullptr))
            return std::nullopt;
        return qint64(pid);
    }

    void emitEvent(WindowEventKind kind, std::vector<WindowEventKind>& out) { out.push_back(kind); }

    // Runs in three stages: drain the queue, ask the server about root properties that changed,
    // then call the receiver. Window events thus come before focus and creation events of the same
    // pass.
    void process()
    {
        if (!m_deliver)
            return;
        std::vector<WindowEventKind> events;
        // Several notices about a property in one pass only set a flag, so the value is read once
        // afterwards, in its latest state.
        bool activeTouched = false;
        bool clientsTouched = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            // The top bit marks events sent by another client. Masking it lets the window
            // manager's synthetic ConfigureNotify reach the same case as the server's own.
            switch (event->response_type & ~0x80) {
            case XCB_CONFIGURE_NOTIFY: {
                const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                const auto found = m_windows.find(configure->window);
                if (found != m_windows.end()) {
                    X11WatchedWindow& watched = found->second;
                    // With 800x600 remembered, a notice of 800x600 is a move and one of 1024x600 a
                    // resize. A change of both position and size counts as a resize only.
                    const bool resized = configure->width != watched.width || configure->height != watched.height;
                    // The size is stored even when the kind is not wanted; otherwise the next
                    // plain move would be compared with an outdated size.
                    watched.width = configure->width;
                    watched.height = configure->height;
                    const WindowEventKind kind = resized ? WindowEventKind::windowResized : WindowEventKind::windowMoved;
                    if (watched.kinds.contains(kind))
                        emitEvent(kind, events);
                }
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto* unmap = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
                const auto found = m_windows.find(unmap->window);
                if (found != m_windows.end() && found->second.kinds.contains(WindowEventKind::windowMiniaturized))
                    emitEvent(WindowEventKind::windowMiniaturized, events);
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                const auto found = m_windows.find(map->window);
                if (found != m_windows.end() && found->second.kinds.contains(WindowEventKind::windowDeminiaturized))
                    emitEvent(WindowEventKind::windowDeminiaturized, events);
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                const auto* destroy = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
                // Window ids can be reused by the server. Dropping the entry means that a later
                // window with this id has to be registered anew.
                m_windows.erase(destroy->window);
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (property->window == m_root) {
                    if (property->atom == m_ewmh._NET_ACTIVE_WINDOW)
                        activeTouched = true;
                    else if (property->atom == m_ewmh._NET_CLIENT_LIST
                             || property->atom == m_ewmh._NET_CLIENT_LIST_STACKING)
                        clientsTouched = true;
                }
                break;
            }
            default:
                break;
            }
            std::free(event);
        }
        if (broken()) {
            // The server went away: a socket that stays readable must not spin.
            if (m_notifier)
                m_notifier->setEnabled(false);
        } else {
            if (activeTouched && m_applicationKinds.contains(WindowEventKind::focusedWindowChanged)) {
                xcb_window_t active = XCB_WINDOW_NONE;
                if (xcb_ewmh_get_active_window_reply(&m_ewmh, xcb_ewmh_get_active_window(&m_ewmh, m_screen), &active,
                                                     nullptr)
                    && active != m_lastActive) {
                    // Stored for windows of other processes too. Going from our window to a
                    // foreign one and back therefore reports our window again.
                    m_lastActive = active;
                    if (readPid(active) == m_pid)
                        emitEvent(WindowEventKind::focusedWindowChanged, events);
                }
            }
            if (clientsTouched && m_applicationKinds.contains(WindowEventKind::windowCreated)) {
                {
                    // Windows seen once stay seen: the window manager may
                    // publish a list that briefly lacks some of them.
                    bool created = false;
                    for (const xcb_window_t window : allClients()) {
                        if (m_seenClients.contains(window))
                            continue;
                        // Marked before the pid is read, so a window is examined once, whoever
                        // owns it.
                        m_seenClients.insert(window);
                        if (readPid(window) == m_pid)
                            created = true;
                    }
                    // One event per pass, however many windows appeared: two new windows found
                    // together give a single windowCreated.
                    if (created)
                        emitEvent(WindowEventKind::windowCreated, events);
                }
            }
        }
        // Deliver last: a receiver may remove this registration.
        const std::function<void(WindowEventKind)> deliver = m_deliver;
        for (const WindowEventKind kind : events) {
            if (deliver)
                deliver(kind);
        }
    }

    xcb_connection_t* m_xcb = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    bool m_atomsReady = false;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    int m_screen = 0;
    qint64 m_pid = 0;
    bool m_rootSelected = false;
    QSet<WindowEventKind> m_applicationKinds;
    // Only grows while events are processed; adding windowCreated again replaces it with the
    // clients of that moment.
    QSet<xcb_window_t> m_seenClients;
    xcb_window_t m_lastActive = XCB_WINDOW_NONE;
    std::map<xcb_window_t, X11WatchedWindow> m_windows;
    std::function<void(WindowEventKind)> m_deliver;
    QSocketNotifier* m_notifier = nullptr;
    std::shared_ptr<bool> m_installed;
};

} // namespace

X11WindowEvents::X11WindowEvents(const QString& displayName)
    : m_displayName(displayName)
{
}

// Returns nothing when the display cannot be reached, lacks the requested screen or does not
// answer for the atoms.
std::unique_ptr<WindowEventRegistration> X11WindowEvents::createObserver(qint64 pid, double requestTimeout)
{
    // Requests go to the X server, which answers for the application.
    Q_UNUSED(requestTimeout);
    const QByteArray name = m_displayName.toLocal8Bit();
    int screen = 0;
    // Does not return null on failure: xcb hands back a connection in an error state, which still
    // has to be disconnected. `screen` receives the number from the display name, 1 for ":0.1".
    xcb_connection_t* xcb = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    if (xcb_connection_has_error(xcb)) {
        xcb_disconnect(xcb);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    // Steps to that screen; for screen 1 the loop advances once. `rem` counts the screens left and
    // reaches 0 when the number is too high.
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(xcb);
        return nullptr;
    }
    // From here the registration owns the connection, so the failure below closes it through the
    // destructor.
    auto registration = std::make_unique<X11WindowEventRegistration>(xcb, screens.data->root, screen, pid);
    if (!registration->initAtoms())
        return nullptr;
    return registration;
}

} // namespace pierlane
