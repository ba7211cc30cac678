/*
 * Draws a ring of spokes and moves the strongest one on by one at each timer step. The timer is
 * started only in follow(), which decides afresh after every show event and every settings change;
 * hiding stops it directly. The phase is all that painting takes from the timer, so a stopped
 * spinner keeps its last picture and goes on from the same spoke.
 */
#include "widgets/kit/ActivitySpinner.h"

#include "platform/SystemAppearance.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <algorithm>

namespace pierlane {

ActivitySpinner::ActivitySpinner(SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("In progress"));
    m_timer = new QTimer(this);
    m_timer->setInterval(stepMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % spokes;
        update();
    });
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, &ActivitySpinner::follow);
}

bool ActivitySpinner::isTurning() const { return m_timer->isActive(); }

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing turns where nobody sees it.
    m_timer->stop();
}

void ActivitySpinner::follow()
{
    // A settings change can arrive while the spinner is hidden and must not start the timer then;
    // the next show event asks again.
    if (isVisible() && !m_appearance.reduceMotion())
        m_timer->start();
    else
        m_timer->stop();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QPointF centre = QRectF(rect()).center();
    const double outer = side / 2;
    const double inner = outer * 0.45;
    const QColor ink = palette().color(QPalette::WindowText);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The leading spoke in full ink, those behind it fading to a quarter.
        const int behind = (m_phase - spoke + spokes) % spokes;
        // With m_phase 2, spoke 2 is 0 behind and keeps the full alpha, while spoke 3 is (2 - 3 +
        // 8) % 8 = 7 behind and gets 1 - 0.75 * 7 / 7 = 0.25 of it.
        QColor colour = ink;
        colour.setAlphaF(float(ink.alphaF() * (1.0 - 0.75 * behind / (spokes - 1))));
        painter.setPen(QPen(colour, side / 8, Qt::SolidLine, Qt::RoundCap));
        // The quarter turn taken off puts spoke 0 at the top; y grows downwards, so higher spokes
        // follow clockwise.
        const double angle = 2 * M_PI * spoke / spokes - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // The round cap reaches half the pen's width past the end, so the line stops side / 16
        // short.
        painter.drawLine(centre + direction * inner, centre + direction * (outer - side / 16));
    }
}

} // namespace pierlane
