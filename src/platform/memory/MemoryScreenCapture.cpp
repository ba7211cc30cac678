/*
 * Answers each call from values set beforehand, and none of them is used up: an error stays in
 * force until it is replaced or set to nothing. The preflight answer does not gate the grabs, and
 * the window list is held apart from the window images, so the two need not match. One mutex
 * covers the answers and the counters.
 */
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
    // Counted before the error is looked at, so failed grabs count too; the three kinds of grab
    // share this counter.
    ++m_grabCount;
    if (!m_grabError)
        return true;
    if (error)
        *error = *m_grabError;
    return false;
}

QList<ScreenWindow> MemoryScreenCapture::dockPanelWindows(ScreenCaptureError* error)
{
    const QMutexLocker lock(&m_mutex);
    // Listing does not look at m_grabError or add to m_grabCount.
    if (m_listError) {
        if (error)
            *error = *m_listError;
        return {};
    }
    return m_windows;
}

QImage MemoryScreenCapture::grabWindow(quint32 window, ScreenCaptureError* error)
{
    const QMutexLocker lock(&m_mutex);
    ++m_grabCount;
    if (m_grabError) {
        if (error)
            *error = *m_grabError;
        return {};
    }
    // A window with no image gives a null QImage and leaves the error untouched, so callers have
    // to check the image as well.
    return m_images.value(window);
}

QImage MemoryScreenCapture::grabScreen(ScreenCaptureError* error)
{
    const QMutexLocker lock(&m_mutex);
    ++m_grabCount;
    if (m_grabError) {
        if (error)
            *error = *m_grabError;
        return {};
    }
    return m_screen;
}

void MemoryScreenCapture::setScreenImage(QImage image)
{
    const QMutexLocker lock(&m_mutex);
    m_screen = std::move(image);
}

void MemoryScreenCapture::setDockPanelWindows(QList<ScreenWindow> windows)
{
    const QMutexLocker lock(&m_mutex);
    m_windows = std::move(windows);
}

void MemoryScreenCapture::setListError(std::optional<ScreenCaptureError> error)
{
    const QMutexLocker lock(&m_mutex);
    m_listError = std::move(error);
}

void MemoryScreenCapture::setWindowImage(quint32 window, QImage image)
{
    const QMutexLocker lock(&m_mutex);
    m_images.insert(window, std::move(image));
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
