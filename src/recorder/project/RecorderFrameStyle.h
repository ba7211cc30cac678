#pragma once

// The canvas style of an edited recording: what fills the canvas around the
// video, the canvas proportions, the blur of a picture background, the
// shadow under the video and the crop of the source picture. Crops are
// fractions of the source frame, cropY measured upward from the bottom edge.

#include "foundation/RawValue.h"
#include "recorder/project/RecorderRenderColor.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace pierlane {

struct RecorderFrameStyle {
    enum class Background { solid, gradient, image, video, blurred };
    // The raw value is also the label the aspect picker shows: "Auto" for
    // the source's own proportions, else the ratio.
    enum class Aspect { source, wide, tall, square, classic, portrait };

    Background background = Background::gradient;
    RecorderRenderColor secondColor{0.14, 0.24, 0.62}; // the gradient's bottom-right colour
    std::optional<QUrl> mediaURL; // the picture or video of an image or video background
    Aspect aspect = Aspect::source;
    double blur = 0;      // pixels of a canvas 1,080 pixels high
    double shadow = 0.35; // strength of the drop shadow under the video
    double cropX = 0;
    double cropY = 0;
    double cropWidth = 1;
    double cropHeight = 1;

    // Throws RecorderRenderException(invalidOptions) when a bound is broken;
    // a crop may reach past the right or top edge by at most 0.000001.
    void validate() const;

    // Ten keys, "mediaURL" left out when absent.
    QJsonObject toJson() const;
    // Strict: every key but "mediaURL" is required; a missing, null or
    // mistyped value or an unknown raw value throws JsonDecodeError.
    // Nothing is checked.
    static RecorderFrameStyle fromJson(const QJsonObject& object);

    friend bool operator==(const RecorderFrameStyle&, const RecorderFrameStyle&) = default;
};

QString rawValue(RecorderFrameStyle::Background background);
template <> std::optional<RecorderFrameStyle::Background> fromRawValue<RecorderFrameStyle::Background>(const QString& raw);
template <> const std::vector<RecorderFrameStyle::Background>& allCases<RecorderFrameStyle::Background>();

QString rawValue(RecorderFrameStyle::Aspect aspect);
template <> std::optional<RecorderFrameStyle::Aspect> fromRawValue<RecorderFrameStyle::Aspect>(const QString& raw);
template <> const std::vector<RecorderFrameStyle::Aspect>& allCases<RecorderFrameStyle::Aspect>();

inline size_t qHash(RecorderFrameStyle::Background background, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(background), seed);
}

inline size_t qHash(RecorderFrameStyle::Aspect aspect, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(aspect), seed);
}

} // namespace pierlane
