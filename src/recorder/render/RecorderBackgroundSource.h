#pragma once

// The user's background picture or looping background video, loaded once
// when a render is built and sampled for every frame. One source serves all
// the frames of a render, from any thread: a video keeps the one picture of
// the 1/24-second step last shown, so frames within a step decode nothing.

#include "platform/MediaAssetReader.h"
#include "recorder/project/RecorderFrameStyle.h"

#include <QImage>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace pierlane {

class RecorderBackgroundSource {
public:
    // The pictures of an opened background video. `pictureAt` gives the
    // picture nearest a time in seconds (within 1/48 second, upright, at
    // most 2560 pixels on its long side), or none when that moment cannot
    // be decoded; the source calls it under its lock, never twice at once.
    struct VideoFrames {
        double duration = 0; // seconds
        std::function<std::optional<QImage>(double seconds)> pictureAt;
    };
    // Opens a video file for its pictures; none when it cannot be read or
    // has no video track.
    using VideoOpener = std::function<std::optional<VideoFrames>(const QUrl& url)>;

    // The opener over the media layer: the file's length, its first video
    // track read as upright pictures of at most 2560 pixels a side, each
    // asked for by an exact seek to the 600th of a second nearest the time.
    static VideoOpener videoOpener(std::shared_ptr<MediaAssetReader> reader);

    // The source of an image or video background whose media is a readable
    // regular local file; none for the other backgrounds and for media that
    // cannot be used.
    static std::shared_ptr<RecorderBackgroundSource> load(const RecorderFrameStyle& style,
                                                           const VideoOpener& openVideo);

    // A still: the picture decoded once, upright, its longest side at most
    // 4,096 pixels (scaled while decoding where the format allows). None
    // when the file is not a picture that decodes.
    static std::shared_ptr<RecorderBackgroundSource> image(const QUrl& url);

    // A looping video: none when it cannot be opened, lasts 0.05 seconds or
    // less (or not a finite time), or its first picture does not decode.
    static std::shared_ptr<RecorderBackgroundSource> video(const QUrl& url, const VideoOpener& openVideo);

    // The picture at composition time t: the still; or the video's picture
    // of the step (t modulo its length) × 24, taken at the middle of the
    // step and never past the end, where a time that is not positive or not
    // finite is step 0. A step that fails to decode keeps the previous
    // picture and is not tried again until another step was shown; none
    // when nothing ever decoded.
    std::optional<QImage> frame(double t) const;

    // The step of time t in a video `duration` seconds long.
    static std::int64_t step(double t, double duration);

private:
    struct Video {
        VideoFrames frames;
    };
    using Content = std::variant<QImage, Video>;

    explicit RecorderBackgroundSource(Content content);

    const Content content;
    mutable std::mutex lock;
    mutable std::int64_t cachedStep;
    mutable std::optional<QImage> cachedFrame;
};

} // namespace pierlane
