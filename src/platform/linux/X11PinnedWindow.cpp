/*
 * Builds, merges and writes the X properties that keep a window above others and on one desktop or
 * all, over an xcb connection the caller supplies or Qt's own. Work on an unmapped window runs in
 * a fixed order: atoms are interned, the window's current properties are asked for, a window still
 * held by the window manager is waited for, and only then is the merged result written. A mapped
 * window is changed through messages to the root window instead. Requests are sent before their
 * answers are collected, so several share one round trip. Most writers leave flushing to their
 * caller.
 */
#include "platform/linux/X11PinnedWindow.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <QThread>
#include <QWindow>

#include <cstdlib>
#include <cstring>

namespace pierlane {

namespace {

// How long a window manager gets to let a withdrawn window go.
constexpr int pinnedWindowReleaseTimeoutMs = 500;
constexpr uint32_t pinnedWindowWithdrawnState = 0; // WM_STATE of a window the manager has let go

// Whether a WM_STATE answer says the window manager still manages the window.
bool pinnedWindowManaged(xcb_get_property_reply_t* reply, xcb_atom_t wmState)
{
    // A missing property comes back with type 0 and a failed request with a null reply, and both
    // count as not managed. The length is in bytes, so 4 guarantees the one 32-bit state value
    // read here.
    return reply && reply->type == wmState && reply->format == 32 && xcb_get_property_value_length(reply) >= 4
        && *static_cast<const uint32_t*>(xcb_get_property_value(reply)) != pinnedWindowWithdrawnState;
}

xcb_get_property_cookie_t askPinnedWindowState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState)
{
    // Length 1 means one 32-bit unit, which is just the state field at the front of WM_STATE.
    return xcb_get_property(connection, 0, window, wmState, wmState, 0, 1);
}

xcb_get_property_cookie_t askPinnedWindowStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state)
{
    // The length counts 32-bit units, so up to 1024 atoms are returned. Passing XCB_ATOM_ATOM
    // makes the server return no value for a property of another type.
    return xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
}

// Collects the answer to askPinnedWindowStates and consumes its cookie, which must not be
// collected or discarded again. A failed request, a missing property and one of the wrong type all
// give an empty list.
QList<xcb_atom_t> takePinnedWindowAtoms(xcb_connection_t* connection, xcb_get_property_cookie_t cookie)
{
    QList<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return atoms;
    if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes: 12 bytes are 3 atoms.
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i)
            atoms.append(values[i]);
    }
    std::free(reply);
    return atoms;
}

// ICCCM asks a client that maps a window again right after withdrawing it to
// wait until the window manager has let it go (WM_STATE removed or
// Withdrawn): the manager's clean-up of the old mapping erases the desktop
// and state properties, also those written for the new one. `first` is the
// WM_STATE asked for already; answers whether the window was still managed
// when it was asked for.
bool waitUntilPinnedWindowReleased(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState,
                                   xcb_get_property_cookie_t first)
{
    // The deadline starts before the first answer is waited for, so that wait counts towards the
    // 500 ms.
    const QDeadlineTimer deadline(pinnedWindowReleaseTimeoutMs);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, first, nullptr);
    bool managed = pinnedWindowManaged(reply, wmState);
    std::free(reply);
    const bool wasManaged = managed;
    // Polls with a round trip about every 2 ms and blocks the calling thread meanwhile. When time
    // runs out the loop just ends and the caller writes its properties anyway.
    while (managed && !deadline.hasExpired()) {
        QThread::msleep(2);
        reply = xcb_get_property_reply(connection, askPinnedWindowState(connection, window, wmState), nullptr);
        managed = pinnedWindowManaged(reply, wmState);
        std::free(reply);
    }
    // The first answer is reported, not the last: it tells the caller that anything it read
    // alongside that answer may be out of date.
    return wasManaged;
}

} // namespace

xcb_atom_t pinnedWindowAtom(xcb_connection_t* connection, const char* name)
{
    // The 0 lets the server create an atom that does not exist yet. The length leaves out the
    // terminating null, as the protocol wants.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

QList<xcb_atom_t> pinnedWindowAtoms(xcb_connection_t* connection, std::initializer_list<const char*> names)
{
    // The explicit QList selects the other overload; passing `names` on unchanged would call this
    // function again.
    return pinnedWindowAtoms(connection, QList<const char*>(names));
}

QList<xcb_atom_t> pinnedWindowAtoms(xcb_connection_t* connection, const QList<const char*>& names)
{
    QList<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(qsizetype(names.size()));
    // Every request goes out before the first answer is awaited in the loop below; collecting
    // inside this loop would cost one round trip per name.
    for (const char* name : names)
        cookies.append(xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name));
    QList<xcb_atom_t> atoms;
    atoms.reserve(cookies.size());
    for (const xcb_intern_atom_cookie_t& cookie : std::as_const(cookies)) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        // An unanswered name still takes its place in the list, since callers find atoms by
        // position.
        atoms.append(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        std::free(reply);
    }
    return atoms;
}

