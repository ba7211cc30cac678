#include "platform/linux/X11Spaces.h"

#include "platform/linux/X11RootWatch.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <utility>

namespace pierlane {

struct X11Spaces::Connection : X11RootConnection {};

X11Spaces::X11Spaces(const QString& displayName, QObject* parent, std::shared_ptr<X11EwmhAtoms> atoms)
    : Spaces(parent)
    , m_displayName(displayName)
    , m_atoms(std::move(atoms))
{
}

X11Spaces::~X11Spaces() = default;

bool X11Spaces::open()
{
    if (m_connection)
        return true;

    auto connection = std::make_unique<Connection>();
    if (!connection->open(m_displayName, m_atoms.get()))
        return false;

    connect(connection->notifier.get(), &QSocketNotifier::activated, this, &X11Spaces::processEvents);

    m_connection = std::move(connection);
    m_lastDesktop = m_connection->readCurrentDesktop();
    scheduleProcessing();
    return true;
}

bool X11Spaces::registerNotification(quint32 code)
{
    if (!m_connection || (code != changedCode && code != changedAlternateCode))
        return false;
    m_registered.insert(code);
    return true;
}

void X11Spaces::removeNotification(quint32 code)
{
    m_registered.remove(code);
}

void X11Spaces::close()
{
    m_registered.clear();
    m_connection.reset();
    m_lastDesktop.reset();
}

std::optional<quint64> X11Spaces::currentSpace() const
{
    if (!m_connection)
        return std::nullopt;
    const std::optional<quint64> desktop = m_connection->readCurrentDesktop();
    // The round trip may have moved pending events into xcb's own queue,
    // where the socket notifier no longer sees them.
    scheduleProcessing();
    return desktop;
}

void X11Spaces::scheduleProcessing() const
{
    QMetaObject::invokeMethod(const_cast<X11Spaces*>(this), &X11Spaces::processEvents, Qt::QueuedConnection);
}

void X11Spaces::processEvents()
{
    if (!m_connection)
        return;
    xcb_connection_t* const xcb = m_connection->xcb;
    bool desktopTouched = false;
    do {
        desktopTouched = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(xcb)) {
            if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (property->window == m_connection->root && property->atom == m_connection->ewmh._NET_CURRENT_DESKTOP)
                    desktopTouched = true;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(xcb)) {
            // The server went away: stop listening rather than spin on a
            // socket that stays readable.
            m_connection->notifier->setEnabled(false);
            return;
        }
        if (desktopTouched) {
            // Only a move from one known desktop to another is a Space
            // change: a window manager may rewrite the same desktop, and one
            // that starts (or restarts) first publishes its desktop.
            const std::optional<quint64> desktop = m_connection->readCurrentDesktop();
            if (!desktop)
                continue;
            const std::optional<quint64> previous = std::exchange(m_lastDesktop, desktop);
            if (previous && previous != desktop) {
                if (m_registered.contains(changedCode))
                    emit notified(changedCode);
                else if (m_registered.contains(changedAlternateCode))
                    emit notified(changedAlternateCode);
                if (!m_connection)
                    return; // a receiver closed us
            }
        }
    } while (desktopTouched);
}

} // namespace pierlane
