#pragma once

// Where the recording session stands. The raw value is the case name.

#include "foundation/RawValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class RecordingPhase { idle, preparing, countdown, starting, recording, stopping, ready, failed };

QString rawValue(RecordingPhase phase);
template <> std::optional<RecordingPhase> fromRawValue<RecordingPhase>(const QString& raw);
template <> const std::vector<RecordingPhase>& allCases<RecordingPhase>();

} // namespace pierlane
