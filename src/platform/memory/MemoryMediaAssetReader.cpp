/*
 * Provides media files that exist only as descriptions, with computed pictures and tones in place
 * of decoded data. Files are declared under a path; loadAsset() turns a declaration into an asset
 * with tracks, and openVideo() and openAudio() look the path up again and build a reader. Each
 * reader works on its own copy of the declaration, so later changes to the table do not reach it.
 * The mutex guards the table, the hook and the counters, but not the readers, which have no lock
 * of their own.
 */
#include "platform/memory/MemoryMediaAssetReader.h"

#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pierlane {

namespace {

// floor(time / step) in whole steps, exactly.
qint64 stepsIn(MediaTime time, MediaTime step)
{
    // The quotient is (value / timescale) / (step.value / step.timescale), cross-multiplied to
    // stay in integers. The products of two 64-bit values can exceed 64 bits, hence the 128-bit
    // type. The step must not be zero.
    const __int128 top = __int128(time.value) * step.timescale;
    const __int128 bottom = __int128(time.timescale) * step.value;
    qint64 steps = qint64(top / bottom);
    // Division truncates towards zero, so a negative time with a remainder needs one step less.
    // For -1/60 s and a step of 1/30 s, -30 / 60 gives 0 and the floor is -1.
    if (top % bottom != 0 && top < 0)
        --steps;
    return steps;
}

// ceil(length / step): the pictures that start before the end.
qint64 pictureCount(MediaTime length, MediaTime step)
{
    // A length of 1.01 s with steps of 1/25 s has 25 whole steps. They end at 1.00 s, before the
    // end, so a 26th, shorter picture is counted.
    const qint64 whole = stepsIn(length, step);
    return MediaTime::fromRational(whole, 1).scaled(step, MediaTime::fromRational(1, 1)) < length ? whole + 1 : whole;
}

// Produces the pictures of a declared video in order. m_next is the picture to hand out next,
// while m_keptFrom to m_decoded is the run a real decoder would still hold; the two move
// separately, so a seek costs nothing until the next picture is read. Nothing but the numbers of
// that run is stored, as pictures are painted on demand.
class SyntheticVideoReader : public MediaVideoFrameReader {
public:
    SyntheticVideoReader(MemoryMediaAssetReader::Video video, MediaTime duration, MediaVideoReadSettings settings,
                         MediaTime start, std::optional<MediaTime> damagedFrom,
                         MemoryMediaAssetReader::DecodeHook hook)
        : m_video(video)
        , m_duration(duration)
        , m_damagedFrom(damagedFrom)
        , m_settings(settings)
        , m_count(std::max<qint64>(0, pictureCount(duration, video.frameDuration)))
        , m_hook(std::move(hook))
    {
        // Runs last because it needs the picture count. It also marks the first read as a seek's,
        // so the seek callbacks apply to it.
        seek(start);
    }

    std::optional<MediaDecodedVideoFrame> nextFrame() override
    {
        if (m_next >= m_count)
            return std::nullopt;
        // An interrupted seek also gives nullopt, but m_next and m_seeking stay, so calling again
        // goes on with it. nextTime() tells the cases apart: it still has a time then, and none at
        // the end.
        if (!decodeTo(m_next))
            return std::nullopt;
        m_seeking = false;
        // The number advances before frameAt() runs, so a picture that throws as damaged is passed
        // over by the next call.
        return frameAt(m_next++);
    }

    std::optional<MediaTime> nextTime() override
    {
        if (m_next >= m_count)
            return std::nullopt;
        return placeOf(m_next).presentationTime;
    }

    void seek(MediaTime time) override
    {
        // Rounding down picks the picture on show at that time. A time that is not numeric goes to
        // the start.
        m_next = time.isNumeric() ? std::clamp<qint64>(stepsIn(time, m_video.frameDuration), 0, m_count) : 0;
        // A shortened last picture needs this: with 1.01 s and 1/25 s steps, 1.015 s still falls
        // into step 25, which exists, though the video is already over.
        if (time.isNumeric() && time >= m_duration)
            m_next = m_count;
        m_seeking = true;
    }

