/*
 * Records the microphone to an AAC audio file through a PulseAudio input and FFmpeg.
 * createRecorder() checks the settings, creates the file and has the recorder prepare encoder and
 * header before handing it out; record() then opens the input. From there the input's capture
 * thread drives the work: take() meters and queues samples, encodePending() cuts them into encoder
 * frames, and sendFrame() passes the packets to the muxer, which writes through the descriptor.
 * stop() ends the input, encodes what is left and completes the file. The first failure is kept
 * under a mutex and halts further encoding.
 */
#include "platform/linux/PulseAudioCapture.h"

#include "platform/linux/FfmpegDescriptorOutput.h"
#include "platform/linux/PulseSoundInput.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

constexpr int pulseCaptureFrameSize = 1024;
constexpr int pulseCaptureIoBufferSize = 64 * 1024;

// The AAC bit rate for a quality step (0...127): 32 kb/s per channel at the
// lowest step up to 128 kb/s per channel at the highest; 96 gives 104 kb/s.
int64_t pulseCaptureBitRate(int quality, int channels)
{
    // Out-of-range steps are clamped. The division and multiplication by 1000 round the added part
    // down to whole kb/s: step 64 gives 48377, so 48000, and 80 kb/s per channel or 160 kb/s in
    // stereo.
    const int step = std::clamp(quality, 0, 127);
    return int64_t(channels) * (32000 + int64_t(step) * 96000 / 127 / 1000 * 1000);
}

// Owns the descriptor it is given, and the file too until something has been recorded. open() must
// succeed before record(); pause() and record() may then alternate, but stop() is final.
class PulseAudioRecorder : public AudioRecorder {
public:
    PulseAudioRecorder(QString server, QString path, int fd, AudioCapture::Settings settings)
        : m_input(std::move(server))
        , m_path(std::move(path))
        , m_fd(fd)
        , m_settings(settings)
    {
    }

