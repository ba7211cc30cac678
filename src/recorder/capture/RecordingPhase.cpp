/*
 * Converts recording phases to their text and back, with one list of cases behind the reverse
 * lookup.
 */
#include "recorder/capture/RecordingPhase.h"

namespace pierlane {

QString rawValue(RecordingPhase phase)
{
    switch (phase) {
    case RecordingPhase::idle: return QStringLiteral("idle");
    case RecordingPhase::preparing: return QStringLiteral("preparing");
    case RecordingPhase::countdown: return QStringLiteral("countdown");
    case RecordingPhase::starting: return QStringLiteral("starting");
    case RecordingPhase::recording: return QStringLiteral("recording");
    case RecordingPhase::stopping: return QStringLiteral("stopping");
    case RecordingPhase::ready: return QStringLiteral("ready");
    case RecordingPhase::failed: return QStringLiteral("failed");
    }
    return {};
}

template <> std::optional<RecordingPhase> fromRawValue<RecordingPhase>(const QString& raw)
{
    // The lookup goes through rawValue, so both directions share one spelling; the match is exact,
    // and "Ready" finds nothing. A phase left out of allCases could be written but not read back.
    for (RecordingPhase phase : allCases<RecordingPhase>()) {
        if (rawValue(phase) == raw)
            return phase;
    }
    return std::nullopt;
}

template <> const std::vector<RecordingPhase>& allCases<RecordingPhase>()
{
    // Built on the first call and then shared, so the returned reference stays valid for callers.
    static const std::vector<RecordingPhase> cases{
        RecordingPhase::idle,      RecordingPhase::preparing, RecordingPhase::countdown, RecordingPhase::starting,
        RecordingPhase::recording, RecordingPhase::stopping,  RecordingPhase::ready,     RecordingPhase::failed,
    };
    return cases;
}

} // namespace pierlane
