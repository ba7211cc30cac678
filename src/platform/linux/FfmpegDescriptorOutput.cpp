/*
 * Lets a muxer write to an already open file descriptor through custom AVIO callbacks, and turns
 * FFmpeg error codes into text. Attaching builds the output around the write and seek callbacks;
 * freeing undoes it in the order ownership requires. The descriptor itself is not closed here.
 */
#include "platform/linux/FfmpegDescriptorOutput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
}

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

QString ffmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void FfmpegFrameDeleter::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

int ffmpegWriteToDescriptor(void* opaque, uint8_t* data, int size)
{
    const int fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size) {
        // A short write resumes where it stopped: 1000 of 4096 bytes taken leaves 3096 to go from
        // data + 1000.
        const ssize_t written = ::write(fd, data + done, size_t(size - done));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        done += int(written);
    }
    return size;
}

int64_t ffmpegSeekDescriptor(void* opaque, int64_t offset, int whence)
{
    const int fd = *static_cast<int*>(opaque);
    // A size query leaves the file position where it is; AVSEEK_FORCE is masked off below because
    // lseek() does not know it.
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

AVIOContext* ffmpegAttachDescriptorOutput(AVFormatContext* format, int* fd, int bufferSize, bool seekable)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(size_t(bufferSize)));
    if (!buffer)
        return nullptr;
    AVIOContext* output = avio_alloc_context(buffer, bufferSize, 1, fd, nullptr, ffmpegWriteToDescriptor,
                                             seekable ? ffmpegSeekDescriptor : nullptr);
    if (!output) {
        av_free(buffer);
        return nullptr;
    }
    if (seekable)
        output->seekable = AVIO_SEEKABLE_NORMAL;
    format->pb = output;
    // Tells libavformat that pb is the caller's, so it does not close it.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    return output;
}

void ffmpegFreeFormatAndOutput(AVFormatContext*& format, AVIOContext*& output)
{
    if (format) {
        // The output is ours, not the format's.
        format->pb = nullptr;
        avformat_free_context(format);
        format = nullptr;
    }
    if (output) {
        // The buffer is read back from the output, as AVIO may have replaced the one first given
        // to it.
        av_freep(&output->buffer);
        avio_context_free(&output);
    }
}

} // namespace pierlane
