/*
 * Works out the output pixel size and converts the export settings to and from JSON. outputSize()
 * depends on the source size and the resolution alone; the other options do not affect it. Each of
 * the four enumerations has the same three helpers: rawValue() gives the stored text,
 * fromRawValue() reads it back, and allCases() lists the values in declaration order. fromJson()
 * starts from the defaults, overrides them with the keys present and tests the GIF bounds last.
 */
#include "recorder/project/RecorderExportSettings.h"

#include "foundation/Json.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/project/RecorderRenderColor.h"
#include "recorder/project/RecorderRenderError.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// In pixels; both the least source side accepted and the floor for a scaled side.
constexpr double kSmallestSide = 2;
constexpr double kLargestSide = 16384;
// An 8192 by 8192 output fits exactly.
constexpr double kMostPixels = 67108864; // 2^26

// Halving, rounding down and doubling gives the largest even number not above the scaled side;
// 4:2:0 video needs even sides. For 1366 by 768 at p1080 the height scales to about 1079.5 and
// becomes 1078. A very thin side could round to 0, which max() lifts to 2.
double evenSide(double side, double scale)
{
    return std::max(kSmallestSide, 2 * std::floor(side * scale * 0.5));
}

} // namespace

QSizeF RecorderExportSettings::outputSize(QSizeF source) const
{
    const double w = source.width();
    const double h = source.height();
    // This also keeps the division by longEdge below away from zero.
    if (!withinBounds(w, kSmallestSide, kLargestSide) || !withinBounds(h, kSmallestSide, kLargestSide))
        throw RecordingException(RecordingError::invalidDimensions());
    const double longEdge = w > h ? w : h;
    // Starting from longEdge means a value outside the enumeration acts like Resolution::source.
    double target = longEdge;
    switch (resolution) {
    case Resolution::source: target = longEdge; break;
    case Resolution::p1080: target = 1920; break;
    case Resolution::p720: target = 1280; break;
    }
    // May exceed 1, so small sources are enlarged: 640 by 360 at p720 gets scale 2 and becomes
    // 1280 by 720. For Resolution::source it is exactly 1, and only the even rounding changes a
    // side, such as 1367 to 1366.
    const double scale = target / longEdge;
    const QSizeF output(evenSide(w, scale), evenSide(h, scale));
    // Tested on the output, not the source. A 16384 by 16384 source has allowed sides but is
    // refused at its own resolution, while at p720 it shrinks to 1280 by 1280 and passes.
    if (output.width() * output.height() > kMostPixels)
        throw RecordingException(RecordingError::invalidDimensions());
    return output;
}

QJsonObject RecorderExportSettings::toJson() const
{
    return QJsonObject{
        {QStringLiteral("format"), rawValue(format)},
        {QStringLiteral("resolution"), rawValue(resolution)},
        {QStringLiteral("frameRate"), rawValue(frameRate)},
        {QStringLiteral("quality"), rawValue(quality)},
        {QStringLiteral("gifLoops"), gifLoops},
        {QStringLiteral("gifFPS"), gifFPS},
        {QStringLiteral("gifLongEdge"), gifLongEdge},
    };
}

RecorderExportSettings RecorderExportSettings::fromJson(const QJsonObject& object)
{
    // Holds the defaults that value_or() falls back on. They lie within the GIF bounds below, so
    // an empty object decodes to the default settings.
    RecorderExportSettings s;
    s.format = json::optionalEnum<Format>(object, QStringLiteral("format"), fromRawValue<Format>).value_or(s.format);
    s.resolution = json::optionalEnum<Resolution>(object, QStringLiteral("resolution"), fromRawValue<Resolution>)
                       .value_or(s.resolution);
    s.frameRate = json::optionalEnum<FrameRate>(object, QStringLiteral("frameRate"), fromRawValue<FrameRate>)
                      .value_or(s.frameRate);
    s.quality = json::optionalEnum<Quality>(object, QStringLiteral("quality"), fromRawValue<Quality>).value_or(s.quality);
    s.gifLoops = json::optionalBool(object, QStringLiteral("gifLoops")).value_or(s.gifLoops);
    s.gifFPS = json::optionalDouble(object, QStringLiteral("gifFPS")).value_or(s.gifFPS);
    s.gifLongEdge = json::optionalDouble(object, QStringLiteral("gifLongEdge")).value_or(s.gifLongEdge);
    // Only decoding bounds the GIF options; nothing checks them later.
    requireRenderValue(withinBounds(s.gifFPS, 5, 30));
    requireRenderValue(withinBounds(s.gifLongEdge, 240, 1280));
    return s;
}

