#include "platform/linux/FfmpegMediaAssetReader.h"

#include "platform/linux/FfmpegDescriptorOutput.h"
#include "platform/linux/FfmpegFramePool.h"
#include "platform/linux/FfmpegScalerImage.h"
#include "platform/linux/FfmpegSlicedScaler.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace pierlane {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = MediaAssetError::Kind;

// The containers a recording, a webcam file, a background video or an extra
// sound can come in; anything else (playlists, concatenation lists, images
// of other formats) is refused before it is parsed.
constexpr const char* allowedFormats
    = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpegts,mpeg,flv,ogg,wav,w64,aiff,caf,mp3,aac,flac";
// Packets in a row that the decoder refuses before a track counts as damaged.
constexpr int badPacketLimit = 200;
// Sound decoded from this far before a seek target, so the decoder's overlap
// is warm at the target.
constexpr double audioPrerollSeconds = 0.1;
// Channels a sound track may have (the resampler takes up to 64).
constexpr int maximumChannels = 32;
// The longest silence one buffer holds where a track's sound has a gap; a
// longer gap is filled by several.
constexpr int maximumSilenceSeconds = 10;
// The most threads one decoder is given, whatever it asks (each holds a
// picture in flight).
constexpr int maximumDecoderThreads = 16;

// `value` units of `base` as a media time, exact when the base's numerator
// is 1 (the usual case); invalid when it does not fit.
MediaTime timeIn(int64_t value, AVRational base)
{
    if (value == AV_NOPTS_VALUE || base.num <= 0 || base.den <= 0)
        return MediaTime::invalid();
    const __int128 units = __int128(value) * base.num;
    if (units > std::numeric_limits<qint64>::max() / 2 || units < std::numeric_limits<qint64>::min() / 2)
        return MediaTime::invalid();
    return MediaTime::fromRational(qint64(units), base.den);
}

// A media time in units of `base`, rounded down (a seek target must not pass
// the picture it asks for).
int64_t unitsIn(MediaTime time, AVRational base)
{
    if (!time.isNumeric())
        return 0;
    const __int128 top = __int128(time.value) * base.den;
    const __int128 bottom = __int128(time.timescale) * base.num;
    __int128 units = top / bottom;
    if (top % bottom != 0 && top < 0)
        --units;
    return int64_t(std::clamp<__int128>(units, INT64_MIN / 4, INT64_MAX / 4));
}

// The file's own start in a stream's time base: times are counted from it.
int64_t originIn(const AVFormatContext* format, AVRational base)
{
    if (format->start_time == AV_NOPTS_VALUE || format->start_time <= 0)
        return 0;
    return av_rescale_q(format->start_time, AV_TIME_BASE_Q, base);
}

QTransform displayTransform(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return {};
    int32_t m[9];
    std::memcpy(m, data, sizeof m);
    // a b u / c d v / x y w, a-d and x, y in 16.16, u, v, w in 2.30. Only
    // the affine part is meaningful for a picture.
    if (m[2] != 0 || m[5] != 0)
        return {};
    const auto fixed = [](int32_t v) { return double(v) / 65536.0; };
    const QTransform transform(fixed(m[0]), fixed(m[1]), fixed(m[3]), fixed(m[4]), fixed(m[6]), fixed(m[7]));
    if (!std::isfinite(transform.determinant()) || std::abs(transform.determinant()) < 1e-9)
        return {};
    return transform;
}

bool isListedVideo(const AVStream* stream)
{
    const AVCodecParameters* p = stream->codecpar;
    return p->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        && p->width > 0 && p->height > 0 && avcodec_find_decoder(p->codec_id);
}

// Sound rates a file may really have; a header claiming hundreds of
// megahertz would make the resampler build filters of gigabytes.
bool isPlayableRate(int rate)
{
    return rate >= 1000 && rate <= 384000;
}

bool isListedAudio(const AVStream* stream)
{
    const AVCodecParameters* p = stream->codecpar;
    return p->codec_type == AVMEDIA_TYPE_AUDIO && isPlayableRate(p->sample_rate)
        && p->ch_layout.nb_channels > 0 && p->ch_layout.nb_channels <= maximumChannels
        && avcodec_find_decoder(p->codec_id);
}

// The picture size in square pixels.
QSize naturalSize(const AVStream* stream)
{
    const AVCodecParameters* p = stream->codecpar;
    AVRational aspect = p->sample_aspect_ratio.num > 0 ? p->sample_aspect_ratio : stream->sample_aspect_ratio;
    int width = p->width;
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den) {
        const double scaled = std::round(double(p->width) * aspect.num / aspect.den);
        if (scaled >= 1 && scaled <= 4.0 * FfmpegMediaAssetReader::maximumPictureSide)
            width = int(scaled);
    }
    return {width, p->height};
}

