/*
 * Simulates location requests with one pending flag and a generation number. requestLocation()
 * sets the flag, and answerLocation(), failLocation() or stopUpdatingLocation() clears it. With an
 * automatic coordinate, a zero timer answers from the event loop, provided its request is still
 * the current one.
 */
#include "platform/memory/MemoryLocationProvider.h"

#include <QPointer>
#include <QTimer>

namespace pierlane {

MemoryLocationProvider::MemoryLocationProvider(Authorization authorization, QObject* parent)
    : LocationProvider(parent)
    , m_authorization(authorization)
{
}

void MemoryLocationProvider::requestAuthorization()
{
    // Only counted; the authorization changes when setAuthorization() is called.
    ++m_authorizationRequests;
}

void MemoryLocationProvider::requestLocation()
{
    ++m_locationRequests;
    m_pending = true;
    // Two requests in a row get generations 1 and 2. The first timer sees 2 and does nothing, and
    // the second one answers.
    const int generation = ++m_requestGeneration;
    if (!m_automatic)
        return;
    const LocationCoordinate coordinate = *m_automatic;
    QPointer<MemoryLocationProvider> self(this);
    QTimer::singleShot(0, this, [self, generation, coordinate] {
        if (self && self->m_pending && self->m_requestGeneration == generation)
            self->answerLocation(coordinate);
    });
}

void MemoryLocationProvider::stopUpdatingLocation()
{
    ++m_stopRequests;
    m_pending = false;
    ++m_requestGeneration;
}

void MemoryLocationProvider::setAuthorization(Authorization authorization)
{
    m_authorization = authorization;
    emit authorizationChanged();
}

void MemoryLocationProvider::answerLocation(const LocationCoordinate& coordinate)
{
    if (!m_pending)
        return;
    // Cleared before the signal, so that a slot may start a new request without losing its flag.
    m_pending = false;
    emit locationUpdated(coordinate);
}

void MemoryLocationProvider::failLocation()
{
    if (!m_pending)
        return;
    m_pending = false;
    emit locationFailed();
}

} // namespace pierlane
