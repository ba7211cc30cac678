/*
 * Paints a vertical black gradient and repaints when the Reduce Transparency setting changes. The
 * static `paint` does all the drawing and depends only on its arguments; the widget adds the
 * stored flag and the connection that keeps it current.
 */
#include "widgets/kit/DeskToolBackdrop.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolStyle.h"

#include <QLinearGradient>
#include <QPainter>

namespace pierlane {

DeskToolBackdrop::DeskToolBackdrop(SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
{
    // Clicks go through to what lies beneath, so the backdrop can cover other widgets without
    // taking their input.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Follows the system's Reduce Transparency setting.
    m_reduceTransparency = appearance.reduceTransparency();
    // The signal reports changes to other settings too; `setReduceTransparency` drops those that
    // leave the flag as it was. With `this` as the context, the connection ends when the backdrop
    // is destroyed.
    connect(&appearance, &SystemAppearance::settingsChanged, this,
            [this](const AppearanceSettings& settings) { setReduceTransparency(settings.reduceTransparency); });
}

void DeskToolBackdrop::setReduceTransparency(bool reduce)
{
    if (m_reduceTransparency == reduce)
        return;
    m_reduceTransparency = reduce;
    update();
}

void DeskToolBackdrop::paint(QPainter& painter, const QRectF& rect, bool reduceTransparency)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // The six stops sit at index / 5, so the third, 0.97, lies at 0.4 of the height. The list
    // needs at least two entries, or this would be a division by zero.
    const auto last = static_cast<double>(DeskToolStyle::backdropOpacities.size() - 1);
    for (std::size_t index = 0; index < DeskToolStyle::backdropOpacities.size(); ++index) {
        QColor black(Qt::black);
        black.setAlphaF(static_cast<float>(reduceTransparency ? 1.0 : DeskToolStyle::backdropOpacities[index]));
        gradient.setColorAt(static_cast<double>(index) / last, black);
    }
    painter.fillRect(rect, gradient);
}

void DeskToolBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_reduceTransparency);
}

} // namespace pierlane
