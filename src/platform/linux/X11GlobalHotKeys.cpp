#include "platform/linux/X11GlobalHotKeys.h"

#include "platform/linux/X11KeyGrabs.h"
#include "platform/linux/X11PinnedWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace pierlane {

namespace {

constexpr quint8 badAccess = 10; // X protocol error code

// The few keysyms this backend needs (X11 keysym values).
constexpr xcb_keysym_t keysymLowerA = 0x61;
constexpr xcb_keysym_t keysymF1 = 0xffbe;

quint16 modifierMask(Qt::KeyboardModifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4; // Super
    return mask;
}

} // namespace

struct X11GlobalHotKeys::Connection {
    xcb_connection_t* xcb = nullptr;
    bool owned = false;
    int screenNumber = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    // Every combination of the lock modifiers, 0 included: a grab is made
    // once for each, and the lock bits are ignored when matching a press.
    std::vector<quint16> lockVariants;
    quint16 lockBits = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection() { X11KeyGrabs::release(notifier, symbols, owned ? xcb : nullptr); }

    bool prepare()
    {
        root = X11KeyGrabs::rootOfScreen(xcb, screenNumber);
        if (root == XCB_WINDOW_NONE)
            return false;
        symbols = xcb_key_symbols_alloc(xcb);
        if (!symbols)
            return false;
        const std::vector<quint16> locks = X11KeyGrabs::lockBits(xcb, symbols);
        for (quint16 bit : locks)
            lockBits |= bit;
        lockVariants = X11KeyGrabs::lockVariants(locks);
        return true;
    }
};

X11GlobalHotKeys::X11GlobalHotKeys(QObject* parent)
    : GlobalHotKeys(parent)
{
    xcb_connection_t* xcb = qtXcbConnection();
    if (!xcb || xcb_connection_has_error(xcb))
        return;

    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb;
    // Qt connects to $DISPLAY; its screen part names the root window.
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    const QByteArray name = qgetenv("DISPLAY");
    if (xcb_parse_display(name.constData(), &host, &display, &screen))
        std::free(host);
    connection->screenNumber = screen;
    if (!connection->prepare())
        return;
    m_connection = std::move(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_filterInstalled = true;
}

X11GlobalHotKeys::X11GlobalHotKeys(const QString& displayName, QObject* parent)
    : GlobalHotKeys(parent)
{
    const QByteArray name = displayName.toLocal8Bit();
    int screen = 0;
    xcb_connection_t* xcb = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb;
    connection->owned = true;
    connection->screenNumber = screen;
    if (xcb_connection_has_error(xcb) || !connection->prepare())
        return;
    connection->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(xcb), QSocketNotifier::Read);
    connect(connection->notifier.get(), &QSocketNotifier::activated, this, &X11GlobalHotKeys::readOwnEvents);
    m_connection = std::move(connection);
}

X11GlobalHotKeys::~X11GlobalHotKeys()
{
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    if (m_connection) {
        for (const Grab& grab : m_grabs)
            ungrab(grab);
        xcb_flush(m_connection->xcb);
    }
}

quint32 X11GlobalHotKeys::keysymForKey(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32(key - Qt::Key_A) + keysymLowerA;
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return quint32(key); // Latin-1 keysyms are the characters themselves
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return quint32(key - Qt::Key_F1) + keysymF1;
    return 0;
}