    qint64 heldBytes() const override
    {
        // Without key frames no run is kept, and -1 means that nothing has been decoded yet.
        if (m_video.keyFrameInterval <= 0 || m_decoded < 0)
            return 0;
        return (m_decoded - m_keptFrom + 1) * pictureBytes();
    }

private:
    // Where picture `n` is shown and for how long (the last one up to the
    // end), without its pixels.
    MediaDecodedVideoFrame placeOf(qint64 n) const
    {
        const MediaTime step = m_video.frameDuration;
        const MediaTime at = MediaTime::fromRational(n, 1).scaled(step, MediaTime::fromRational(1, 1));
        MediaTime length = step;
        // In a video of 1.01 s with 1/25 s steps, picture 25 starts at 1.00 s and lasts 0.01 s.
        if (duration() < at + step)
            length = duration() - at;
        return MediaDecodedVideoFrame{QImage(), at, length};
    }

    MediaDecodedVideoFrame frameAt(qint64 n) const
    {
        MediaDecodedVideoFrame frame = placeOf(n);
        // Checked before painting, so damage also throws when the picture is wanted for a seek
        // callback.
        if (m_damagedFrom && frame.presentationTime >= *m_damagedFrom)
            throw MediaAssetError(MediaAssetError::Kind::damaged, QStringLiteral("synthetic damage"));
        frame.image = picture(int(n));
        return frame;
    }

    // Counts one and a half bytes per pixel at the declared size, whatever the maximum size asked
    // for: 1920 by 1080 gives 3,110,400. decodeTo() divides by this, so a video with key frames
    // must not have an empty size.
    qint64 pictureBytes() const { return qint64(m_video.size.width()) * m_video.size.height() * 3 / 2; }

    // Decodes picture `n` as a decoder would, from the last decoded one or
    // from its key frame; false when the interruption stopped a seek on its
    // way (the seek then waits to go on).
    bool decodeTo(qint64 n)
    {
        const int interval = m_video.keyFrameInterval;
        // Without key frames each picture stands alone: the hook runs for it and nothing before it
        // is decoded.
        if (interval <= 0) {
            if (m_hook)
                m_hook(int(n));
            return true;
        }
        if (m_decoded >= 0 && n >= m_keptFrom && n <= m_decoded)
            return true;
        const qint64 key = n - n % interval;
        qint64 from = m_decoded + 1;
        // Starts again at the key frame when nothing is decoded, the picture lies behind the run,
        // or its key frame lies beyond the next picture. With an interval of 30, and 5 to 10 kept,
        // picture 20 goes on from 11, picture 3 restarts at 0, and picture 45 jumps to 30.
        if (m_decoded < 0 || n <= m_decoded || key > m_decoded + 1) {
            from = key;
            m_keptFrom = key;
            m_decoded = key - 1;
        }
        // At least one picture is kept, however small the budget. A budget of 10,000,000 bytes at
        // 3,110,400 each keeps 3, so after picture 45 the run is 43 to 45.
        const qint64 kept = std::max<qint64>(1, m_settings.keptDecodedBytes / pictureBytes());
        for (qint64 i = from; i <= n; ++i) {
            // Asked only before pictures on the way, not before the target itself. m_decoded
            // already marks the last finished one, so the next call resumes there.
            if (i < n && m_seeking && m_settings.interrupted && m_settings.interrupted())
                return false;
            if (m_hook)
                m_hook(int(i));
            m_decoded = i;
            m_keptFrom = std::max(m_keptFrom, m_decoded - kept + 1);
            // The key frame is shown early only when the target is far enough behind it. A resumed
            // seek starts past the key frame and does not report it again.
            if (i == key && from == key && n - key > MediaVideoReadSettings::keyFrameLead && m_seeking
                && m_settings.keyFrameReached)
                m_settings.keyFrameReached(frameAt(key));
            if (i < n && m_seeking && m_settings.wantsPassedPicture && m_settings.passedPicture) {
                const MediaDecodedVideoFrame passed = placeOf(i);
                // Asks with time and length first, so that pictures nobody wants are not painted.
                if (m_settings.wantsPassedPicture(passed.presentationTime, passed.duration))
                    m_settings.passedPicture(frameAt(i));
            }
        }
        return true;
    }

    MediaTime duration() const { return m_duration; }

