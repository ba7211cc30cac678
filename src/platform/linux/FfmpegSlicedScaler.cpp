/*
 * Runs a libswscale conversion over planes the caller owns, keeping one context from picture to
 * picture. prepare() has to succeed before scale(): it keeps or rebuilds the context and records
 * the shape, and scale() takes sizes and formats from that record, so the planes passed in must
 * match it. A changed thread count drops the context, after which scale() returns false until
 * prepare() has run again. No lock guards this state, so calls on one object must not overlap.
 */
#include "platform/linux/FfmpegSlicedScaler.h"

#include "platform/linux/FfmpegDescriptorOutput.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace pierlane {

namespace {

void keepData(void*, uint8_t*) {}

// A frame over memory that someone else owns: libswscale takes frames by
// reference, and a frame without buffers would be copied whole first.
bool borrow(AVFrame* frame, int width, int height, AVPixelFormat format, const uint8_t* const planes[4],
            const int strides[4])
{
    frame->width = width;
    frame->height = height;
    frame->format = format;
    for (int plane = 0; plane < 4; ++plane) {
        frame->data[plane] = const_cast<uint8_t*>(planes[plane]);
        frame->linesize[plane] = strides[plane];
    }
    // One stand-in buffer whose release does nothing: the frame only has to
    // look counted.
    frame->buf[0] = av_buffer_create(const_cast<uint8_t*>(planes[0]), 1, keepData, nullptr, 0);
    return frame->buf[0] != nullptr;
}

} // namespace

FfmpegSlicedScaler::FfmpegSlicedScaler(int threads)
    : m_threads(std::max(1, threads))
{
}

void FfmpegSlicedScaler::setThreads(int threads)
{
    // Zero or less becomes 1, since libswscale reads 0 threads as "choose for me".
    threads = std::max(1, threads);
    if (threads == m_threads)
        return;
    m_threads = threads;
    sws_freeContext(m_context);
    m_context = nullptr;
}

FfmpegSlicedScaler::~FfmpegSlicedScaler()
{
    sws_freeContext(m_context);
}

SwsContext* FfmpegSlicedScaler::prepare(const Shape& shape, bool* fresh)
{
    if (fresh)
        *fresh = false;
    if (m_context && shape == m_shape)
        return m_context;
    // Pointers returned by earlier calls dangle from here on, so callers must use the one returned
    // last.
    sws_freeContext(m_context);
    m_context = sws_alloc_context();
    m_shape = shape;
    if (!m_context)
        return nullptr;
    // These options have to be in place before sws_init_context(), which builds the conversion
    // from them; the chain stops at the first one refused.
    const bool set = av_opt_set_int(m_context, "srcw", shape.sourceWidth, 0) >= 0
        && av_opt_set_int(m_context, "srch", shape.sourceHeight, 0) >= 0
        && av_opt_set_int(m_context, "src_format", shape.sourceFormat, 0) >= 0
        && av_opt_set_int(m_context, "dstw", shape.width, 0) >= 0
        && av_opt_set_int(m_context, "dsth", shape.height, 0) >= 0
        && av_opt_set_int(m_context, "dst_format", shape.format, 0) >= 0
        && av_opt_set_int(m_context, "sws_flags", shape.flags, 0) >= 0
        && av_opt_set_int(m_context, "threads", m_threads, 0) >= 0;
    // With the pointer cleared, a later call with the same shape tries again instead of returning
    // a context that was never initialised.
    if (!set || sws_init_context(m_context, nullptr, nullptr) < 0) {
        sws_freeContext(m_context);
        m_context = nullptr;
        return nullptr;
    }
    if (fresh)
        *fresh = true;
    return m_context;
}

bool FfmpegSlicedScaler::scale(const uint8_t* const source[4], const int sourceStrides[4], uint8_t* const target[4],
                               const int targetStrides[4])
{
    if (!m_context)
        return false;
    FfmpegFramePointer from(av_frame_alloc());
    FfmpegFramePointer into(av_frame_alloc());
    if (!from || !into
        || !borrow(from.get(), m_shape.sourceWidth, m_shape.sourceHeight, m_shape.sourceFormat, source, sourceStrides)
        || !borrow(into.get(), m_shape.width, m_shape.height, m_shape.format, target, targetStrides))
        return false;
    return sws_scale_frame(m_context, into.get(), from.get()) >= 0;
}

} // namespace pierlane
