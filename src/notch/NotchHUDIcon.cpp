/*
 * Draws a notice's symbol and animates the change from one symbol to the next. setSymbol() keeps
 * the old name in m_leaving and starts an animation that moves m_progress from 0 to 1, and
 * paintEvent() draws both symbols from these two fields. At rest m_leaving is empty and m_progress
 * is 1, and whatever ends a crossfade must restore both. The speaker symbol is drawn by hand so
 * that its waves can follow the level; others go through SymbolCatalog.
 */
#include "notch/NotchHUDIcon.h"

#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

const QString levelSymbol = QStringLiteral("speaker.wave.3.fill");

// The speaker with three waves on a 16 x 16 grid: the body filled, the waves
// stroked, lit by the level.
void paintSpeakerLevel(QPainter& painter, const QRectF& frame, std::optional<double> level, double opacity)
{
    // Scales the 16-unit grid to the frame; at the 16-point symbol size one unit is one point.
    const double unit = frame.width() / 16;
    auto at = [&](double x, double y) { return QPointF(frame.left() + x * unit, frame.top() + y * unit); };
    QPainterPath body;
    body.moveTo(at(1.5, 6));
    body.lineTo(at(4.5, 6));
    body.lineTo(at(8, 2.5));
    body.lineTo(at(8, 13.5));
    body.lineTo(at(4.5, 10));
    body.lineTo(at(1.5, 10));
    body.closeSubpath();
    QColor ink(Qt::white);
    ink.setAlphaF(float(opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(body);

    const int lit = NotchHUDIcon::litWaves(level);
    // The stroke never gets thinner than 1, so the waves stay visible in a small frame.
    QPen pen(ink, std::max(1.0, 1.4 * unit), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    for (int wave = 0; wave < NotchHUDIcon::waveCount; ++wave) {
        // Each wave an arc around the speaker's mouth, wider outwards.
        const double radius = 2.6 + 2.4 * wave;
        const QRectF box(at(8.2 - radius, 8 - radius), at(8.2 + radius, 8 + radius));
        QColor colour(Qt::white);
        // The two opacities multiply: an unlit wave halfway through a crossfade is drawn at 0.5 *
        // 0.3 = 0.15.
        colour.setAlphaF(float(opacity * (wave < lit ? 1.0 : NotchHUDIcon::unlitWaveOpacity)));
        pen.setColor(colour);
        painter.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree from three o'clock, so this spans 50
        // degrees either side of the horizontal, opening to the right.
        painter.drawArc(box, -50 * 16, 100 * 16);
    }
}

} // namespace

NotchHUDIcon::NotchHUDIcon(const QString& symbol, std::optional<double> level, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_level(level)
{
    setObjectName(QStringLiteral("PierLane.Notch.HUDIcon"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(int(frameSide), int(frameSide));
    hideFromAccessibility(this);

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(int(std::lround(replaceDuration * 1000)));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    // Runs when the animation reaches its end but not after stop(), so code that stops it early
    // has to reset these fields itself.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_leaving.clear();
        m_progress = 1;
        update();
    });
}

bool NotchHUDIcon::showsLevel(const QString& symbol)
{
    return symbol == levelSymbol;
}

int NotchHUDIcon::litWaves(std::optional<double> value)
{
    if (!value)
        return waveCount;
    const double v = std::isfinite(*value) ? std::clamp(*value, 0.0, 1.0) : 0.0;
    int lit = 0;
    for (int wave = 0; wave < waveCount; ++wave) {
        // Strictly above, so 0 lights nothing. A level of 0.5 passes 0 and 0.333 but not 0.667 and
        // lights two waves.
        if (v > double(wave) / waveCount)
            ++lit;
    }
    return lit;
}

void NotchHUDIcon::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    const QString previous = m_symbol;
    m_symbol = symbol;
    // start() does nothing on a running animation, so a change in mid-crossfade must stop it
    // first. The symbol that was growing in then becomes the leaving one, and the older one is
    // dropped.
    m_animation->stop();
    if (m_reduceMotion) {
        m_leaving.clear();
        m_progress = 1;
    } else {
        m_leaving = previous;
        // Set before starting, so that a repaint cannot show the new symbol at full size first.
        m_progress = 0;
        m_animation->start();
    }
    update();
}

void NotchHUDIcon::setLevel(std::optional<double> level)
{
    if (level == m_level)
        return;
    // Takes effect at the next paint without animation; during a crossfade both symbols use the
    // new level.
    m_level = level;
    update();
}

void NotchHUDIcon::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    m_reduceMotion = reduce;
    // Jumps a running crossfade to its end state. Turning the setting off starts nothing.
    if (reduce && m_animation->state() == QAbstractAnimation::Running) {
        m_animation->stop();
        m_leaving.clear();
        m_progress = 1;
        update();
    }
}

void NotchHUDIcon::paintSymbol(QPainter& painter, const QRectF& rect, const QString& symbol,
                               std::optional<double> level, double opacity)
{
    if (opacity <= 0 || symbol.isEmpty())
        return;
    // In the 24-point widget this leaves a margin of 4 on each side.
    const QRectF frame(rect.center().x() - symbolSize / 2, rect.center().y() - symbolSize / 2, symbolSize,
                       symbolSize);
    // Both branches change the painter, which the caller goes on using, so its state is put back
    // afterwards.
    painter.save();
    if (showsLevel(symbol)) {
        paintSpeakerLevel(painter, frame, level, opacity);
    } else {
        painter.setOpacity(painter.opacity() * opacity);
        SymbolCatalog::paint(painter, frame, symbol, symbolSize, Qt::white);
    }
    painter.restore();
}

QSize NotchHUDIcon::sizeHint() const
{
    return QSize(int(frameSide), int(frameSide));
}

void NotchHUDIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, frameSide, frameSide);
    const QPointF centre = frame.center();
    // The old symbol shrinks away as the new one grows in.
    auto scaled = [&](double scale, auto draw) {
        painter.save();
        // Moving the centre to the origin and back makes the symbol scale about its middle instead
        // of the top-left corner.
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        draw();
        painter.restore();
    };
    // At a progress of 0.25 the old symbol has scale 0.875 and opacity 0.75, the new one scale
    // 0.625 and opacity 0.25.
    if (!m_leaving.isEmpty() && m_progress < 1) {
        const double out = 1 - m_progress;
        scaled(0.5 + 0.5 * out, [&] { paintSymbol(painter, frame, m_leaving, m_level, out); });
        scaled(0.5 + 0.5 * m_progress, [&] { paintSymbol(painter, frame, m_symbol, m_level, m_progress); });
        return;
    }
    paintSymbol(painter, frame, m_symbol, m_level, 1);
}

} // namespace pierlane