// A demuxer over one file, opened with the limits above. Owns its context.
class FfmpegInput {
public:
    explicit FfmpegInput(const QString& path)
    {
        const QFileInfo info(path);
        if (!info.exists())
            throw MediaAssetError(Kind::missing, path);
        if (!info.isFile())
            throw MediaAssetError(Kind::unreadable, path + QStringLiteral(": not a regular file"));
        if (!info.isReadable())
            throw MediaAssetError(Kind::missing, path + QStringLiteral(": not readable"));
        m_format = avformat_alloc_context();
        if (!m_format)
            throw MediaAssetError(Kind::unreadable, QStringLiteral("out of memory"));
        m_format->interrupt_callback = {&FfmpegInput::interrupted, this};
        m_format->format_whitelist = av_strdup(allowedFormats);
        m_format->protocol_whitelist = av_strdup("file");
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "enable_drefs", "0", 0);
        av_dict_set(&options, "use_absolute_path", "0", 0);
        startCall();
        const QByteArray url = QByteArrayLiteral("file:") + QFile::encodeName(info.absoluteFilePath());
        const int opened = avformat_open_input(&m_format, url.constData(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            // avformat_open_input frees the context when it fails.
            m_format = nullptr;
            const Kind kind = opened == AVERROR(ENOENT) || opened == AVERROR(EACCES) ? Kind::missing : Kind::unreadable;
            throw MediaAssetError(kind, path + QStringLiteral(": ") + ffmpegErrorText(opened));
        }
        const int found = avformat_find_stream_info(m_format, nullptr);
        if (found < 0) {
            // A constructor that throws runs no destructor.
            avformat_close_input(&m_format);
            throw MediaAssetError(Kind::unreadable, path + QStringLiteral(": ") + ffmpegErrorText(found));
        }
    }
    ~FfmpegInput() { avformat_close_input(&m_format); }
    FfmpegInput(const FfmpegInput&) = delete;
    FfmpegInput& operator=(const FfmpegInput&) = delete;

    AVFormatContext* format() const { return m_format; }
    // Each public call of a reader starts a new time limit.
    void startCall() { m_deadline = Clock::now() + std::chrono::milliseconds(FfmpegMediaAssetReader::ioTimeoutMilliseconds); }
    bool timedOut() const { return Clock::now() > m_deadline; }

private:
    static int interrupted(void* opaque) { return static_cast<FfmpegInput*>(opaque)->timedOut() ? 1 : 0; }

    AVFormatContext* m_format = nullptr;
    Clock::time_point m_deadline;
};

using FramePointer = FfmpegFramePointer;

struct CodecDeleter {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// One track's decoder over its own demuxer: decoded frames in order, with
// seeking. Shared by the video and the sound readers.
class TrackDecoder {
public:
    TrackDecoder(const MediaFileAsset& asset, MediaTrackID trackID, AVMediaType type, int threads = 0)
        : m_input(asset.path())
    {
        AVFormatContext* format = m_input.format();
        const int index = int(trackID) - 1;
        if (index < 0 || index >= int(format->nb_streams) || format->streams[index]->codecpar->codec_type != type)
            throw MediaAssetError(Kind::damaged, asset.path() + QStringLiteral(": the file changed since it was probed"));
        m_stream = format->streams[index];
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        const AVCodec* codec = avcodec_find_decoder(m_stream->codecpar->codec_id);
        m_codecOwner.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        m_codec = m_codecOwner.get();
        if (!m_codec || avcodec_parameters_to_context(m_codec, m_stream->codecpar) < 0)
            throw MediaAssetError(Kind::unreadable, asset.path() + QStringLiteral(": no decoder"));
        m_codec->pkt_timebase = m_stream->time_base;
        if (type == AVMEDIA_TYPE_VIDEO) {
            // A few threads unless asked: several readers decode at once in
            // an export.
            m_codec->thread_count = threads > 0 ? std::min(threads, maximumDecoderThreads)
                                                : std::clamp(QThread::idealThreadCount(), 1, 4);
            m_codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
            // Also for pictures whose size changes in the stream.
            m_codec->max_pixels = FfmpegMediaAssetReader::maximumPictureArea;
        }
        const int opened = avcodec_open2(m_codec, codec, nullptr);
        if (opened < 0)
            throw MediaAssetError(Kind::unreadable, asset.path() + QStringLiteral(": ") + ffmpegErrorText(opened));
        m_packetOwner.reset(av_packet_alloc());
        m_packet = m_packetOwner.get();
        if (!m_packet)
            throw MediaAssetError(Kind::damaged, QStringLiteral("out of memory"));
        m_origin = originIn(format, m_stream->time_base);
        m_path = asset.path();
    }
    TrackDecoder(const TrackDecoder&) = delete;
    TrackDecoder& operator=(const TrackDecoder&) = delete;

    FfmpegInput& input() { return m_input; }
    const AVStream* stream() const { return m_stream; }
    AVCodecContext* codec() const { return m_codec; }
    // A stream timestamp as a time from the file's start.
    MediaTime timeOf(int64_t timestamp) const { return timeIn(timestamp - m_origin, m_stream->time_base); }
    // A time from the file's start as a stream timestamp (rounded down).
    int64_t timestampOf(MediaTime time) const { return unitsIn(time, m_stream->time_base) + m_origin; }

