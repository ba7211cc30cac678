/*
 * Claims the media keys with passive grabs and lets decide() accept or decline each press. The
 * connection opens on first need; install() runs grabAll(), which fills the list of grabs, and
 * readEvents() matches incoming keycodes against that list, asks decide() and answers the server.
 * A mapping change empties and refills the list, while uninstall() or a lost connection empties
 * it. Grabbing and ungrabbing must use the same lock variants, so these are read afresh at the
 * start of grabAll() alone, after old grabs are gone.
 */
#include "platform/linux/X11MediaKeys.h"

#include "platform/linux/X11KeyGrabs.h"

#include <QList>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pierlane {

namespace {

struct MediaKeySym {
    int code;
    xcb_keysym_t keysym;
};

// The XF86 keysyms of the media keys.
constexpr MediaKeySym mediaKeySyms[] = {
    {MediaKeyCode::soundUp, 0x1008ff13},        // XF86AudioRaiseVolume
    {MediaKeyCode::soundDown, 0x1008ff11},      // XF86AudioLowerVolume
    {MediaKeyCode::mute, 0x1008ff12},           // XF86AudioMute
    {MediaKeyCode::brightnessUp, 0x1008ff02},   // XF86MonBrightnessUp
    {MediaKeyCode::brightnessDown, 0x1008ff03}, // XF86MonBrightnessDown
};

// The modifier states that are grabbed: the ones the keys act on.
constexpr quint16 mediaKeyModifiers[] = {0, XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_1, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1};


} // namespace

// Owns the connection and what was claimed on it. An entry stays in grabs once the server has
// granted its keycodes in all modifier and lock combinations; a key refused in part gets no entry.
struct X11MediaKeys::Connection {
    struct Grab {
        int code = 0;
        std::vector<xcb_keycode_t> keycodes;
    };

    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    // A grab matches the modifier state exactly, so NumLock alone would defeat a grab made without
    // it. Each wanted state is therefore repeated per lock combination: with eight variants and
    // the four states of mediaKeyModifiers, one keycode takes 32 grabs.
    std::vector<quint16> lockVariants;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<Grab> grabs;
    bool installed = false;

    ~Connection() { X11KeyGrabs::release(notifier, symbols, xcb); }

    // Reads the keyboard's lock modifiers afresh.
    void readLocks() { lockVariants = X11KeyGrabs::lockVariants(X11KeyGrabs::lockBits(xcb, symbols)); }

    // Walks the same combinations grabAll() requested, using lockVariants as last read. Calling
    // readLocks() while grabs exist could leave some of them behind.
    void ungrab(const Grab& grab)
    {
        for (xcb_keycode_t keycode : grab.keycodes) {
            for (quint16 modifiers : mediaKeyModifiers)
                X11KeyGrabs::ungrab(xcb, root, keycode, modifiers, lockVariants);
        }
    }

    // The pointer goes into the grabs vector and ends with the next change to it. readEvents()
    // copies the code out before calling decide(), whose handler might uninstall.
    const Grab* grabFor(xcb_keycode_t keycode) const
    {
        for (const Grab& grab : grabs) {
            if (std::find(grab.keycodes.begin(), grab.keycodes.end(), keycode) != grab.keycodes.end())
                return &grab;
        }
        return nullptr;
    }
};

X11MediaKeys::X11MediaKeys(const QString& displayName, QObject* parent)
    : MediaKeys(parent)
    , m_displayName(displayName.toLocal8Bit())
{
}

void X11MediaKeys::open()
{
    if (m_opened)
        return;
    // Set before the attempt, so a display that could not be reached is not tried again by this
    // object.
    m_opened = true;
    int screenNumber = 0;
    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(connection->xcb))
        return;
    connection->root = X11KeyGrabs::rootOfScreen(connection->xcb, screenNumber);
    if (connection->root == XCB_WINDOW_NONE)
        return;
    connection->symbols = xcb_key_symbols_alloc(connection->xcb);
    if (!connection->symbols)
        return;
    connection->notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection->xcb), QSocketNotifier::Read);
    // Connected on opening rather than on installing, so mapping changes are read and the symbol
    // table stays current even while no key is grabbed.
    connect(connection->notifier.get(), &QSocketNotifier::activated, this, &X11MediaKeys::readEvents);
    m_connection = std::move(connection);
}

X11MediaKeys::~X11MediaKeys()
{
    uninstall();
}

bool X11MediaKeys::hasDisplay() const
{
    // The first question may open the connection, which changes members, hence the cast. Once an
    // opened connection breaks this answers false, and open() makes no new one.
    const_cast<X11MediaKeys*>(this)->open();
    return m_connection && !xcb_connection_has_error(m_connection->xcb);
}

bool X11MediaKeys::isInstalled() const
{
    return m_connection && m_connection->installed;
}

QList<int> X11MediaKeys::claimedKeys() const
{
    QList<int> codes;
    if (m_connection) {
        for (const Connection::Grab& grab : m_connection->grabs)
            codes.append(grab.code);
    }
    return codes;
}