// Puts the shared names first and the owner's after them in a single request batch, then splits
// the answers at that boundary.
PinnedWindowAtomsWithOwn pinnedWindowAtomsWithOwn(xcb_connection_t* connection,
                                                  std::initializer_list<const char*> ownNames)
{
    QList<const char*> names(PinnedWindowAtoms::names.begin(), PinnedWindowAtoms::names.end());
    for (const char* name : ownNames)
        names.append(name);
    const QList<xcb_atom_t> answered = pinnedWindowAtoms(connection, names);
    PinnedWindowAtomsWithOwn atoms;
    atoms.pinned = PinnedWindowAtoms::fromAtoms(answered);
    // With 7 shared names and 2 own ones, `answered` holds 9 atoms and this takes those at 7 and
    // 8.
    atoms.own = answered.mid(qsizetype(PinnedWindowAtoms::names.size()));
    atoms.own.resize(qsizetype(ownNames.size())); // XCB_ATOM_NONE where no answer came
    atoms.complete = answered.size() == names.size() && !answered.contains(XCB_ATOM_NONE);
    return atoms;
}

void writePinnedWindowCardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                               uint32_t value)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &value);
}

PinnedWindowAtoms PinnedWindowAtoms::fromAtoms(const QList<xcb_atom_t>& atoms, qsizetype first)
{
    PinnedWindowAtoms pinned;
    // All or nothing: with `first` at 2 the list needs at least 9 entries, otherwise every atom
    // stays XCB_ATOM_NONE and the writers skip the properties concerned.
    if (atoms.size() < first + qsizetype(names.size()))
        return pinned;
    // These offsets must follow the order of `names`; a name inserted there shifts every atom
    // after it.
    pinned.wmState = atoms[first];
    pinned.state = atoms[first + 1];
    pinned.desktop = atoms[first + 2];
    pinned.sticky = atoms[first + 3];
    pinned.above = atoms[first + 4];
    pinned.skipTaskbar = atoms[first + 5];
    pinned.skipPager = atoms[first + 6];
    return pinned;
}

bool PinnedWindowAtoms::complete() const
{
    for (const xcb_atom_t atom : {wmState, state, desktop, sticky, above, skipTaskbar, skipPager}) {
        if (atom == XCB_ATOM_NONE)
            return false;
    }
    return true;
}

PinnedWindowReads::PinnedWindowReads(xcb_connection_t* connection, const PinnedWindowAtoms& atoms,
                                     xcb_window_t window, bool windowShown)
    : m_connection(connection)
{
    // WM_STATE goes first: the server answers in order, so once its answer
    // says the window is let go, the states read after it come from after
    // the window manager's clean-up.
    if (!windowShown && atoms.wmState != XCB_ATOM_NONE)
        m_wmState = askPinnedWindowState(connection, window, atoms.wmState);
    // Asked for shown and hidden windows alike, because the write replaces the whole property and
    // has to carry over the states already there.
    if (atoms.state != XCB_ATOM_NONE)
        m_states = askPinnedWindowStates(connection, window, atoms.state);
}

// Discards only what was never collected. pinWindowOnDesktop empties each cookie as it takes it,
// so no sequence is both collected and discarded; an answer left alone would stay queued in the
// connection.
PinnedWindowReads::~PinnedWindowReads()
{
    if (m_wmState)
        xcb_discard_reply(m_connection, m_wmState->sequence);
    if (m_states)
        xcb_discard_reply(m_connection, m_states->sequence);
}

// Waits for the release first, then merges the states, then writes them and the desktop. Nothing
// is flushed here, so the writes may sit in xcb's buffer until the caller flushes.
void pinWindowOnDesktop(xcb_connection_t* connection, const PinnedWindowAtoms& atoms, xcb_window_t window,
                        PinnedWindowReads& reads, std::optional<uint32_t> desktop)
{
    if (reads.m_wmState) {
        const xcb_get_property_cookie_t first = *reads.m_wmState;
        reads.m_wmState.reset();
        if (waitUntilPinnedWindowReleased(connection, window, atoms.wmState, first) && reads.m_states) {
            // Those states were read before the window was let go.
            xcb_discard_reply(connection, reads.m_states->sequence);
            reads.m_states = askPinnedWindowStates(connection, window, atoms.state);
        }
    }
    QList<xcb_atom_t> states;
    if (reads.m_states) {
        const xcb_get_property_cookie_t cookie = *reads.m_states;
        reads.m_states.reset();
        states = takePinnedWindowAtoms(connection, cookie);
    }
    // An empty `desktop` compares unequal to the number, so a window without a chosen desktop is
    // not sticky.
    const bool everyDesktop = desktop == pinnedWindowEveryDesktopNumber;

    // Existing states are kept and missing ones appended without duplicates. If the window has
    // sticky and above and goes to desktop 2, the skip states are added here and sticky is removed
    // below, leaving above, skipTaskbar and skipPager.
    for (const xcb_atom_t atom : {atoms.above, atoms.skipTaskbar, atoms.skipPager}) {
        if (atom != XCB_ATOM_NONE && !states.contains(atom))
            states.append(atom);
    }
    // STICKY means "every desktop" to window managers that read the state
    // rather than the desktop number.
    if (atoms.sticky != XCB_ATOM_NONE) {
        // Removing first clears a sticky left by an earlier pin to every desktop, and keeps it
        // from being listed twice when it is added again.
        states.removeAll(atoms.sticky);
        if (everyDesktop)
            states.append(atoms.sticky);
    }
    if (atoms.state != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.state, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.constData());
    if (atoms.desktop == XCB_ATOM_NONE)
        return;
    // Without a desktop the property is deleted, so a number from an earlier pin does not linger.
    if (desktop)
        writePinnedWindowCardinal(connection, window, atoms.desktop, *desktop);
    else
        xcb_delete_property(connection, window, atoms.desktop);
}