    ~PulseAudioRecorder() override
    {
        // The input's callback holds a bare `this`, so the stream has to end before the members
        // go. After an explicit stop() this call does nothing more.
        stop();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Sets up the encoder and the file's header; false with the reason.
    bool open(QString* failure)
    {
        // Any failure below returns with the objects made so far still in their members; stop()
        // then frees them through releaseCodec().
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return fail(failure, QStringLiteral("No AAC encoder is available."));
        const QByteArray name = QFile::encodeName(m_path);
        if (avformat_alloc_output_context2(&m_format, nullptr, "ipod", name.constData()) < 0 || !m_format)
            return fail(failure, QStringLiteral("The audio file could not be prepared."));
        m_codec = avcodec_alloc_context3(codec);
        if (!m_codec)
            return fail(failure, QStringLiteral("The audio encoder could not be prepared."));
        m_codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m_codec->sample_rate = m_settings.sampleRate;
        av_channel_layout_default(&m_codec->ch_layout, m_settings.channels);
        m_codec->bit_rate = pulseCaptureBitRate(m_settings.quality, m_settings.channels);
        m_codec->time_base = AVRational{1, m_settings.sampleRate};
        // This has to be set before avcodec_open2(): the encoder then puts its configuration in
        // the codec context, from where it is copied to the stream parameters for the file's
        // header.
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int code = avcodec_open2(m_codec, codec, nullptr); code < 0)
            return fail(failure, QStringLiteral("The audio encoder could not start: ") + ffmpegErrorText(code));
        m_stream = avformat_new_stream(m_format, nullptr);
        if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_codec) < 0)
            return fail(failure, QStringLiteral("The audio file could not be prepared."));
        // Only a request: avformat_write_header() may choose another time base, which is why
        // sendFrame() rescales every packet.
        m_stream->time_base = m_codec->time_base;

        auto* buffer = static_cast<unsigned char*>(av_malloc(pulseCaptureIoBufferSize));
        if (!buffer)
            return fail(failure, QStringLiteral("Out of memory."));
        // The callbacks get the address of m_fd, not its value, so the recorder must stay where it
        // is in memory and m_fd must stay valid until the last flush in stop().
        m_io = avio_alloc_context(buffer, pulseCaptureIoBufferSize, 1, &m_fd, nullptr, ffmpegWriteToDescriptor,
                                  ffmpegSeekDescriptor);
        if (!m_io) {
            // Without a context nobody has taken over the buffer, so it is freed here; otherwise
            // releaseCodec() does it.
            av_free(buffer);
            return fail(failure, QStringLiteral("Out of memory."));
        }
        m_io->seekable = AVIO_SEEKABLE_NORMAL;
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (const int code = avformat_write_header(m_format, nullptr); code < 0)
            return fail(failure, QStringLiteral("The audio file could not be written: ") + ffmpegErrorText(code));
        m_headerWritten = true;
        // An encoder that reports 0 sets no fixed frame size, so the default is used.
        m_frameSize = m_codec->frame_size > 0 ? m_codec->frame_size : pulseCaptureFrameSize;
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_frame || !m_packet)
            return fail(failure, QStringLiteral("Out of memory."));
        return true;
    }

    QString path() const override { return m_path; }

    bool record() override
    {
        if (m_stopped)
            return false;
        // An open stream means this is a resume: the input was never closed, and take() simply
        // starts keeping buffers again.
        if (m_sound) {
            m_paused = false;
            return true;
        }
        // The server's default source, whatever it is: a memo records what
        // the desktop's own sound settings chose.
        m_sound = m_input.open(QStringLiteral("@DEFAULT_SOURCE@"), {m_settings.sampleRate, m_settings.channels},
                                QStringLiteral("Voice memo"),
                                [this](const MediaAudioBuffer& buffer, double) { take(buffer); }, nullptr);
        if (!m_sound)
            return false;
        m_started = true;
        m_paused = false;
        return true;
    }

    // The input keeps running; take() drops its buffers, so neither the file nor currentTime()
    // advances, and the recording continues without a gap.
    void pause() override { m_paused = true; }

    bool stop() override
    {
        // Later calls, the destructor's included, return the first result.
        if (m_stopped)
            return m_stopResult;
        m_stopped = true;
        if (m_sound) {
            // The input ends first because take() uses the pending samples and the encoder without
            // a lock, and the steps below use them from this thread.
            m_sound->stop();
            if (const QString ended = m_sound->failure(); !ended.isEmpty())
                setFailure(QStringLiteral("The microphone stopped: ") + ended);
            m_sound.reset();
        }
        if (m_started && m_failure.isEmpty())
            encodePending(true);
        // The encoder holds back some audio; without this the end of the recording would be
        // missing. It must follow the last samples and precede the trailer.
        if (m_started && m_failure.isEmpty())
            flushEncoder();
        if (m_headerWritten && m_started && m_failure.isEmpty()) {
            // The trailer writes the index of the samples, without which players cannot read the
            // file.
            if (const int code = av_write_trailer(m_format); code < 0)
                setFailure(QStringLiteral("The recording could not be finished: ") + ffmpegErrorText(code));
        }
        if (m_io) {
            // Pushes out bytes still in the I/O buffer and reveals write errors met earlier, so it
            // comes before the context is freed and before fsync().
            avio_flush(m_io);
            if (m_io->error < 0)
                setFailure(QStringLiteral("The recording could not be written: ") + ffmpegErrorText(m_io->error));
        }
        releaseCodec();
        if (m_fd >= 0) {
            if (m_started && m_failure.isEmpty() && ::fsync(m_fd) != 0)
                setFailure(QStringLiteral("The recording could not be written: ")
                           + QString::fromLocal8Bit(std::strerror(errno)));
            // Nothing was recorded, so the file goes. The descriptor is needed to tell whether the
            // path still names this file, hence before close().
            if (!m_started)
                AudioCapture::removeIfSame(m_path, m_fd);
            if (::close(m_fd) != 0 && m_started && m_failure.isEmpty())
                setFailure(QStringLiteral("The recording could not be closed."));
            // Linux gives up the descriptor even when close() reports an error, so it is not
            // closed again.
            m_fd = -1;
        }
        m_stopResult = m_started && m_failure.isEmpty();
        return m_stopResult;
    }

    double currentTime() const override
    {
        // Counts captured frames, not encoded ones: 88200 frames at 44100 Hz give 2.0 seconds.
        return double(m_capturedFrames.load()) / double(std::max(1, m_settings.sampleRate));
    }

    // Takes a snapshot, so averagePower() keeps its answer until the next call. The level covers
    // all channels together and is reported as channel 0.
    void updateMeters() override { m_meteredPower = m_latestPower.load(); }
    double averagePower(int channel) const override { return channel == 0 ? m_meteredPower : -160.0; }

    QString failure() const override
    {
        std::lock_guard lock(m_failureMutex);
        return m_failure;
    }

