/*
 * Turns raw key and button events from an X server into KeyboardMonitorEvent signals and tracks
 * which keycodes are down. The constructor connects and asks early for the input extension;
 * start() selects the events and hangs a socket notifier on the connection. From then on
 * readEvents() drains xcb's queue and hands raw events to handleRaw(), which updates m_held and
 * emits. modifiers() and mouseButtons() ask the server for the pointer's state instead of using
 * m_held, so they also answer before start() and after stop().
 */
#include "platform/linux/X11KeyboardMonitor.h"

#include "platform/linux/X11KeyGrabs.h"
#include "platform/linux/X11RawInput.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace pierlane {

namespace {

// The modifier keysyms (X11 keysym values).
constexpr xcb_keysym_t keysymShiftL = 0xffe1;
constexpr xcb_keysym_t keysymShiftR = 0xffe2;
constexpr xcb_keysym_t keysymControlL = 0xffe3;
constexpr xcb_keysym_t keysymControlR = 0xffe4;
constexpr xcb_keysym_t keysymMetaL = 0xffe7;
constexpr xcb_keysym_t keysymAltR = 0xffea;
constexpr xcb_keysym_t keysymSuperL = 0xffeb;
constexpr xcb_keysym_t keysymHyperR = 0xffee;
constexpr xcb_keysym_t keysymLevel3Shift = 0xfe03; // AltGr

enum class KeyKind { shift, control, alt, super, plain };

// The two range tests rely on neighbouring keysym values: 0xffe7 to 0xffea are Meta and Alt, left
// and right, and 0xffeb to 0xffee are Super and Hyper. Caps Lock (0xffe5) lies between Control and
// Meta, matches no test and so counts as a plain key.
KeyKind kindOf(xcb_keysym_t keysym)
{
    if (keysym == keysymShiftL || keysym == keysymShiftR)
        return KeyKind::shift;
    if (keysym == keysymControlL || keysym == keysymControlR)
        return KeyKind::control;
    if ((keysym >= keysymMetaL && keysym <= keysymAltR) || keysym == keysymLevel3Shift)
        return KeyKind::alt;
    if (keysym >= keysymSuperL && keysym <= keysymHyperR)
        return KeyKind::super;
    return KeyKind::plain;
}

// X's Super and Hyper become Qt's MetaModifier, while X's own Meta keys were already sorted under
// alt. A plain key gives no flag, so heldModifiers() can combine all held keys without filtering
// them.
Qt::KeyboardModifiers flagOf(KeyKind kind)
{
    switch (kind) {
    case KeyKind::shift: return Qt::ShiftModifier;
    case KeyKind::control: return Qt::ControlModifier;
    case KeyKind::alt: return Qt::AltModifier;
    case KeyKind::super: return Qt::MetaModifier;
    case KeyKind::plain: break;
    }
    return {};
}

} // namespace

struct X11KeyboardMonitor::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_key_symbols_t* symbols = nullptr;
    quint8 inputOpcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    // Also runs for a half-built connection when the constructor returns early; notifier and
    // symbols are then still null.
    ~Connection() { X11KeyGrabs::release(notifier, symbols, xcb); }

    // Column 0 is the keysym of the key without modifiers, so a key keeps its kind while Shift or
    // AltGr is down.
    KeyKind kindOfCode(quint32 keyCode) const
    {
        return kindOf(xcb_key_symbols_get_keysym(symbols, xcb_keycode_t(keyCode), 0));
    }
};

