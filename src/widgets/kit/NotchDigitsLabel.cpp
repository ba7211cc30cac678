/*
 * Lays out and paints text in which digits share one cell width, and rolls changed digits to their
 * new values. Measuring and drawing take the cell from the same helper, so the size hint agrees
 * with what is painted. A change of text stores the old string and starts an animation, whose
 * ticks only move the progress and ask for a repaint. The painting then blends old and new from
 * that stored state.
 */
#include "widgets/kit/NotchDigitsLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

double widestDigit(const QFontMetricsF& metrics)
{
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

} // namespace

double NotchDigitsLabel::digitsWidth(const QFont& font, const QString& text)
{
    // With a widest digit of 8 and a colon of 3, "10:45" takes 4 * 8 + 3 = 35, and so does
    // "11:11".
    const QFontMetricsF metrics(font);
    const double cell = widestDigit(metrics);
    double width = 0;
    for (const QChar c : text)
        width += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return width;
}

NotchDigitsLabel::NotchDigitsLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

void NotchDigitsLabel::setCountingText(const QString& text, bool countsDown, bool reduceMotion)
{
    // Setting the same text again leaves a running roll undisturbed.
    if (text == this->text())
        return;
    const QString leaving = this->text();
    setText(text);
    // Old and new digits are paired by index, so a roll needs two texts of equal length.
    if (reduceMotion || leaving.isEmpty() || leaving.size() != text.size()) {
        if (m_roll)
            m_roll->stop();
        // Stopping the animation by hand does not emit finished, so the still state has to be
        // restored here.
        m_leaving.clear();
        m_progress = 1;
        update();
        return;
    }
    if (!m_roll) {
        m_roll = new QVariantAnimation(this);
        m_roll->setStartValue(0.0);
        m_roll->setEndValue(1.0);
        m_roll->setDuration(int(transitionDuration * 1000));
        m_roll->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_roll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_progress = value.toDouble();
            update();
        });
        connect(m_roll, &QVariantAnimation::finished, this, [this] {
            m_leaving.clear();
            m_progress = 1;
            update();
        });
    }
    // A change in mid-roll starts over from the text that was rolling in, not from the one before
    // it.
    m_roll->stop();
    m_leaving = leaving;
    m_countsDown = countsDown;
    m_progress = 0;
    m_roll->start();
}

QSize NotchDigitsLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(digitsWidth(font(), text()))) + margins.left() + margins.right(),
                 int(std::ceil(QFontMetricsF(font()).height())) + margins.top() + margins.bottom());
}

namespace {

// Each digit centred in the widest digit's cell; while `progress` < 1 the
// digits that differ from `leaving` roll from the old to the new value.
void drawDigits(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& shown,
                const QString& leaving, double progress, bool countsDown)
{
    const QFontMetricsF metrics(painter.font());
    const double cell = widestDigit(metrics);
    const double width = NotchDigitsLabel::digitsWidth(painter.font(), shown);
    double x = box.left();
    if (alignment & Qt::AlignHCenter)
        x += (box.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        x += box.width() - width;
    const int flags = int(Qt::AlignHCenter | (alignment & Qt::AlignVertical_Mask)) | Qt::TextSingleLine;
    // Equal sizes also keep leaving.at(i) below within range.
    const bool rolling = progress < 1 && leaving.size() == shown.size();
    // Counting down, the new digit comes from above and the old one leaves
    // downward.
    const double travel = box.height() * (countsDown ? 1 : -1);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown.at(i);
        const double advance = c.isDigit() ? cell : metrics.horizontalAdvance(c);
        const QRectF slot(x, box.top(), advance, box.height());
        if (rolling && leaving.at(i) != c) {
            // The two digits stay one box height apart. Counting down in a box 20 high, at
            // progress 0.25 the old digit is 5 below its place at opacity 0.75 and the new one 15
            // above at 0.25.
            const double opacity = painter.opacity();
            painter.setOpacity(opacity * (1 - progress));
            painter.drawText(slot.translated(0, travel * progress), flags, QString(leaving.at(i)));
            painter.setOpacity(opacity * progress);
            painter.drawText(slot.translated(0, -travel * (1 - progress)), flags, QString(c));
            painter.setOpacity(opacity);
        } else {
            painter.drawText(slot, flags, QString(c));
        }
        x += advance;
    }
}

} // namespace

void NotchDigitsLabel::paintDigits(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text)
{
    // Progress 1 rules out rolling, so the empty leaving text is never indexed and the direction
    // has no effect.
    drawDigits(painter, box, alignment, text, QString(), 1, true);
}

void NotchDigitsLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRectF box = QRectF(contentsRect());
    // Rolling digits travel outside the box, and the clip hides them there.
    painter.setClipRect(box);
    drawDigits(painter, box, alignment(), text(), m_leaving, m_progress, m_countsDown);
}

} // namespace pierlane
