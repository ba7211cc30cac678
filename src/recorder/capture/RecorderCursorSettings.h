#pragma once

// The pointer look of an edit, kept in its render options under "cursor":
// the highlight and click rings, and the arrow the editor draws over a take
// recorded without the system pointer. A default-constructed value is the
// look of render options that carry no "cursor" at all.

#include <QJsonObject>
#include <QJsonValue>

namespace pierlane {

struct RecorderCursorSettings {
    bool enabled = false;      // draw the highlight and click rings
    bool highlight = true;     // the disc under the pointer
    double size = 1;           // scale of the highlight and the arrow, 0.5...3
    double smoothing = 0.5;    // how much the drawn arrow glides, 0...1
    bool clickEmphasis = true; // expanding rings on clicks
    double opacity = 0.85;     // strength of the highlight and the rings, 0...1
    bool drawnCursor = false;  // draw the arrow
    bool clickBounce = true;   // the arrow dips on clicks
    bool sway = false;         // the arrow tilts with horizontal movement
    double swayStrength = 0.5; // how far it tilts, 0...1

    // All ten keys.
    QJsonObject toJson() const;
    // Every key is optional and takes its default; the numbers are then
    // repaired (not finite gives the default, others are clamped to their
    // range). A key of the wrong type throws JsonDecodeError; others are
    // ignored.
    static RecorderCursorSettings fromJson(const QJsonValue& value);

    bool operator==(const RecorderCursorSettings&) const = default;
};

} // namespace pierlane
