#include "widgets/live/WeatherService.h"

namespace pierlane {

WeatherService::WeatherService(QObject* parent)
    : QObject(parent)
{
}

void WeatherService::start()
{
    m_enabled = true;
    ++m_startCount;
}

void WeatherService::stop()
{
    m_enabled = false;
    ++m_generation;
    ++m_stopCount;
}

void WeatherService::connect()
{
    m_enabled = true;
    ++m_connectCount;
}

} // namespace pierlane