    // The next decoded frame (owned by the caller), or null at the end.
    // Broken packets are skipped; a read error ends the track there (a file
    // cut short plays up to its cut).
    AVFrame* decode()
    {
        AVFrame* frame = av_frame_alloc();
        if (!frame)
            throw MediaAssetError(Kind::damaged, QStringLiteral("out of memory"));
        for (;;) {
            const int received = avcodec_receive_frame(m_codec, frame);
            if (received == 0) {
                m_badPackets = 0;
                return frame;
            }
            if (received == AVERROR_EOF || (received != AVERROR(EAGAIN) && m_flushed)) {
                av_frame_free(&frame);
                return nullptr;
            }
            if (received != AVERROR(EAGAIN)) {
                // A decoder error on output: count it like a broken packet.
                if (++m_badPackets > badPacketLimit) {
                    av_frame_free(&frame);
                    throw MediaAssetError(Kind::damaged, m_path + QStringLiteral(": ") + ffmpegErrorText(received));
                }
            }
            if (m_flushed) {
                av_frame_free(&frame);
                return nullptr;
            }
            const int read = av_read_frame(m_input.format(), m_packet);
            if (read < 0) {
                if (m_input.timedOut()) {
                    av_frame_free(&frame);
                    throw MediaAssetError(Kind::damaged, m_path + QStringLiteral(": reading timed out"));
                }
                avcodec_send_packet(m_codec, nullptr);
                m_flushed = true;
                continue;
            }
            if (m_packet->stream_index != m_stream->index) {
                av_packet_unref(m_packet);
                continue;
            }
            const int sent = avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
            if (sent < 0 && sent != AVERROR(EAGAIN) && ++m_badPackets > badPacketLimit) {
                av_frame_free(&frame);
                throw MediaAssetError(Kind::damaged, m_path + QStringLiteral(": ") + ffmpegErrorText(sent));
            }
        }
    }

    // Back to the key frame at or before `timestamp` (or the start), with
    // the decoder emptied.
    void seek(int64_t timestamp)
    {
        AVFormatContext* format = m_input.format();
        // A time at or before the track's first picture in an MPEG stream is
        // read from the file's start: its search by timestamps can land past
        // the first key frame when there is none before the time. Other seeks
        // go to the key frame before; failing that, the nearest one, and in
        // an MPEG stream failing that the first byte.
        const bool fromStart = m_stream->start_time == AV_NOPTS_VALUE || timestamp <= m_stream->start_time;
        // Only a plain run of packets resyncs at any byte (a Matroska file
        // read from its first byte again does not).
        const char* name = format->iformat->name;
        const bool byBytes = std::strcmp(name, "mpegts") == 0 || std::strcmp(name, "mpeg") == 0;
        if (!(fromStart && byBytes && av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
            && av_seek_frame(format, m_stream->index, timestamp, AVSEEK_FLAG_BACKWARD) < 0
            && avformat_seek_file(format, m_stream->index, INT64_MIN, timestamp, INT64_MAX, 0) < 0
            && byBytes)
            av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE);
        avcodec_flush_buffers(m_codec);
        m_flushed = false;
        m_badPackets = 0;
    }

    // The timestamp of the last key frame at or before `timestamp` that the
    // demuxer's index knows, if it knows one.
    std::optional<int64_t> indexedKeyFrameAtOrBefore(int64_t timestamp) const
    {
        const int found = av_index_search_timestamp(m_stream, timestamp, AVSEEK_FLAG_BACKWARD);
        if (found < 0)
            return std::nullopt;
        const AVIndexEntry* entry = avformat_index_get_entry(m_stream, found);
        if (!entry || !(entry->flags & AVINDEX_KEYFRAME))
            return std::nullopt;
        return entry->timestamp;
    }

