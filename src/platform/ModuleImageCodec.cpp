/*
 * Each object pairs a MIME type with one codec module, and all() builds the set the converter can
 * choose from. Questions and conversions go through codec(), which may load the module; if it
 * yields null, the answers are false, no probe, or a null image.
 */
#include "platform/ModuleImageCodec.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleImageCodec::ModuleImageCodec(QString mimeType, const QString& fileName, QStringList folders)
    : m_mimeType(std::move(mimeType))
    , m_codec(fileName, ImageCodecModules::codecSymbol, std::move(folders))
{
}

ModuleImageCodec::~ModuleImageCodec() = default;

std::vector<std::unique_ptr<ImageCodec>> ModuleImageCodec::all(const QStringList& folders)
{
    // Building the list only stores names, so no codec is asked for yet. Each entry gets its own
    // copy of `folders`.
    std::vector<std::unique_ptr<ImageCodec>> codecs;
    const auto add = [&](const char* mimeType, const char* fileName) {
        codecs.push_back(
            std::make_unique<ModuleImageCodec>(QString::fromLatin1(mimeType), QString::fromLatin1(fileName), folders));
    };
    add("image/heif", ImageCodecModules::heifFileName);
    add("image/jp2", ImageCodecModules::jpeg2000FileName);
    add("image/gif", ImageCodecModules::gifWriterFileName);
    return codecs;
}

ImageCodec* ModuleImageCodec::codec() const
{
    // Works in a const method because m_codec is mutable: even canRead() can be the call that
    // loads.
    return m_codec.get();
}

QString ModuleImageCodec::mimeType() const
{
    // Answered from the stored string, so codecs can be matched by type without loading any of
    // them.
    return m_mimeType;
}

bool ModuleImageCodec::canRead() const
{
    const ImageCodec* loaded = codec();
    return loaded && loaded->canRead();
}

bool ModuleImageCodec::canWrite() const
{
    const ImageCodec* loaded = codec();
    return loaded && loaded->canWrite();
}

std::optional<ImageCodecProbe> ModuleImageCodec::probe(const QByteArray& data) const
{
    const ImageCodec* loaded = codec();
    return loaded ? loaded->probe(data) : std::nullopt;
}

QImage ModuleImageCodec::decode(const QByteArray& data, const TaskCancellation* cancellation) const
{
    const ImageCodec* loaded = codec();
    return loaded ? loaded->decode(data, cancellation) : QImage();
}

bool ModuleImageCodec::encode(const QImage& image, int quality, QIODevice* device,
                              const TaskCancellation* cancellation) const
{
    const ImageCodec* loaded = codec();
    // Without a codec this returns false before anything is written to `device`.
    return loaded && loaded->encode(image, quality, device, cancellation);
}

bool ModuleImageCodec::isLoaded() const
{
    return m_codec.isLoaded();
}

} // namespace pierlane
