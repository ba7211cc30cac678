/*
 * Relays Space notices from the backend to the in-process notifications. Starting opens the
 * backend, connects and then registers the codes; stopping undoes all three, and the list of
 * accepted codes drives both the removal and the filter on incoming notices.
 */
#include "dock/visibility/SpaceEventObserver.h"

#include "platform/AppNotifications.h"

namespace pierlane {

SpaceEventObserver::SpaceEventObserver(Spaces& spaces, AppNotifications& notifications, QObject* parent)
    : QObject(parent)
    , m_spaces(spaces)
    , m_notifications(notifications)
{
}

void SpaceEventObserver::start()
{
    if (m_started)
        return;
    if (!m_spaces.open())
        return;
    m_started = true;
    m_connection = connect(&m_spaces, &Spaces::notified, this, &SpaceEventObserver::notice);
    // A code that is refused is skipped; the others still register.
    for (const quint32 code : codes) {
        if (m_spaces.registerNotification(code))
            m_registered.append(code);
    }
}

void SpaceEventObserver::stop()
{
    for (const quint32 code : std::as_const(m_registered))
        m_spaces.removeNotification(code);
    m_registered.clear();
    disconnect(m_connection);
    // The open is paired with one close; stopping twice, or after a failed open, closes nothing.
    if (m_started)
        m_spaces.close();
    m_started = false;
}

void SpaceEventObserver::notice(quint32 code)
{
    // A code that was refused or never asked for is dropped here.
    if (!m_registered.contains(code))
        return;
    m_notifications.post(NotificationName::windowServerSpaceChanged, QVariant::fromValue<quint32>(code));
}

} // namespace pierlane
