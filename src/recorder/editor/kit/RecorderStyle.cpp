#include "recorder/editor/kit/RecorderStyle.h"

#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace pierlane::RecorderStyle {

namespace {

// The first time that no longer counts in hundredths in a signed 64-bit
// integer: (2^63 - 1) / 100, rounded up to the double it is written as.
constexpr double tooLarge = 92'233'720'368'547'760.0;

// Whether the time can be shown: minus zero counts as zero.
bool showable(double seconds)
{
    return std::isfinite(seconds) && seconds >= 0 && seconds < tooLarge;
}

QString twoDigits(std::int64_t value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Function-local statics: each token is made once, under the compiler's
// once-guard, and shared afterwards.

const DeskToolAdaptiveColor& chrome()
{
    static const DeskToolAdaptiveColor colour = DeskToolStyle::adaptive(QStringLiteral("Recorder.Chrome"), 0xFAFAFB, 0x141416);
    return colour;
}

const DeskToolAdaptiveColor& canvas()
{
    static const DeskToolAdaptiveColor colour = DeskToolStyle::adaptive(QStringLiteral("Recorder.Canvas"), 0xF4F4F6, 0x101012);
    return colour;
}

const DeskToolAdaptiveColor& inset()
{
    static const DeskToolAdaptiveColor colour = DeskToolStyle::adaptive(QStringLiteral("Recorder.Inset"), 0xEDEDEF, 0x0F0F11);
    return colour;
}

const DeskToolAdaptiveColor& raised()
{
    static const DeskToolAdaptiveColor colour = DeskToolStyle::adaptive(QStringLiteral("Recorder.Raised"), 0xFFFFFF, 0x202023);
    return colour;
}

QColor hairline(bool darkAppearance)
{
    return WidgetStyle::withOpacity(WidgetStyle::primary(darkAppearance), 0.08);
}

QColor selection()
{
    static const QColor colour = QColor::fromRgbF(0.24f, 0.39f, 0.94f);
    return colour;
}

QColor stage()
{
    return QColor(Qt::transparent);
}

QColor recording()
{
    static const QColor colour = QColor::fromRgbF(1.0f, 0.48f, 0.49f);
    return colour;
}

const QLinearGradient& floatingSurface()
{
    static const QLinearGradient gradient = [] {
        QLinearGradient made(0, 0, 0, 1);
        made.setCoordinateMode(QGradient::ObjectBoundingMode);
        made.setColorAt(0, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        made.setColorAt(1, QColor::fromRgbF(0.065f, 0.065f, 0.065f));
        return made;
    }();
    return gradient;
}

QFont heading()
{
    return NativeTypography::systemFont(13, QFont::DemiBold);
}

QFont body()
{
    return NativeTypography::systemFont(13);
}

QFont caption()
{
    return NativeTypography::systemFont(11);
}

QFont section()
{
    return NativeTypography::systemFont(15, QFont::Medium);
}

QString timecode(double seconds)
{
    if (!showable(seconds))
        return unknownTime;
    // Truncated, never rounded: a time just short of a hundredth shows the
    // hundredth before it.
    const auto hundredths = static_cast<std::int64_t>(seconds * 100);
    const std::int64_t minutes = hundredths / 6000;
    const std::int64_t wholeSeconds = (hundredths / 100) % 60;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(wholeSeconds) + QLatin1Char('.')
        + twoDigits(hundredths % 100);
}

QString rulerTime(double seconds)
{
    if (!showable(seconds))
        return unknownTime;
    if (seconds < 10)
        return QString::number(seconds, 'f', 1) + QLatin1Char('s');
    const auto whole = static_cast<std::int64_t>(seconds);
    return QString::number(whole / 60) + QLatin1Char(':') + twoDigits(whole % 60);
}

} // namespace pierlane::RecorderStyle