private:
    bool fail(QString* failure, const QString& reason)
    {
        if (failure)
            *failure = reason;
        return false;
    }

    void setFailure(const QString& reason)
    {
        std::lock_guard lock(m_failureMutex);
        // Keeps the first reason, since later errors tend to follow from it.
        if (m_failure.isEmpty())
            m_failure = reason;
    }

    bool hasFailed() const
    {
        std::lock_guard lock(m_failureMutex);
        return !m_failure.isEmpty();
    }

    // One buffer of the input, on its capture thread.
    void take(const MediaAudioBuffer& buffer)
    {
        if (m_paused || hasFailed())
            return;
        const auto* samples = static_cast<const float*>(buffer.data);
        const size_t count = size_t(buffer.frameCount) * size_t(buffer.channels);
        double sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += double(samples[i]) * double(samples[i]);
        const double rms = count > 0 ? std::sqrt(sum / double(count)) : 0.0;
        // The level is in decibels relative to full scale: an RMS of 0.5 gives about -6. Silence
        // is handled apart because its logarithm is minus infinity.
        m_latestPower = rms > 0 ? std::clamp(20.0 * std::log10(rms), -160.0, 0.0) : -160.0;
        m_pending.insert(m_pending.end(), samples, samples + count);
        m_capturedFrames += buffer.frameCount;
        encodePending(false);
    }

    // Encodes whole frames of the pending samples; with `all`, the rest too.
    void encodePending(bool all)
    {
        // With 2500 stereo frames pending and a frame size of 1024, two frames are encoded and 452
        // frames (904 floats) stay queued; with `all` they go out as a short third frame. The
        // encoder accepts a short frame only as the last, so only stop() asks for that.
        const int channels = m_settings.channels;
        size_t offset = 0;
        while (!hasFailed()) {
            const size_t available = (m_pending.size() - offset) / size_t(channels);
            if (available == 0 || (!all && available < size_t(m_frameSize)))
                break;
            const int frames = int(std::min(available, size_t(m_frameSize)));
            // The encoder may still hold the previous buffer, so each round drops its reference
            // and allocates a new one. Format, sample count and layout must be set before
            // av_frame_get_buffer(), which sizes the planes by them.
            av_frame_unref(m_frame);
            m_frame->format = m_codec->sample_fmt;
            m_frame->sample_rate = m_codec->sample_rate;
            m_frame->nb_samples = frames;
            av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
            if (av_frame_get_buffer(m_frame, 0) < 0) {
                setFailure(QStringLiteral("Out of memory."));
                break;
            }
            // The input interleaves its channels while the encoder wants one plane for each: in
            // stereo, sample 2 of channel 1 comes from offset + 5.
            for (int c = 0; c < channels; ++c) {
                auto* plane = reinterpret_cast<float*>(m_frame->extended_data[c]);
                for (int i = 0; i < frames; ++i)
                    plane[i] = m_pending[offset + size_t(i * channels + c)];
            }
            // Timestamps count samples, matching the codec's time base of 1/sampleRate: 0, 1024,
            // 2048 and so on.
            m_frame->pts = m_encodedFrames;
            m_encodedFrames += frames;
            offset += size_t(frames * channels);
            sendFrame(m_frame);
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(offset));
    }

    // A null frame tells the encoder that no more input follows.
    void flushEncoder() { sendFrame(nullptr); }

    void sendFrame(AVFrame* frame)
    {
        if (const int code = avcodec_send_frame(m_codec, frame); code < 0) {
            setFailure(QStringLiteral("The recording could not be encoded: ") + ffmpegErrorText(code));
            return;
        }
        for (;;) {
            const int code = avcodec_receive_packet(m_codec, m_packet);
            // EAGAIN means the encoder wants more input, EOF that it is drained after the flush.
            // Taking every ready packet here leaves room for the next frame.
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                return;
            if (code < 0) {
                setFailure(QStringLiteral("The recording could not be encoded: ") + ffmpegErrorText(code));
                return;
            }
            av_packet_rescale_ts(m_packet, m_codec->time_base, m_stream->time_base);
            m_packet->stream_index = m_stream->index;
            const int written = av_interleaved_write_frame(m_format, m_packet);
            av_packet_unref(m_packet);
            if (written < 0) {
                setFailure(QStringLiteral("The recording could not be written: ") + ffmpegErrorText(written));
                return;
            }
        }
    }

    void releaseCodec()
    {
        // These calls accept null and reset the pointers, so a recorder whose open() stopped
        // halfway can be released too.
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        if (m_format) {
            m_format->pb = nullptr;
            avformat_free_context(m_format);
            m_format = nullptr;
        }
        if (m_io) {
            // libavformat may have replaced the buffer allocated in open(), so the context's
            // current one is freed; avio_context_free() leaves it alone.
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }

    PulseSoundInput m_input;
    QString m_path;
    int m_fd = -1;
    AudioCapture::Settings m_settings;

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    // Belongs to m_format and is freed with it.
    AVStream* m_stream = nullptr;
    AVIOContext* m_io = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    bool m_headerWritten = false;
    int m_frameSize = pulseCaptureFrameSize;
    int64_t m_encodedFrames = 0;
    // Interleaved samples not yet encoded; during recording, less than one encoder frame normally
    // remains between buffers.
    std::vector<float> m_pending;

    std::unique_ptr<SoundInputStream> m_sound;
    std::atomic<bool> m_paused {false};
    std::atomic<int64_t> m_capturedFrames {0};
    std::atomic<double> m_latestPower {-160.0};
    double m_meteredPower = -160.0;
    bool m_started = false;
    bool m_stopped = false;
    bool m_stopResult = false;
    mutable std::mutex m_failureMutex;
    // Empty as long as nothing has failed. The capture thread may set it.
    QString m_failure;
};

} // namespace

