#pragma once

// Pictures of one shape whose memory is used again. An export makes a
// 1080p picture for every frame twice over (the decoded picture in RGB, the
// encoder's in YUV); each is megabytes, which the allocator hands back to the
// system when freed and takes again, zeroed page by page, for the next one.
// Taken from here, a picture's memory comes back when its last reference
// goes, whichever thread drops it, and serves the next picture of the shape.

#include "platform/linux/FfmpegDescriptorOutput.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstddef>

struct AVBufferPool;

namespace pierlane {

class FfmpegFramePool {
public:
    FfmpegFramePool() = default;
    // Pictures still in use keep their memory until they go.
    ~FfmpegFramePool();
    FfmpegFramePool(const FfmpegFramePool&) = delete;
    FfmpegFramePool& operator=(const FfmpegFramePool&) = delete;

    // A picture laid out exactly as av_frame_get_buffer(frame, `alignment`)
    // lays one out (the same line strides and plane offsets), its pixels not
    // set. Null when out of memory or the shape is not a picture. Not for
    // several threads at once; the pictures may be released on any.
    FfmpegFramePointer take(int width, int height, AVPixelFormat format, int alignment = 0);

private:
    struct Shape {
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        int alignment = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    bool prepare(const Shape& shape);
    void release();

    Shape m_shape;
    AVBufferPool* m_pool = nullptr;
    int m_strides[4] = {};
    std::ptrdiff_t m_offsets[4] = {};
    int m_planes = 0;
};

} // namespace pierlane
