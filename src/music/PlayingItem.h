#pragma once

// The media item that is playing now, as the now-playing service reports it.

#include <QString>

#include <optional>

namespace pierlane {

struct PlayingItem {
    std::optional<QString> title;
    std::optional<bool> playing; // absent counts as not playing

    // A title that is not empty after trimming white space and line breaks.
    bool hasTitle() const { return title && !title->trimmed().isEmpty(); }
    bool isPlaying() const { return playing.value_or(false); }

    friend bool operator==(const PlayingItem&, const PlayingItem&) = default;
};

} // namespace pierlane
