#include "platform/ModuleCameraCapture.h"

namespace pierlane {

ModuleCameraCapture::ModuleCameraCapture(QStringList folders)
    : m_module(QString::fromLatin1(moduleFileName), std::move(folders))
{
}

ModuleCameraCapture::~ModuleCameraCapture() = default;

std::unique_ptr<CameraStream> ModuleCameraCapture::open(const QString& device, const Request& request, FrameSink sink,
                                                        QString* failure)
{
    CameraCapture* capture = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_capture) {
            if (auto factory = reinterpret_cast<Factory>(m_module.resolve(factorySymbol)))
                m_capture.reset(factory());
        }
        capture = m_capture.get();
    }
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
    std::lock_guard lock(m_mutex);
    return bool(m_capture);
}

} // namespace pierlane