    QImage picture(int n) const
    {
        QSize size = m_video.size;
        // Shrinks to fit, keeping the proportions, and never enlarges.
        if (!m_settings.maximumSize.isEmpty()
            && (size.width() > m_settings.maximumSize.width() || size.height() > m_settings.maximumSize.height()))
            size = size.scaled(m_settings.maximumSize, Qt::KeepAspectRatio);
        // Any requested format other than ARGB32 gives RGB32.
        QImage image(size, m_settings.format == QImage::Format_ARGB32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        image.fill(MemoryMediaAssetReader::frameColour(n));
        // An eighth of the shorter side, 45 pixels for 640 by 360, and at least 2. The white
        // corner shows which way up the picture is and, except in tiny pictures, leaves the centre
        // free for frameNumber().
        const int side = std::max(2, std::min(size.width(), size.height()) / 8);
        QPainter painter(&image);
        painter.fillRect(QRect(0, 0, side, side), Qt::white);
        return image;
    }

    MemoryMediaAssetReader::Video m_video;
    MediaTime m_duration;
    std::optional<MediaTime> m_damagedFrom;
    MediaVideoReadSettings m_settings;
    qint64 m_count;
    qint64 m_next = 0;
    MemoryMediaAssetReader::DecodeHook m_hook;
    // With key frames: the run of decoded pictures kept, and whether the
    // next picture is a seek's.
    qint64 m_keptFrom = 0;
    qint64 m_decoded = -1;
    bool m_seeking = false;
};

// Produces a declared tone in buffers, at the rate and channel count of the settings rather than
// those of the file. Positions count sample frames, that is, one sample for each channel.
class SyntheticAudioReader : public MediaAudioReader {
public:
    static constexpr int bufferFrames = 1024;

    SyntheticAudioReader(MemoryMediaAssetReader::Audio audio, MediaTime duration, MediaAudioReadSettings settings,
                         MediaTime start, std::optional<MediaTime> damagedFrom)
        : m_audio(audio)
        , m_settings(settings)
        , m_total(duration.valueIn(settings.sampleRate))
        , m_damagedAt(damagedFrom ? std::optional(damagedFrom->valueIn(settings.sampleRate)) : std::nullopt)
    {
        seek(start);
    }

    int sampleRate() const override { return m_settings.sampleRate; }
    int channels() const override { return m_settings.channels; }

    std::optional<MediaDecodedAudio> nextBuffer() override
    {
        if (m_position >= m_total)
            return std::nullopt;
        // Looks at the start of the buffer only: with damage at 1500, the buffer at 1024 still
        // comes whole and the one at 2048 throws. The position does not move, so further calls
        // throw until a seek goes back.
        if (m_damagedAt && m_position >= *m_damagedAt)
            throw MediaAssetError(MediaAssetError::Kind::damaged, QStringLiteral("synthetic damage"));
        // The last buffer is cut to what is left: 2500 frames come as 1024, 1024 and 452.
        const int frames = int(std::min<qint64>(bufferFrames, m_total - m_position));
        MediaDecodedAudio buffer;
        buffer.frameCount = frames;
        buffer.presentationTime = MediaTime::fromRational(m_position, m_settings.sampleRate);
        buffer.samples.resize(std::size_t(frames) * m_settings.channels);
        for (int i = 0; i < frames; ++i) {
            // Computed from the absolute position, so neighbouring buffers join without a jump,
            // also after a seek.
            const float value
                = MemoryMediaAssetReader::toneSample(m_audio, double(m_position + i) / m_settings.sampleRate);
            // Samples are interleaved, and each channel gets the same value.
            std::fill_n(buffer.samples.begin() + std::ptrdiff_t(i) * m_settings.channels, m_settings.channels, value);
        }
        m_position += frames;
        return buffer;
    }

    void seek(MediaTime time) override
    {
        m_position = time.isNumeric() ? std::clamp<qint64>(time.valueIn(m_settings.sampleRate), 0, m_total) : 0;
    }

private:
    MemoryMediaAssetReader::Audio m_audio;
    MediaAudioReadSettings m_settings;
    qint64 m_total;
    std::optional<qint64> m_damagedAt;
    qint64 m_position = 0;
};

} // namespace

QRgb MemoryMediaAssetReader::frameColour(int frameNumber)
{
    // Red holds the low byte of the number and green the next: 300 gives red 44 and green 1.
    // Numbers repeat from 65536 on.
    return qRgb(frameNumber % 256, (frameNumber / 256) % 256, 0x80);
}

int MemoryMediaAssetReader::frameNumber(const QImage& image)
{
    if (image.isNull())
        return -1;
    // Reads the centre, away from the white corner, and reverses frameColour(): 44 + 256 * 1 is
    // 300. The blue part is ignored.
    const QRgb pixel = image.pixel(image.width() / 2, image.height() / 2);
    return qRed(pixel) + 256 * qGreen(pixel);
}

float MemoryMediaAssetReader::toneSample(const Audio& audio, double seconds)
{
    return float(audio.amplitude * std::sin(2 * std::numbers::pi * audio.frequency * seconds));
}

void MemoryMediaAssetReader::addFile(const QString& path, const File& file)
{
    QMutexLocker lock(&m_mutex);
    m_files[path] = file;
}

void MemoryMediaAssetReader::addUnreadable(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // An entry without a file means unreadable, whereas no entry at all means missing.
    m_files[path] = std::nullopt;
}

void MemoryMediaAssetReader::setDecodeHook(DecodeHook hook)
{
    QMutexLocker lock(&m_mutex);
    m_decodeHook = std::move(hook);
}

void MemoryMediaAssetReader::remove(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_files.erase(path);
}

int MemoryMediaAssetReader::loadCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_loads;
}

