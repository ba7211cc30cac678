#pragma once

// The kinds of sound a take records, and the timeline of the samples one
// input of the recording writer has accepted: strictly increasing times, the
// first and the last, and the duration of one sample.

#include "foundation/RawValue.h"
#include "platform/MediaTime.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

// `system`: the system's sound output, captured with the screen;
// `microphone`: the chosen microphone. The raw value is the case name.
enum class RecordingAudioKind { system, microphone };

QString rawValue(RecordingAudioKind kind);
template <> std::optional<RecordingAudioKind> fromRawValue<RecordingAudioKind>(const QString& raw);
template <> const std::vector<RecordingAudioKind>& allCases<RecordingAudioKind>();

struct RecordingTimeline {
    // Presentation times of the first and the last accepted sample.
    std::optional<MediaTime> first;
    std::optional<MediaTime> last;
    // The duration of one sample; a thirtieth of a second until a sample
    // says otherwise.
    MediaTime frameDuration = MediaTime::fromRational(1, 30);

    // Whether a sample at `time` lasting `duration` may be appended: only a
    // finite time later than the last one. An accepted sample becomes the
    // last (and the first, if there was none), and its duration, when it is
    // above 0 and at most one second, the frame duration.
    bool accept(MediaTime time, MediaTime duration);

    friend bool operator==(const RecordingTimeline&, const RecordingTimeline&) = default;
};

} // namespace pierlane
