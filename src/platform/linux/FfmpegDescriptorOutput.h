#pragma once

// What the FFmpeg backends share: the words for an FFmpeg error code, and an
// output the muxer writes (and seeks) through on a descriptor the backend
// opened itself, so that the file the backend created exclusively is the file
// that is written. The AVIO callbacks take a pointer to the descriptor as
// their opaque value.

#include <QString>

#include <cstdint>

namespace pierlane {

QString ffmpegErrorText(int code);

// AVIOContext write_packet: writes all of `data`, going on after short and
// interrupted writes; the size or an AVERROR.
int ffmpegWriteToDescriptor(void* opaque, uint8_t* data, int size);
// AVIOContext seek, with AVSEEK_SIZE for the file's size.
int64_t ffmpegSeekDescriptor(void* opaque, int64_t offset, int whence);

} // namespace pierlane
