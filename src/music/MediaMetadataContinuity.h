#pragma once

// What to show while the stream briefly delivers updates without a title:
// for up to three seconds the previous track stays on screen, frozen, instead
// of the display flashing to nothing playing. A value kept by the service;
// the clock is passed in.

#include "music/PlayingItem.h"

#include <QDateTime>

#include <optional>

namespace pierlane {

struct MediaMetadataContinuity {
    // How long a gap may be bridged, in milliseconds.
    static constexpr qint64 windowMilliseconds = 3000;

    struct Update {
        enum class Kind { current, recovering };
        Kind kind = Kind::current;
        // `current`: the new state, none for nothing playing; `recovering`:
        // the bridged copy of the previous item.
        std::optional<PlayingItem> item;

        static Update current(std::optional<PlayingItem> item) { return {Kind::current, std::move(item)}; }
        static Update recovering(PlayingItem item) { return {Kind::recovering, std::move(item)}; }
        bool operator==(const Update&) const = default;
    };

    // End of the present bridging window; none while no window is open.
    std::optional<QDateTime> deadline;

    // Judges one merged stream item against the published one.
    Update receive(const std::optional<PlayingItem>& incoming, const std::optional<PlayingItem>& previous,
                   const QDateTime& now);

    // `previous` held still at `now`: not playing, no timestamp or rate, the
    // position extrapolated to `now`.
    static PlayingItem bridged(const PlayingItem& previous, const QDateTime& now);
};

} // namespace pierlane
