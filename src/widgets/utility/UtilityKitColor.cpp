// The kit's colour sampler: a request shows the sampler the owner handed in,
// and the selection handler publishes the picked colour and copies its hex
// text.

#include "widgets/utility/UtilityKit.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// One component scaled to 0...255, halves away from zero; components outside
// the unit range (an extended colour) are held to its ends.
int sampledComponent(double unit)
{
    const double scaled = std::round(std::clamp(unit, 0.0, 1.0) * 255.0);
    return int(scaled);
}

QString sampledHexDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

void UtilityKit::captureColor()
{
    ++m_captureColorCount;
    if (colorSampler)
        colorSampler(colorSelectionHandler());
}

UtilityKit::ColorHandler UtilityKit::colorSelectionHandler()
{
    QPointer<UtilityKit> kit(this);
    return [kit](std::optional<QColor> color) {
        UtilityKit* target = kit.data();
        if (!target)
            return;
        // Delivered on the kit's thread; dropped when the kit is gone by then.
        QMetaObject::invokeMethod(
            target, [kit, color] {
                if (kit)
                    kit->receiveSampledColor(color);
            },
            Qt::QueuedConnection);
    };
}

QString UtilityKit::hexText(const QColor& color)
{
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    return QStringLiteral("#") + sampledHexDigits(sampledComponent(rgb.redF()))
        + sampledHexDigits(sampledComponent(rgb.greenF())) + sampledHexDigits(sampledComponent(rgb.blueF()));
}

void UtilityKit::receiveSampledColor(const std::optional<QColor>& color)
{
    // A cancelled sampler reports no colour: nothing changes.
    if (!color || !color->isValid())
        return;
    // QColor's RGB is sRGB; other models convert to it, an extended colour
    // keeps its components.
    QColor srgb = color->spec() == QColor::ExtendedRgb ? *color : color->toRgb();
    const QString hex = hexText(srgb);
    const bool changed = m_sampledColor != srgb || m_sampledHex != hex;
    m_sampledColor = srgb;
    m_sampledHex = hex;
    if (changed)
        emit sampledColorChanged();
    copyToClipboard(hex);
}

} // namespace pierlane
