#include "platform/linux/V4l2CameraCapture.h"

#include "foundation/MonotonicClock.h"
#include "platform/linux/FfmpegScalerImage.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <sys/stat.h>

namespace pierlane {

namespace {

// How long a non-blocking device read waits before asking again; well below
// a frame's time at 60 frames a second.
constexpr auto cameraIdlePoll = std::chrono::milliseconds(2);

QString cameraAvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Motion JPEG decodes to the full-range "J" formats, which the scaler wants
// named as their plain twins with the range set apart.
AVPixelFormat cameraScalerFormat(AVPixelFormat format, bool* fullRange)
{
    *fullRange = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
        return AV_PIX_FMT_YUV411P;
    default:
        return format;
    }
}

double cameraRate(AVRational rate)
{
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
}

class V4l2CameraStream : public CameraStream {
public:
    V4l2CameraStream(QString device, AVFormatContext* input, AVCodecContext* decoder, int streamIndex,
                     CameraCapture::Request request, CameraCapture::FrameSink sink, bool pace)
        : m_device(std::move(device))
        , m_input(input)
        , m_decoder(decoder)
        , m_streamIndex(streamIndex)
        , m_request(request)
        , m_sink(std::move(sink))
        , m_pace(pace)
    {
        const AVStream* stream = m_input->streams[m_streamIndex];
        m_sourceSize = QSize(stream->codecpar->width, stream->codecpar->height);
        m_rate = cameraRate(stream->avg_frame_rate);
        if (m_rate == 0)
            m_rate = cameraRate(stream->r_frame_rate);
        m_timeBase = stream->time_base;
        m_thread = std::thread([this] { run(); });
    }

    ~V4l2CameraStream() override
    {
        stop();
        sws_freeContext(m_scaler);
        avcodec_free_context(&m_decoder);
        avformat_close_input(&m_input);
    }

    QString device() const override { return m_device; }
    QSize sourceSize() const override { return m_sourceSize; }
    double sourceFrameRate() const override { return m_rate; }

    void stop() override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    QString failure() const override
    {
        std::lock_guard lock(m_mutex);
        return m_failure;
    }

private:
    bool stopping()
    {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    // Waits for `duration` unless the pipeline is stopped first; true when
    // it was.
    bool waitOrStop(std::chrono::steady_clock::duration duration)
    {
        std::unique_lock lock(m_mutex);
        return m_wake.wait_for(lock, duration, [&] { return m_stopping; });
    }

    void end(const QString& reason)
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping && m_failure.isEmpty())
            m_failure = reason;
    }

    void run()
    {
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        if (!packet || !frame) {
            end(QStringLiteral("The camera “%1” stopped: out of memory.").arg(m_device));
        } else {
            while (!stopping()) {
                const int code = av_read_frame(m_input, packet);
                if (code == AVERROR(EAGAIN)) {
                    if (waitOrStop(cameraIdlePoll))
                        break;
                    continue;
                }
                if (code < 0) {
                    end(QStringLiteral("The camera “%1” stopped: %2").arg(m_device, cameraAvError(code)));
                    break;
                }
                const bool ours = packet->stream_index == m_streamIndex;
                const int sent = ours ? avcodec_send_packet(m_decoder, packet) : 0;
                av_packet_unref(packet);
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    // A damaged frame from the device: the next one may be whole.
                    continue;
                }
                while (ours && avcodec_receive_frame(m_decoder, frame) == 0) {
                    deliver(frame);
                    av_frame_unref(frame);
                    if (stopping())
                        break;
                }
            }
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    void deliver(const AVFrame* source)
    {
        if (m_pace && !paced(source))
            return;
        bool fullRange = false;
        const AVPixelFormat format = cameraScalerFormat(AVPixelFormat(source->format), &fullRange);
        if (format == AVPixelFormat(source->format))
            fullRange = source->color_range == AVCOL_RANGE_JPEG;
        m_scaler = sws_getCachedContext(m_scaler, source->width, source->height, format, m_request.size.width(),
                                        m_request.size.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                        nullptr);
        if (!m_scaler)
            return;
        int* inverse = nullptr;
        int sourceRange = 0;
        int* table = nullptr;
        int targetRange = 0;
        int brightness = 0;
        int contrast = 0;
        int saturation = 0;
        if (sws_getColorspaceDetails(m_scaler, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                     &saturation)
                >= 0
            && sourceRange != int(fullRange))
            sws_setColorspaceDetails(m_scaler, inverse, int(fullRange), table, 1, brightness, contrast, saturation);
        CameraFrame frame;
        frame.image = ffmpegScalerImage(m_request.size, QImage::Format_RGB32);
        if (frame.image.isNull())
            return;
        uint8_t* planes[4] = {frame.image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(frame.image.bytesPerLine()), 0, 0, 0};
        if (sws_scale(m_scaler, source->data, source->linesize, 0, source->height, planes, strides) <= 0)
            return;
        frame.time = bootClockSeconds();
        m_sink(frame);
    }

    // Holds a file's frame back until its timestamp is due, as a device
    // would deliver it; false when the pipeline was stopped meanwhile.
    bool paced(const AVFrame* source)
    {
        const int64_t stamp = source->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE)
            return true;
        const double at = double(stamp) * av_q2d(m_timeBase);
        const auto now = std::chrono::steady_clock::now();
        if (!m_paceStarted) {
            m_paceStarted = true;
            m_paceOrigin = now;
            m_paceFirst = at;
            return true;
        }
        const auto due = m_paceOrigin
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                  std::chrono::duration<double>(at - m_paceFirst));
        return due <= now || !waitOrStop(due - now);
    }

    QString m_device;
    AVFormatContext* m_input;
    AVCodecContext* m_decoder;
    int m_streamIndex;
    CameraCapture::Request m_request;
    CameraCapture::FrameSink m_sink;
    bool m_pace;
    QSize m_sourceSize;
    double m_rate = 0;
    AVRational m_timeBase {1, 1};
    SwsContext* m_scaler = nullptr;
    bool m_paceStarted = false;
    std::chrono::steady_clock::time_point m_paceOrigin;
    double m_paceFirst = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    QString m_failure;
    std::thread m_thread;
};

