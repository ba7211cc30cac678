#pragma once

// MP4 writing through the FFmpeg encoder built as a loadable module: FFmpeg
// is mapped the first time a take or a webcam file is written, never by a
// process that records none. A module that cannot be loaded answers like an
// encoder that is missing.

#include "platform/BackendModule.h"
#include "platform/MediaFileWriter.h"


namespace pierlane {

class ModuleMediaFileEncoder : public MediaFileEncoder {
public:
    // The module's file name and exported factory, as the build makes them.
    static constexpr const char* moduleFileName = "pierlane_media_encoder.so";
    static constexpr const char* factorySymbol = "pierlane_create_media_file_encoder";
    // What the module's factory is: a new encoder, owned by the caller.
    using Factory = MediaFileEncoder* (*)();

    // Empty `folders`: the running executable's folder.
    explicit ModuleMediaFileEncoder(QStringList folders = {});
    ~ModuleMediaFileEncoder() override;

    // Any thread, as the interface says.
    std::unique_ptr<MediaFileWriter> createWriter(const QString& path, QString* error,
                                                  MediaFileLayout layout) override;
    using MediaFileEncoder::createWriter;

    // Whether the module has been loaded (for checks that nothing is mapped
    // before a take).
    bool isLoaded() const;

private:
    BackendModuleObject<MediaFileEncoder> m_encoder;
};

} // namespace pierlane
