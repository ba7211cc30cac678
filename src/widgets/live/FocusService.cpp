#include "widgets/live/FocusService.h"

namespace pierlane {

FocusService::FocusService(bool preview, UserDefaults* defaults, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_defaults(defaults)
{
}

void FocusService::resume()
{
    m_suspended = false;
    ++m_resumeCount;
}

void FocusService::suspend()
{
    m_suspended = true;
    ++m_suspendCount;
}

} // namespace pierlane
