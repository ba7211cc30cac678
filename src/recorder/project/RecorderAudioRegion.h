#pragma once

// An extra audio layer of an edit: sourceStart...sourceEnd of a local audio
// file placed at `start` on the edited timeline, played at `speed` with its
// own gain and fades, mixed with the recording's own sound.

#include <QJsonObject>
#include <QUrl>
#include <QUuid>

namespace pierlane {

struct RecorderAudioRegion {
    QUuid id;
    QUrl sourceURL;
    double sourceStart = 0; // seconds in the source
    double sourceEnd = 0;   // seconds in the source
    double start = 0;       // seconds on the edited timeline
    double speed = 1;
    double volume = 1;      // linear gain: 0 silences, 2 doubles
    double fadeIn = 0;      // seconds of rise at the region's beginning
    double fadeOut = 0;     // seconds of fall that ends at the region's end

    // The time the region takes on the edited timeline.
    double timelineLength() const { return (sourceEnd - sourceStart) / speed; }

    // Throws RecorderRenderException(invalidOptions) unless the region rule
    // holds: a file URL, finite numbers, 0 <= sourceStart < sourceEnd <=
    // 86,400, start >= 0, speed 0.25...4, volume 0...2, fades >= 0 that fit
    // the timeline length (within 0.000001).
    void validate() const;

    // All nine keys.
    QJsonObject toJson() const;
    // Every key is required; a missing, null or mistyped one throws
    // JsonDecodeError. The region rule is not checked.
    static RecorderAudioRegion fromJson(const QJsonObject& object);

    friend bool operator==(const RecorderAudioRegion&, const RecorderAudioRegion&) = default;
};

} // namespace pierlane
