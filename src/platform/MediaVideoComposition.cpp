/*
 * Keeps each layer's transform settings as a list sorted by start time and answers what holds at a
 * given moment. The setters insert by binary search, and the lookups search the same list, so they
 * rely on that order. Reading a transform first picks the ramp in force, then interpolates inside
 * it or holds its end. The composition itself finds the instruction for an output time by a plain
 * scan.
 */
#include "platform/MediaVideoComposition.h"

#include <algorithm>

namespace pierlane {

void MediaVideoCompositionLayerInstruction::setTransform(const QTransform& transform, MediaTime time)
{
    setTransformRamp(transform, transform, {time, time});
}

void MediaVideoCompositionLayerInstruction::setTransformRamp(const QTransform& start, const QTransform& end,
                                                             const MediaTimeRange& timeRange)
{
    const auto at = std::partition_point(m_ramps.begin(), m_ramps.end(), [&](const TransformRamp& ramp) {
        return ramp.timeRange.start < timeRange.start;
    });
    // Starts stay strictly increasing: a setting at an existing start overwrites it, whatever the
    // length of either ramp.
    if (at != m_ramps.end() && at->timeRange.start == timeRange.start)
        *at = {start, end, timeRange};
    else
        m_ramps.insert(at, {start, end, timeRange});
}

MediaVideoCompositionLayerInstruction::TransformRamp
MediaVideoCompositionLayerInstruction::transformRamp(MediaTime time) const
{
    const auto after = std::partition_point(m_ramps.begin(), m_ramps.end(), [&](const TransformRamp& ramp) {
        return ramp.timeRange.start <= time;
    });
    // No ramp has started yet. The identity is at both ends, so transform() gives the identity
    // whether or not `time` lies in this range.
    if (after == m_ramps.begin()) {
        const MediaTime zero = MediaTime::fromRational(0, MediaTime::renderTimescale);
        return {QTransform(), QTransform(), {zero, m_ramps.empty() ? zero : m_ramps.front().timeRange.start}};
    }
    return *(after - 1);
}

QTransform MediaVideoCompositionLayerInstruction::transform(MediaTime time) const
{
    const TransformRamp ramp = transformRamp(time);
    if (!ramp.timeRange.containsTime(time))
        return ramp.end;
    // Each matrix element is mixed on its own. In a ramp from 2 s to 4 s, time 3 s gives f = 0.5,
    // so a shift of 0 to 100 stands at 50. A half turn is not a rotation on the way: m11 goes from
    // 1 to -1 and is 0 halfway.
    const double f = (time - ramp.timeRange.start).seconds() / ramp.timeRange.duration().seconds();
    const auto mix = [f](double a, double b) { return a + (b - a) * f; };
    const QTransform& a = ramp.start;
    const QTransform& b = ramp.end;
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m13(), b.m13()), mix(a.m21(), b.m21()),
                      mix(a.m22(), b.m22()), mix(a.m23(), b.m23()), mix(a.m31(), b.m31()), mix(a.m32(), b.m32()),
                      mix(a.m33(), b.m33()));
}

std::vector<MediaTrackID> MediaVideoCompositionInstruction::requiredSourceTrackIDs() const
{
    std::vector<MediaTrackID> result;
    result.reserve(m_layers.size());
    for (const MediaVideoCompositionLayerInstruction& layer : m_layers)
        result.push_back(layer.trackID());
    return result;
}

std::shared_ptr<const MediaVideoInstruction> MediaVideoComposition::instruction(MediaTime time) const
{
    // Null entries are skipped, and where ranges overlap the earlier entry in the list wins.
    for (const auto& instruction : instructions) {
        if (instruction && instruction->timeRange().containsTime(time))
            return instruction;
    }
    return nullptr;
}

double MediaVideoComposition::frameRate() const
{
    const double seconds = frameDuration.seconds();
    return frameDuration.isNumeric() && seconds > 0 ? 1.0 / seconds : 0.0;
}

} // namespace pierlane
