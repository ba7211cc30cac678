#include "platform/linux/X11PointerMonitor.h"

#include "platform/linux/X11RawInput.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <qpa/qplatformscreen.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cmath>
#include <cstdlib>

namespace pierlane {

namespace {

xcb_window_t pointerRootOfScreen(xcb_connection_t* xcb, int screen)
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    for (int i = 0; i < screen && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A point on the X server in the application's global coordinates. Only the
// application's own X display has screens to scale by; elsewhere (another
// platform plugin) the server's pixels are all there is.
QPoint applicationPointFromServer(const QPoint& native)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return native;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QPlatformScreen* platform = screen->handle();
        if (!platform)
            continue;
        const QRect nativeGeometry = platform->geometry();
        if (!nativeGeometry.contains(native))
            continue;
        const qreal ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
        const QPoint offset = native - nativeGeometry.topLeft();
        return screen->geometry().topLeft()
            + QPoint(int(std::floor(offset.x() / ratio)), int(std::floor(offset.y() / ratio)));
    }
    return native;
}

} // namespace

struct X11PointerMonitor::Connection {
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    quint8 inputOpcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        dropNotifier();
        xcb_disconnect(xcb);
    }

    void dropNotifier()
    {
        if (notifier) {
            notifier->setEnabled(false);
            // It may be the sender of the signal being handled.
            notifier.release()->deleteLater();
        }
    }
};

X11PointerMonitor::X11PointerMonitor(const QString& displayName, QObject* parent)
    : PointerMonitor(parent)
{
    const QByteArray name = displayName.toLocal8Bit();
    int screen = 0;
    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen);
    if (xcb_connection_has_error(connection->xcb))
        return;
    // The input extension's answer is asked for now, so that the first
    // subscriber (at launch, before the dock shows) finds it instead of
    // waiting a round trip for it.
    xcb_prefetch_extension_data(connection->xcb, &xcb_input_id);
    xcb_flush(connection->xcb);
    connection->root = pointerRootOfScreen(connection->xcb, screen);
    if (connection->root == XCB_WINDOW_NONE)
        return;
    m_connection = std::move(connection);
}

X11PointerMonitor::~X11PointerMonitor()
{
    stopAll();
}

bool X11PointerMonitor::startWatching()
{
    if (!m_connection || xcb_connection_has_error(m_connection->xcb))
        return false;
    xcb_connection_t* const xcb = m_connection->xcb;

    // The master pointer only: each physical device's motion reaches it once.
    // Raw motion is what devices make; a warp (XWarpPointer by a keyboard
    // pointer tool, a window manager, a remote desktop) moves no device and
    // makes none. A warp does make ordinary motion and crossing events: they
    // reach the root window when the pointer lands on the desktop or on a
    // window whose client does not take them itself, and the crossing ones
    // whenever the pointer enters or leaves the desktop. Selecting them too
    // keeps following event-driven.
    const std::optional<quint8> opcode =
        selectMasterRawInput(xcb, m_connection->root,
                             XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_MOTION
                                 | XCB_INPUT_XI_EVENT_MASK_ENTER | XCB_INPUT_XI_EVENT_MASK_LEAVE);
    if (!opcode)
        return false;
    m_connection->inputOpcode = *opcode;

    // Whatever the round trips queued was sent before the selection took
    // effect: motion of an earlier subscription, which is over.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(xcb))
        std::free(event);

    m_connection->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(xcb), QSocketNotifier::Read);
    connect(m_connection->notifier.get(), &QSocketNotifier::activated, this, &X11PointerMonitor::readEvents);
    return true;
}

void X11PointerMonitor::stopWatching()
{
    if (!m_connection)
        return;
    xcb_input_event_mask_t none{};
    none.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    none.mask_len = 0;
    xcb_input_xi_select_events(m_connection->xcb, m_connection->root, 1, &none);
    xcb_flush(m_connection->xcb);
    m_connection->dropNotifier();
}

bool X11PointerMonitor::serverSelectsMotion() const
{
    if (!m_connection || xcb_connection_has_error(m_connection->xcb))
        return false;
    xcb_connection_t* const xcb = m_connection->xcb;
    xcb_input_xi_get_selected_events_reply_t* reply =
        xcb_input_xi_get_selected_events_reply(xcb, xcb_input_xi_get_selected_events(xcb, m_connection->root), nullptr);
    bool selected = false;
    if (reply) {
        xcb_input_event_mask_iterator_t masks = xcb_input_xi_get_selected_events_masks_iterator(reply);
        for (; masks.rem > 0; xcb_input_event_mask_next(&masks)) {
            const int words = xcb_input_event_mask_mask_length(masks.data);
            const quint32* bits = xcb_input_event_mask_mask(masks.data);
            if (words > 0 && (bits[0] & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION))
                selected = true;
        }
        std::free(reply);
    }
    if (isWatching()) {
        // See startWatching(): events the round trip queued are read on the
        // next turn.
        QMetaObject::invokeMethod(const_cast<X11PointerMonitor*>(this), &X11PointerMonitor::readEvents,
                                  Qt::QueuedConnection);
    }
    return selected;
}

std::optional<QPoint> X11PointerMonitor::position() const
{
    if (!m_connection || xcb_connection_has_error(m_connection->xcb))
        return std::nullopt;
    xcb_connection_t* const xcb = m_connection->xcb;
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(xcb, xcb_query_pointer(xcb, m_connection->root), nullptr);
    std::optional<QPoint> position;
    if (reply && reply->same_screen)
        position = applicationPointFromServer(QPoint(reply->root_x, reply->root_y));
    std::free(reply);
    if (isWatching()) {
        QMetaObject::invokeMethod(const_cast<X11PointerMonitor*>(this), &X11PointerMonitor::readEvents,
                                  Qt::QueuedConnection);
    }
    return position;
}

void X11PointerMonitor::readEvents()
{
    if (!m_connection || !isWatching())
        return;
    xcb_connection_t* const xcb = m_connection->xcb;
    bool motion = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
        const quint8 type = event->response_type & ~0x80;
        if (type == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (generic->extension == m_connection->inputOpcode
                && (generic->event_type == XCB_INPUT_RAW_MOTION || generic->event_type == XCB_INPUT_MOTION
                    || generic->event_type == XCB_INPUT_ENTER || generic->event_type == XCB_INPUT_LEAVE))
                motion = true;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(xcb) && m_connection->notifier) {
        // The server went away: stop listening to a socket that stays readable.
        m_connection->notifier->setEnabled(false);
    }
    // One announcement for the whole batch; a reader asks where it ended.
    if (motion)
        emit moved();
}

} // namespace pierlane
