/*
 * Paints one line from two stored strings, the outgoing and the current one, blended by a single
 * animator value that runs from 0 to 1. setText shifts the strings and starts or skips the run,
 * the animator's changes schedule repaints, and paintEvent turns the value into two opacities.
 */
#include "notch/NotchMusicText.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pierlane {

NotchMusicText::NotchMusicText(int pixelSize, QFont::Weight weight, const QColor& ink, Qt::Alignment alignment,
                               QWidget* parent)
    : QWidget(parent)
    , m_ink(ink)
    , m_alignment(alignment)
{
    m_font.setPixelSize(pixelSize);
    m_font.setWeight(weight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&m_fade, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
}

void NotchMusicText::setText(const QString& text, bool animated)
{
    if (text == m_text)
        return;
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    if (animated) {
        // A change in mid-fade starts over from 0: the text that was still fading in becomes the
        // outgoing one.
        m_fade.jumpTo(0);
        m_fade.animateTo(1, EaseOut{fadeDuration});
    } else {
        m_fade.jumpTo(1);
    }
    updateGeometry();
    update();
}

QSize NotchMusicText::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))), int(std::ceil(metrics.height())));
}

QSize NotchMusicText::minimumSizeHint() const
{
    // With no minimum width a layout may squeeze the line to nothing; paintEvent then elides it.
    return QSize(0, sizeHint().height());
}

void NotchMusicText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(m_ink);
    const QFontMetricsF metrics(m_font);
    const QRectF bounds(rect());
    const double progress = m_fade.value();
    // At progress 0.25 the old text is drawn at 0.75 and the new at 0.25. At 1 the old text is
    // skipped, though m_previous still holds it.
    if (progress < 1 && !m_previous.isEmpty()) {
        p.setOpacity(1 - progress);
        p.drawText(bounds, int(m_alignment | Qt::AlignVCenter),
                   metrics.elidedText(m_previous, Qt::ElideRight, bounds.width()));
    }
    p.setOpacity(progress);
    p.drawText(bounds, int(m_alignment | Qt::AlignVCenter), metrics.elidedText(m_text, Qt::ElideRight, bounds.width()));
}

} // namespace pierlane
