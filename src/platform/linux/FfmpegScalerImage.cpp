#include "platform/linux/FfmpegScalerImage.h"

#include "platform/linux/FfmpegDescriptorOutput.h"
#include "platform/linux/FfmpegFramePool.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

namespace pierlane {

namespace {

// Lines aligned for the widest vector code FFmpeg has (AVX-512), whichever
// the processor runs.
constexpr int lineAlignment = 64;

void releaseBuffer(void* opaque)
{
    auto* buffer = static_cast<AVBufferRef*>(opaque);
    av_buffer_unref(&buffer);
}

} // namespace

QImage ffmpegScalerImage(QSize size, QImage::Format format, FfmpegFramePool* pool)
{
    if (size.isEmpty())
        return {};
    FfmpegFramePointer frame;
    if (pool) {
        frame = pool->take(size.width(), size.height(), AV_PIX_FMT_BGRA, lineAlignment);
        if (!frame)
            return {};
    } else {
        frame.reset(av_frame_alloc());
        if (!frame)
            return {};
        frame->format = AV_PIX_FMT_BGRA;
        frame->width = size.width();
        frame->height = size.height();
        if (av_frame_get_buffer(frame.get(), lineAlignment) < 0)
            return {};
    }
    AVBufferRef* buffer = av_buffer_ref(frame->buf[0]);
    if (!buffer)
        return {};
    QImage image(frame->data[0], size.width(), size.height(), frame->linesize[0], format, releaseBuffer, buffer);
    // A picture that could not be made never calls its cleanup.
    if (image.isNull())
        av_buffer_unref(&buffer);
    return image;
}

} // namespace pierlane
