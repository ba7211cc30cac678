/*
 * Answers location requests from the stored defaults and turns changes to the two coordinate keys
 * into authorization signals. Requests and stops share one counter: each raises it, and a queued
 * answer is delivered only if the counter still holds the number it was queued with.
 */
#include "platform/linux/SettingsLocationProvider.h"

#include "platform/UserDefaults.h"

#include <QPointer>
#include <QTimer>

namespace pierlane {

// m_last is computed through m_defaults, so m_defaults must stay declared before it.
SettingsLocationProvider::SettingsLocationProvider(UserDefaults& defaults, QObject* parent)
    : LocationProvider(parent)
    , m_defaults(defaults)
    , m_last(authorization())
{
    QObject::connect(&m_defaults, &UserDefaults::changed, this, &SettingsLocationProvider::defaultsChanged);
}

LocationProvider::Authorization SettingsLocationProvider::authorization() const
{
    return storedCoordinate(m_defaults) ? Authorization::granted : Authorization::denied;
}

void SettingsLocationProvider::requestAuthorization()
{
}

void SettingsLocationProvider::requestLocation()
{
    const int generation = ++m_requestGeneration;
    QPointer<SettingsLocationProvider> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        // Two requests in one turn take, say, 1 and 2: the first callback finds 2 and returns, so
        // one answer is sent.
        if (!self || self->m_requestGeneration != generation)
            return;
        ++self->m_requestGeneration; // answered: a stop now has nothing to drop
        if (const std::optional<LocationCoordinate> coordinate = storedCoordinate(self->m_defaults))
            emit self->locationUpdated(*coordinate);
        else
            emit self->locationFailed();
    });
}

void SettingsLocationProvider::stopUpdatingLocation()
{
    ++m_requestGeneration;
}

void SettingsLocationProvider::defaultsChanged(const QString& key)
{
    if (key != weatherLatitudeKey && key != weatherLongitudeKey)
        return;
    const Authorization now = authorization();
    // Moving from one valid location to another stays granted and emits nothing.
    if (now == m_last)
        return;
    // Stored before the signal, so a slot that changes the defaults again is compared with the new
    // state.
    m_last = now;
    emit authorizationChanged();
}

} // namespace pierlane
