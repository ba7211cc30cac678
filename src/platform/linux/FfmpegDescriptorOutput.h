#pragma once

// What the FFmpeg backends share: the words for an FFmpeg error code, owned
// frames, when a jump in sound timestamps is a gap, and an output the muxer
// writes (and seeks) through on a descriptor the backend
// opened itself, so that the file the backend created exclusively is the file
// that is written. The AVIO callbacks take a pointer to the descriptor as
// their opaque value.

#include <QString>

#include <cstdint>
#include <memory>

struct AVFormatContext;
struct AVFrame;
struct AVIOContext;

namespace pierlane {

QString ffmpegErrorText(int code);

struct FfmpegFrameDeleter {
    void operator()(AVFrame* frame) const;
};
using FfmpegFramePointer = std::unique_ptr<AVFrame, FfmpegFrameDeleter>;

// Sound timestamps that jump by more than this leave a gap, which is filled
// with silence so that what follows keeps its time; smaller jumps are jitter
// and ignored.
constexpr double ffmpegAudioGapSeconds = 0.02;

// AVIOContext write_packet: writes all of `data`, going on after short and
// interrupted writes; the size or an AVERROR.
int ffmpegWriteToDescriptor(void* opaque, uint8_t* data, int size);
// AVIOContext seek, with AVSEEK_SIZE for the file's size.
int64_t ffmpegSeekDescriptor(void* opaque, int64_t offset, int whence);

// Makes `format` write through a buffer of `bufferSize` bytes to the
// descriptor `*fd` points at (which must outlive the output), seeking when
// `seekable`. The output, or null when out of memory.
AVIOContext* ffmpegAttachDescriptorOutput(AVFormatContext* format, int* fd, int bufferSize, bool seekable);
// Frees `format` and the output attached to it, and nulls both.
void ffmpegFreeFormatAndOutput(AVFormatContext*& format, AVIOContext*& output);

} // namespace pierlane
