/*
 * Creates audio recorders through a capture backend that lives in a separately loaded module. The
 * module is resolved on the first request, and the backend it makes is kept for later ones.
 */
#include "platform/ModuleAudioCapture.h"

namespace pierlane {

ModuleAudioCapture::ModuleAudioCapture(QStringList folders)
    : m_module(QString::fromLatin1(moduleFileName), std::move(folders))
{
}

ModuleAudioCapture::~ModuleAudioCapture() = default;

std::unique_ptr<AudioRecorder> ModuleAudioCapture::createRecorder(const QString& folder, const QString& stem,
                                                                  const QString& extension,
                                                                  const Settings& settings, QString* failure)
{
    if (!m_capture) {
        // A failed resolve, or a factory that returns null, leaves m_capture empty, so the next
        // call tries again.
        if (auto factory = reinterpret_cast<Factory>(m_module.resolve(factorySymbol)))
            m_capture.reset(factory());
    }
    if (!m_capture) {
        // Without the module there is no encoder in this process.
        if (failure)
            *failure = QStringLiteral("No AAC encoder is available.");
        return nullptr;
    }
    return m_capture->createRecorder(folder, stem, extension, settings, failure);
}

} // namespace pierlane
