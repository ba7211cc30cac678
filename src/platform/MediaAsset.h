#pragma once

// What the media layer knows of a piece of media before it decodes any of
// it: its length and its tracks, each with the stretch of time it covers,
// its picture size and orientation, its frame rate, its sound format. A file
// probed by a MediaAssetReader is a MediaFileAsset; an edit built in memory
// is a MediaComposition (MediaComposition.h); both answer as a MediaAsset,
// so the render and the timeline take either.
//
// Pictures keep the file's own orientation: a track's natural size is the
// stored picture's, and its preferred transform turns that picture the way
// it is meant to be seen. Both are in picture coordinates, origin at the
// top-left corner, y downwards (QImage's), with QTransform's row-vector
// convention: p' = p × transform, so A * B applies A first.
//
// Assets are immutable once made (a composition changes only while its
// builder holds it) and are shared between threads by std::shared_ptr.

#include "platform/MediaTime.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <exception>
#include <optional>
#include <vector>

namespace pierlane {

enum class MediaType { video, audio };

// A track's number within its asset; 0 is no track.
using MediaTrackID = qint32;
inline constexpr MediaTrackID invalidMediaTrackID = 0;

struct MediaAssetTrack {
    MediaTrackID trackID = invalidMediaTrackID;
    MediaType mediaType = MediaType::video;
    // The stretch of the asset's time the track covers.
    MediaTimeRange timeRange{MediaTime::fromRational(0, MediaTime::renderTimescale),
                             MediaTime::fromRational(0, MediaTime::renderTimescale)};
    // Video: the stored picture's size in square pixels; empty for sound.
    QSizeF naturalSize;
    // Video: how the picture is turned for display (identity for sound).
    QTransform preferredTransform;
    // Video: frames a second as the file declares them; 0 when it says
    // nothing (and for sound).
    double nominalFrameRate = 0;
    // Sound: samples a second and channels; 0 for video.
    int sampleRate = 0;
    int channelCount = 0;

    // The rectangle (0, 0, natural size) under the preferred transform: its
    // size is the picture's size as shown, its corner where the transform
    // puts it.
    QRectF transformedBounds() const { return preferredTransform.mapRect(QRectF(QPointF(0, 0), naturalSize)); }

    friend bool operator==(const MediaAssetTrack& a, const MediaAssetTrack& b)
    {
        return a.trackID == b.trackID && a.mediaType == b.mediaType && a.timeRange == b.timeRange
            && a.naturalSize == b.naturalSize && a.preferredTransform == b.preferredTransform
            && a.nominalFrameRate == b.nominalFrameRate && a.sampleRate == b.sampleRate
            && a.channelCount == b.channelCount;
    }
};

class MediaAsset {
public:
    virtual ~MediaAsset() = default;

    // The length of the asset: where its last track ends.
    virtual MediaTime duration() const = 0;
    // Every track, in the asset's order.
    virtual std::vector<MediaAssetTrack> tracks() const = 0;

    // The tracks of one media type, in order.
    std::vector<MediaAssetTrack> tracks(MediaType type) const;
    std::optional<MediaAssetTrack> track(MediaTrackID trackID) const;
    bool hasAudio() const { return !tracks(MediaType::audio).empty(); }
};

// A media file as its probe found it.
class MediaFileAsset final : public MediaAsset {
public:
    MediaFileAsset(QString path, MediaTime duration, std::vector<MediaAssetTrack> tracks);

    // The file's path as it was opened.
    const QString& path() const { return m_path; }
    MediaTime duration() const override { return m_duration; }
    std::vector<MediaAssetTrack> tracks() const override { return m_tracks; }
    using MediaAsset::tracks;

private:
    QString m_path;
    MediaTime m_duration;
    std::vector<MediaAssetTrack> m_tracks;
};

// Why media could not be read or placed. message() is the sentence a user
// reads; detail() says more for a log (the library's own words, a path).
class MediaAssetError : public std::exception {
public:
    enum class Kind {
        // No file at the path, or no permission to open it.
        missing,
        // Opened, but not media that can be read (garbage, truncated before
        // its tracks, a format or codec this machine cannot decode).
        unreadable,
        // Read partly, then the data broke off or could not be decoded.
        damaged,
        // The asset has no track with that number or of that kind.
        noSuchTrack,
        // A composition edit that cannot be made: a range that is not a
        // valid stretch of time, a time before zero, a track of the wrong
        // kind.
        invalidEdit,
    };

    explicit MediaAssetError(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    QString message() const { return message(m_kind); }
    const QString& detail() const { return m_detail; }
    // The user's sentence, in UTF-8.
    const char* what() const noexcept override { return m_what.constData(); }

    static QString message(Kind kind);

private:
    Kind m_kind;
    QString m_detail;
    QByteArray m_what;
};

} // namespace pierlane
