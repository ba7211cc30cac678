/*
 * Looks up an asset's tracks by type or number, and builds the errors that carry a fixed sentence
 * for each kind. Both lookups go through the virtual tracks(), so they work for whatever kind of
 * asset supplies the list.
 */
#include "platform/MediaAsset.h"

namespace pierlane {

std::vector<MediaAssetTrack> MediaAsset::tracks(MediaType type) const
{
    std::vector<MediaAssetTrack> result;
    // tracks() returns its list by value, so moving elements out of it leaves the asset itself
    // unchanged.
    for (MediaAssetTrack& track : tracks()) {
        if (track.mediaType == type)
            result.push_back(std::move(track));
    }
    return result;
}

std::optional<MediaAssetTrack> MediaAsset::track(MediaTrackID trackID) const
{
    for (MediaAssetTrack& track : tracks()) {
        if (track.trackID == trackID)
            return std::move(track);
    }
    return std::nullopt;
}

MediaFileAsset::MediaFileAsset(QString path, MediaTime duration, std::vector<MediaAssetTrack> tracks)
    : m_path(std::move(path))
    , m_duration(duration)
    , m_tracks(std::move(tracks))
{
}

// The sentence is encoded here because what() hands out a pointer, which needs bytes that live as
// long as the error does.
MediaAssetError::MediaAssetError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_what(message(kind).toUtf8())
{
}

QString MediaAssetError::message(Kind kind)
{
    switch (kind) {
    case Kind::missing:
        return QStringLiteral("The media file could not be found or opened.");
    case Kind::unreadable:
        return QStringLiteral("The file is not a video or sound file that can be read.");
    case Kind::damaged:
        return QStringLiteral("The media file is damaged and could not be read to the end.");
    case Kind::noSuchTrack:
        return QStringLiteral("The media file does not have the track that was asked for.");
    case Kind::invalidEdit:
        return QStringLiteral("The media could not be placed on the timeline.");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("The media file could not be read.");
}

} // namespace pierlane
