#pragma once

// How an edited recording is written out: format, output resolution, frame
// rate, quality and the GIF options. Only MP4 is written; the GIF options
// are stored, compared, coded and bounded for a writer that may come.

#include "foundation/RawValue.h"

#include <QJsonObject>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

struct RecorderExportSettings {
    enum class Format { mp4, gif };
    // The long edge of the output, whatever the picture's orientation: the
    // source's own, 1,920 or 1,280 pixels.
    enum class Resolution { source, p1080, p720 };
    enum class FrameRate { source, fps30, fps60 };
    enum class Quality { compact, balanced, best };

    Format format = Format::mp4;
    Resolution resolution = Resolution::source;
    FrameRate frameRate = FrameRate::source;
    Quality quality = Quality::best;
    bool gifLoops = true;
    double gifFPS = 15;       // 5...30
    double gifLongEdge = 960; // pixels, 240...1280

    // The output pixel size for a source picture size: both sides scaled so
    // that the long edge meets the resolution's, then rounded down to even
    // numbers of at least 2. Throws RecordingException(invalidDimensions)
    // for a source side that is not finite or outside 2...16384, and for an
    // output of more than 2^26 pixels.
    QSizeF outputSize(QSizeF source) const;

    // All seven keys.
    QJsonObject toJson() const;
    // Every key falls back to its default when absent or null. A mistyped
    // value or an unknown raw value throws JsonDecodeError; GIF options out
    // of bounds throw RecorderRenderException(invalidOptions), whatever the
    // format.
    static RecorderExportSettings fromJson(const QJsonObject& object);

    friend bool operator==(const RecorderExportSettings&, const RecorderExportSettings&) = default;
};

QString rawValue(RecorderExportSettings::Format format);
template <> std::optional<RecorderExportSettings::Format> fromRawValue<RecorderExportSettings::Format>(const QString& raw);
template <> const std::vector<RecorderExportSettings::Format>& allCases<RecorderExportSettings::Format>();

QString rawValue(RecorderExportSettings::Resolution resolution);
template <>
std::optional<RecorderExportSettings::Resolution> fromRawValue<RecorderExportSettings::Resolution>(const QString& raw);
template <> const std::vector<RecorderExportSettings::Resolution>& allCases<RecorderExportSettings::Resolution>();

QString rawValue(RecorderExportSettings::FrameRate frameRate);
template <>
std::optional<RecorderExportSettings::FrameRate> fromRawValue<RecorderExportSettings::FrameRate>(const QString& raw);
template <> const std::vector<RecorderExportSettings::FrameRate>& allCases<RecorderExportSettings::FrameRate>();

QString rawValue(RecorderExportSettings::Quality quality);
template <>
std::optional<RecorderExportSettings::Quality> fromRawValue<RecorderExportSettings::Quality>(const QString& raw);
template <> const std::vector<RecorderExportSettings::Quality>& allCases<RecorderExportSettings::Quality>();

inline size_t qHash(RecorderExportSettings::Format v, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(v), seed); }
inline size_t qHash(RecorderExportSettings::Resolution v, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(v), seed);
}
inline size_t qHash(RecorderExportSettings::FrameRate v, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(v), seed);
}
inline size_t qHash(RecorderExportSettings::Quality v, size_t seed = 0) noexcept { return ::qHash(static_cast<int>(v), seed); }

} // namespace pierlane