X11KeyboardMonitor::X11KeyboardMonitor(const QString& displayName, QObject* parent)
    : KeyboardMonitor(parent)
{
    const QByteArray name = displayName.toLocal8Bit();
    int screen = 0;
    auto connection = std::make_unique<Connection>();
    // xcb_connect returns an object even when it fails, so failure shows in the error check and
    // not as a null pointer.
    connection->xcb = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    if (xcb_connection_has_error(connection->xcb))
        return;
    // The input extension's answer is asked for now, so that starting (at
    // launch, before the dock shows) finds it instead of waiting a round
    // trip for it. The request leaves only with a flush: nothing else here
    // sends one.
    xcb_prefetch_extension_data(connection->xcb, &xcb_input_id);
    xcb_flush(connection->xcb);
    connection->root = X11KeyGrabs::rootOfScreen(connection->xcb, screen);
    connection->symbols = xcb_key_symbols_alloc(connection->xcb);
    if (connection->root == XCB_WINDOW_NONE || !connection->symbols)
        return;
    // Stored as the last step, so a non-null m_connection implies a root window and a symbol
    // table. After an early return it stays null, which start(), pointerMask() and readEvents()
    // test for.
    m_connection = std::move(connection);
}

X11KeyboardMonitor::~X11KeyboardMonitor()
{
    stop();
}

bool X11KeyboardMonitor::start()
{
    if (m_watching)
        return true;
    // The connection was good at construction but may have broken since.
    if (!m_connection || xcb_connection_has_error(m_connection->xcb))
        return false;
    xcb_connection_t* const xcb = m_connection->xcb;

    const std::optional<quint8> opcode =
        selectMasterRawInput(xcb, m_connection->root,
                             XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE
                                 | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE);
    if (!opcode)
        return false;
    // Generic events of different extensions arrive under one event type; readEvents() tells this
    // extension's events by the opcode kept here.
    m_connection->inputOpcode = *opcode;

    m_connection->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(xcb), QSocketNotifier::Read);
    connect(m_connection->notifier.get(), &QSocketNotifier::activated, this, &X11KeyboardMonitor::readEvents);
    m_watching = true;
    // The round trips may have moved events into xcb's queue, where the
    // socket notifier no longer sees them.
    QMetaObject::invokeMethod(this, &X11KeyboardMonitor::readEvents, Qt::QueuedConnection);
    return true;
}

void X11KeyboardMonitor::stop()
{
    // Cleared even when not watching, so a restart begins with an empty set. A key still down now
    // has its later release dropped by handleRaw(), since its code is no longer in the set.
    m_held.clear();
    if (!m_watching)
        return;
    m_watching = false;
    if (!m_connection)
        return;
    // Selecting a mask of length 0 withdraws the selection for this device id on the root window.
    // The flush is needed because no reply is awaited here that would push the request out.
    xcb_input_event_mask_t none{};
    none.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    none.mask_len = 0;
    xcb_input_xi_select_events(m_connection->xcb, m_connection->root, 1, &none);
    xcb_flush(m_connection->xcb);
    if (m_connection->notifier) {
        m_connection->notifier->setEnabled(false);
        // stop() can be called from a slot of event(), which runs inside readEvents() and so
        // inside this notifier's own signal. Deleting it at once would destroy the sender during
        // its emission.
        m_connection->notifier.release()->deleteLater();
    }
}

quint16 X11KeyboardMonitor::pointerMask() const
{
    if (!m_connection || xcb_connection_has_error(m_connection->xcb))
        return 0;
    xcb_connection_t* const xcb = m_connection->xcb;
    // Waits for one round trip. Without a reply the mask is 0, which callers read as nothing held.
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, m_connection->root), nullptr);
    const quint16 mask = reply ? reply->mask : 0;
    std::free(reply);
    if (m_watching) {
        // See start(): events the round trip queued are read on the next turn.
        QMetaObject::invokeMethod(const_cast<X11KeyboardMonitor*>(this), &X11KeyboardMonitor::readEvents,
                                  Qt::QueuedConnection);
    }
    return mask;
}

Qt::KeyboardModifiers X11KeyboardMonitor::modifiers() const
{
    return X11KeyGrabs::qtModifiers(pointerMask());
}

