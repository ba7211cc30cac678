/*
 * Reads the two stored degrees and puts them through the same limits that a caller's own pair can
 * be checked against.
 */
#include "platform/LocationProvider.h"

#include "platform/UserDefaults.h"

#include <cmath>

namespace pierlane {

std::optional<LocationCoordinate> LocationProvider::storedCoordinate(const UserDefaults& defaults)
{
    const std::optional<double> latitude = defaults.doubleValue(weatherLatitudeKey);
    const std::optional<double> longitude = defaults.doubleValue(weatherLongitudeKey);
    if (!latitude || !longitude)
        return std::nullopt;
    return validCoordinate(*latitude, *longitude);
}

std::optional<LocationCoordinate> LocationProvider::validCoordinate(double latitude, double longitude)
{
    // NaN compares false with any number, so the range test below would let it through. The limits
    // themselves, 90 and 180, are accepted.
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    if (std::abs(latitude) > 90 || std::abs(longitude) > 180)
        return std::nullopt;
    return LocationCoordinate{latitude, longitude};
}

} // namespace pierlane
