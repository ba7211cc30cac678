// A take's pointer-motion sidecar as the editor reads it back: whatever bytes
// the file holds, reading never crashes, and a track it accepts keeps every
// bound (at most 216,000 camera samples, each finite, in time order, on the
// frame and zoomed within 1...2; valid pointer samples; not empty), writes
// back to bytes that read as the same track, gives a camera within those
// bounds at any instant, and has at most 8 ascending focus moments.

#include "FuzzSupport.h"

#include "recorder/capture/RecordingFocusMoments.h"
#include "recorder/capture/RecordingMotionLimits.h"
#include "recorder/capture/RecordingMotionTrack.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<RecordingMotionTrack> track = RecordingMotionTrack::fromSidecar(fuzz::inputBytes(data, size));
    if (!track)
        return 0;
    const bool hasPointers = track->pointerSamples && !track->pointerSamples->empty();
    PIERLANE_FUZZ_CHECK(!track->samples.empty() || hasPointers);
    PIERLANE_FUZZ_CHECK(track->samples.size() <= static_cast<size_t>(maximumMotionSamples));
    PIERLANE_FUZZ_CHECK(RecorderCursorSample::valid(track->pointerSamples.value_or(std::vector<RecorderCursorSample>{})));
    double previous = 0;
    for (const RecordingMotionSample& s : track->samples) {
        PIERLANE_FUZZ_CHECK(std::isfinite(s.time) && s.time >= previous);
        PIERLANE_FUZZ_CHECK(s.x >= 0 && s.x <= 1 && s.y >= 0 && s.y <= 1 && s.zoom >= 1 && s.zoom <= 2);
        previous = s.time;
    }

    const QByteArray written = QJsonDocument(track->toJson()).toJson(QJsonDocument::Compact);
    PIERLANE_FUZZ_CHECK(RecordingMotionTrack::fromSidecar(written) == track);

    if (!track->samples.empty()) {
        const double first = track->samples.front().time;
        const double last = track->samples.back().time;
        for (int step = -1; step <= 17; ++step) {
            const double t = first + (last - first) * step / 16.0;
            const RecordingMotionSample s = track->value(t);
            // Monotone curves stay within the samples' range, but for rounding.
            PIERLANE_FUZZ_CHECK(s.zoom >= 1 - 1e-9 && s.zoom <= 2 + 1e-9);
            PIERLANE_FUZZ_CHECK(s.x >= -1e-9 && s.x <= 1 + 1e-9 && s.y >= -1e-9 && s.y <= 1 + 1e-9);
        }
    }
    const std::vector<double> moments = RecordingFocusMoments::times(*track, 20);
    PIERLANE_FUZZ_CHECK(moments.size() <= 8);
    PIERLANE_FUZZ_CHECK(std::is_sorted(moments.begin(), moments.end()));
    return 0;
}
