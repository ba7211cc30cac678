/*
 * Checks the frame's backdrop, effects and crop rectangle, and converts them to and from JSON.
 * fromJson() requires every key except "mediaURL" but does not test ranges, so validate() has to
 * follow where they matter. The backdrop and the aspect are stored as text by their rawValue()
 * overloads, and fromJson() reads them back through the matching fromRawValue().
 */
#include "recorder/project/RecorderFrameStyle.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderRenderError.h"

#include <cmath>

namespace pierlane {

namespace {
// How far a crop may reach past the picture's edge, as a fraction of its side. With cropX 0.5, a
// width of 0.5000005 passes and 0.500002 fails.
constexpr double kCropTolerance = 0.000001;
} // namespace

// Stops at the first broken rule by throwing; the style itself is not changed or clamped.
void RecorderFrameStyle::validate() const
{
    requireRenderValue(secondColor.isValid());
    requireRenderValue(withinBounds(blur, 0, 40));
    requireRenderValue(withinBounds(shadow, 0, 1));
    requireRenderValue(std::isfinite(cropX) && std::isfinite(cropY) && std::isfinite(cropWidth)
        && std::isfinite(cropHeight));
    // The crop keeps at least a tenth of each side. Together with the sums below, this holds cropX
    // and cropY to about 0.9 at most.
    requireRenderValue(cropX >= 0 && cropY >= 0 && cropWidth >= 0.1 && cropHeight >= 0.1);
    requireRenderValue(cropX + cropWidth <= 1 + kCropTolerance);
    requireRenderValue(cropY + cropHeight <= 1 + kCropTolerance);
    // No rule links the URL to the background, so a style with Background::image or
    // Background::video and no URL passes.
    requireRenderValue(!mediaURL || mediaURL->isLocalFile());
}

QJsonObject RecorderFrameStyle::toJson() const
{
    QJsonObject object{
        {QStringLiteral("background"), rawValue(background)},
        {QStringLiteral("secondColor"), secondColor.toJson()},
        {QStringLiteral("aspect"), rawValue(aspect)},
        {QStringLiteral("blur"), blur},
        {QStringLiteral("shadow"), shadow},
        {QStringLiteral("cropX"), cropX},
        {QStringLiteral("cropY"), cropY},
        {QStringLiteral("cropWidth"), cropWidth},
        {QStringLiteral("cropHeight"), cropHeight},
    };
    // The key is left out rather than written as null when there is no media.
    if (mediaURL)
        object.insert(QStringLiteral("mediaURL"), json::urlText(*mediaURL));
    return object;
}

RecorderFrameStyle RecorderFrameStyle::fromJson(const QJsonObject& object)
{
    RecorderFrameStyle style;
    // Unlike an optional key, a missing background is an error here and does not fall back to the
    // default.
    style.background = json::toEnum<Background>(json::requiredValue(object, QStringLiteral("background")),
        QStringLiteral("background"), fromRawValue<Background>);
    style.secondColor = RecorderRenderColor::fromJson(json::requiredObject(object, QStringLiteral("secondColor")));
    // The one key that may be absent; mediaURL is then empty, which validate() accepts.
    style.mediaURL = json::optionalUrl(object, QStringLiteral("mediaURL"));
    style.aspect = json::toEnum<Aspect>(json::requiredValue(object, QStringLiteral("aspect")),
        QStringLiteral("aspect"), fromRawValue<Aspect>);
    style.blur = json::requiredDouble(object, QStringLiteral("blur"));
    style.shadow = json::requiredDouble(object, QStringLiteral("shadow"));
    style.cropX = json::requiredDouble(object, QStringLiteral("cropX"));
    style.cropY = json::requiredDouble(object, QStringLiteral("cropY"));
    style.cropWidth = json::requiredDouble(object, QStringLiteral("cropWidth"));
    style.cropHeight = json::requiredDouble(object, QStringLiteral("cropHeight"));
    return style;
}

QString rawValue(RecorderFrameStyle::Background background)
{
    using B = RecorderFrameStyle::Background;
    switch (background) {
    // These words are the stored form of the background, so they must stay stable for saved styles
    // to load.
    case B::solid: return QStringLiteral("solid");
    case B::gradient: return QStringLiteral("gradient");
    case B::image: return QStringLiteral("image");
    case B::video: return QStringLiteral("video");
    case B::blurred: return QStringLiteral("blurred");
    }
    // Only a value outside the enumeration gets here.
    return {};
}

template <> std::optional<RecorderFrameStyle::Background> fromRawValue<RecorderFrameStyle::Background>(const QString& raw)
{
    return caseWithRawValue<RecorderFrameStyle::Background>(raw);
}

template <> const std::vector<RecorderFrameStyle::Background>& allCases<RecorderFrameStyle::Background>()
{
    using B = RecorderFrameStyle::Background;
    // Must name every enumerator that the switch above handles.
    static const std::vector<B> cases{B::solid, B::gradient, B::image, B::video, B::blurred};
    return cases;
}

QString rawValue(RecorderFrameStyle::Aspect aspect)
{
    using A = RecorderFrameStyle::Aspect;
    switch (aspect) {
    // Here the stored text differs from the enumerator names: source is written as "Auto" and wide
    // as "16:9". Changing a label, even just its wording, changes the saved format.
    case A::source: return QStringLiteral("Auto");
    case A::wide: return QStringLiteral("16:9");
    case A::tall: return QStringLiteral("9:16");
    case A::square: return QStringLiteral("1:1");
    case A::classic: return QStringLiteral("4:3");
    case A::portrait: return QStringLiteral("4:5");
    }
    return {};
}

template <> std::optional<RecorderFrameStyle::Aspect> fromRawValue<RecorderFrameStyle::Aspect>(const QString& raw)
{
    // Expects the stored text, such as "4:5", not the enumerator name portrait.
    return caseWithRawValue<RecorderFrameStyle::Aspect>(raw);
}

template <> const std::vector<RecorderFrameStyle::Aspect>& allCases<RecorderFrameStyle::Aspect>()
{
    using A = RecorderFrameStyle::Aspect;
    // Shared by all callers through a const reference, so the list cannot be reordered for one of
    // them without a copy.
    static const std::vector<A> cases{A::source, A::wide, A::tall, A::square, A::classic, A::portrait};
    return cases;
}

} // namespace pierlane
