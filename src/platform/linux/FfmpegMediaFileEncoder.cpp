#include "platform/linux/FfmpegMediaFileEncoder.h"

#include "foundation/FileDescriptor.h"
#include "platform/linux/FfmpegDescriptorOutput.h"
#include "platform/linux/FfmpegFramePool.h"
#include "platform/linux/FfmpegSlicedScaler.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace pierlane {

namespace {

// The video track's time scale: the MPEG clock, fine enough for any frame
// rate and coarse enough that an hour stays well inside 32 bits.
constexpr AVRational videoTimeBase{1, 90000};
constexpr int ioBufferSize = 256 * 1024;
// Pictures converted and waiting for the encoder before the track reports
// not ready: enough to ride out a slow frame, few enough that a falling-behind
// encoder shows at once instead of growing memory.
constexpr int videoQueueLimit = 6;
// Offline nothing has to be ridden out: the caller waits for the encoder
// anyway, and x264 keeps its own frames in flight on its threads, copying a
// picture in as it takes it. One picture ready behind the one being taken in
// keeps it busy; each more only holds another (3 MB at 1080p).
constexpr int offlineVideoQueueLimit = 1;
// Sound buffers waiting (a capture delivers ten to fifty a second).
constexpr int audioQueueLimit = 64;
// Sound is encoded as far as the pictures have come, so that the session's
// end (which is never before the last picture) can still cut what follows;
// on a still screen, sound this much behind the newest is encoded anyway.
constexpr double audioHoldbackSeconds = 2.0;

AVPixelFormat avPixelFormat(MediaVideoFrame::PixelFormat format)
{
    switch (format) {
    case MediaVideoFrame::PixelFormat::bgra:
        return AV_PIX_FMT_BGR0;
    case MediaVideoFrame::PixelFormat::rgba:
        return AV_PIX_FMT_RGB0;
    case MediaVideoFrame::PixelFormat::yuyv422:
        return AV_PIX_FMT_YUYV422;
    case MediaVideoFrame::PixelFormat::yuv422p:
        return AV_PIX_FMT_YUV422P;
    case MediaVideoFrame::PixelFormat::yuv420p:
        return AV_PIX_FMT_YUV420P;
    case MediaVideoFrame::PixelFormat::nv12:
        return AV_PIX_FMT_NV12;
    }
    return AV_PIX_FMT_NONE;
}

bool isRgb(MediaVideoFrame::PixelFormat format)
{
    return format == MediaVideoFrame::PixelFormat::bgra || format == MediaVideoFrame::PixelFormat::rgba;
}

using FramePointer = FfmpegFramePointer;

// Threads for the conversion of each picture to the encoder's format. Live
// pictures come a frame's spacing apart and the caller only has to keep up:
// a thread for each 1080p picture's worth of pixels keeps a conversion to a
// few milliseconds at any size without waking threads for nothing. Offline
// every picture waits for its conversion on its way to the encoder, whose
// own threads would otherwise wait too: as many as help.
int conversionThreads(int width, int height, bool live)
{
    constexpr int64_t picturePerThread = int64_t(1920) * 1080;
    if (live)
        return int(std::clamp<int64_t>((int64_t(width) * height + picturePerThread - 1) / picturePerThread, 1, 8));
    return std::clamp(av_cpu_count(), 1, 8);
}

// x264's frame threads for a live take. Its own choice, one and a half for
// every core, is made for throughput: each thread holds pictures of its
// own (about 20 MB at 1080p), and a take only has to keep up with the
// screen. Six threads for a 1080p picture's worth of pixels encode it
// several times faster than it comes, with room for a busy machine, and
// leave the file as it was (fewer frame threads never lower the quality).
int liveEncoderThreads(int width, int height)
{
    constexpr int64_t picture = int64_t(1920) * 1080;
    const int64_t forSize = (int64_t(width) * height * 6 + picture - 1) / picture;
    return int(std::clamp<int64_t>(forSize, 2, std::max(2, av_cpu_count() * 3 / 2)));
}

// One job for the encoding thread.
struct Job {
    enum class Kind { video, audio, end };
    Kind kind = Kind::video;
    // video: the converted picture, pts in the video time base; audio: the
    // resampled sound in the track's layout, starting at `start` samples
    // after the session's start.
    FramePointer frame;
    int track = MediaFileWriter::videoTrack;
    int64_t pts = 0;
    int64_t duration = 0;
    int64_t start = 0;
};

struct AudioTrack {
    MediaAudioTrackSettings settings;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;
    // The input the resampler was set up for.
    MediaAudioBuffer::SampleFormat inFormat = MediaAudioBuffer::SampleFormat::f32;
    int inRate = 0;
    int inChannels = 0;
    AVAudioFifo* fifo = nullptr;
    // In samples after the session's start: where the fifo's first sample and
    // the sound queued so far end.
    int64_t fifoStart = 0;
    int64_t queuedEnd = 0;
    int queued = 0;
    bool finished = false;
};

class FfmpegMediaFileWriter : public MediaFileWriter {
public:
    FfmpegMediaFileWriter(QString path, OwnedDescriptor fd, MediaFileLayout layout)
        : m_path(std::move(path))
        , m_fd(std::move(fd))
        , m_layout(layout)
    {
        m_fdNumber = m_fd.get();
    }

