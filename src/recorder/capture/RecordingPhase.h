#pragma once

// Where the recording session stands. The raw value is the case name; the
// order is the order of a take, and the run from `preparing` to `stopping`
// is busy: a new take is refused and quitting waits for the take.

#include "foundation/RawValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class RecordingPhase { idle, preparing, countdown, starting, recording, stopping, ready, failed };

QString rawValue(RecordingPhase phase);
template <> std::optional<RecordingPhase> fromRawValue<RecordingPhase>(const QString& raw);
template <> const std::vector<RecordingPhase>& allCases<RecordingPhase>();

// A preparing, counting-down, starting, recording or stopping phase; idle,
// ready and failed are the resting ones.
bool isBusy(RecordingPhase phase);

} // namespace pierlane