bool cameraFail(QString* failure, const QString& reason)
{
    if (failure)
        *failure = reason;
    return false;
}

} // namespace

V4l2CameraCapture::V4l2CameraCapture()
    : V4l2CameraCapture(Options {})
{
}

V4l2CameraCapture::V4l2CameraCapture(Options options)
    : m_options(std::move(options))
{
    static std::once_flag registered;
    std::call_once(registered, [] { avdevice_register_all(); });
}

V4l2CameraCapture::~V4l2CameraCapture() = default;

std::unique_ptr<CameraStream> V4l2CameraCapture::open(const QString& device, const Request& request, FrameSink sink,
                                                      QString* failure)
{
    if (!request.size.isValid() || request.size.isEmpty() || request.frameRate <= 0) {
        cameraFail(failure, QStringLiteral("The camera “%1” could not be set to the requested mode.").arg(device));
        return nullptr;
    }
    const bool isDevice = m_options.inputFormat == QLatin1String("v4l2");
    const QByteArray path = QFile::encodeName(device);
    if (isDevice) {
        // A device node or nothing: the input would otherwise report a
        // missing path or a plain file in its own words.
        struct stat info {};
        if (::stat(path.constData(), &info) != 0) {
            cameraFail(failure, QStringLiteral("The camera “%1” could not be opened: %2")
                                    .arg(device, QString::fromLocal8Bit(std::strerror(errno))));
            return nullptr;
        }
        if (!S_ISCHR(info.st_mode)) {
            cameraFail(failure, QStringLiteral("“%1” is not a camera.").arg(device));
            return nullptr;
        }
    }
    const AVInputFormat* format = nullptr;
    if (!m_options.inputFormat.isEmpty()) {
        format = av_find_input_format(m_options.inputFormat.toLatin1().constData());
        if (!format) {
            cameraFail(failure, QStringLiteral("The camera input “%1” is not available.").arg(m_options.inputFormat));
            return nullptr;
        }
    }

    auto openInput = [&](bool askMode, int* code) -> AVFormatContext* {
        AVFormatContext* input = avformat_alloc_context();
        if (!input) {
            *code = AVERROR(ENOMEM);
            return nullptr;
        }
        // Reads answer at once when no frame is there, so that stop() is
        // never held up by a device that has stopped delivering.
        input->flags |= AVFMT_FLAG_NONBLOCK;
        AVDictionary* settings = nullptr;
        if (askMode) {
            const QByteArray size = QByteArray::number(request.size.width()) + 'x'
                + QByteArray::number(request.size.height());
            av_dict_set(&settings, "video_size", size.constData(), 0);
            av_dict_set(&settings, "framerate", QByteArray::number(request.frameRate).constData(), 0);
        }
        *code = avformat_open_input(&input, path.constData(), format, &settings);
        av_dict_free(&settings);
        return *code < 0 ? nullptr : input;
    };
    int code = 0;
    AVFormatContext* input = openInput(isDevice, &code);
    if (!input && isDevice && code != AVERROR(ENOENT) && code != AVERROR(EACCES) && code != AVERROR(ENOTTY))
        input = openInput(false, &code); // a device without the mode: the one it offers
    if (!input) {
        cameraFail(failure, QStringLiteral("The camera “%1” could not be opened: %2").arg(device, cameraAvError(code)));
        return nullptr;
    }
    if (!isDevice && avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        cameraFail(failure, QStringLiteral("The camera “%1” delivers no video.").arg(device));
        return nullptr;
    }
    const AVCodec* codec = nullptr;
    const int streamIndex = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (streamIndex < 0 || !codec) {
        avformat_close_input(&input);
        cameraFail(failure, QStringLiteral("The camera “%1” delivers no video.").arg(device));
        return nullptr;
    }
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    if (!decoder || avcodec_parameters_to_context(decoder, input->streams[streamIndex]->codecpar) < 0
        || avcodec_open2(decoder, codec, nullptr) < 0) {
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
        cameraFail(failure, QStringLiteral("The camera “%1” delivers a format that cannot be read.").arg(device));
        return nullptr;
    }
    return std::make_unique<V4l2CameraStream>(device, input, decoder, streamIndex, request, std::move(sink),
                                              m_options.paceToTimestamps);
}

} // namespace pierlane