GlobalHotKeyRegistration X11GlobalHotKeys::registerHotKey(QKeyCombination key)
{
    if (!m_connection)
        return {std::nullopt, GlobalHotKeyError::noDisplay};
    if (const int broken = xcb_connection_has_error(m_connection->xcb))
        return {std::nullopt, GlobalHotKeyError::noDisplay, broken};

    Grab grab;
    grab.modifiers = modifierMask(key.keyboardModifiers());
    grab.keysym = keysymForKey(key.key());
    if (grab.keysym == 0)
        return {std::nullopt, GlobalHotKeyError::unknownKey};
    const bool held = std::any_of(m_grabs.begin(), m_grabs.end(), [&](const Grab& other) {
        return other.modifiers == grab.modifiers && other.keysym == grab.keysym;
    });
    // The server lets a client grab a combination twice; two registrations
    // would then share one grab and the first unregistration would end both.
    if (held)
        return {std::nullopt, GlobalHotKeyError::keyInUse};

    xcb_connection_t* const xcb = m_connection->xcb;
    for (xcb_keycode_t code : X11KeyGrabs::keycodes(m_connection->symbols, grab.keysym))
        grab.keycodes.push_back(code);
    if (grab.keycodes.empty())
        return {std::nullopt, GlobalHotKeyError::unknownKey};

    std::vector<xcb_void_cookie_t> cookies;
    for (quint8 code : grab.keycodes) {
        for (quint16 variant : m_connection->lockVariants) {
            // Events go to the root window even when one of our own windows
            // has the focus, so the filter sees every press.
            cookies.push_back(xcb_grab_key_checked(xcb, 0, m_connection->root, grab.modifiers | variant, code,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    std::optional<GlobalHotKeyError> failure;
    int status = 0;
    for (const xcb_void_cookie_t& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(xcb, cookie)) {
            if (!failure) {
                failure = error->error_code == badAccess ? GlobalHotKeyError::keyInUse : GlobalHotKeyError::unknownKey;
                status = error->error_code;
            }
            std::free(error);
        }
    }
    if (failure) {
        // Give back the variants that were granted; releasing one that
        // another client holds does nothing.
        ungrab(grab);
        xcb_flush(xcb);
        return {std::nullopt, failure, status};
    }

    grab.id = m_nextId++;
    m_grabs.push_back(grab);
    if (m_connection->owned) {
        // The round trips may have moved events into xcb's queue, where the
        // socket notifier no longer sees them.
        QMetaObject::invokeMethod(this, &X11GlobalHotKeys::readOwnEvents, Qt::QueuedConnection);
    }
    return {grab.id, std::nullopt};
}

void X11GlobalHotKeys::unregisterHotKey(quint32 id)
{
    const auto found = std::find_if(m_grabs.begin(), m_grabs.end(), [&](const Grab& grab) { return grab.id == id; });
    if (found == m_grabs.end())
        return;
    if (m_connection) {
        ungrab(*found);
        xcb_flush(m_connection->xcb);
    }
    m_grabs.erase(found);
}

void X11GlobalHotKeys::ungrab(const Grab& grab)
{
    for (quint8 code : grab.keycodes)
        X11KeyGrabs::ungrab(m_connection->xcb, m_connection->root, code, grab.modifiers, m_connection->lockVariants);
}

bool X11GlobalHotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!m_connection || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Press and release events share one layout.
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->event != m_connection->root)
        return false;
    // Only the eight modifier bits count (the rest are pointer buttons), and
    // the lock keys never do.
    const quint16 modifiers = key->state & 0xff & ~m_connection->lockBits;
    for (const Grab& grab : m_grabs) {
        if (grab.modifiers != modifiers
            || std::find(grab.keycodes.begin(), grab.keycodes.end(), key->detail) == grab.keycodes.end())
            continue;
        if (type == XCB_KEY_PRESS)
            emit activated(grab.id);
        return true;
    }
    return false;
}

void X11GlobalHotKeys::readOwnEvents()
{
    if (!m_connection || !m_connection->owned)
        return;
    xcb_connection_t* const xcb = m_connection->xcb;
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
        nativeEventFilter(QByteArrayLiteral("xcb_generic_event_t"), event, nullptr);
        std::free(event);
        if (!m_connection)
            return;
    }
    if (xcb_connection_has_error(xcb) && m_connection->notifier) {
        // The server went away: stop listening to a socket that stays readable.
        m_connection->notifier->setEnabled(false);
    }
}

} // namespace pierlane
