#pragma once

// The microphones from the sound server (through the read the object is
// handed: the sound server's client library lives in its own module) and the
// cameras from the V4L2 device nodes.

#include "platform/CaptureDevices.h"
#include "platform/linux/V4l2Cameras.h"

#include <chrono>
#include <functional>

namespace pierlane {

class LinuxCaptureDevices : public CaptureDevices {
public:
    // How long one read of the sound server may wait.
    static constexpr std::chrono::milliseconds deadline{2000};

    // The sound server's non-monitor sources, default first
    // (ModuleCaptureSources::sources or PulseCaptureSources::sources).
    using MicrophoneRead = std::function<QList<CaptureDevice>(const QString& server, std::chrono::milliseconds)>;

    // `soundServer`: the server's address, empty for the session's own;
    // `deviceFolder`: where the video nodes are. Without `microphones` none
    // is listed.
    explicit LinuxCaptureDevices(MicrophoneRead microphones, QString soundServer = {},
                                 QString deviceFolder = QStringLiteral("/dev"),
                                 V4l2Cameras::Query query = V4l2Cameras::query);

    QList<CaptureDevice> microphones() override;
    QList<CaptureDevice> cameras() override;

private:
    MicrophoneRead m_microphones;
    QString m_soundServer;
    QString m_deviceFolder;
    V4l2Cameras::Query m_query;
};

} // namespace pierlane