bool X11MediaKeys::install()
{
    if (!hasDisplay())
        return false;
    if (m_connection->installed)
        return true;
    // False when not one key was granted. The list is then empty, and a later install() tries
    // afresh.
    m_connection->installed = grabAll();
    // The round trips may have moved events into xcb's queue, where the
    // socket notifier no longer sees them.
    QMetaObject::invokeMethod(this, &X11MediaKeys::readEvents, Qt::QueuedConnection);
    return m_connection->installed;
}

void X11MediaKeys::uninstall()
{
    if (!m_connection || !m_connection->installed)
        return;
    ungrabAll();
    m_connection->installed = false;
}

bool X11MediaKeys::grabAll()
{
    // Expects an empty list, since it appends without looking for old entries. install() gets here
    // only when nothing is installed, and the mapping branch of readEvents() calls ungrabAll()
    // first.
    Connection& connection = *m_connection;
    xcb_connection_t* const xcb = connection.xcb;
    connection.readLocks();
    for (const MediaKeySym& key : mediaKeySyms) {
        Connection::Grab grab;
        grab.code = key.code;
        grab.keycodes = X11KeyGrabs::keycodes(connection.symbols, key.keysym);
        // The current mapping has no key for this keysym; the remaining keys are still tried.
        if (grab.keycodes.empty())
            continue;
        // All requests for a key go out before the first answer is checked, so the waiting is
        // about one round trip per key instead of one per combination.
        std::vector<xcb_void_cookie_t> cookies;
        for (xcb_keycode_t keycode : grab.keycodes) {
            for (quint16 modifiers : mediaKeyModifiers) {
                for (quint16 lock : connection.lockVariants) {
                    // Synchronous keyboard: the press waits for our answer.
                    cookies.push_back(xcb_grab_key_checked(xcb, 0, connection.root, modifiers | lock, keycode,
                                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC));
                }
            }
        }
        bool refused = false;
        // The loop goes on after a refusal: xcb keeps the error of a checked request until it is
        // collected.
        for (const xcb_void_cookie_t& cookie : cookies) {
            // BadAccess: another client holds it; any other error leaves the
            // key unusable just the same.
            if (xcb_generic_error_t* error = xcb_request_check(xcb, cookie)) {
                refused = true;
                std::free(error);
            }
        }
        if (refused) {
            // Another client holds the key: it stays theirs, whole. Giving
            // back a variant that they hold does nothing.
            connection.ungrab(grab);
            continue;
        }
        connection.grabs.push_back(std::move(grab));
    }
    xcb_flush(xcb);
    // One granted key is enough for success; claimedKeys() tells which ones they are.
    return !connection.grabs.empty();
}

void X11MediaKeys::ungrabAll()
{
    Connection& connection = *m_connection;
    for (const Connection::Grab& grab : connection.grabs)
        connection.ungrab(grab);
    connection.grabs.clear();
    xcb_flush(connection.xcb);
}

void X11MediaKeys::readEvents()
{
    if (!m_connection)
        return;
    xcb_connection_t* const xcb = m_connection->xcb;
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
        const quint8 type = event->response_type & ~0x80;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            // A press still queued when the grabs were given up finds no grab here: decide() is
            // not asked and the press is replayed.
            const Connection::Grab* grab = m_connection->installed ? m_connection->grabFor(key->detail) : nullptr;
            MediaKeyEvent keyEvent;
            keyEvent.type = type == XCB_KEY_PRESS ? MediaKeyEvent::Type::keyDown : MediaKeyEvent::Type::keyUp;
            keyEvent.code = grab ? grab->code : -1;
            keyEvent.modifiers = X11KeyGrabs::qtModifiers(key->state);
            // For a press this runs while the keyboard is frozen, so a slow handler holds up
            // typing in all applications. A release also reaches decide(), but its result is not
            // used.
            const bool taken = grab && decide(keyEvent);
            if (type == XCB_KEY_PRESS) {
                // Every press under our grab froze the keyboard: answer it,
                // or the keyboard stays frozen. A declined press goes to the
                // focus as if we had never grabbed it.
                xcb_allow_events(xcb, taken ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD, key->time);
                xcb_flush(xcb);
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
            // The table must be refreshed before grabAll(), which looks up both keycodes and lock
            // modifiers in it.
            xcb_refresh_keyboard_mapping(m_connection->symbols, mapping);
            if (m_connection->installed) {
                // The keys may sit on other keycodes now.
                ungrabAll();
                // Becomes false when no key can be claimed under the new mapping. The handler is
                // told of the interruption either way.
                m_connection->installed = grabAll();
                MediaKeyEvent interrupted;
                interrupted.type = MediaKeyEvent::Type::interrupted;
                decide(interrupted);
            }
        }
        std::free(event);
    }
    if (xcb_connection_has_error(xcb) && m_connection->notifier) {
        // The server went away: stop listening to a socket that stays readable.
        m_connection->notifier->setEnabled(false);
        // The server drops a client's grabs with its connection, so the list is cleared without
        // sending ungrab requests.
        m_connection->installed = false;
        m_connection->grabs.clear();
    }
}

} // namespace pierlane
