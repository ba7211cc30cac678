/*
 * Computes the look of a capsule button from its pressed, hovered and enabled state and draws it
 * with eased transitions. Each change of state runs through follow(), which asks the style for
 * target values and sends four animators towards them. Their steps ask for a repaint, and
 * paintEvent() reads the animators' current values, not the state itself. One capsule path serves
 * the fill, the edge and the hit test, so clicks follow the drawn shape at full size.
 */
#include "permissions/DockGuideButtonStyle.h"

#include "foundation/Animation.h"
#include "widgets/kit/DockGuideStyle.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/WidgetStyle.h"

#include <QEnterEvent>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

QPainterPath capsule(const QRectF& bounds)
{
    QPainterPath path;
    // Half the height as the radius makes the ends half circles: a button 30 points high gets a
    // radius of 15.
    const double radius = bounds.height() / 2;
    path.addRoundedRect(bounds, radius, radius);
    return path;
}

} // namespace

QColor DockGuideButtonStyle::foreground() const
{
    return prominent ? QColor(Qt::white) : WidgetStyle::secondary(true);
}

QColor DockGuideButtonStyle::fill(bool hovered) const
{
    if (prominent)
        return DockGuideStyle::velvet();
    return WidgetStyle::withOpacity(Qt::white, hovered ? 0.09 : 0.04);
}

QColor DockGuideButtonStyle::border(bool hovered) const
{
    // Quiet still returns rose, only at zero opacity: paintEvent() finds alpha 0 after mixing and
    // skips the stroke.
    if (!prominent)
        return WidgetStyle::withOpacity(DockGuideStyle::rose(), 0);
    return WidgetStyle::withOpacity(DockGuideStyle::rose(), hovered ? 0.65 : 0.35);
}

double DockGuideButtonStyle::brightness(bool pressed, bool hovered, bool enabled) const
{
    // Pressed is tested first, so a button held down under the pointer darkens and does not add
    // the hover lift. Hover alone counts only while enabled.
    if (pressed)
        return -0.04;
    return hovered && enabled ? 0.035 : 0;
}

double DockGuideButtonStyle::opacity(bool pressed, bool enabled) const
{
    if (!enabled)
        return 0.45;
    return pressed ? 0.88 : 1.0;
}

double DockGuideButtonStyle::scale(bool pressed, bool reduceMotion) const
{
    return pressed && !reduceMotion ? pressedScale : 1.0;
}

void DockGuideButtonStyle::applyBrightness(QImage& image, double shift)
{
    if (shift == 0 || image.isNull())
        return;
    // The loop reads each scan line as QRgb with premultiplied channels, so any other layout is
    // converted before it.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            // Premultiplied: the shift of a channel scales with the pixel's
            // coverage, and no channel may exceed it.
            const int delta = int(std::lround(shift * alpha));
            // Shift 0.035 on an opaque pixel adds 9 (8.925 rounded); at alpha 128 it adds 4. A
            // white opaque channel stays at 255 under that shift, and the pressed shift of −0.04
            // takes it to 245.
            const auto channel = [alpha, delta](int value) { return std::clamp(value + delta, 0, alpha); };
            line[x] = qRgba(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)), alpha);
        }
    }
}

