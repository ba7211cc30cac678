/*
 * Draws a level as a partly filled capsule and slides the fill when the level changes. The raw
 * level and the width on screen are kept apart: setting a level stores it, derives a target width
 * from it, and either jumps there or lets one reusable animation move the drawn width. Painting
 * reads only the drawn width, so it need not know whether a slide is running.
 */
#include "notch/NotchLevelMeter.h"

#include "widgets/kit/AccessibilityHiding.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

// The drawn width starts at the level's own width, so a new meter appears without a slide; level
// 0.5 starts at 24.
NotchLevelMeter::NotchLevelMeter(double level, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_level(level)
    , m_tint(tint)
    , m_shownFill(clampedLevel(level) * trackWidth)
{
    setObjectName(QStringLiteral("PierLane.Notch.LevelMeter"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(trackWidth), int(trackHeight));
    // The notice around it reads the level out.
    hideFromAccessibility(this);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(int(std::lround(fillDuration * 1000)));
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownFill = value.toDouble();
        update();
    });
}

double NotchLevelMeter::clampedLevel(double level)
{
    if (!std::isfinite(level) || level < 0)
        return 0;
    return std::min(level, 1.0);
}

void NotchLevelMeter::setLevel(double level)
{
    m_level = level;
    const double target = fillWidth();
    const bool running = m_animation->state() == QAbstractAnimation::Running;
    // During a slide the comparison is with its end, not the passing width: repeating level 0.75
    // while the fill heads for 36 leaves the slide undisturbed.
    if (running ? m_animation->endValue().toDouble() == target : m_shownFill == target)
        return;
    m_animation->stop();
    if (m_reduceMotion) {
        m_shownFill = target;
        update();
        return;
    }
    // Starting at the drawn width keeps a redirected slide from jumping back.
    m_animation->setStartValue(m_shownFill);
    m_animation->setEndValue(target);
    m_animation->start();
}

void NotchLevelMeter::setTint(const QColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void NotchLevelMeter::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    if (reduce && m_animation->state() == QAbstractAnimation::Running) {
        m_animation->stop();
        m_shownFill = fillWidth();
        update();
    }
}

QSize NotchLevelMeter::sizeHint() const
{
    return QSize(int(trackWidth), int(trackHeight));
}

void NotchLevelMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, trackWidth, trackHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(track, trackHeight / 2, trackHeight / 2);
    // The clip rounds the fill's square corners at the track's ends.
    painter.setClipPath(capsule);
    QColor trackColour(Qt::white);
    trackColour.setAlphaF(float(trackOpacity));
    painter.fillRect(track, trackColour);
    const double fill = std::clamp(m_shownFill, 0.0, trackWidth);
    if (fill > 0)
        painter.fillRect(QRectF(0, 0, fill, trackHeight), m_tint);
}

} // namespace pierlane
