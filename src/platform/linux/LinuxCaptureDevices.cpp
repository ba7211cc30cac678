/*
 * Lists microphones and cameras through the reads given at construction, keeping no results, so
 * each call asks again.
 */
#include "platform/linux/LinuxCaptureDevices.h"

namespace pierlane {

LinuxCaptureDevices::LinuxCaptureDevices(MicrophoneRead microphones, QString soundServer, QString deviceFolder,
                                         V4l2Cameras::Query query)
    : m_microphones(std::move(microphones))
    , m_soundServer(std::move(soundServer))
    , m_deviceFolder(std::move(deviceFolder))
    , m_query(std::move(query))
{
}

QList<CaptureDevice> LinuxCaptureDevices::microphones()
{
    // Calling an empty std::function would throw, so a missing read gives an empty list.
    return m_microphones ? m_microphones(m_soundServer, deadline) : QList<CaptureDevice>();
}

QList<CaptureDevice> LinuxCaptureDevices::cameras()
{
    return V4l2Cameras::list(m_deviceFolder, m_query);
}

} // namespace pierlane