DockGuideButton::DockGuideButton(SystemAppearance& appearance, const QString& text, DockGuideButtonStyle style,
                                 QWidget* parent)
    : QAbstractButton(parent)
    , m_appearance(appearance)
    , m_style(style)
    , m_opacity(new Animator(1, this))
    , m_scale(new Animator(1, this))
    , m_brightness(new Animator(0, this))
    , m_hover(new Animator(0, this))
{
    setText(text);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    QFont label = font();
    label.setPixelSize(DockGuideButtonStyle::fontSize);
    label.setWeight(QFont::Medium);
    setFont(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (Animator* animator : {m_opacity, m_scale, m_brightness, m_hover})
        connect(animator, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, &DockGuideButton::follow);
    connect(this, &QAbstractButton::released, this, &DockGuideButton::follow);
    follow();
}

DockGuideButton::~DockGuideButton() = default;

double DockGuideButton::currentOpacity() const { return m_opacity->value(); }
double DockGuideButton::currentScale() const { return m_scale->value(); }
double DockGuideButton::currentBrightness() const { return m_brightness->value(); }
double DockGuideButton::currentHover() const { return m_hover->value(); }

// Retargets all four animators from the present state, so it must run after each change of
// m_hovered, isDown() or isEnabled(). The Reduce Motion setting is read here too, ahead of
// animateTo(), so a changed setting takes hold at the next state change.
void DockGuideButton::follow()
{
    const bool reduceMotion = m_appearance.reduceMotion();
    const bool pressed = isDown();
    const bool enabled = isEnabled();
    const EaseOut curve{DockGuideButtonStyle::animationDuration};
    for (Animator* animator : {m_opacity, m_scale, m_brightness, m_hover})
        animator->setReduceMotion(reduceMotion);
    m_opacity->animateTo(m_style.opacity(pressed, enabled), curve);
    m_scale->animateTo(m_style.scale(pressed, reduceMotion), curve);
    m_brightness->animateTo(m_style.brightness(pressed, m_hovered, enabled), curve);
    m_hover->animateTo(m_hovered ? 1 : 0, curve);
}

void DockGuideButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        follow();
    QAbstractButton::changeEvent(event);
}

void DockGuideButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    follow();
    QAbstractButton::enterEvent(event);
}

void DockGuideButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    follow();
    QAbstractButton::leaveEvent(event);
}

bool DockGuideButton::hitButton(const QPoint& position) const
{
    // The corners of the rectangle outside the round ends refuse the press. The test uses the
    // full-size shape, whatever m_scale is at the moment.
    return capsule(QRectF(rect())).contains(QPointF(position));
}

QSize DockGuideButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + int(std::ceil(2 * m_style.horizontalPadding()));
    const int height = std::max(int(std::ceil(DockGuideButtonStyle::minimumHeight)), metrics.height());
    return QSize(width, height);
}

void DockGuideButton::paintEvent(QPaintEvent*)
{
    // The face is drawn into an image first, so that the brightness shift
    // applies to everything in it at once, as it would to a rendered layer.
    const qreal ratio = devicePixelRatioF();
    // The image has device pixels, and the ratio set on it lets the painter below keep working in
    // widget points: 60 × 30 at ratio 2 gives 120 × 60 pixels.
    QImage face(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::transparent);
    {
        QPainter p(&face);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        const double hover = std::clamp(m_hover->value(), 0.0, 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(WidgetStyle::mix(m_style.fill(false), m_style.fill(true), hover));
        p.drawPath(capsule(bounds));
        const QColor edge = WidgetStyle::mix(m_style.border(false), m_style.border(true), hover);
        if (edge.alpha() > 0) {
            // A stroke straddles its path, so the path moves in by half the width, 0.375 points,
            // and the whole edge stays within the capsule.
            const double half = DockGuideButtonStyle::borderWidth / 2;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(edge, DockGuideButtonStyle::borderWidth));
            p.drawPath(capsule(bounds.adjusted(half, half, -half, -half)));
        }
        p.setPen(m_style.foreground());
        p.setFont(font());
        p.drawText(bounds, Qt::AlignCenter, text());
    }
    // The painter on the image has ended with its block, so the pixels can be changed directly
    // before the image is drawn.
    DockGuideButtonStyle::applyBrightness(face, m_brightness->value());

    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(std::clamp(m_opacity->value(), 0.0, 1.0));
    const QPointF centre = QRectF(rect()).center();
    const double scale = m_scale->value();
    // Scaling about the centre: move the centre to the origin, scale, move back. Without the two
    // moves the button would shrink towards its top left corner.
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);
    p.drawImage(QPointF(0, 0), face);
}

} // namespace pierlane