int MemoryMediaAssetReader::openCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_opens;
}

std::shared_ptr<const MediaFileAsset> MemoryMediaAssetReader::loadAsset(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    // Counted before the checks, so failed loads are included.
    ++m_loads;
    const auto it = m_files.find(path);
    if (it == m_files.end())
        throw MediaAssetError(MediaAssetError::Kind::missing, path);
    if (!it->second)
        throw MediaAssetError(MediaAssetError::Kind::unreadable, path);
    const File& file = *it->second;
    const MediaTimeRange whole{MediaTime::fromRational(0, file.duration.timescale), file.duration};
    std::vector<MediaAssetTrack> tracks;
    if (file.video) {
        MediaAssetTrack track;
        track.mediaType = MediaType::video;
        track.timeRange = whole;
        track.naturalSize = QSizeF(file.video->size);
        track.preferredTransform = file.video->preferredTransform;
        // Without a declared rate it follows from the frame duration: 1/25 s gives 25.
        track.nominalFrameRate
            = file.video->nominalFrameRate > 0 ? file.video->nominalFrameRate : 1.0 / file.video->frameDuration.seconds();
        tracks.push_back(track);
    }
    if (file.audio) {
        MediaAssetTrack track;
        track.mediaType = MediaType::audio;
        track.timeRange = whole;
        track.sampleRate = file.audio->sampleRate;
        track.channelCount = file.audio->channels;
        tracks.insert(file.audioFirst ? tracks.begin() : tracks.end(), track);
    }
    // Numbered from 1 after the order is settled, so with audioFirst the audio is track 1 and the
    // video track 2.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        tracks[i].trackID = MediaTrackID(i + 1);
    return std::make_shared<const MediaFileAsset>(path, file.duration, std::move(tracks));
}

// Checks the track against the asset, then looks the path up afresh, so a file removed since
// loading is reported as missing. It returns a copy, usable once the lock is released.
MemoryMediaAssetReader::File MemoryMediaAssetReader::declared(const MediaFileAsset& asset, MediaTrackID trackID,
                                                              MediaType type) const
{
    const std::optional<MediaAssetTrack> track = asset.track(trackID);
    if (!track || track->mediaType != type)
        throw MediaAssetError(MediaAssetError::Kind::noSuchTrack, asset.path());
    QMutexLocker lock(&m_mutex);
    const auto it = m_files.find(asset.path());
    if (it == m_files.end())
        throw MediaAssetError(MediaAssetError::Kind::missing, asset.path());
    if (!it->second)
        throw MediaAssetError(MediaAssetError::Kind::unreadable, asset.path());
    return *it->second;
}

std::unique_ptr<MediaVideoFrameReader> MemoryMediaAssetReader::openVideo(const MediaFileAsset& asset,
                                                                         MediaTrackID trackID, MediaTime start,
                                                                         const MediaVideoReadSettings& settings)
{
    // Called before the lock is taken, because declared() locks the same non-recursive mutex. If
    // it throws, the open is not counted.
    const File file = declared(asset, trackID, MediaType::video);
    {
        QMutexLocker lock(&m_mutex);
        ++m_opens;
    }
    DecodeHook hook;
    {
        QMutexLocker lock(&m_mutex);
        // The reader keeps the hook set at this moment; a later setDecodeHook() affects only
        // readers opened after it.
        hook = m_decodeHook;
    }
    return std::make_unique<SyntheticVideoReader>(*file.video, file.duration, settings, start, file.damagedFrom,
                                                  std::move(hook));
}

std::unique_ptr<MediaAudioReader> MemoryMediaAssetReader::openAudio(const MediaFileAsset& asset, MediaTrackID trackID,
                                                                    MediaTime start,
                                                                    const MediaAudioReadSettings& settings)
{
    const File file = declared(asset, trackID, MediaType::audio);
    {
        QMutexLocker lock(&m_mutex);
        ++m_opens;
    }
    return std::make_unique<SyntheticAudioReader>(*file.audio, file.duration, settings, start, file.damagedFrom);
}

} // namespace pierlane