    ~FfmpegMediaFileWriter() override
    {
        stopThread(true);
        release();
    }

    bool open(QString* error)
    {
        const QByteArray name = QFile::encodeName(m_path);
        if (avformat_alloc_output_context2(&m_format, nullptr, "mp4", name.constData()) < 0 || !m_format) {
            if (error)
                *error = QStringLiteral("The MP4 writer is not available.");
            return false;
        }
        // A fragmented file is written straight on and never seeks back; a
        // faststart one goes back to its header when finished, and the muxer
        // reads the file again (by its path) to move the index forward.
        m_io = ffmpegAttachDescriptorOutput(m_format, &m_fdNumber, ioBufferSize,
                                            m_layout == MediaFileLayout::faststart);
        if (!m_io) {
            if (error)
                *error = QStringLiteral("Out of memory.");
            return false;
        }
        return true;
    }

    Status status() const override
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }

    QString errorDescription() const override
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

    bool addVideoTrack(const MediaVideoTrackSettings& settings) override
    {
        if (status() != Status::unknown || m_video)
            return false;
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        // 4:2:0 needs two pixels a side at least; x264 takes up to 16384.
        if (!codec || settings.width < 2 || settings.height < 2 || settings.width > 16384 || settings.height > 16384
            || settings.averageBitRate <= 0 || settings.nominalFrameRate <= 0)
            return fail(QStringLiteral("Unsupported video format."), false);
        m_video = avcodec_alloc_context3(codec);
        if (!m_video)
            return fail(QStringLiteral("Out of memory."), false);
        m_videoSettings = settings;
        m_video->width = settings.width & ~1;
        m_video->height = settings.height & ~1;
        m_video->pix_fmt = AV_PIX_FMT_YUV420P;
        m_video->time_base = videoTimeBase;
        m_video->framerate = AVRational{settings.nominalFrameRate, 1};
        m_video->bit_rate = settings.averageBitRate;
        // Key frames come by media time (see encodeVideo); the encoder's own
        // cadence is only a backstop for frame rates far above the nominal.
        m_video->gop_size = std::max(1, int(settings.nominalFrameRate * settings.keyFrameIntervalSeconds * 4));
        // No reordered (B) frames: a fragmented file has no edit list to take
        // back the reordering delay, which would shift every picture later
        // against the sound by two frames' spacing (seconds on a still
        // screen).
        m_video->max_b_frames = 0;
        m_video->color_primaries = AVCOL_PRI_BT709;
        m_video->color_trc = AVCOL_TRC_BT709;
        m_video->colorspace = AVCOL_SPC_BT709;
        m_video->color_range = AVCOL_RANGE_MPEG;
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "preset",
                    settings.expectsMediaDataInRealTime ? FfmpegMediaFileEncoder::realTimePreset
                                                        : FfmpegMediaFileEncoder::offlinePreset,
                    0);
        av_dict_set(&options, "forced-idr", "1", 0);
        // x264's lookahead runs in the encoding call rather than on a thread
        // of its own ahead of it: that thread's buffer holds pictures of its
        // own (about 8 MB at 1080p), and the frame types and the bits
        // written are the same either way. A take does not need the
        // throughput; an export's encoding call runs on a thread that would
        // otherwise only wait for x264's frame threads.
        av_dict_set(&options, "x264-params", "sync-lookahead=0", 0);
        if (settings.expectsMediaDataInRealTime)
            m_video->thread_count = liveEncoderThreads(m_video->width, m_video->height);
        const int opened = avcodec_open2(m_video, codec, &options);
        av_dict_free(&options);
        if (opened < 0) {
            avcodec_free_context(&m_video);
            return fail(QStringLiteral("Unsupported video format."), false);
        }
        m_videoStream = avformat_new_stream(m_format, nullptr);
        if (!m_videoStream || avcodec_parameters_from_context(m_videoStream->codecpar, m_video) < 0) {
            avcodec_free_context(&m_video);
            return fail(QStringLiteral("Unsupported video format."), false);
        }
        m_videoStream->time_base = videoTimeBase;
        m_scaler.setThreads(conversionThreads(m_video->width, m_video->height, settings.expectsMediaDataInRealTime));
        m_keyFrameInterval = av_rescale_q(int64_t(settings.keyFrameIntervalSeconds * 1e6), AVRational{1, 1000000},
                                          videoTimeBase);
        return true;
    }

    std::optional<int> addAudioTrack(const MediaAudioTrackSettings& settings) override
    {
        if (status() != Status::unknown || !m_video || settings.sampleRate <= 0 || settings.channels < 1
            || settings.channels > 8 || settings.bitRate <= 0)
            return std::nullopt;
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return std::nullopt;
        auto track = std::make_unique<AudioTrack>();
        track->settings = settings;
        track->codec = avcodec_alloc_context3(codec);
        if (!track->codec)
            return std::nullopt;
        track->codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        track->codec->sample_rate = settings.sampleRate;
        av_channel_layout_default(&track->codec->ch_layout, settings.channels);
        track->codec->bit_rate = settings.bitRate;
        track->codec->time_base = AVRational{1, settings.sampleRate};
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            track->codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(track->codec, codec, nullptr) < 0) {
            releaseAudio(*track);
            return std::nullopt;
        }
        track->stream = avformat_new_stream(m_format, nullptr);
        if (!track->stream || avcodec_parameters_from_context(track->stream->codecpar, track->codec) < 0) {
            releaseAudio(*track);
            return std::nullopt;
        }
        track->stream->time_base = track->codec->time_base;
        track->fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, settings.channels, settings.sampleRate);
        if (!track->fifo) {
            releaseAudio(*track);
            return std::nullopt;
        }
        m_audio.push_back(std::move(track));
        return int(m_audio.size());
    }

    bool startWriting() override
    {
        if (status() != Status::unknown)
            return false;
        if (!m_video)
            return fail(QStringLiteral("The file has no video track."), true);
        AVDictionary* options = nullptr;
        if (m_layout == MediaFileLayout::faststart) {
            av_dict_set(&options, "movflags", "+faststart", 0);
        } else {
            // A fragment from every key frame on, behind an empty header:
            // what reached the disk plays even when the file is never
            // finished.
            av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
            // And at least every second, so the sound of a still screen
            // (which sends no pictures, so no key frames) reaches the disk
            // too.
            av_dict_set(&options, "frag_duration", "1000000", 0);
        }
        const int written = avformat_write_header(m_format, &options);
        av_dict_free(&options);
        if (written < 0)
            return fail(QStringLiteral("The file could not be started: ") + ffmpegErrorText(written), true);
        m_headerWritten = true;
        {
            std::lock_guard lock(m_mutex);
            m_status = Status::writing;
        }
        m_thread = std::thread([this] { encodeLoop(); });
        return true;
    }

    void startSession(MediaTime sourceTime) override
    {
        if (!m_sessionStart.isNumeric() && sourceTime.isNumeric())
            m_sessionStart = sourceTime;
    }

    bool isReadyForMoreMediaData(int track) const override
    {
        std::lock_guard lock(m_mutex);
        if (m_status != Status::writing || m_finishing)
            return false;
        if (track == videoTrack)
            return m_video && !m_videoFinished
                && m_videoQueued < (m_videoSettings.expectsMediaDataInRealTime ? videoQueueLimit
                                                                                : offlineVideoQueueLimit);
        if (track < 1 || track > int(m_audio.size()))
            return false;
        const AudioTrack& audio = *m_audio[size_t(track - 1)];
        return !audio.finished && audio.queued < audioQueueLimit;
    }

    bool appendVideo(const MediaVideoFrame& frame, MediaTime presentationTime, MediaTime duration) override
    {
        if (!isWriting() || m_videoFinished || frame.isNull() || !presentationTime.isNumeric())
            return false;
        if (frame.width != m_videoSettings.width || frame.height != m_videoSettings.height)
            return fail(QStringLiteral("The picture's size is not the video track's."), true);
        if (!m_sessionStart.isNumeric())
            m_sessionStart = presentationTime;
        const AVPixelFormat source = avPixelFormat(frame.format);
        const int sourceFullRange = isRgb(frame.format) ? 1 : int(frame.fullRange);
        bool fresh = false;
        SwsContext* scaler = m_scaler.prepare({m_video->width, m_video->height, source, m_video->width,
                                               m_video->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_FULL_CHR_H_INP},
                                              &fresh);
        if (!scaler)
            return fail(QStringLiteral("The picture's format cannot be converted."), true);
        if (fresh || m_scalerFullRange != sourceFullRange) {
            // Pictures become BT.709 video range, as the stream is tagged. A
            // camera's YUV pictures keep their matrix; only the range changes.
            sws_setColorspaceDetails(scaler, sws_getCoefficients(isRgb(frame.format) ? SWS_CS_ITU709 : SWS_CS_ITU601),
                                     sourceFullRange, sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
            m_scalerFullRange = sourceFullRange;
        }
        // The encoder copies a picture in as it takes it: its memory is
        // back in the pool by the time the next few are converted.
        FramePointer picture = m_pictures.take(m_video->width, m_video->height, AV_PIX_FMT_YUV420P);
        if (!picture)
            return fail(QStringLiteral("Out of memory."), true);
        picture->color_primaries = AVCOL_PRI_BT709;
        picture->color_trc = AVCOL_TRC_BT709;
        picture->colorspace = AVCOL_SPC_BT709;
        picture->color_range = AVCOL_RANGE_MPEG;
        const uint8_t* planes[4] = {frame.planes[0], frame.planes[1], frame.planes[2], nullptr};
        const int strides[4] = {frame.strides[0], frame.strides[1], frame.strides[2], 0};
        if (!m_scaler.scale(planes, strides, picture->data, picture->linesize))
            return fail(QStringLiteral("The picture's format cannot be converted."), true);

        Job job;
        job.kind = Job::Kind::video;
        job.pts = av_rescale_q_rnd((presentationTime - m_sessionStart).nanoseconds(), AVRational{1, 1000000000},
                                   videoTimeBase, AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        // Two pictures closer than a tick of the time base still get times
        // of their own.
        if (m_lastVideoPts && job.pts <= *m_lastVideoPts)
            job.pts = *m_lastVideoPts + 1;
        m_lastVideoPts = job.pts;
        job.duration = duration.isNumeric() && duration.nanoseconds() > 0
            ? av_rescale_q(duration.nanoseconds(), AVRational{1, 1000000000}, videoTimeBase)
            : 0;
        job.frame = std::move(picture);
        return enqueue(std::move(job));
    }

    bool appendAudio(int track, const MediaAudioBuffer& buffer, MediaTime presentationTime) override
    {
        if (!isWriting() || track < 1 || track > int(m_audio.size()) || buffer.isNull()
            || !presentationTime.isNumeric())
            return false;
        AudioTrack& audio = *m_audio[size_t(track - 1)];
        if (audio.finished)
            return false;
        if (!m_sessionStart.isNumeric())
            m_sessionStart = presentationTime;
        if (!audio.resampler || audio.inFormat != buffer.format || audio.inRate != buffer.sampleRate
            || audio.inChannels != buffer.channels) {
            swr_free(&audio.resampler);
            AVChannelLayout inLayout;
            av_channel_layout_default(&inLayout, buffer.channels);
            const AVSampleFormat inFormat
                = buffer.format == MediaAudioBuffer::SampleFormat::s16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
            const int made = swr_alloc_set_opts2(&audio.resampler, &audio.codec->ch_layout, AV_SAMPLE_FMT_FLTP,
                                                 audio.settings.sampleRate, &inLayout, inFormat, buffer.sampleRate, 0,
                                                 nullptr);
            av_channel_layout_uninit(&inLayout);
            // A mono microphone is heard at its own level on both sides, not
            // 3 dB down as a centre channel would be.
            if (made >= 0 && buffer.channels == 1) {
                const std::vector<double> everySide(size_t(audio.settings.channels), 1.0);
                swr_set_matrix(audio.resampler, everySide.data(), 1);
            }
            if (made < 0 || swr_init(audio.resampler) < 0) {
                swr_free(&audio.resampler);
                std::lock_guard lock(m_mutex);
                m_error = QStringLiteral("The sound's format cannot be converted.");
                return false;
            }
            audio.inFormat = buffer.format;
            audio.inRate = buffer.sampleRate;
            audio.inChannels = buffer.channels;
        }
        FramePointer sound(av_frame_alloc());
        if (!sound)
            return false;
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = audio.settings.sampleRate;
        av_channel_layout_copy(&sound->ch_layout, &audio.codec->ch_layout);
        sound->nb_samples = swr_get_out_samples(audio.resampler, buffer.frameCount);
        if (sound->nb_samples <= 0 || av_frame_get_buffer(sound.get(), 0) < 0)
            return false;
        const uint8_t* input[1] = {static_cast<const uint8_t*>(buffer.data)};
        const int converted = swr_convert(audio.resampler, sound->data, sound->nb_samples, input, buffer.frameCount);
        if (converted < 0) {
            std::lock_guard lock(m_mutex);
            m_error = QStringLiteral("The sound could not be converted.");
            return false;
        }
        sound->nb_samples = converted;
        Job job;
        job.kind = Job::Kind::audio;
        job.track = track;
        job.start = av_rescale_q_rnd((presentationTime - m_sessionStart).nanoseconds(), AVRational{1, 1000000000},
                                     AVRational{1, audio.settings.sampleRate},
                                     AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        job.frame = std::move(sound);
        return enqueue(std::move(job));
    }

    void endSession(MediaTime sourceTime) override
    {
        if (!isWriting() || !sourceTime.isNumeric() || !m_sessionStart.isNumeric())
            return;
        Job job;
        job.kind = Job::Kind::end;
        job.pts = av_rescale_q((sourceTime - m_sessionStart).nanoseconds(), AVRational{1, 1000000000}, videoTimeBase);
        enqueue(std::move(job));
    }

    void markAsFinished(int track) override
    {
        std::lock_guard lock(m_mutex);
        if (track == videoTrack)
            m_videoFinished = true;
        else if (track >= 1 && track <= int(m_audio.size()))
            m_audio[size_t(track - 1)]->finished = true;
    }

    bool finishWriting() override
    {
        if (!isWriting())
            return false;
        stopThread(false);
        if (!isWriting())
            return false;
        // The encoding thread is gone: what is left runs here.
        flushVideo();
        for (auto& audio : m_audio)
            flushAudio(*audio);
        if (!isWriting())
            return false;
        if (const int code = av_write_trailer(m_format); code < 0)
            return fail(QStringLiteral("The file could not be finished: ") + ffmpegErrorText(code), true);
        avio_flush(m_io);
        if (m_io->error < 0)
            return fail(QStringLiteral("The file could not be written: ") + ffmpegErrorText(m_io->error), true);
        if (::fsync(m_fd.get()) != 0)
            return fail(QStringLiteral("The file could not be written: ") + QString::fromLocal8Bit(std::strerror(errno)),
                        true);
        const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
        if (OwnedDescriptor directory(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            !directory.isOpen() || ::fsync(directory.get()) != 0)
            return fail(QStringLiteral("The file's folder could not be written: ")
                            + QString::fromLocal8Bit(std::strerror(errno)),
                        true);
        m_fd.reset();
        std::lock_guard lock(m_mutex);
        m_status = Status::completed;
        return true;
    }

    void cancelWriting() override
    {
        stopThread(true);
        {
            std::lock_guard lock(m_mutex);
            if (m_status == Status::unknown || m_status == Status::writing)
                m_status = Status::cancelled;
        }
        if (m_io)
            avio_flush(m_io);
        m_fd.reset();
    }

private:
    bool isWriting() const { return status() == Status::writing; }

    // Records the first failure; a writer that was writing stops.
    bool fail(const QString& description, bool stopsWriting)
    {
        std::lock_guard lock(m_mutex);
        if (m_status != Status::failed) {
            m_error = description;
            if (stopsWriting)
                m_status = Status::failed;
        }
        return false;
    }

    bool enqueue(Job job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_status != Status::writing || m_finishing)
                return false;
            if (job.kind == Job::Kind::video)
                ++m_videoQueued;
            else if (job.kind == Job::Kind::audio)
                ++m_audio[size_t(job.track - 1)]->queued;
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        return true;
    }

    void stopThread(bool dropQueued)
    {
        {
            std::lock_guard lock(m_mutex);
            m_finishing = true;
            if (dropQueued) {
                m_cancelled = true;
                m_jobs.clear();
            }
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void encodeLoop()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty() || m_finishing; });
                if (m_cancelled || m_status != Status::writing || (m_jobs.empty() && m_finishing))
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            switch (job.kind) {
            case Job::Kind::video:
                encodeVideo(std::move(job));
                break;
            case Job::Kind::audio:
                queueAudio(std::move(job));
                break;
            case Job::Kind::end:
                m_end = job.pts;
                break;
            }
        }
    }

    void encodeVideo(Job job)
    {
        {
            std::lock_guard lock(m_mutex);
            --m_videoQueued;
        }
        AVFrame* picture = job.frame.get();
        picture->pts = job.pts;
        // A key frame at least every interval of media time, however the
        // frames are spaced (a still screen sends none for a while).
        if (!m_nextKeyFrame || job.pts >= *m_nextKeyFrame) {
            picture->pict_type = AV_PICTURE_TYPE_I;
            m_nextKeyFrame = job.pts + m_keyFrameInterval;
        } else {
            picture->pict_type = AV_PICTURE_TYPE_NONE;
        }
        m_videoDurations[job.pts] = job.duration;
        m_lastQueuedPts = job.pts;
        if (const int code = avcodec_send_frame(m_video, picture); code < 0) {
            fail(QStringLiteral("A video frame could not be encoded: ") + ffmpegErrorText(code), true);
            return;
        }
        drainVideo();
        // Sound up to this picture may go now.
        for (auto& audio : m_audio)
            encodeAudio(*audio, false);
    }

    void drainVideo()
    {
        AVPacket* packet = av_packet_alloc();
        for (;;) {
            const int code = avcodec_receive_packet(m_video, packet);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                break;
            if (code < 0) {
                fail(QStringLiteral("A video frame could not be encoded: ") + ffmpegErrorText(code), true);
                break;
            }
            if (auto known = m_videoDurations.find(packet->pts); known != m_videoDurations.end()) {
                packet->duration = known->second;
                // The last picture lasts until the session's end.
                if (m_end && packet->pts == m_lastQueuedPts && *m_end > packet->pts)
                    packet->duration = *m_end - packet->pts;
                m_videoDurations.erase(known);
            }
            packet->stream_index = m_videoStream->index;
            av_packet_rescale_ts(packet, m_video->time_base, m_videoStream->time_base);
            const int written = av_write_frame(m_format, packet);
            av_packet_unref(packet);
            if (written < 0) {
                fail(QStringLiteral("A video frame could not be written: ") + ffmpegErrorText(written), true);
                break;
            }
        }
        av_packet_free(&packet);
    }

    void flushVideo()
    {
        if (!isWriting())
            return;
        if (const int code = avcodec_send_frame(m_video, nullptr); code < 0 && code != AVERROR_EOF) {
            fail(QStringLiteral("The video could not be finished: ") + ffmpegErrorText(code), true);
            return;
        }
        drainVideo();
    }

    // Where the session's end falls on an audio track, in its samples.
    std::optional<int64_t> endSample(const AudioTrack& audio) const
    {
        if (!m_end)
            return std::nullopt;
        return av_rescale_q(*m_end, videoTimeBase, AVRational{1, audio.settings.sampleRate});
    }

    void queueAudio(Job job)
    {
        AudioTrack& audio = *m_audio[size_t(job.track - 1)];
        {
            std::lock_guard lock(m_mutex);
            --audio.queued;
        }
        AVFrame* sound = job.frame.get();
        const int rate = audio.settings.sampleRate;
        const int64_t gap = int64_t(ffmpegAudioGapSeconds * rate);
        int skip = 0;
        if (job.start > audio.queuedEnd + gap) {
            // A gap in the sound (the capture paused, or started after the
            // first picture) is silence in the file, so what follows stays
            // in step with the picture.
            writeSilence(audio, job.start - audio.queuedEnd);
        } else if (job.start + sound->nb_samples <= audio.queuedEnd - gap) {
            return;
        } else if (job.start < audio.queuedEnd - gap) {
            skip = int(audio.queuedEnd - job.start);
        }
        if (skip < sound->nb_samples) {
            std::vector<void*> planes(size_t(sound->ch_layout.nb_channels));
            for (size_t channel = 0; channel < planes.size(); ++channel)
                planes[channel] = reinterpret_cast<float*>(sound->extended_data[channel]) + skip;
            av_audio_fifo_write(audio.fifo, planes.data(), sound->nb_samples - skip);
            audio.queuedEnd += sound->nb_samples - skip;
        }
        encodeAudio(audio, false);
    }

    void writeSilence(AudioTrack& audio, int64_t samples)
    {
        const int channels = audio.codec->ch_layout.nb_channels;
        std::vector<float> zeros(size_t(audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024), 0.0f);
        std::vector<void*> planes(size_t(channels), zeros.data());
        while (samples > 0 && isWriting()) {
            const int now = int(std::min<int64_t>(samples, int64_t(zeros.size())));
            av_audio_fifo_write(audio.fifo, planes.data(), now);
            audio.queuedEnd += now;
            samples -= now;
            encodeAudio(audio, false);
        }
    }

    // Encodes whole encoder frames of the fifo: those held back long enough,
    // or with `all` every one up to the session's end.
    void encodeAudio(AudioTrack& audio, bool all)
    {
        const int frameSize = audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
        const int64_t holdback = int64_t(audioHoldbackSeconds * audio.settings.sampleRate);
        const std::optional<int64_t> end = endSample(audio);
        while (isWriting()) {
            int64_t available = av_audio_fifo_size(audio.fifo);
            if (end)
                available = std::clamp<int64_t>(*end - audio.fifoStart, 0, available);
            int take = int(std::min<int64_t>(available, frameSize));
            if (take <= 0)
                break;
            const int64_t frameEnd = audio.fifoStart + take;
            const int64_t pictures
                = av_rescale_q(m_lastQueuedPts, videoTimeBase, AVRational{1, audio.settings.sampleRate});
            if (!all && (take < frameSize || (frameEnd > pictures && audio.queuedEnd - frameEnd < holdback)))
                break;
            FramePointer frame(av_frame_alloc());
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = audio.settings.sampleRate;
            av_channel_layout_copy(&frame->ch_layout, &audio.codec->ch_layout);
            frame->nb_samples = take;
            if (av_frame_get_buffer(frame.get(), 0) < 0) {
                fail(QStringLiteral("Out of memory."), true);
                return;
            }
            av_audio_fifo_read(audio.fifo, reinterpret_cast<void**>(frame->extended_data), take);
            frame->pts = audio.fifoStart;
            audio.fifoStart += take;
            if (const int code = avcodec_send_frame(audio.codec, frame.get()); code < 0) {
                fail(QStringLiteral("The sound could not be encoded: ") + ffmpegErrorText(code), true);
                return;
            }
            drainAudio(audio);
            // The encoder takes one short frame only, as its last.
            if (take < frameSize)
                break;
        }
    }

    void drainAudio(AudioTrack& audio)
    {
        AVPacket* packet = av_packet_alloc();
        for (;;) {
            const int code = avcodec_receive_packet(audio.codec, packet);
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
                break;
            if (code < 0) {
                fail(QStringLiteral("The sound could not be encoded: ") + ffmpegErrorText(code), true);
                break;
            }
            packet->stream_index = audio.stream->index;
            av_packet_rescale_ts(packet, audio.codec->time_base, audio.stream->time_base);
            const int written = av_write_frame(m_format, packet);
            av_packet_unref(packet);
            if (written < 0) {
                fail(QStringLiteral("The sound could not be written: ") + ffmpegErrorText(written), true);
                break;
            }
        }
        av_packet_free(&packet);
    }

    void flushAudio(AudioTrack& audio)
    {
        if (!isWriting())
            return;
        encodeAudio(audio, true);
        if (!isWriting())
            return;
        if (const int code = avcodec_send_frame(audio.codec, nullptr); code < 0 && code != AVERROR_EOF) {
            fail(QStringLiteral("The sound could not be finished: ") + ffmpegErrorText(code), true);
            return;
        }
        drainAudio(audio);
    }

    static void releaseAudio(AudioTrack& audio)
    {
        avcodec_free_context(&audio.codec);
        swr_free(&audio.resampler);
        if (audio.fifo) {
            av_audio_fifo_free(audio.fifo);
            audio.fifo = nullptr;
        }
    }

    void release()
    {
        for (auto& audio : m_audio)
            releaseAudio(*audio);
        m_audio.clear();
        avcodec_free_context(&m_video);
        ffmpegFreeFormatAndOutput(m_format, m_io);
    }

    QString m_path;
    OwnedDescriptor m_fd;
    MediaFileLayout m_layout;
    int m_fdNumber = -1;
    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;
    bool m_headerWritten = false;

    MediaVideoTrackSettings m_videoSettings;
    AVCodecContext* m_video = nullptr;
    AVStream* m_videoStream = nullptr;
    // Made with the video track, when its size is known.
    FfmpegSlicedScaler m_scaler;
    // The converted pictures' memory, used again picture after picture.
    FfmpegFramePool m_pictures;
    // The source range the scaler's colour tables were set for.
    int m_scalerFullRange = -1;
    int64_t m_keyFrameInterval = 90000;
    std::vector<std::unique_ptr<AudioTrack>> m_audio;

    // The caller's side.
    MediaTime m_sessionStart = MediaTime::invalid();
    std::optional<int64_t> m_lastVideoPts;

    // The encoding thread's side.
    std::optional<int64_t> m_nextKeyFrame;
    std::map<int64_t, int64_t> m_videoDurations;
    int64_t m_lastQueuedPts = 0;
    std::optional<int64_t> m_end;

    // Shared, under m_mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    int m_videoQueued = 0;
    bool m_videoFinished = false;
    bool m_finishing = false;
    bool m_cancelled = false;
    Status m_status = Status::unknown;
    QString m_error;
    std::thread m_thread;
};

} // namespace

FfmpegMediaFileEncoder::FfmpegMediaFileEncoder()
{
    // The encoders' statistics and notes are not for the user's terminal.
    av_log_set_level(AV_LOG_ERROR);
}

FfmpegMediaFileEncoder::~FfmpegMediaFileEncoder() = default;

std::unique_ptr<MediaFileWriter> FfmpegMediaFileEncoder::createWriter(const QString& path, QString* error,
                                                                      MediaFileLayout layout)
{
    OwnedDescriptor fd(::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.isOpen()) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    auto writer = std::make_unique<FfmpegMediaFileWriter>(path, std::move(fd), layout);
    if (!writer->open(error))
        return nullptr;
    return writer;
}

} // namespace pierlane