void pinWindowOnDesktop(xcb_connection_t* connection, xcb_window_t window, std::optional<uint32_t> desktop,
                        bool windowShown)
{
    // Interns the atoms anew on each call, at the cost of a round trip; callers that keep their
    // atoms use the overload taking them.
    const PinnedWindowAtoms atoms = pinnedWindowAtomsWithOwn(connection, {}).pinned;
    PinnedWindowReads reads(connection, atoms, window, windowShown);
    pinWindowOnDesktop(connection, atoms, window, reads, desktop);
}

void pinWindowOnEveryDesktop(xcb_connection_t* connection, xcb_window_t window, bool windowShown)
{
    pinWindowOnDesktop(connection, window, pinnedWindowEveryDesktopNumber, windowShown);
}

void moveMappedWindowToDesktop(xcb_connection_t* connection, const PinnedWindowAtoms& atoms, xcb_window_t root,
                               xcb_window_t window, uint32_t desktop)
{
    // A managed window's desktop and state belong to the window manager: the
    // client asks for a change with messages to the root window.
    constexpr uint32_t sourceApplication = 1;
    constexpr uint32_t stateRemove = 0;
    constexpr uint32_t stateAdd = 1;
    // Sends one 32-bit-format message about `window`. The event is zeroed first, so the fifth data
    // word, which is not set, goes out as 0.
    const auto send = [&](xcb_atom_t type, uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof(event));
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = d0;
        event.data.data32[1] = d1;
        event.data.data32[2] = d2;
        event.data.data32[3] = d3;
        // The event goes to clients that selected these masks on the root window, which is how the
        // window manager receives it.
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    };
    const xcb_atom_t desktopAtom = atoms.desktop;
    const xcb_atom_t state = atoms.state;
    const xcb_atom_t sticky = atoms.sticky;
    if (desktopAtom != XCB_ATOM_NONE)
        send(desktopAtom, desktop, sourceApplication, 0, 0);
    // The words are the action, the state, an unused second state and the source. Desktop 3 sends
    // a remove of sticky, 0xFFFFFFFF an add.
    if (state != XCB_ATOM_NONE && sticky != XCB_ATOM_NONE)
        send(state, desktop == pinnedWindowEveryDesktopNumber ? stateAdd : stateRemove, sticky, 0, sourceApplication);
}

PendingPinnedCardinal::PendingPinnedCardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
    : m_connection(connection)
{
    if (property != XCB_ATOM_NONE)
        m_cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1);
}

PendingPinnedCardinal::~PendingPinnedCardinal()
{
    if (m_cookie)
        xcb_discard_reply(m_connection, m_cookie->sequence);
}

std::optional<uint32_t> PendingPinnedCardinal::take()
{
    if (!m_cookie)
        return std::nullopt;
    const xcb_get_property_cookie_t cookie = *m_cookie;
    // Emptied before the wait, so the destructor does not discard a collected answer and a second
    // call returns none.
    m_cookie.reset();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    std::optional<uint32_t> value;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

xcb_connection_t* qtXcbConnection()
{
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->connection() : nullptr;
}

xcb_connection_t* pinQtWindowOnEveryDesktop(QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    // The handle is checked before winId(), which would otherwise create the native window as a
    // side effect.
    if (!connection || !window.handle())
        return nullptr;
    // A visible window skips the wait for the window manager's release; a hidden one may block
    // here for it.
    pinWindowOnEveryDesktop(connection, xcb_window_t(window.winId()), window.isVisible());
    xcb_flush(connection);
    return connection;
}

xcb_window_t rootOfWindow(xcb_connection_t* connection, xcb_window_t window)
{
    // Costs a round trip, since the geometry answer is what names the root.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const xcb_window_t root =
        geometry ? geometry->root : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::free(geometry);
    return root;
}

// Only queues the message: the caller flushes, and no result comes back, so the window manager may
// still decline.
void requestWindowActivation(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeAtom,
                             xcb_window_t window, uint32_t timestamp, xcb_window_t current)
{
    constexpr uint32_t pagerSource = 2;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeAtom;
    message.data.data32[0] = pagerSource;
    message.data.data32[1] = timestamp;
    message.data.data32[2] = current;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace pierlane
