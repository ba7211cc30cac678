#pragma once

// The camera through the V4L2 backend built into the media module (the one
// that also writes MP4 files): FFmpeg is mapped the first time a camera is
// opened, never by a process that opens none. A module that cannot be loaded
// answers like a camera that cannot be opened.

#include "platform/BackendModule.h"
#include "platform/CameraCapture.h"


namespace pierlane {

class ModuleCameraCapture : public CameraCapture {
public:
    // The module's file name and exported factory, as the build makes them.
    static constexpr const char* moduleFileName = "pierlane_media_encoder.so";
    static constexpr const char* factorySymbol = "pierlane_create_camera_capture";
    // What the module's factory is: a new camera backend, owned by the caller.
    using Factory = CameraCapture* (*)();

    // Empty `folders`: the running executable's folder.
    explicit ModuleCameraCapture(QStringList folders = {});
    ~ModuleCameraCapture() override;

    // Any thread.
    std::unique_ptr<CameraStream> open(const QString& device, const Request& request, FrameSink sink,
                                       QString* failure) override;

    // Whether the module has been loaded (for checks that nothing is mapped
    // before a camera is opened).
    bool isLoaded() const;

private:
    BackendModuleObject<CameraCapture> m_capture;
};

} // namespace pierlane
