/*
 * Opening a camera is passed to the backend held by m_capture, and a missing backend is reported
 * as a failed open with a message naming the device.
 */
#include "platform/ModuleCameraCapture.h"

namespace pierlane {

ModuleCameraCapture::ModuleCameraCapture(QStringList folders)
    : m_capture(QString::fromLatin1(moduleFileName), factorySymbol, std::move(folders))
{
}

ModuleCameraCapture::~ModuleCameraCapture() = default;

std::unique_ptr<CameraStream> ModuleCameraCapture::open(const QString& device, const Request& request, FrameSink sink,
                                                        QString* failure)
{
    CameraCapture* capture = m_capture.get();
    // `failure` may be null, and then only the null stream tells of the failure. The sink is moved
    // on only once there is a backend.
    if (!capture) {
        // Without the module this process reads no camera.
        if (failure)
            *failure = QStringLiteral("The camera “%1” could not be opened: the camera support is not installed.")
                           .arg(device);
        return nullptr;
    }
    return capture->open(device, request, std::move(sink), failure);
}

bool ModuleCameraCapture::isLoaded() const
{
    return m_capture.isLoaded();
}

} // namespace pierlane
