#pragma once

// Where the user is, roughly, for the weather. Answers whether a location may
// be used and delivers one location per request, always later on the main
// thread (never from inside the call that asked). On this desktop the
// location is one the user set in the user defaults (see weatherLatitudeKey);
// tests use the in-memory provider. Main thread only.

#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

class UserDefaults;

// A point on the globe in degrees.
struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const LocationCoordinate&, const LocationCoordinate&) = default;
};

class LocationProvider : public QObject {
    Q_OBJECT
public:
    enum class Authorization { undetermined, denied, restricted, granted };

    // The user-defaults keys of the location the user set: numbers in
    // degrees (latitude -90 ... 90, longitude -180 ... 180), stored as
    // numbers or as their text with a full stop.
    static inline const QString weatherLatitudeKey = QStringLiteral("weather.latitude");
    static inline const QString weatherLongitudeKey = QStringLiteral("weather.longitude");

    // The location stored under the two keys, or nothing when either is
    // absent, not a number, not finite or out of range.
    static std::optional<LocationCoordinate> storedCoordinate(const UserDefaults& defaults);
    // The point, or nothing when either degree is not finite or out of range.
    static std::optional<LocationCoordinate> validCoordinate(double latitude, double longitude);

    using QObject::QObject;

    virtual Authorization authorization() const = 0;
    // Asks the user for access where the system can ask; the answer comes as
    // authorizationChanged().
    virtual void requestAuthorization() = 0;
    // One location: answered by exactly one of locationUpdated() or
    // locationFailed(), unless stopUpdatingLocation() comes first.
    virtual void requestLocation() = 0;
    // Drops the outstanding request: its answer never comes.
    virtual void stopUpdatingLocation() = 0;

    bool isGranted() const { return authorization() == Authorization::granted; }
    bool isDenied() const
    {
        const Authorization state = authorization();
        return state == Authorization::denied || state == Authorization::restricted;
    }

signals:
    void authorizationChanged();
    void locationUpdated(pierlane::LocationCoordinate coordinate);
    void locationFailed();
};

} // namespace pierlane

Q_DECLARE_METATYPE(pierlane::LocationCoordinate)
