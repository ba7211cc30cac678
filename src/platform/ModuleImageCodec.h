#pragma once

// One of the image codecs built as loadable modules (HEIC, JPEG 2000, GIF
// writing): the module and its system library are mapped the first time the
// codec is asked what it can do or given bytes, never by a process that
// converts nothing. Without the module the codec reads and writes nothing,
// so the converter does not offer its format.

#include "platform/BackendModule.h"
#include "platform/ImageCodec.h"

#include <memory>
#include <vector>

namespace pierlane {

class ModuleImageCodec : public ImageCodec {
public:
    // The codec of the module `fileName` (one of ImageCodecModules'), for
    // MIME type `mimeType`. Empty `folders`: the running executable's
    // folder.
    ModuleImageCodec(QString mimeType, const QString& fileName, QStringList folders = {});
    ~ModuleImageCodec() override;

    // The three codecs, HEIC, JPEG 2000 and the GIF writer.
    static std::vector<std::unique_ptr<ImageCodec>> all(const QStringList& folders = {});

    QString mimeType() const override;
    bool canRead() const override;
    bool canWrite() const override;
    std::optional<ImageCodecProbe> probe(const QByteArray& data) const override;
    QImage decode(const QByteArray& data, const TaskCancellation* cancellation) const override;
    bool encode(const QImage& image, int quality, QIODevice* device,
                const TaskCancellation* cancellation) const override;

    bool isLoaded() const;

private:
    ImageCodec* codec() const;

    QString m_mimeType;
    mutable BackendModuleObject<ImageCodec> m_codec;
};

} // namespace pierlane
