#pragma once

// One libswscale conversion, set up once and used for picture after picture,
// spread over threads by bands of output lines. Converting a 1080p picture
// between RGB and YUV takes several milliseconds on one core: on a thread
// that also decodes, composes or feeds an encoder it is the slowest step,
// while the encoder's own threads wait for pictures. With one thread it is
// the plain conversion. The result does not depend on the thread count:
// each band is worked out from the whole source.

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>

struct SwsContext;

namespace pierlane {

class FfmpegSlicedScaler {
public:
    struct Shape {
        int sourceWidth = 0;
        int sourceHeight = 0;
        AVPixelFormat sourceFormat = AV_PIX_FMT_NONE;
        int width = 0;
        int height = 0;
        AVPixelFormat format = AV_PIX_FMT_NONE;
        int flags = 0;
        friend bool operator==(const Shape&, const Shape&) = default;
    };

    explicit FfmpegSlicedScaler(int threads = 1);
    ~FfmpegSlicedScaler();
    FfmpegSlicedScaler(const FfmpegSlicedScaler&) = delete;
    FfmpegSlicedScaler& operator=(const FfmpegSlicedScaler&) = delete;

    // Makes the conversion for `shape`, or keeps the one made for it. The
    // context is null when libswscale cannot convert that way; `fresh` says
    // that it was made anew (its colour details are then the defaults).
    SwsContext* prepare(const Shape& shape, bool* fresh = nullptr);

    // Converts the whole source into `target`, with the prepared context.
    bool scale(const uint8_t* const source[4], const int sourceStrides[4], uint8_t* const target[4],
               const int targetStrides[4]);

    // Takes effect with the next context made.
    void setThreads(int threads);
    int threads() const { return m_threads; }

private:
    int m_threads = 1;
    Shape m_shape;
    SwsContext* m_context = nullptr;
};

} // namespace pierlane
