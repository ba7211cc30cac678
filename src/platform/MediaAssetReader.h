#pragma once

// Reading media files: the probe that makes a MediaFileAsset of a file, and
// readers that decode one of its tracks from a given time on: pictures as
// QImages with their presentation times, sound as interleaved float samples
// at the rate and channel count the caller asks for. The application's
// backend is FFmpeg in a module of its own (ModuleMediaAssetReader); tests
// use MemoryMediaAssetReader, whose files are synthetic.
//
// Errors are thrown as MediaAssetError, whose message() is the sentence a
// user reads: a missing file, one that is not media (garbage, cut short
// before its tracks, a codec this machine lacks), data that breaks off while
// decoding. A hostile file gives one of those, never a crash or a hang.
//
// Threads: the MediaAssetReader answers on any thread at once (each call is
// independent). A video or audio reader is used by one thread at a time.

#include "platform/MediaAsset.h"
#include "platform/MediaTime.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

// One decoded picture, shown from `presentationTime` for `duration`.
struct MediaDecodedVideoFrame {
    QImage image;
    MediaTime presentationTime = MediaTime::invalid();
    MediaTime duration = MediaTime::invalid();
};

struct MediaVideoReadSettings {
    // Format_RGB32 or Format_ARGB32 (opaque either way: video has no alpha).
    QImage::Format format = QImage::Format_RGB32;
    // Not empty: pictures larger than this on either side are scaled down,
    // keeping their proportions, to fit inside it. Empty: the natural size.
    QSize maximumSize;
    // Not zero: the decoded pictures (before conversion) passed or read
    // since the last seek back to a key frame are kept, the latest up to
    // this many bytes, so that a seek back among them decodes nothing again
    // (a scrub back and forth over a second stays among them). A backend
    // whose seeks cost nothing may ignore it.
    qint64 keptDecodedBytes = 0;
    // Not zero: the threads a backend may decode with. Zero: its own
    // choice, a few, since an export has several readers decoding at once;
    // the one reader a scrub waits on is better served by more.
    int decoderThreads = 0;
    // Set: asked between the pictures a seek decodes on its way to its
    // target (a backend that passes none need not ask). True stops the seek
    // there: nextFrame() returns none at once without ending the track, and
    // the next call goes on towards the target (or a newer seek's) from the
    // picture reached, so a scrub that has moved on wastes nothing on a
    // place it left. Called on the reader's thread.
    std::function<bool()> interrupted = {};
    // Set: a seek that goes back to a key frame more than keyFrameLead
    // pictures before its target hands that picture here (converted as
    // nextFrame() would) before decoding on, so that a player shows where
    // it is going at once. Called on the reader's thread.
    std::function<void(const MediaDecodedVideoFrame& keyFrame)> keyFrameReached = {};
    static constexpr int keyFrameLead = 4;
    // Set: asked with the time and length of each picture a seek decodes
    // past on its way to its target; true hands that picture (converted as
    // nextFrame() would) to passedPicture before decoding on, so that a
    // player shows the places a drag passed over for the price of a
    // conversion instead of a decode of their own. Both are called on the
    // reader's thread; a backend that passes no pictures need not ask.
    std::function<bool(MediaTime presentationTime, MediaTime duration)> wantsPassedPicture = {};
    std::function<void(const MediaDecodedVideoFrame& picture)> passedPicture = {};
};

// Pictures of one video track in presentation order, in the track's own
// orientation (MediaAssetTrack::preferredTransform says how to turn them).
class MediaVideoFrameReader {
public:
    virtual ~MediaVideoFrameReader() = default;

    // The next picture, or none after the last.
    virtual std::optional<MediaDecodedVideoFrame> nextFrame() = 0;
    // The presentation time of the picture nextFrame() returns next, read
    // ahead without converting it, so that a caller deciding whether that
    // picture shows yet holds nothing of its size; none after the last
    // picture (and while a seek is interrupted).
    virtual std::optional<MediaTime> nextTime() = 0;
    // Exact seek: the next picture is the one shown at `time`, the last
    // whose presentation time is at or before it (the first picture for a
    // time before it; none for a time at or after the track's end).
    virtual void seek(MediaTime time) = 0;
    // The bytes of the decoded pictures it holds for later calls (kept for
    // seeks back, decoded ahead), which count against a player's memory.
    virtual qint64 heldBytes() const { return 0; }
};

struct MediaAudioReadSettings {
    int sampleRate = 48000;
    int channels = 2;
};

// Sound as interleaved float samples (-1...1), `frameCount` frames of the
// reader's channels each, the first played at `presentationTime`.
struct MediaDecodedAudio {
    std::vector<float> samples;
    int frameCount = 0;
    MediaTime presentationTime = MediaTime::invalid();
};

// The sound of one audio track, converted to the settings' rate and layout,
// in order and without gaps from the start time on.
class MediaAudioReader {
public:
    virtual ~MediaAudioReader() = default;

    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // The next buffer, or none after the end of the track.
    virtual std::optional<MediaDecodedAudio> nextBuffer() = 0;
    // The next buffer begins with the sample at `time` (to the nearest
    // sample of the output rate).
    virtual void seek(MediaTime time) = 0;
};

class MediaAssetReader {
public:
    virtual ~MediaAssetReader() = default;

    // Probes the file at `path`: its length and tracks, without decoding
    // pictures. Never null: a file that cannot be read throws
    // MediaAssetError, and so does one without a single track that can be
    // decoded.
    virtual std::shared_ptr<const MediaFileAsset> loadAsset(const QString& path) = 0;
    // A reader of the video track `trackID` of `asset` (made by this
    // reader), positioned at `start` as seek() does. Throws MediaAssetError
    // (noSuchTrack for a track that is not a video track of the asset).
    virtual std::unique_ptr<MediaVideoFrameReader> openVideo(const MediaFileAsset& asset, MediaTrackID trackID,
                                                             MediaTime start,
                                                             const MediaVideoReadSettings& settings = {})
        = 0;
    // A reader of the audio track `trackID`, positioned at `start`.
    virtual std::unique_ptr<MediaAudioReader> openAudio(const MediaFileAsset& asset, MediaTrackID trackID,
                                                        MediaTime start, const MediaAudioReadSettings& settings = {})
        = 0;
};

} // namespace pierlane
