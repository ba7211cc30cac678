/*
 * Makes file writers through the encoder that m_encoder yields, reporting a missing encoder by a
 * null result and an optional message instead of an exception.
 */
#include "platform/ModuleMediaFileEncoder.h"

namespace pierlane {

ModuleMediaFileEncoder::ModuleMediaFileEncoder(QStringList folders)
    : m_encoder(QString::fromLatin1(moduleFileName), factorySymbol, std::move(folders))
{
}

ModuleMediaFileEncoder::~ModuleMediaFileEncoder() = default;

std::unique_ptr<MediaFileWriter> ModuleMediaFileEncoder::createWriter(const QString& path, QString* error,
                                                                      MediaFileLayout layout)
{
    MediaFileEncoder* encoder = m_encoder.get();
    if (!encoder) {
        // Without the module there is no encoder in this process.
        if (error)
            *error = QStringLiteral("No H.264 encoder is available.");
        return nullptr;
    }
    // The backend gets `error` as the caller gave it, null included, so it must accept null too.
    return encoder->createWriter(path, error, layout);
}

bool ModuleMediaFileEncoder::isLoaded() const
{
    return m_encoder.isLoaded();
}

} // namespace pierlane
