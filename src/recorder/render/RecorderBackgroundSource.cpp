/*
 * Supplies the picture drawn behind the recording, from a still image or a looping video. load()
 * picks the kind from the style, and image() or video() returns null when the file cannot be used.
 * A still is decoded once and handed out unchanged. A video is cut into steps of 1/24 second:
 * frame() maps a time to a step, decodes a picture when the step changes and otherwise returns the
 * cached one, all under one lock.
 */
#include "recorder/render/RecorderBackgroundSource.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane {

namespace {

// Longest side, in pixels, of a still kept in memory; larger ones are scaled down.
constexpr int longestStill = 4096;
constexpr double stepsPerSecond = 24;

// A local path the reader can open without blocking: a readable regular
// file (never a FIFO or a device at that name).
std::optional<QString> readableFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    return path;
}

} // namespace

// The returned opener shares ownership of the reader, so it may outlive the caller's own pointer.
// With a null reader it can still be called and gives no frames.
RecorderBackgroundSource::VideoOpener RecorderBackgroundSource::videoOpener(std::shared_ptr<MediaAssetReader> reader)
{
    return [reader](const QUrl& url) -> std::optional<VideoFrames> {
        if (!reader)
            return std::nullopt;
        // Only MediaAssetError becomes an empty result here; anything else thrown is caught by
        // video().
        try {
            const std::shared_ptr<const MediaFileAsset> asset = reader->loadAsset(url.toLocalFile());
            if (!asset)
                return std::nullopt;
            const std::vector<MediaAssetTrack> videos = asset->tracks(MediaType::video);
            if (videos.empty())
                return std::nullopt;
            const MediaAssetTrack track = videos.front();
            MediaVideoReadSettings settings;
            settings.format = QImage::Format_ARGB32;
            settings.maximumSize = QSize(2560, 2560);
            // One reader serves every step; the source's lock keeps it to
            // one thread at a time.
            std::shared_ptr<MediaVideoFrameReader> pictures(
                reader->openVideo(*asset, track.trackID, MediaTime::fromRational(0, MediaTime::trimTimescale),
                                  settings));
            if (!pictures)
                return std::nullopt;
            const QTransform upright = track.preferredTransform;
            // The closure keeps the frame reader alive for as long as the source holds it. It
            // seeks before each read because steps may be skipped and the time jumps back when the
            // video loops.
            return VideoFrames{asset->duration().seconds(), [pictures, upright](double seconds) -> std::optional<QImage> {
                                   pictures->seek(MediaTime::fromSeconds(seconds, MediaTime::trimTimescale));
                                   std::optional<MediaDecodedVideoFrame> frame = pictures->nextFrame();
                                   if (!frame || frame->image.isNull())
                                       return std::nullopt;
                                   // An upright track skips the transform, which would otherwise
                                   // make a new image for each step.
                                   if (upright.isIdentity())
                                       return frame->image;
                                   return frame->image.transformed(upright);
                               }};
        } catch (const MediaAssetError&) {
            return std::nullopt;
        }
    };
}

// step() never returns a negative number, so this starting value matches no step and the first
// frame() call on a video has to decode.
RecorderBackgroundSource::RecorderBackgroundSource(Content content)
    : content(std::move(content)), cachedStep(std::numeric_limits<std::int64_t>::min())
{
}

std::shared_ptr<RecorderBackgroundSource> RecorderBackgroundSource::load(const RecorderFrameStyle& style,
                                                                         const VideoOpener& openVideo)
{
    using B = RecorderFrameStyle::Background;
    if (style.background != B::image && style.background != B::video)
        return nullptr;
    if (!style.mediaURL || !readableFile(*style.mediaURL))
        return nullptr;
    return style.background == B::image ? image(*style.mediaURL) : video(*style.mediaURL, openVideo);
}

std::shared_ptr<RecorderBackgroundSource> RecorderBackgroundSource::image(const QUrl& url)
{
    const std::optional<QString> path = readableFile(url);
    if (!path)
        return nullptr;
    QImageReader reader(*path);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Asking the reader for the smaller size avoids holding the full picture afterwards: 8192x4096
    // is read as 4096x2048.
    if (size.isValid() && std::max(size.width(), size.height()) > longestStill)
        reader.setScaledSize(size.scaled(longestStill, longestStill, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return nullptr;
    // A format that reports no size up front is scaled after decoding.
    if (std::max(picture.width(), picture.height()) > longestStill)
        picture = picture.scaled(longestStill, longestStill, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return std::shared_ptr<RecorderBackgroundSource>(
        new RecorderBackgroundSource(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
}

std::shared_ptr<RecorderBackgroundSource> RecorderBackgroundSource::video(const QUrl& url,
                                                                          const VideoOpener& openVideo)
{
    if (!openVideo || !readableFile(url))
        return nullptr;
    std::optional<VideoFrames> frames;
    try {
        frames = openVideo(url);
    } catch (...) {
        // A reader that fails loudly is a video that cannot be used.
        return nullptr;
    }
    // A video of 0.05 seconds or less is refused, as is one whose duration is not finite.
    if (!frames || !frames->pictureAt || !std::isfinite(frames->duration) || !(frames->duration > 0.05))
        return nullptr;
    std::shared_ptr<RecorderBackgroundSource> source(new RecorderBackgroundSource(Video{std::move(*frames)}));
    // Decoding the first picture now refuses a video that yields none, and fills the cache, so
    // later failed steps have a picture to fall back on.
    if (!source->frame(0))
        return nullptr;
    return source;
}

// The time wraps around the duration, which makes the video loop: 5.1 seconds into a 2 second
// video is 1.1, and 1.1 * 24 = 26.4 gives step 26. Times at or before 0, and values that are not
// finite, give step 0.
std::int64_t RecorderBackgroundSource::step(double t, double duration)
{
    if (!std::isfinite(t) || !std::isfinite(duration) || !(duration > 0) || !(t > 0))
        return 0;
    return static_cast<std::int64_t>(std::fmod(t, duration) * stepsPerSecond);
}

std::optional<QImage> RecorderBackgroundSource::frame(double t) const
{
    // A still does not touch the cache and so returns before the lock is taken.
    if (const QImage* still = std::get_if<QImage>(&content))
        return *still;
    const VideoFrames& frames = std::get<Video>(content).frames;
    const std::int64_t wanted = step(t, frames.duration);
    // Held through the decoding as well, because the frame reader and the two cached members are
    // shared by all callers.
    const std::lock_guard<std::mutex> guard(lock);
    if (wanted == cachedStep)
        return cachedFrame;
    // Aims at the middle of the step, away from its edges: step 26 reads at 26.5 / 24, about 1.104
    // seconds. The cap stays a millisecond before the end: in a video of 2.01 seconds, step 48
    // would read at 2.021 and is brought back to 2.009.
    const double at = std::min((static_cast<double>(wanted) + 0.5) / stepsPerSecond,
                               std::max(frames.duration - 0.001, 0.0));
    std::optional<QImage> picture;
    try {
        picture = frames.pictureAt(at);
    } catch (...) {
        // Drawing goes on with the previous picture, as for any failed step.
    }
    if (picture && !picture->isNull())
        cachedFrame = std::move(picture);
    // Recorded even when decoding failed, so a bad step is not tried again on each draw; the
    // earlier picture is returned until the step changes.
    cachedStep = wanted;
    return cachedFrame;
}

} // namespace pierlane
