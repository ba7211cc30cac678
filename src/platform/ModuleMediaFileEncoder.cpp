#include "platform/ModuleMediaFileEncoder.h"

namespace pierlane {

ModuleMediaFileEncoder::ModuleMediaFileEncoder(QStringList folders)
    : m_module(QString::fromLatin1(moduleFileName), std::move(folders))
{
}

ModuleMediaFileEncoder::~ModuleMediaFileEncoder() = default;

std::unique_ptr<MediaFileWriter> ModuleMediaFileEncoder::createWriter(const QString& path, QString* error)
{
    MediaFileEncoder* encoder = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_encoder) {
            if (auto factory = reinterpret_cast<Factory>(m_module.resolve(factorySymbol)))
                m_encoder.reset(factory());
        }
        encoder = m_encoder.get();
    }
    if (!encoder) {
        // Without the module there is no encoder in this process.
        if (error)
            *error = QStringLiteral("No H.264 encoder is available.");
        return nullptr;
    }
    return encoder->createWriter(path, error);
}

bool ModuleMediaFileEncoder::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return bool(m_encoder);
}

} // namespace pierlane
