#pragma once

// The media item that is playing now, as the now-playing service reports it.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pierlane {

struct PlayingItem {
    std::optional<QString> title;
    std::optional<bool> playing; // absent counts as not playing
    std::optional<QString> artist{};
    std::optional<QString> album{};
    // Desktop-file id of the player reporting the item ("spotify.desktop"),
    // or its MPRIS bus name when the player names no desktop file.
    std::optional<QString> bundleIdentifier{};
    // Desktop-file id of the application hosting that player (a browser for
    // a web player), when the player says.
    std::optional<QString> parentApplicationBundleIdentifier{};
    // The playing content's identifier; a web player may give its page address.
    std::optional<QString> contentItemIdentifier{};
    std::optional<qint64> processIdentifier{};
    std::optional<double> duration{};    // seconds
    std::optional<double> elapsedTime{}; // seconds, at `timestamp`
    // ISO 8601 time at which `elapsedTime` was taken.
    std::optional<QString> timestamp{};
    std::optional<double> playbackRate{}; // absent counts as 1
    // The cover image file's bytes as Base64 text.
    std::optional<QString> artworkData{};
    // The cover's web address, when the player names one instead of a file
    // (most players and browsers give an https address).
    std::optional<QString> artworkURL{};
    // The helper's own judgement that the source is a music application.
    std::optional<bool> isMusicApp{};
    // The player's media type; MPRIS players report none.
    std::optional<QString> mediaType{};
    // The item is an advertisement; MPRIS players report none.
    std::optional<bool> isAdvertisement{};

    // A title that is not empty after trimming white space and line breaks.
    bool hasTitle() const { return title && !title->trimmed().isEmpty(); }
    bool isPlaying() const { return playing.value_or(false); }

    // How far the item has played at `date`, as a fraction of `duration` in
    // 0…1: the elapsed time plus, while playing, the time since `timestamp`
    // at the playback rate. 0 without a duration above 0 or when the figures
    // give no number.
    double progress(const QDateTime& date) const;

    // Reads one JSON object. Every key is optional and a null counts as
    // absent; unknown keys are ignored; a value of another JSON type (a
    // fraction for `processIdentifier` included) makes the whole object
    // unreadable: nothing.
    static std::optional<PlayingItem> fromJson(const QJsonObject& object);
    // The bytes of one JSON object (a helper's "get" reply); nothing when
    // they are not exactly one readable object.
    static std::optional<PlayingItem> fromJson(const QByteArray& bytes);

    // Compares every field; a NaN never equals, absent equals only absent.
    friend bool operator==(const PlayingItem&, const PlayingItem&) = default;
};

} // namespace pierlane