Qt::MouseButtons X11KeyboardMonitor::mouseButtons() const
{
    // A mask of 0x0500 has the bits of buttons 1 and 3 and gives left and right: X numbers the
    // middle button 2.
    const quint16 mask = pointerMask();
    Qt::MouseButtons buttons;
    if (mask & XCB_BUTTON_MASK_1)
        buttons |= Qt::LeftButton;
    if (mask & XCB_BUTTON_MASK_2)
        buttons |= Qt::MiddleButton;
    if (mask & XCB_BUTTON_MASK_3)
        buttons |= Qt::RightButton;
    return buttons;
}

Qt::KeyboardModifiers X11KeyboardMonitor::heldModifiers() const
{
    // Flags are combined over the held keys: with both Shift keys down, releasing one still leaves
    // ShiftModifier set. m_connection is not tested, as codes enter m_held through handleRaw()
    // alone, which needs it already.
    Qt::KeyboardModifiers modifiers;
    for (quint32 code : m_held)
        modifiers |= flagOf(m_connection->kindOfCode(code));
    return modifiers;
}

void X11KeyboardMonitor::handleRaw(quint16 type, quint32 detail, quint32 flags, quint32 time)
{
    KeyboardMonitorEvent event;
    // The server's time is in milliseconds: 12345 becomes 12.345 seconds.
    event.timestamp = time / 1000.0;
    switch (type) {
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        // Wheel steps, and the button events the server makes up for them.
        if ((detail >= 4 && detail <= 7) || (flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED))
            return;
        // Buttons above 7, such as side buttons, are reported as well; the event does not say
        // which button it was.
        event.type = type == XCB_INPUT_RAW_BUTTON_PRESS ? KeyboardMonitorEvent::Type::mouseDown
                                                        : KeyboardMonitorEvent::Type::mouseUp;
        emit this->event(event);
        return;
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        const bool down = type == XCB_INPUT_RAW_KEY_PRESS;
        const KeyKind kind = m_connection->kindOfCode(detail);
        // A plain key's repeat does pass and is emitted as another keyDown; inserting its code
        // again leaves the set as it was.
        if (kind != KeyKind::plain && down && m_held.contains(detail))
            return; // a modifier's repeat changes nothing
        if (!down && !m_held.contains(detail))
            return; // a release seen twice, or of a key held before watching began
        // The set changes before heldModifiers() reads it, so a modifier's press already shows in
        // event.modifiers and its release no longer does.
        if (down)
            m_held.insert(detail);
        else
            m_held.remove(detail);
        event.keyCode = detail;
        if (kind == KeyKind::plain) {
            event.type = down ? KeyboardMonitorEvent::Type::keyDown : KeyboardMonitorEvent::Type::keyUp;
        } else {
            event.type = KeyboardMonitorEvent::Type::modifiersChanged;
            // Names the key that changed, not the state: pressing Control while Shift is down
            // gives false here, with Shift and Control both in modifiers.
            event.shiftKey = kind == KeyKind::shift;
            event.modifiers = heldModifiers();
        }
        emit this->event(event);
        return;
    }
    default: return;
    }
}

void X11KeyboardMonitor::readEvents()
{
    if (!m_connection || !m_watching)
        return;
    xcb_connection_t* const xcb = m_connection->xcb;
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
        // The top bit marks events sent by another client with SendEvent; without it the type
        // compares directly.
        const quint8 type = event->response_type & ~0x80;
        if (type == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (generic->extension == m_connection->inputOpcode) {
                // Raw key and button events share one layout.
                const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
                handleRaw(raw->event_type, raw->detail, raw->flags, raw->time);
            }
        } else if (type == XCB_MAPPING_NOTIFY) {
            // m_held stores keycodes and not kinds, so keys held across a mapping change are
            // judged by the new table from here on.
            xcb_refresh_keyboard_mapping(m_connection->symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
        }
        std::free(event);
        // A slot of event() may have called stop(). The event is freed before this test, so
        // returning early leaks nothing.
        if (!m_connection || !m_watching)
            return;
    }
    if (xcb_connection_has_error(xcb) && m_connection->notifier) {
        // The server went away: stop listening to a socket that stays readable.
        m_connection->notifier->setEnabled(false);
    }
}

} // namespace pierlane
