#include "platform/memory/MemoryScreenCapture.h"

#include <QMutexLocker>

namespace pierlane {

bool MemoryScreenCapture::preflight()
{
    const QMutexLocker lock(&m_mutex);
    ++m_preflightCount;
    return m_preflight;
}

bool MemoryScreenCapture::grabRootPixel(ScreenCaptureError* error)
{
    const QMutexLocker lock(&m_mutex);
    ++m_grabCount;
    if (!m_grabError)
        return true;
    if (error)
        *error = *m_grabError;
    return false;
}

void MemoryScreenCapture::setPreflight(bool allowed)
{
    const QMutexLocker lock(&m_mutex);
    m_preflight = allowed;
}

void MemoryScreenCapture::setGrabError(std::optional<ScreenCaptureError> error)
{
    const QMutexLocker lock(&m_mutex);
    m_grabError = std::move(error);
}

int MemoryScreenCapture::preflightCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_preflightCount;
}

int MemoryScreenCapture::grabCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_grabCount;
}

} // namespace pierlane
