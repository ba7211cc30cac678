#pragma once

// The forecast service's answer and the weather codes it carries: decoding a
// forecast body (outside input, so strict and bounded) and turning a code into
// its condition text and symbol. Pure functions.

#include <QByteArray>
#include <QString>

#include <optional>

namespace pierlane {

// A weather code's condition text and symbol.
struct WeatherDescription {
    QString condition;
    QString symbol;

    friend bool operator==(const WeatherDescription&, const WeatherDescription&) = default;
};

// The two values read from a forecast answer.
struct WeatherReading {
    double temperature = 0;
    int weatherCode = 0;

    friend bool operator==(const WeatherReading&, const WeatherReading&) = default;
};

namespace WeatherForecast {

// Temperatures outside this range (degrees Celsius) are not readings.
inline constexpr double lowestTemperature = -150;
inline constexpr double highestTemperature = 150;

// The reading of a forecast answer: the object "current" with the number
// "temperature_2m" and the integer "weather_code". Nothing when a member is
// missing, null, of the wrong type or out of bounds; other members are
// ignored.
std::optional<WeatherReading> decode(const QByteArray& body);

// The condition and symbol of a weather interpretation code; codes not
// listed, negative ones included, are "Cloudy".
WeatherDescription describe(int code);

} // namespace WeatherForecast

} // namespace pierlane
