#include "recorder/capture/RecorderMotionProcessor.h"

#include "recorder/capture/RecordingFailure.h"
#include "recorder/capture/RecordingMotionLimits.h"

#include <algorithm>
#include <cmath>

namespace pierlane::RecorderMotionProcessor {

namespace {

constexpr size_t mostFocuses = 12;
constexpr size_t mostRegions = 32;
constexpr qsizetype mostIntervals = maximumMotionSamples - 1;
// The recorder's automatic zoom reaches 1.65 at most: its full range.
constexpr double recordedZoomRange = 0.65;
constexpr size_t cancelStride = 256;

// NaN gives the low end.
double clampOrLow(double v, double low, double high)
{
    if (std::isnan(v))
        return low;
    return std::clamp(v, low, high);
}

// The centre kept so that the view zoomed by `zoom` stays inside the frame.
double inside(double c, double zoom)
{
    const double h = 0.5 / zoom;
    return clampOrLow(c, h, 1.0 - h);
}

void checkCancelled(const Cancelled& cancelled)
{
    if (cancelled && cancelled())
        throw RecordingCancelledException();
}

bool cameraSamplesUsable(const std::vector<RecordingMotionSample>& samples)
{
    double previous = 0.0;
    for (const RecordingMotionSample& s : samples) {
        if (!std::isfinite(s.time) || s.time < 0.0 || s.time < previous)
            return false;
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.zoom))
            return false;
        previous = s.time;
    }
    return true;
}

} // namespace

double regionRampTime(RecorderZoomEasing easing)
{
    switch (easing) {
    case RecorderZoomEasing::smooth: return 0.45;
    case RecorderZoomEasing::snappy: return 0.3;
    case RecorderZoomEasing::cinematic: return 0.75;
    case RecorderZoomEasing::linear: return 0.45;
    }
    return 0.45;
}

