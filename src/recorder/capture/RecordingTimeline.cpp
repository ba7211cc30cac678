/*
 * Gives the sound kinds their raw values, and decides sample by sample what may join a track's
 * timeline.
 */
#include "recorder/capture/RecordingTimeline.h"

#include <cmath>

namespace pierlane {

QString rawValue(RecordingAudioKind kind)
{
    switch (kind) {
    case RecordingAudioKind::system: return QStringLiteral("system");
    case RecordingAudioKind::microphone: return QStringLiteral("microphone");
    }
    return {};
}

template <> std::optional<RecordingAudioKind> fromRawValue<RecordingAudioKind>(const QString& raw)
{
    // Searches through rawValue, so the names are spelled in one place only.
    for (RecordingAudioKind kind : allCases<RecordingAudioKind>()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

template <> const std::vector<RecordingAudioKind>& allCases<RecordingAudioKind>()
{
    static const std::vector<RecordingAudioKind> cases{RecordingAudioKind::system, RecordingAudioKind::microphone};
    return cases;
}

bool RecordingTimeline::accept(MediaTime time, MediaTime duration)
{
    // Both refusals come before any assignment: a refused sample leaves the timeline as it was.
    if (!time.isNumeric() || !std::isfinite(time.seconds()))
        return false;
    // Equal is refused: two samples never share a time.
    if (last && !(time > *last))
        return false;
    if (!first)
        first = time;
    last = time;
    // An unusable duration does not refuse the sample: one lasting 2 seconds is accepted and the
    // earlier frame duration stays.
    if (duration.isNumeric() && duration.seconds() > 0 && duration.seconds() <= 1)
        frameDuration = duration;
    return true;
}

} // namespace pierlane
