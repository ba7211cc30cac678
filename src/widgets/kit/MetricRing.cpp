/*
 * Draws a ring gauge whose arc follows an animated fraction. setValue() stores the new pair and
 * gives the Animator its target; the Animator's valueChanged signal repaints the widget, and
 * paintEvent() reads the fraction reached so far. Text and environment changes ask for a repaint
 * themselves. The diameter is set once, in the constructor, and decides the fixed size, the font
 * and whether a symbol can show.
 */
#include "widgets/kit/MetricRing.h"

#include "foundation/Animation.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double symbolSize = 9;
constexpr double stackSpacing = 2;
constexpr double largeTextSize = 17;
constexpr double smallTextSize = 13;

int sideFor(double diameter)
{
    // Rounded up so that a fractional size cuts off none of the stroke: 44 + 2.5 = 46.5 gives 47.
    return std::max(0, int(std::ceil(diameter + MetricRing::lineWidth)));
}

} // namespace

MetricRing::MetricRing(double value, double maximum, const QString& text, const QColor& accent, double diameter,
                       const std::optional<QString>& symbol, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_maximum(maximum)
    , m_text(text)
    , m_accent(accent)
    , m_diameter(diameter)
    , m_symbol(symbol)
    , m_fraction(new Animator(fraction(value, maximum), this))
{
    setFixedSize(sideFor(diameter), sideFor(diameter));
    setAccessibleName(text);
    connect(m_fraction, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
}

MetricRing::~MetricRing() = default;

double MetricRing::fraction(double value, double maximum)
{
    // 30 of 60 gives 0.5, while 0.3 with a maximum of 0.5 stays 0.3. The limit also keeps a
    // maximum of 0 out of the division.
    const double f = maximum >= 1 ? value / maximum : value;
    // Tested before the clamp, which would hand a NaN straight back.
    if (std::isnan(f))
        return 0;
    return std::clamp(f, 0.0, 1.0);
}

void MetricRing::setValue(double value, double maximum)
{
    m_value = value;
    m_maximum = maximum;
    // value() and maximum() report the new pair at once, while displayedFraction() may still be on
    // its way.
    m_fraction->animateTo(fraction(value, maximum), EaseOut{changeDuration});
}

void MetricRing::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    setAccessibleName(text);
    update();
}

void MetricRing::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    m_fraction->setReduceMotion(environment.reduceMotion);
    update();
}

double MetricRing::displayedFraction() const
{
    return m_fraction->value();
}

bool MetricRing::showsSymbol() const
{
    return m_symbol && m_diameter >= largeDiameter;
}

QFont MetricRing::textFont() const
{
    QFont font = this->font();
    font.setPixelSize(int(m_diameter >= largeDiameter ? largeTextSize : smallTextSize));
    font.setWeight(QFont::Medium);
    return font;
}

QRectF MetricRing::gaugeFrame() const
{
    // Centred in the rounded-up widget: 47 wide with a diameter of 44 starts the square at 1.5,
    // which leaves room for the 1.25 of stroke outside the circle.
    return QRectF(width() / 2.0 - m_diameter / 2, height() / 2.0 - m_diameter / 2, m_diameter, m_diameter);
}

QSize MetricRing::sizeHint() const
{
    return QSize(sideFor(m_diameter), sideFor(m_diameter));
}

void MetricRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = gaugeFrame();

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(WidgetStyle::hover(), lineWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(frame);

    const double f = displayedFraction();
    if (f > 0) {
        // From the top, clockwise on screen (Qt's angles run counter-clockwise).
        QPainterPath arc;
        arc.arcMoveTo(frame, 90);
        // A fraction of 0.25 sweeps -90 degrees, from the top to three o'clock.
        arc.arcTo(frame, 90, -360 * f);
        p.setPen(QPen(m_accent, lineWidth, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(arc);
    }

    const QFont font = textFont();
    const QFontMetricsF metrics(font);
    const bool symbol = showsSymbol();
    // Symbol and text are centred as one stack: a symbol adds 9 + 2 = 11 above the text, which
    // moves the text 5.5 below the ring's centre.
    const double stackHeight = metrics.height() + (symbol ? symbolSize + stackSpacing : 0);
    double y = frame.center().y() - stackHeight / 2;
    if (symbol) {
        SymbolCatalog::paint(p, QRectF(frame.center().x() - symbolSize / 2, y, symbolSize, symbolSize), *m_symbol,
                             symbolSize, m_accent);
        y += symbolSize + stackSpacing;
    }
    p.setFont(font);
    p.setPen(WidgetStyle::primary(m_environment.darkAppearance));
    p.drawText(QRectF(0, y, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, m_text);
}

} // namespace pierlane
