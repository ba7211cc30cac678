// The media reader's entry in the media module: the application loads it the
// first time a file is probed or decoded (ModuleMediaAssetReader), so that
// FFmpeg's demuxers and decoders are mapped only from then on.

#include "platform/linux/FfmpegMediaAssetReader.h"

extern "C" Q_DECL_EXPORT pierlane::MediaAssetReader* pierlane_create_media_asset_reader()
{
    return new pierlane::FfmpegMediaAssetReader();
}
