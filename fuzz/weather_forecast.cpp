// Forecast answers: whatever the forecast service sends, decoding never
// crashes, and a reading it accepts has a finite temperature within bounds
// and a code that maps to a condition and a symbol.

#include "FuzzSupport.h"

#include "widgets/live/WeatherForecast.h"

#include <cmath>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<WeatherReading> reading = WeatherForecast::decode(fuzz::inputBytes(data, size));
    if (!reading)
        return 0;
    PIERLANE_FUZZ_CHECK(std::isfinite(reading->temperature));
    PIERLANE_FUZZ_CHECK(reading->temperature >= WeatherForecast::lowestTemperature);
    PIERLANE_FUZZ_CHECK(reading->temperature <= WeatherForecast::highestTemperature);
    const WeatherDescription description = WeatherForecast::describe(reading->weatherCode);
    PIERLANE_FUZZ_CHECK(!description.condition.isEmpty() && !description.symbol.isEmpty());
    return 0;
}