std::optional<RecordingMotionTrack> process(const std::optional<RecordingMotionTrack>& track, double duration,
                                            const RecorderMotionSettings& settings,
                                            const std::vector<RecorderMotionFocus>& focuses,
                                            const std::vector<RecorderZoomRegion>& regions,
                                            const Cancelled& cancelled)
{
    checkCancelled(cancelled);
    if (!std::isfinite(duration) || !(duration > 0.0))
        return std::nullopt;

    const std::vector<RecorderCursorSample> noPointers;
    const std::vector<RecorderCursorSample>& pointers =
        track && track->pointerSamples ? *track->pointerSamples : noPointers;
    const bool hasCameras = track && !track->samples.empty();
    if (track && track->samples.size() > static_cast<size_t>(maximumMotionSamples))
        return std::nullopt;
    if (!hasCameras && pointers.empty() && focuses.empty() && regions.empty())
        return std::nullopt;
    if (!RecorderCursorSample::valid(pointers))
        return std::nullopt;
    if (track && !cameraSamplesUsable(track->samples))
        return std::nullopt;

    std::vector<RecorderMotionFocus> kept;
    for (size_t i = 0; i < std::min(focuses.size(), mostFocuses); ++i) {
        const RecorderMotionFocus& f = focuses[i];
        if (std::isfinite(f.time) && f.time >= 0.0 && f.time <= duration && std::isfinite(f.point.x()) &&
            std::isfinite(f.point.y()))
            kept.push_back(f);
    }
    std::vector<RecorderZoomRegion> spans;
    for (size_t i = 0; i < std::min(regions.size(), mostRegions); ++i) {
        RecorderZoomRegion r = regions[i];
        if (!std::isfinite(r.start) || !std::isfinite(r.end))
            continue;
        r.start = std::max(r.start, 0.0);
        r.end = std::min(r.end, duration);
        if (r.end - r.start >= 0.099999)
            spans.push_back(r);
    }
    if (!hasCameras && kept.empty() && spans.empty()) {
        if (track && !pointers.empty())
            return track;
        return std::nullopt;
    }

    const double strength = settings.zoomStrength;
    auto ease = [&](double w) { return curve(settings.easing, w); };

    // The frame grid: N intervals, N + 1 samples from 0 to exactly the end.
    const qsizetype n = std::clamp<qsizetype>(static_cast<qsizetype>(std::ceil(60.0 * duration)), 1, mostIntervals);
    const size_t count = static_cast<size_t>(n) + 1;
    std::vector<RecordingMotionSample> out;
    out.reserve(count);

    // The raw path: the recording (or the middle), its zoom scaled to the
    // strength, pulled towards each focus point near its time.
    for (size_t i = 0; i < count; ++i) {
        if (i % cancelStride == 0)
            checkCancelled(cancelled);
        const double t = static_cast<double>(i) / static_cast<double>(n) * duration;
        double cx = 0.5;
        double cy = 0.5;
        double recorded = 1.0;
        if (track) {
            const RecordingMotionSample s = track->value(t);
            cx = s.x;
            cy = s.y;
            recorded = s.zoom;
        }
        double zoom = 1.0 + clampOrLow((recorded - 1.0) / recordedZoomRange, 0.0, 1.0) * (strength - 1.0);
        for (const RecorderMotionFocus& f : kept) {
            const double w = ease(clampOrLow((2.0 - std::fabs(t - f.time)) / 0.8, 0.0, 1.0));
            cx += w * (f.point.x() - cx);
            cy += w * (f.point.y() - cy);
            zoom += w * (strength - zoom);
        }
        zoom = clampOrLow(zoom, 1.0, 2.0);
        out.push_back(RecordingMotionSample{t, inside(cx, zoom), inside(cy, zoom), zoom});
    }

    // Smoothing forwards, then backwards: together without delay.
    const double e = std::exp(-(duration / static_cast<double>(n)) / smoothingTimeConstant(settings.preset));
    for (size_t i = 1; i < count; ++i) {
        if (i % cancelStride == 0)
            checkCancelled(cancelled);
        RecordingMotionSample& s = out[i];
        const RecordingMotionSample& before = out[i - 1];
        s.x += e * (before.x - s.x);
        s.y += e * (before.y - s.y);
        s.zoom += e * (before.zoom - s.zoom);
    }
    for (size_t i = count - 1; i-- > 0;) {
        if (i % cancelStride == 0)
            checkCancelled(cancelled);
        RecordingMotionSample& s = out[i];
        const RecordingMotionSample& after = out[i + 1];
        s.zoom = clampOrLow(s.zoom + e * (after.zoom - s.zoom), 1.0, 2.0);
        s.x = inside(s.x + e * (after.x - s.x), s.zoom);
        s.y = inside(s.y + e * (after.y - s.y), s.zoom);
    }

    // The regions after the smoothing, so that inside one the camera follows
    // its eased ramp exactly; a later region acts on an earlier one's result.
    for (size_t i = 0; i < count; ++i) {
        if (i % cancelStride == 0)
            checkCancelled(cancelled);
        RecordingMotionSample& s = out[i];
        for (const RecorderZoomRegion& r : spans) {
            double weight = 0.0;
            if (std::isfinite(s.time) && r.start < s.time && s.time < r.end) {
                const double ramp = std::min((r.end - r.start) / 2.0, regionRampTime(settings.easing));
                weight = ease(clampOrLow(std::min(s.time - r.start, r.end - s.time) / ramp, 0.0, 1.0));
            }
            const double target = std::min(r.zoom, strength);
            const double zoom = clampOrLow(s.zoom + (target - s.zoom) * weight, 1.0, 2.0);
            const double ax = inside(r.x, target);
            const double ay = inside(r.y, target);
            s.x = inside(s.x + weight * (ax - s.x), zoom);
            s.y = inside(s.y + weight * (ay - s.y), zoom);
            s.zoom = zoom;
        }
    }

    RecordingMotionTrack result;
    result.samples = std::move(out);
    result.smoothInterpolation = true;
    if (track) {
        result.pointerSamples = track->pointerSamples;
        result.sourceCursorHidden = track->sourceCursorHidden;
    }
    return result;
}

} // namespace pierlane::RecorderMotionProcessor
