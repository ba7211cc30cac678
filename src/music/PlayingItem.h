#pragma once

// The media item that is playing now, as the now-playing service reports it.

#include <QDateTime>
#include <QString>

#include <optional>

namespace pierlane {

struct PlayingItem {
    std::optional<QString> title;
    std::optional<bool> playing; // absent counts as not playing
    std::optional<QString> artist{};
    std::optional<QString> album{};
    // Desktop-file id of the player reporting the item.
    std::optional<QString> bundleIdentifier{};
    // Desktop-file id of the application hosting that player (a browser for
    // a web player), when the player says.
    std::optional<QString> parentApplicationBundleIdentifier{};
    std::optional<QString> contentItemIdentifier{};
    std::optional<qint64> processIdentifier{};
    std::optional<double> duration{};    // seconds
    std::optional<double> elapsedTime{}; // seconds, at `timestamp`
    // ISO 8601 time at which `elapsedTime` was taken.
    std::optional<QString> timestamp{};
    std::optional<double> playbackRate{}; // absent counts as 1

    // A title that is not empty after trimming white space and line breaks.
    bool hasTitle() const { return title && !title->trimmed().isEmpty(); }
    bool isPlaying() const { return playing.value_or(false); }

    // How far the item has played at `date`, as a fraction of `duration` in
    // 0…1: the elapsed time plus, while playing, the time since `timestamp`
    // at the playback rate. 0 without a duration above 0 or when the figures
    // give no finite value.
    double progress(const QDateTime& date) const;

    friend bool operator==(const PlayingItem&, const PlayingItem&) = default;
};

} // namespace pierlane
