// The entry of the image codecs module: the application loads it the first
// time a converter asks for a format Qt's plugins lack (ModuleImageCodec),
// so that libheif with its HEVC coders, OpenJPEG and giflib are mapped only
// from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/GifImageWriter.h"
#include "platform/linux/HeifImageCodec.h"
#include "platform/linux/OpenJpegImageCodec.h"

extern "C" Q_DECL_EXPORT pierlane::ImageCodec* pierlane_create_heif_codec()
{
    return new pierlane::HeifImageCodec();
}

extern "C" Q_DECL_EXPORT pierlane::ImageCodec* pierlane_create_jpeg2000_codec()
{
    return new pierlane::OpenJpegImageCodec();
}

extern "C" Q_DECL_EXPORT pierlane::ImageCodec* pierlane_create_gif_writer()
{
    return new pierlane::GifImageWriter();
}
