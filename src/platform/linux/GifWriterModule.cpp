// The entry of the GIF writer (giflib) module: the application loads it the
// first time the converter asks for its format (ModuleImageCodec), so that
// the library is mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/GifImageWriter.h"

extern "C" Q_DECL_EXPORT pierlane::ImageCodec* pierlane_create_image_codec()
{
    return new pierlane::GifImageWriter();
}
