/*
 * Turns a forecast body into a temperature and a code, and a code into display text and a symbol
 * name. decode() gives up at the first check that fails, so a reading has both values or does not
 * exist. It lets through any whole number an int can hold, and describe() has a fallback for those
 * it does not list.
 */
#include "widgets/live/WeatherForecast.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace pierlane::WeatherForecast {

std::optional<WeatherReading> decode(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue current = document.object().value(QStringLiteral("current"));
    if (!current.isObject())
        return std::nullopt;
    const QJsonValue temperature = current.toObject().value(QStringLiteral("temperature_2m"));
    const QJsonValue code = current.toObject().value(QStringLiteral("weather_code"));
    if (!temperature.isDouble() || !code.isDouble())
        return std::nullopt;
    const double degrees = temperature.toDouble();
    // Both bounds are accepted: 150 is a reading, 150.5 is not.
    if (!std::isfinite(degrees) || degrees < lowestTemperature || degrees > highestTemperature)
        return std::nullopt;
    // An integer: a whole number that an int holds.
    const double number = code.toDouble();
    // JSON numbers arrive as doubles, so 61.0 passes and 61.5 does not. The range is tested before
    // the cast below, because converting a double that int cannot hold is undefined.
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < static_cast<double>(std::numeric_limits<int>::min())
        || number > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return WeatherReading{degrees, static_cast<int>(number)};
}

WeatherDescription describe(int code)
{
    auto made = [](const char* condition, const char* symbol) {
        return WeatherDescription{QString::fromLatin1(condition), QString::fromLatin1(symbol)};
    };
    if (code == 0)
        return made("Clear", "sun.max.fill");
    if (code >= 1 && code <= 3)
        return made("Partly cloudy", "cloud.sun.fill");
    if (code == 45 || code == 48)
        return made("Fog", "cloud.fog.fill");
    if ((code >= 51 && code <= 67) || (code >= 80 && code <= 82))
        return made("Rain", "cloud.rain.fill");
    if ((code >= 71 && code <= 77) || code == 85 || code == 86)
        return made("Snow", "cloud.snow.fill");
    if (code >= 95 && code <= 99)
        return made("Thunderstorms", "cloud.bolt.rain.fill");
    // Gaps between the ranges end here: 46, 68 and -1 are all Cloudy.
    return made("Cloudy", "cloud.fill");
}

} // namespace pierlane::WeatherForecast