    static int64_t timestampOfFrame(const AVFrame* frame)
    {
        return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    }

private:
    FfmpegInput m_input;
    AVStream* m_stream = nullptr;
    std::unique_ptr<AVCodecContext, CodecDeleter> m_codecOwner;
    std::unique_ptr<AVPacket, PacketDeleter> m_packetOwner;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    int64_t m_origin = 0;
    bool m_flushed = false;
    int m_badPackets = 0;
    QString m_path;
};


int swsMatrix(const AVFrame* frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        // Untagged: HD pictures are BT.709 by convention, smaller ones 601.
        return frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool isFullRange(const AVFrame* frame)
{
    switch (AVPixelFormat(frame->format)) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame->color_range == AVCOL_RANGE_JPEG;
    }
}

class FfmpegVideoFrameReader : public MediaVideoFrameReader {
public:
    FfmpegVideoFrameReader(const MediaFileAsset& asset, const MediaAssetTrack& track, MediaTime start,
                           const MediaVideoReadSettings& settings)
        : m_decoder(asset, track.trackID, AVMEDIA_TYPE_VIDEO, settings.decoderThreads)
        , m_settings(settings)
    {
        // A track whose length the file does not say, or only guesses from
        // its bit rate (a transport stream's), has no end to stop at: the
        // pictures themselves tell where it ends.
        if (!track.timeRange.isEmpty()
            && m_decoder.input().format()->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
            m_end = track.timeRange.end;
        const AVRational rate = m_decoder.stream()->avg_frame_rate;
        m_frameDuration = rate.num > 0 && rate.den > 0 ? MediaTime::fromRational(rate.den, rate.num)
                                                       : MediaTime::fromRational(1, 30);
        QSize size = track.naturalSize.toSize();
        const AVCodecParameters* coded = m_decoder.stream()->codecpar;
        if (size.width() > FfmpegMediaAssetReader::maximumPictureSide
            || size.height() > FfmpegMediaAssetReader::maximumPictureSide || size.isEmpty()
            || qint64(coded->width) * coded->height > FfmpegMediaAssetReader::maximumPictureArea
            || qint64(size.width()) * size.height() > FfmpegMediaAssetReader::maximumPictureArea)
            throw MediaAssetError(Kind::unreadable, asset.path() + QStringLiteral(": picture too large"));
        if (!settings.maximumSize.isEmpty()
            && (size.width() > settings.maximumSize.width() || size.height() > settings.maximumSize.height()))
            size = size.scaled(settings.maximumSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        m_outputSize = size;
        // The conversion to RGB costs about what the decoding does: it is
        // shared out the same way.
        m_scaler.setThreads(m_decoder.codec()->thread_count);
        seek(start);
    }

    // Starts a call on the input, settles a pending seek and tops the queue
    // up; false when the seek cannot settle or the track has ended.
    bool readyToRead()
    {
        m_decoder.input().startCall();
        if (m_seekTarget && !settleSeek())
            return false;
        if (m_ended)
            return false;
        fill(2);
        return true;
    }

    std::optional<MediaDecodedVideoFrame> nextFrame() override
    {
        if (!readyToRead())
            return std::nullopt;
        if (m_queue.empty()) {
            m_ended = true;
            return std::nullopt;
        }
        const int64_t timestamp = m_queue.front().first;
        const QImage image = picture(m_queue.front().second.get());
        keepFront();
        const MediaTime at = m_decoder.timeOf(timestamp);
        MediaTime duration = m_frameDuration;
        if (!m_queue.empty() && m_queue.front().first > timestamp)
            duration = m_decoder.timeOf(m_queue.front().first) - at;
        else if (m_queue.empty() && m_end.isNumeric() && at < m_end)
            duration = m_end - at;
        return MediaDecodedVideoFrame{image, at, duration};
    }

    std::optional<MediaTime> nextTime() override
    {
        if (!readyToRead() || m_queue.empty())
            return std::nullopt;
        return m_decoder.timeOf(m_queue.front().first);
    }

    void seek(MediaTime time) override
    {
        m_seekTarget = time.isNumeric() ? time : MediaTime::fromRational(0, 1);
        m_ended = false;
    }

    qint64 heldBytes() const override
    {
        qint64 bytes = m_keptBytes;
        for (const auto& [timestamp, frame] : m_queue)
            bytes += bytesOf(frame.get());
        return bytes;
    }

private:
    // Decodes until `count` frames wait (or the track ends).
    void fill(std::size_t count)
    {
        while (m_queue.size() < count && !m_drained) {
            FramePointer frame(m_decoder.decode());
            if (!frame) {
                m_drained = true;
                break;
            }
            int64_t timestamp = TrackDecoder::timestampOfFrame(frame.get());
            if (timestamp == AV_NOPTS_VALUE)
                timestamp = m_lastTimestamp == AV_NOPTS_VALUE ? 0 : m_lastTimestamp + 1;
            m_lastTimestamp = timestamp;
            m_queue.emplace_back(timestamp, std::move(frame));
        }
    }

    // Whether the picture at `timestamp` is reached sooner by decoding on
    // from where the decoder stands than by seeking: the target is not
    // behind the next picture, and within a second of it (a take has a key
    // frame every second), with no key frame between them that the index
    // knows (the one a seek would go back to is not past the next picture).
    // A file fragmented as it is written indexes only what was read, so
    // the distance bounds what an unknown key frame could cost.
    bool decodesForwardTo(int64_t timestamp) const
    {
        if (m_queue.empty() || m_queue.front().first > timestamp)
            return false;
        const int64_t next = m_queue.front().first;
        const AVStream* stream = m_decoder.stream();
        if (timestamp - next > std::max<int64_t>(1, unitsIn(MediaTime::fromRational(1, 1), stream->time_base)))
            return false;
        const std::optional<int64_t> key = m_decoder.indexedKeyFrameAtOrBefore(timestamp);
        return !key || *key <= next;
    }

    // The picture shown at the target: the last decoded at or before it.
    // Pictures passed on the way are never converted. False: interrupted
    // on the way.
    bool settleSeek()
    {
        const MediaTime target = *m_seekTarget;
        m_seekTarget.reset();
        if (!(m_end.isNumeric() && target >= m_end)) {
            const int64_t wanted = m_decoder.timestampOf(target);
            if (backAmongKept(wanted))
                return true;
            if (decodesForwardTo(wanted))
                return skipTo(target);
        }
        m_kept.clear();
        m_keptBytes = 0;
        m_queue.clear();
        m_drained = false;
        m_lastTimestamp = AV_NOPTS_VALUE;
        if (m_end.isNumeric() && target >= m_end) {
            m_ended = true;
            return true;
        }
        const int64_t timestamp = m_decoder.timestampOf(target);
        // A demuxer whose seek lands after the picture asked for (past the
        // key frame before it, so that decoding starts later or not at all)
        // is sent further back, a second, then two, then four, then to the
        // start.
        const AVStream* stream = m_decoder.stream();
        const int64_t second = std::max<int64_t>(1, unitsIn(MediaTime::fromRational(1, 1), stream->time_base));
        const int64_t firstPicture = stream->start_time == AV_NOPTS_VALUE ? INT64_MIN : stream->start_time;
        for (int retry = 0;; ++retry) {
            const int64_t from = retry == 0 ? timestamp : timestamp - second * (int64_t(1) << (retry - 1));
            m_decoder.seek(retry == 4 ? INT64_MIN / 4 : from);
            fill(1);
            // Nothing decoded at all: landed past the last key frame.
            if (retry == 4
                || (!m_queue.empty()
                    && (m_queue.front().first <= timestamp || m_queue.front().first <= firstPicture)))
                break;
            m_queue.clear();
            m_drained = false;
            m_lastTimestamp = AV_NOPTS_VALUE;
        }
        offerKeyFrame(timestamp);
        // Only the first frame may be shown at the target when it is later
        // than the target (a time before the track's first picture).
        return skipTo(target);
    }

    // The picture a seek went back to, to the settings' keyFrameReached,
    // when the target lies more than keyFrameLead pictures past it.
    void offerKeyFrame(int64_t timestamp)
    {
        if (!m_settings.keyFrameReached || m_queue.empty())
            return;
        const int64_t key = m_queue.front().first;
        const int64_t pictureUnits = std::max<int64_t>(1, unitsIn(m_frameDuration, m_decoder.stream()->time_base));
        if (key > timestamp || timestamp - key <= MediaVideoReadSettings::keyFrameLead * pictureUnits)
            return;
        m_settings.keyFrameReached(
            MediaDecodedVideoFrame{picture(m_queue.front().second.get()), m_decoder.timeOf(key), m_frameDuration});
    }

    // The front picture, which a seek passes on its way, to the settings'
    // passedPicture when they want it.
    void offerPassed()
    {
        if (!m_settings.wantsPassedPicture || !m_settings.passedPicture || m_queue.size() < 2)
            return;
        const MediaTime at = m_decoder.timeOf(m_queue[0].first);
        const MediaTime length = m_decoder.timeOf(m_queue[1].first) - at;
        if (m_settings.wantsPassedPicture(at, length))
            m_settings.passedPicture(MediaDecodedVideoFrame{picture(m_queue.front().second.get()), at, length});
    }

    // A seek back to a kept picture: the kept ones from the one shown at
    // `timestamp` on wait again in front of the decoded ones, in order.
    bool backAmongKept(int64_t timestamp)
    {
        if (m_kept.empty() || m_kept.front().first > timestamp
            || (!m_queue.empty() && m_queue.front().first <= timestamp))
            return false;
        for (bool shown = false; !shown;) {
            shown = m_kept.back().first <= timestamp;
            m_keptBytes -= bytesOf(m_kept.back().second.get());
            m_queue.push_front(std::move(m_kept.back()));
            m_kept.pop_back();
        }
        return true;
    }

    // The front decoded picture is done with: kept while the settings
    // allow, the oldest kept ones going first.
    void keepFront()
    {
        if (m_settings.keptDecodedBytes <= 0) {
            m_queue.pop_front();
            return;
        }
        m_keptBytes += bytesOf(m_queue.front().second.get());
        m_kept.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
        while (!m_kept.empty() && m_keptBytes > m_settings.keptDecodedBytes) {
            m_keptBytes -= bytesOf(m_kept.front().second.get());
            m_kept.pop_front();
        }
    }

    static qint64 bytesOf(const AVFrame* frame)
    {
        qint64 bytes = 0;
        for (const AVBufferRef* buffer : frame->buf) {
            if (buffer)
                bytes += qint64(buffer->size);
        }
        return bytes;
    }

    // Drops the decoded pictures before the one shown at `target`; false
    // when the settings' interruption stopped it first (the seek to
    // `target` then waits to go on).
    bool skipTo(MediaTime target)
    {
        const int64_t timestamp = m_decoder.timestampOf(target);
        for (;;) {
            if (m_queue.size() < 2 && !m_drained && m_settings.interrupted && m_settings.interrupted()) {
                m_seekTarget = target;
                return false;
            }
            fill(2);
            if (m_queue.size() < 2 || m_queue[1].first > timestamp)
                break;
            offerPassed();
            keepFront();
        }
        // Past the last picture's time there is nothing to show.
        if (m_queue.size() == 1 && m_drained
            && target >= m_decoder.timeOf(m_queue.front().first) + m_frameDuration)
            m_queue.clear();
        return true;
    }

    QImage picture(const AVFrame* frame)
    {
        const QImage::Format format
            = m_settings.format == QImage::Format_ARGB32 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        QImage image = ffmpegScalerImage(m_outputSize, format, &m_pictures);
        if (image.isNull())
            throw MediaAssetError(Kind::damaged, QStringLiteral("out of memory for a picture"));
        bool fresh = false;
        SwsContext* scaler = m_scaler.prepare({frame->width, frame->height, AVPixelFormat(frame->format),
                                               m_outputSize.width(), m_outputSize.height(), AV_PIX_FMT_BGRA,
                                               SWS_BICUBIC},
                                              &fresh);
        if (!scaler)
            throw MediaAssetError(Kind::damaged, QStringLiteral("no conversion from %1")
                                                     .arg(QString::fromLatin1(av_get_pix_fmt_name(AVPixelFormat(frame->format)))));
        const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
        if (descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB)) {
            const int matrix = swsMatrix(frame);
            const int fullRange = isFullRange(frame) ? 1 : 0;
            if (fresh || matrix != m_scalerMatrix || fullRange != m_scalerFullRange) {
                sws_setColorspaceDetails(scaler, sws_getCoefficients(matrix), fullRange,
                                         sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
                m_scalerMatrix = matrix;
                m_scalerFullRange = fullRange;
            }
        }
        uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        if (!m_scaler.scale(frame->data, frame->linesize, planes, strides))
            throw MediaAssetError(Kind::damaged, QStringLiteral("out of memory for a picture"));
        return image;
    }

    TrackDecoder m_decoder;
    MediaVideoReadSettings m_settings;
    MediaTime m_end = MediaTime::invalid();
    MediaTime m_frameDuration;
    QSize m_outputSize;
    FfmpegSlicedScaler m_scaler;
    // The memory of pictures handed out and dropped again, for the next.
    FfmpegFramePool m_pictures;
    // The colour details the scaler was set for.
    int m_scalerMatrix = -1;
    int m_scalerFullRange = -1;
    std::deque<std::pair<int64_t, FramePointer>> m_queue;
    // Pictures done with, in order, up to the settings' bytes; they and the
    // queue are one run of pictures without a gap.
    std::deque<std::pair<int64_t, FramePointer>> m_kept;
    qint64 m_keptBytes = 0;
    std::optional<MediaTime> m_seekTarget;
    int64_t m_lastTimestamp = AV_NOPTS_VALUE;
    bool m_drained = false;
    bool m_ended = false;
};

class FfmpegAudioReader : public MediaAudioReader {
public:
    FfmpegAudioReader(const MediaFileAsset& asset, const MediaAssetTrack& track, MediaTime start,
                      const MediaAudioReadSettings& settings)
        : m_decoder(asset, track.trackID, AVMEDIA_TYPE_AUDIO)
        , m_rate(std::clamp(settings.sampleRate, 1000, 384000))
        , m_channels(std::clamp(settings.channels, 1, 8))
    {
        seek(start);
    }
    ~FfmpegAudioReader() override
    {
        swr_free(&m_resampler);
        av_channel_layout_uninit(&m_inputLayout);
    }

    int sampleRate() const override { return m_rate; }
    int channels() const override { return m_channels; }

    std::optional<MediaDecodedAudio> nextBuffer() override
    {
        m_decoder.input().startCall();
        if (m_seekTarget)
            settleSeek();
        for (;;) {
            std::vector<float> converted;
            qint64 chunkStart = 0;
            if (m_pending) {
                converted = std::move(m_pending->first);
                chunkStart = m_pending->second;
                m_pending.reset();
            } else if (m_finished) {
                return std::nullopt;
            } else if (!convertNext(converted, chunkStart)) {
                continue;
            }
            if (auto buffer = deliver(std::move(converted), chunkStart))
                return buffer;
        }
    }

    void seek(MediaTime time) override
    {
        m_seekTarget = time.isNumeric() ? time : MediaTime::fromRational(0, 1);
    }

private:
    void settleSeek()
    {
        const MediaTime target = *m_seekTarget;
        m_seekTarget.reset();
        m_position = std::max<qint64>(0, target.valueIn(m_rate));
        m_finished = false;
        m_drained = false;
        m_streamStart.reset();
        m_pending.reset();
        swr_free(&m_resampler);
        m_decoder.seek(m_decoder.timestampOf(target - MediaTime::fromSeconds(audioPrerollSeconds, 600)));
    }

    // The resampler for frames like `frame`, made anew when they change.
    bool prepareResampler(const AVFrame* frame)
    {
        if (m_resampler && frame->sample_rate == m_inputRate && frame->format == m_inputFormat
            && av_channel_layout_compare(&frame->ch_layout, &m_inputLayout) == 0)
            return true;
        swr_free(&m_resampler);
        av_channel_layout_uninit(&m_inputLayout);
        if (!isPlayableRate(frame->sample_rate) || frame->ch_layout.nb_channels <= 0
            || frame->ch_layout.nb_channels > maximumChannels)
            return false;
        AVChannelLayout input{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&input, frame->ch_layout.nb_channels);
        else if (av_channel_layout_copy(&input, &frame->ch_layout) < 0)
            return false;
        AVChannelLayout output{};
        av_channel_layout_default(&output, m_channels);
        const int made = swr_alloc_set_opts2(&m_resampler, &output, AV_SAMPLE_FMT_FLT, m_rate, &input,
                                             AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&output);
        // A mono track plays at its own level in every channel, not 3 dB
        // lower as a centre channel mixed into stereo would.
        if (made >= 0 && input.nb_channels == 1) {
            const std::vector<double> everyChannel(std::size_t(m_channels), 1.0);
            swr_set_matrix(m_resampler, everyChannel.data(), 1);
        }
        if (made < 0 || swr_init(m_resampler) < 0) {
            av_channel_layout_uninit(&input);
            swr_free(&m_resampler);
            return false;
        }
        m_inputLayout = input;
        m_inputRate = frame->sample_rate;
        m_inputFormat = frame->format;
        m_streamStart.reset();
        return true;
    }

    // Converts the next decoded frame (or, at the end, what the resampler
    // still holds); false when it gave nothing. `chunkStart` is where the
    // converted samples begin, in samples of the output rate from the file's
    // start.
    bool convertNext(std::vector<float>& converted, qint64& chunkStart)
    {
        if (m_drained) {
            m_finished = true;
            if (!m_resampler || !m_streamStart)
                return false;
            const int room = swr_get_out_samples(m_resampler, 0);
            if (room <= 0)
                return false;
            converted.resize(std::size_t(room) * m_channels);
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(converted.data())};
            const int got = swr_convert(m_resampler, out, room, nullptr, 0);
            converted.resize(std::size_t(std::max(got, 0)) * m_channels);
            chunkStart = *m_streamStart + m_converted;
            m_converted += std::max(got, 0);
            return got > 0;
        }
        FramePointer frame(m_decoder.decode());
        if (!frame) {
            m_drained = true;
            return false;
        }
        if (frame->nb_samples <= 0 || !prepareResampler(frame.get()))
            return false;
        const int64_t timestamp = TrackDecoder::timestampOfFrame(frame.get());
        const MediaTime at = timestamp == AV_NOPTS_VALUE ? MediaTime::invalid() : m_decoder.timeOf(timestamp);
        if (!m_streamStart) {
            m_streamStart = at.isNumeric() ? at.valueIn(m_rate) : m_position;
            m_converted = 0;
            m_inputExpected = at.isNumeric() ? at.valueIn(m_inputRate) : 0;
        } else if (at.isNumeric()) {
            // A jump forward in the timestamps is a gap: what follows keeps
            // its time, and the gap is delivered as silence.
            const qint64 inputAt = at.valueIn(m_inputRate);
            if (inputAt - m_inputExpected > qint64(ffmpegAudioGapSeconds * m_inputRate)) {
                m_streamStart = at.valueIn(m_rate) - m_converted;
                m_inputExpected = inputAt;
            }
        }
        m_inputExpected += frame->nb_samples;
        const int room = swr_get_out_samples(m_resampler, frame->nb_samples);
        if (room <= 0)
            return false;
        converted.resize(std::size_t(room) * m_channels);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        const int got = swr_convert(m_resampler, out, room, const_cast<const uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
        if (got < 0)
            return false;
        converted.resize(std::size_t(got) * m_channels);
        chunkStart = *m_streamStart + m_converted;
        m_converted += got;
        return got > 0;
    }

    // The part of a converted chunk from the reader's position on, with
    // silence before it when it begins later than the position.
    std::optional<MediaDecodedAudio> deliver(std::vector<float> converted, qint64 chunkStart)
    {
        const qint64 frames = qint64(converted.size()) / m_channels;
        MediaDecodedAudio buffer;
        buffer.presentationTime = MediaTime::fromRational(m_position, m_rate);
        if (chunkStart > m_position) {
            const qint64 silence = std::min<qint64>(chunkStart - m_position, qint64(m_rate) * maximumSilenceSeconds);
            buffer.samples.assign(std::size_t(silence) * m_channels, 0.0f);
            if (silence < chunkStart - m_position) {
                // More silence to come before this sound: it waits.
                buffer.frameCount = int(silence);
                m_position += silence;
                m_pending.emplace(std::move(converted), chunkStart);
                return buffer;
            }
            buffer.samples.insert(buffer.samples.end(), converted.begin(), converted.end());
            buffer.frameCount = int(silence + frames);
            m_position = chunkStart + frames;
            return buffer;
        }
        const qint64 skip = m_position - chunkStart;
        if (skip >= frames)
            return std::nullopt;
        buffer.samples.assign(converted.begin() + std::ptrdiff_t(skip * m_channels), converted.end());
        buffer.frameCount = int(frames - skip);
        m_position += buffer.frameCount;
        return buffer;
    }

    TrackDecoder m_decoder;
    int m_rate;
    int m_channels;
    SwrContext* m_resampler = nullptr;
    AVChannelLayout m_inputLayout{};
    int m_inputRate = 0;
    int m_inputFormat = -1;
    std::optional<MediaTime> m_seekTarget;
    // The next sample to hand out, in samples of the output rate.
    qint64 m_position = 0;
    std::optional<qint64> m_streamStart;
    // Converted sound held back behind the silence of a long gap.
    std::optional<std::pair<std::vector<float>, qint64>> m_pending;
    qint64 m_converted = 0;
    qint64 m_inputExpected = 0;
    bool m_drained = false;
    bool m_finished = false;
};

MediaAssetTrack describe(const AVFormatContext* format, const AVStream* stream)
{
    MediaAssetTrack track;
    track.trackID = MediaTrackID(stream->index + 1);
    const AVRational base = stream->time_base;
    const int64_t origin = originIn(format, base);
    int64_t start = stream->start_time != AV_NOPTS_VALUE ? std::max<int64_t>(0, stream->start_time - origin) : 0;
    int64_t length = stream->duration;
    if (length == AV_NOPTS_VALUE || length <= 0)
        length = format->duration != AV_NOPTS_VALUE && format->duration > 0
            ? av_rescale_q(format->duration, AV_TIME_BASE_Q, base) - start
            : 0;
    const MediaTime from = timeIn(start, base);
    const MediaTime to = timeIn(start + std::max<int64_t>(0, length), base);
    if (from.isNumeric() && to.isNumeric())
        track.timeRange = {from, to};
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        track.mediaType = MediaType::video;
        track.naturalSize = QSizeF(naturalSize(stream));
        track.preferredTransform = displayTransform(stream);
        AVRational rate = stream->avg_frame_rate;
        if (rate.num <= 0 || rate.den <= 0)
            rate = stream->r_frame_rate;
        track.nominalFrameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    } else {
        track.mediaType = MediaType::audio;
        track.sampleRate = stream->codecpar->sample_rate;
        track.channelCount = stream->codecpar->ch_layout.nb_channels;
    }
    return track;
}

} // namespace

FfmpegMediaAssetReader::FfmpegMediaAssetReader()
{
    // The library's own messages about broken input would fill the log.
    av_log_set_level(AV_LOG_FATAL);
}

std::shared_ptr<const MediaFileAsset> FfmpegMediaAssetReader::loadAsset(const QString& path)
{
    FfmpegInput input(path);
    const AVFormatContext* format = input.format();
    std::vector<MediaAssetTrack> tracks;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (isListedVideo(stream) || isListedAudio(stream))
            tracks.push_back(describe(format, stream));
    }
    if (tracks.empty())
        throw MediaAssetError(Kind::unreadable, path + QStringLiteral(": no track that can be decoded"));
    MediaTime duration = MediaTime::fromRational(0, 1);
    for (const MediaAssetTrack& track : tracks) {
        if (duration < track.timeRange.end)
            duration = track.timeRange.end;
    }
    if (duration == MediaTime::fromRational(0, 1) && format->duration != AV_NOPTS_VALUE && format->duration > 0)
        duration = timeIn(format->duration, AV_TIME_BASE_Q);
    return std::make_shared<const MediaFileAsset>(path, duration, std::move(tracks));
}

std::unique_ptr<MediaVideoFrameReader> FfmpegMediaAssetReader::openVideo(const MediaFileAsset& asset,
                                                                         MediaTrackID trackID, MediaTime start,
                                                                         const MediaVideoReadSettings& settings)
{
    const std::optional<MediaAssetTrack> track = asset.track(trackID);
    if (!track || track->mediaType != MediaType::video)
        throw MediaAssetError(Kind::noSuchTrack, asset.path());
    return std::make_unique<FfmpegVideoFrameReader>(asset, *track, start, settings);
}

std::unique_ptr<MediaAudioReader> FfmpegMediaAssetReader::openAudio(const MediaFileAsset& asset, MediaTrackID trackID,
                                                                    MediaTime start,
                                                                    const MediaAudioReadSettings& settings)
{
    const std::optional<MediaAssetTrack> track = asset.track(trackID);
    if (!track || track->mediaType != MediaType::audio)
        throw MediaAssetError(Kind::noSuchTrack, asset.path());
    return std::make_unique<FfmpegAudioReader>(asset, *track, start, settings);
}

} // namespace pierlane
