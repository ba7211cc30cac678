/*
 * Paints a utility widget's face with a filled rounded square where the glyph would go. The colour
 * is read from the kit again on each repaint and not cached here, so the kit's change signal only
 * has to schedule a repaint.
 */
#include "widgets/ColorDropFace.h"

#include "widgets/utility/UtilityKit.h"

#include <QPainter>
#include <QPainterPath>

namespace pierlane {

ColorDropFace::ColorDropFace(const UtilityFaces::Spec& spec, UtilityKit* kit, WidgetMetrics metrics, QWidget* parent)
    : UtilityWidgetFace(spec, kit, metrics, parent)
    , m_colourKit(kit)
{
    // The swatch follows the colour even when its hex text stays the same.
    if (m_colourKit)
        connect(m_colourKit, &UtilityKit::sampledColorChanged, this, qOverload<>(&QWidget::update));
}

QColor ColorDropFace::unsampledColour()
{
    return QColor(85, 85, 85);
}

QColor ColorDropFace::swatchColour() const
{
    if (m_colourKit)
        if (const std::optional<QColor> sampled = m_colourKit->sampledColor())
            return *sampled;
    return unsampledColour();
}

void ColorDropFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor fill = swatchColour();
    // The fill is captured by value, so the callback needs nothing from this object. paintFace
    // passes in the square to fill; only its corner radius is set here.
    paintFace(painter, QRectF(rect()), lines(), titleFont(), statusFont(), UtilityFaces::Layout::own,
              environment().darkAppearance, [fill](QPainter& canvas, const QRectF& square) {
                  QPainterPath swatch;
                  swatch.addRoundedRect(square, swatchRadius, swatchRadius);
                  canvas.fillPath(swatch, fill);
              });
}

} // namespace pierlane
