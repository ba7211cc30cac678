/*
 * Keeps two device lists behind one mutex; setters replace a list whole and getters return a copy,
 * so a list already handed out does not change when a test sets another.
 */
#include "platform/memory/MemoryCaptureDevices.h"

#include <QMutexLocker>

namespace pierlane {

QList<CaptureDevice> MemoryCaptureDevices::microphones()
{
    QMutexLocker lock(&m_mutex);
    return m_microphones;
}

QList<CaptureDevice> MemoryCaptureDevices::cameras()
{
    QMutexLocker lock(&m_mutex);
    return m_cameras;
}

void MemoryCaptureDevices::setMicrophones(QList<CaptureDevice> microphones)
{
    QMutexLocker lock(&m_mutex);
    m_microphones = std::move(microphones);
}

void MemoryCaptureDevices::setCameras(QList<CaptureDevice> cameras)
{
    QMutexLocker lock(&m_mutex);
    m_cameras = std::move(cameras);
}

} // namespace pierlane
