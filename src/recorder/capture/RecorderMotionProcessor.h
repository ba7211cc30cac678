#pragma once

// The camera path the editor's preview and export draw: the recorded path of
// a take (or none) shaped by the edit's motion settings, focus points and
// zoom regions, sampled 60 times a second, smoothed forwards and backwards so
// that it is not delayed, with the regions laid over it. The editor runs it
// in a background task whenever a motion edit changes and drops a run that a
// newer one supersedes.

#include "recorder/capture/RecorderMotionSettings.h"
#include "recorder/capture/RecorderZoomRegion.h"
#include "recorder/capture/RecordingMotionTrack.h"

#include <functional>
#include <optional>
#include <vector>

namespace pierlane::RecorderMotionProcessor {

// Asked at the start and every 256 samples of each pass.
using Cancelled = std::function<bool()>;

// A region eases to its full weight over this long after its start, and out
// of it as long before its end (at most half the region).
double regionRampTime(RecorderZoomEasing easing);

// The shaped path, with smoothInterpolation set and the recorded track's
// pointer samples and hidden-pointer flag; the recorded track unchanged when
// it has pointer samples but nothing to shape; none when there is nothing to
// build or an input is unusable (a duration that is not finite and above 0,
// more than 216,000 camera samples, invalid pointer samples, a camera sample
// that is not finite, negative or going back in time). At most the first 12
// focus points and the first 32 regions count; the output holds at most
// 216,000 samples. Throws RecordingCancelledException once `cancelled`
// answers true.
std::optional<RecordingMotionTrack> process(const std::optional<RecordingMotionTrack>& track, double duration,
                                            const RecorderMotionSettings& settings,
                                            const std::vector<RecorderMotionFocus>& focuses,
                                            const std::vector<RecorderZoomRegion>& regions,
                                            const Cancelled& cancelled = {});

} // namespace pierlane::RecorderMotionProcessor
