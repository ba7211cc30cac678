/*
 * Draws a value with its caption below, both taken from the widget's own font with size and weight
 * replaced. sizeHint() and paintEvent() use the same two fonts and the same spacing, so text drawn
 * at the hinted size fits; a narrower widget elides each line on the right.
 */
#include "widgets/kit/Readout.h"

#include "widgets/kit/WidgetStyle.h"

#include <QPainter>

#include <cmath>

namespace pierlane {

namespace {
constexpr int readoutCaptionSize = 10;
constexpr int readoutLabelSize = 11;
} // namespace

Readout::Readout(const QString& value, const QString& label, double size, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_label(label)
    , m_size(size)
{
}

void Readout::setValue(const QString& value)
{
    if (m_value == value)
        return;
    m_value = value;
    // The hinted width depends on the text, so the layout is notified as well as the painter.
    updateGeometry();
    update();
}

void Readout::setLabel(const QString& label)
{
    if (m_label == label)
        return;
    m_label = label;
    updateGeometry();
    update();
}

void Readout::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    // The environment affects only the colours here, not the fonts or the size, so a repaint is
    // enough.
    update();
}

QFont Readout::valueFont() const
{
    QFont result = font();
    // Qt rejects pixel sizes of zero or less, so a size such as 0.3, which rounds to 0, becomes 1.
    result.setPixelSize(std::max(1, int(std::lround(m_size))));
    result.setWeight(QFont::Medium);
    return result;
}

QFont Readout::labelFont() const
{
    QFont result = font();
    result.setPixelSize(m_size < largeSize ? readoutCaptionSize : readoutLabelSize);
    result.setWeight(QFont::Normal);
    return result;
}

QSize Readout::sizeHint() const
{
    const QFontMetricsF value(valueFont());
    const QFontMetricsF label(labelFont());
    const double width = std::max(value.horizontalAdvance(m_value), label.horizontalAdvance(m_label));
    // Both sides are rounded up, as a width cut to whole pixels could make the text elide at its
    // own hinted size.
    return QSize(int(std::ceil(width)), int(std::ceil(value.height() + spacing + label.height())));
}

void Readout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont valueFont = this->valueFont();
    const QFont labelFont = this->labelFont();
    const QFontMetricsF valueMetrics(valueFont);
    const QFontMetricsF labelMetrics(labelFont);
    const bool dark = m_environment.darkAppearance;

    p.setFont(valueFont);
    p.setPen(WidgetStyle::primary(dark));
    p.drawText(QRectF(0, 0, width(), valueMetrics.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               valueMetrics.elidedText(m_value, Qt::ElideRight, width()));

    p.setFont(labelFont);
    p.setPen(WidgetStyle::secondary(dark));
    // The caption starts below the value line's full height plus the spacing, matching the sum in
    // sizeHint().
    p.drawText(QRectF(0, valueMetrics.height() + spacing, width(), labelMetrics.height()),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               labelMetrics.elidedText(m_label, Qt::ElideRight, width()));
}

} // namespace pierlane
