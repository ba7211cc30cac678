#pragma once

// A location provider set by hand, for tests: the authorization, what an
// access request answers, and whether a location request answers at once
// (on the next turn of the event loop) or waits until the test answers it.
// Counts the requests.

#include "platform/LocationProvider.h"

#include <optional>

namespace pierlane {

class MemoryLocationProvider : public LocationProvider {
    Q_OBJECT
public:
    explicit MemoryLocationProvider(Authorization authorization = Authorization::undetermined,
                                    QObject* parent = nullptr);

    Authorization authorization() const override { return m_authorization; }
    void requestAuthorization() override;
    void requestLocation() override;
    void stopUpdatingLocation() override;

    // Changes the authorization and announces a change.
    void setAuthorization(Authorization authorization);
    // What the next location requests answer on their own: a coordinate, or
    // nothing to leave them waiting for answerLocation()/failLocation().
    void setAutomaticCoordinate(std::optional<LocationCoordinate> coordinate) { m_automatic = coordinate; }
    // Answers the waiting request now (nothing when none waits).
    void answerLocation(const LocationCoordinate& coordinate);
    void failLocation();

    bool hasPendingRequest() const { return m_pending; }
    int authorizationRequests() const { return m_authorizationRequests; }
    int locationRequests() const { return m_locationRequests; }
    int stopRequests() const { return m_stopRequests; }

private:
    Authorization m_authorization;
    std::optional<LocationCoordinate> m_automatic;
    bool m_pending = false;
    int m_requestGeneration = 0;
    int m_authorizationRequests = 0;
    int m_locationRequests = 0;
    int m_stopRequests = 0;
};

} // namespace pierlane
