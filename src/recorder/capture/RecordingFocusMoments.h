#pragma once

// The moments where a take's camera zooms in, for the recorder window to
// step through: the start of each rise above 1.2 that follows a return to at
// most 1.08 (or the start of the track), at least 2 seconds after the
// previous moment, at most 8 in all.

#include "recorder/capture/RecordingMotionTrack.h"

#include <vector>

namespace pierlane::RecordingFocusMoments {

// Ascending times in seconds, at most min(limit, 8); samples that are not
// finite, negative, going back in time or zoomed outside 1...2 are passed
// over.
std::vector<double> times(const RecordingMotionTrack& track, int limit);

} // namespace pierlane::RecordingFocusMoments
