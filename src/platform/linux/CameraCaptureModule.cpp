// The camera's entry in the media module: the application loads the module
// the first time a camera is opened (ModuleCameraCapture), so that FFmpeg's
// devices and decoders are mapped only from then on.

#include "platform/linux/V4l2CameraCapture.h"

extern "C" Q_DECL_EXPORT pierlane::CameraCapture* pierlane_create_camera_capture()
{
    return new pierlane::V4l2CameraCapture();
}
