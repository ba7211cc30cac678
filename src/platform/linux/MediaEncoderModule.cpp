// The entry of the media encoder module: the application loads it the first
// time a take or a webcam file is written (ModuleMediaFileEncoder), so that
// FFmpeg's codecs, scaler and resampler are mapped only from then on.

#include "platform/linux/FfmpegMediaFileEncoder.h"

extern "C" Q_DECL_EXPORT pierlane::MediaFileEncoder* pierlane_create_media_file_encoder()
{
    return new pierlane::FfmpegMediaFileEncoder();
}
