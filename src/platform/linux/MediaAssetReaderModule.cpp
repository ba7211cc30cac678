// The media reader's and the time stretch's entries in the media module: the
// application loads it the first time a file is probed or decoded
// (ModuleMediaAssetReader) or sound is stretched (ModuleMediaAudioTimeStretch),
// so that FFmpeg's demuxers, decoders and filters are mapped only from then on.

#include "platform/linux/FfmpegAudioTimeStretch.h"
#include "platform/linux/FfmpegMediaAssetReader.h"

extern "C" Q_DECL_EXPORT pierlane::MediaAssetReader* pierlane_create_media_asset_reader()
{
    return new pierlane::FfmpegMediaAssetReader();
}

extern "C" Q_DECL_EXPORT pierlane::MediaAudioTimeStretch* pierlane_create_media_audio_time_stretch()
{
    return new pierlane::FfmpegAudioTimeStretch();
}
