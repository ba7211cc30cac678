#include "platform/linux/FfmpegFramePool.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

namespace pierlane {

FfmpegFramePool::~FfmpegFramePool()
{
    release();
}

void FfmpegFramePool::release()
{
    // The pool itself goes once its last picture is back.
    av_buffer_pool_uninit(&m_pool);
    m_shape = {};
    m_planes = 0;
}

// Learns the layout from one picture made the usual way, so that a pooled
// picture is the same to every reader of its strides and to the vector code
// writing into its padding.
bool FfmpegFramePool::prepare(const Shape& shape)
{
    if (m_pool && shape == m_shape)
        return true;
    release();
    FfmpegFramePointer probe(av_frame_alloc());
    if (!probe)
        return false;
    probe->width = shape.width;
    probe->height = shape.height;
    probe->format = shape.format;
    if (av_frame_get_buffer(probe.get(), shape.alignment) < 0 || !probe->buf[0])
        return false;
    // A layout in several buffers is made afresh each time.
    if (probe->buf[1])
        return false;
    const uint8_t* base = probe->buf[0]->data;
    m_planes = 0;
    for (int plane = 0; plane < 4; ++plane) {
        m_strides[plane] = probe->linesize[plane];
        m_offsets[plane] = probe->data[plane] ? probe->data[plane] - base : 0;
        if (probe->data[plane])
            m_planes = plane + 1;
    }
    m_pool = av_buffer_pool_init(probe->buf[0]->size, nullptr);
    if (!m_pool)
        return false;
    m_shape = shape;
    return true;
}

FfmpegFramePointer FfmpegFramePool::take(int width, int height, AVPixelFormat format, int alignment)
{
    FfmpegFramePointer frame(av_frame_alloc());
    if (!frame || width <= 0 || height <= 0)
        return nullptr;
    frame->width = width;
    frame->height = height;
    frame->format = format;
    if (!prepare({width, height, format, alignment})) {
        if (av_frame_get_buffer(frame.get(), alignment) < 0)
            return nullptr;
        return frame;
    }
    frame->buf[0] = av_buffer_pool_get(m_pool);
    if (!frame->buf[0])
        return nullptr;
    for (int plane = 0; plane < m_planes; ++plane) {
        frame->data[plane] = frame->buf[0]->data + m_offsets[plane];
        frame->linesize[plane] = m_strides[plane];
    }
    frame->extended_data = frame->data;
    return frame;
}

} // namespace pierlane