QString rawValue(RecorderExportSettings::Format format)
{
    // With no default label, a compiler that checks switches can warn when a new format is not
    // handled here.
    switch (format) {
    case RecorderExportSettings::Format::mp4: return QStringLiteral("mp4");
    case RecorderExportSettings::Format::gif: return QStringLiteral("gif");
    }
    return {};
}

template <> std::optional<RecorderExportSettings::Format> fromRawValue<RecorderExportSettings::Format>(const QString& raw)
{
    return caseWithRawValue<RecorderExportSettings::Format>(raw);
}

template <> const std::vector<RecorderExportSettings::Format>& allCases<RecorderExportSettings::Format>()
{
    using F = RecorderExportSettings::Format;
    // A new format has to be added here as well as to the switch in rawValue().
    static const std::vector<F> cases{F::mp4, F::gif};
    return cases;
}

QString rawValue(RecorderExportSettings::Resolution resolution)
{
    using R = RecorderExportSettings::Resolution;
    switch (resolution) {
    // The stored text names the short side of a 16:9 picture, while outputSize() applies 1920 or
    // 1280 to the long edge.
    case R::source: return QStringLiteral("source");
    case R::p1080: return QStringLiteral("p1080");
    case R::p720: return QStringLiteral("p720");
    }
    return {};
}

template <>
std::optional<RecorderExportSettings::Resolution> fromRawValue<RecorderExportSettings::Resolution>(const QString& raw)
{
    return caseWithRawValue<RecorderExportSettings::Resolution>(raw);
}

template <> const std::vector<RecorderExportSettings::Resolution>& allCases<RecorderExportSettings::Resolution>()
{
    using R = RecorderExportSettings::Resolution;
    static const std::vector<R> cases{R::source, R::p1080, R::p720};
    return cases;
}

QString rawValue(RecorderExportSettings::FrameRate frameRate)
{
    using R = RecorderExportSettings::FrameRate;
    switch (frameRate) {
    // Resolution stores the same word "source"; the two do not clash, because each enumeration has
    // its own fromRawValue() specialisation.
    case R::source: return QStringLiteral("source");
    case R::fps30: return QStringLiteral("fps30");
    case R::fps60: return QStringLiteral("fps60");
    }
    return {};
}

template <>
std::optional<RecorderExportSettings::FrameRate> fromRawValue<RecorderExportSettings::FrameRate>(const QString& raw)
{
    // The explicit template argument picks the enumeration, since the text alone does not tell
    // which one is meant.
    return caseWithRawValue<RecorderExportSettings::FrameRate>(raw);
}

template <> const std::vector<RecorderExportSettings::FrameRate>& allCases<RecorderExportSettings::FrameRate>()
{
    using R = RecorderExportSettings::FrameRate;
    static const std::vector<R> cases{R::source, R::fps30, R::fps60};
    return cases;
}

QString rawValue(RecorderExportSettings::Quality quality)
{
    using Q = RecorderExportSettings::Quality;
    switch (quality) {
    // Saved settings hold these words, so an enumerator can be renamed freely only while its
    // string stays the same.
    case Q::compact: return QStringLiteral("compact");
    case Q::balanced: return QStringLiteral("balanced");
    case Q::best: return QStringLiteral("best");
    }
    return {};
}

template <>
std::optional<RecorderExportSettings::Quality> fromRawValue<RecorderExportSettings::Quality>(const QString& raw)
{
    return caseWithRawValue<RecorderExportSettings::Quality>(raw);
}

template <> const std::vector<RecorderExportSettings::Quality>& allCases<RecorderExportSettings::Quality>()
{
    using Q = RecorderExportSettings::Quality;
    // Runs from compact to best, as the enumeration declares them.
    static const std::vector<Q> cases{Q::compact, Q::balanced, Q::best};
    return cases;
}

} // namespace pierlane
