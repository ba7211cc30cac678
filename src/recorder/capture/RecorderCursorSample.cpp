#include "recorder/capture/RecorderCursorSample.h"

#include "foundation/Json.h"
#include "recorder/capture/RecordingMotionLimits.h"

#include <cmath>

namespace pierlane {

QJsonObject RecorderCursorSample::toJson() const
{
    return QJsonObject{
        {QStringLiteral("time"), time},       {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},             {QStringLiteral("visible"), visible},
        {QStringLiteral("pressed"), pressed}, {QStringLiteral("clicked"), clicked},
    };
}

RecorderCursorSample RecorderCursorSample::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("pointer sample"));
    RecorderCursorSample sample;
    sample.time = json::requiredDouble(o, QStringLiteral("time"));
    sample.x = json::requiredDouble(o, QStringLiteral("x"));
    sample.y = json::requiredDouble(o, QStringLiteral("y"));
    sample.visible = json::requiredBool(o, QStringLiteral("visible"));
    sample.pressed = json::requiredBool(o, QStringLiteral("pressed"));
    sample.clicked = json::requiredBool(o, QStringLiteral("clicked"));
    return sample;
}

bool RecorderCursorSample::valid(const std::vector<RecorderCursorSample>& samples)
{
    if (samples.size() > static_cast<size_t>(maximumMotionSamples))
        return false;
    double previous = 0.0;
    for (const RecorderCursorSample& s : samples) {
        if (!std::isfinite(s.time) || s.time < previous)
            return false;
        if (!std::isfinite(s.x) || !std::isfinite(s.y) || s.x < 0.0 || s.x > 1.0 || s.y < 0.0 || s.y > 1.0)
            return false;
        previous = s.time;
    }
    return true;
}

} // namespace pierlane
