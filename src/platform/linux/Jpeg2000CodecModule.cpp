// The entry of the JPEG 2000 codec (OpenJPEG) module: the application loads it the
// first time the converter asks for its format (ModuleImageCodec), so that
// the library is mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/OpenJpegImageCodec.h"

extern "C" Q_DECL_EXPORT pierlane::ImageCodec* pierlane_create_image_codec()
{
    return new pierlane::OpenJpegImageCodec();
}