// The log level is global to the process, so it applies to every other use of FFmpeg's libraries
// in it.
PulseAudioCapture::PulseAudioCapture(QString server)
    : m_server(std::move(server))
{
    // The encoder's statistics and notes are not for the user's terminal.
    av_log_set_level(AV_LOG_ERROR);
}

PulseAudioCapture::~PulseAudioCapture() = default;

std::unique_ptr<AudioRecorder> PulseAudioCapture::createRecorder(const QString& folder, const QString& stem,
                                                                 const QString& extension, const Settings& settings,
                                                                 QString* failure)
{
    // Checked before the file is created, so refused settings leave nothing on disk.
    if (settings.sampleRate <= 0 || settings.channels < 1 || settings.channels > 2) {
        if (failure)
            *failure = QStringLiteral("The recording settings are not supported.");
        return nullptr;
    }
    QString path;
    const int fd = createExclusiveFile(folder, stem, extension, &path, failure);
    if (fd < 0)
        return nullptr;
    // From here the recorder owns the descriptor, and its stop() closes it on every path.
    auto recorder = std::make_unique<PulseAudioRecorder>(m_server, path, fd, settings);
    if (!recorder->open(failure)) {
        recorder->stop(); // never started: its empty file goes
        return nullptr;
    }
    return recorder;
}

} // namespace pierlane
