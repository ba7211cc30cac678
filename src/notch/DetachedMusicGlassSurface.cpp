/*
 * Paints the player's rounded glass and keeps the shape and blur of the window around it in step.
 * A new palette sets target colours, an animation moves the shown colours towards them, and
 * painting reads only the shown ones. Resizing, showing, a change of system settings and a
 * compositor starting or stopping all end in applyShape(), which works out shape and blur and
 * sends what differs from the values last applied. It can do nothing until the window has a native
 * id and the surface fills it, so it is called again on each of those occasions.
 */
#include "notch/DetachedMusicGlassSurface.h"

#include "music/views/NotchAlbumTint.h"
#include "platform/SystemAppearance.h"
#include "platform/WindowCompositing.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/kit/UncompositedWindows.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <cmath>

namespace pierlane {

namespace {

QColor albumColor(const AlbumColor& color, double alpha)
{
    // The three channels are clamped to the range of 0 to 1; the alpha is passed on as it is, so
    // callers must give one within that range.
    return QColor::fromRgbF(float(clampedToUnit(color.red)), float(clampedToUnit(color.green)),
                            float(clampedToUnit(color.blue)), float(alpha));
}

QPainterPath outline(const QRectF& bounds, double inset)
{
    QPainterPath path;
    // The inset shrinks the rectangle on all four sides while the corner radius stays the same:
    // 400 x 100 with an inset of 0.5 becomes 399 x 99, starting at (0.5, 0.5).
    const QRectF rect = bounds.adjusted(inset, inset, -inset, -inset);
    path.addRoundedRect(rect, DetachedMusicGlassSurface::radius, DetachedMusicGlassSurface::radius);
    return path;
}

// The hairline border, drawn above the hosted view and letting every click
// through.
class GlassEdge final : public QWidget {
public:
    explicit GlassEdge(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("DetachedMusic.GlassEdge"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(WidgetStyle::withOpacity(Qt::white, DetachedMusicGlassSurface::borderOpacity));
        pen.setWidthF(DetachedMusicGlassSurface::borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path. With the path 0.5 points in and the pen 0.5 wide, the line
        // covers 0.25 to 0.75 points from the edge, so the widget's bounds cut none of it off.
        painter.drawPath(outline(QRectF(rect()), DetachedMusicGlassSurface::borderWidth));
    }
};

} // namespace

DetachedMusicGlassSurface::DetachedMusicGlassSurface(SystemAppearance& appearance, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_content(content)
{
    setObjectName(QStringLiteral("DetachedMusic.GlassSurface"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // Becoming a child hands ownership to the surface, which deletes the content with itself.
    if (m_content)
        m_content->setParent(this);
    m_edge = new GlassEdge(this);
    m_edge->raise();

    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(washFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        m_shownStart = NotchAlbumTintStyle::blend(m_fromStart, m_targetStart, t);
        m_shownEnd = NotchAlbumTintStyle::blend(m_fromEnd, m_targetEnd, t);
        QWidget::update();
    });

    connect(&m_appearance, &SystemAppearance::settingsChanged, this,
            &DetachedMusicGlassSurface::refreshAccessibility);
    // The signal reports only later changes, so the setting is read once here.
    refreshAccessibility();
}

DetachedMusicGlassSurface::~DetachedMusicGlassSurface() = default;

void DetachedMusicGlassSurface::update(const std::optional<AlbumPalette>& palette)
{
    // The flag tells "never set" from "set to no palette", so a first call without a palette still
    // goes through.
    if (m_hasPalette && palette == m_palette)
        return;
    m_hasPalette = true;
    m_palette = palette;
    // The fade begins at the colours on screen, not at the last target, so a palette that arrives
    // in the middle of a fade causes no jump.
    m_fromStart = m_shownStart;
    m_fromEnd = m_shownEnd;
    m_targetStart = palette ? albumColor(palette->primary, primaryOpacity) : QColor(Qt::transparent);
    m_targetEnd = palette ? albumColor(palette->secondary, secondaryOpacity) : QColor(Qt::transparent);
    // Starting an animation that already runs does nothing, so it is stopped first to begin again
    // from 0. With reduced motion the stop also keeps an older fade from overwriting the colours
    // set below.
    m_fade->stop();
    if (m_appearance.reduceMotion()) {
        m_shownStart = m_targetStart;
        m_shownEnd = m_targetEnd;
        QWidget::update();
        return;
    }
    m_fade->start();
}

void DetachedMusicGlassSurface::setCompositing(WindowCompositing* compositing)
{
    // Without this the former compositor's signal would go on calling applyShape().
    if (m_compositing)
        disconnect(m_compositing, nullptr, this, nullptr);
    m_compositing = compositing;
    // No native window has the id 0, so the next applyShape() reads shape and blur afresh from the
    // new compositor instead of trusting what the former one was given.
    m_shapedWindow = 0;
    // A compositor starting or stopping changes whether the window is cut.
    if (m_compositing)
        connect(m_compositing, &WindowCompositing::compositorRunningChanged, this,
                &DetachedMusicGlassSurface::applyShape);
    applyShape();
}

bool DetachedMusicGlassSurface::washFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}

void DetachedMusicGlassSurface::refreshAccessibility()
{
    m_reduceTransparency = m_appearance.reduceTransparency();
    // Reduced transparency also turns the blur behind the window off, which is decided there.
    applyShape();
    QWidget::update();
}

QColor DetachedMusicGlassSurface::backgroundColor() const
{
    if (m_reduceTransparency)
        return palette().color(QPalette::Window);
    return WidgetStyle::withOpacity(Qt::black, backgroundOpacity);
}

void DetachedMusicGlassSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = outline(QRectF(rect()), 0);
    painter.setClipPath(shape);
    painter.fillPath(shape, backgroundColor());
    if (m_reduceTransparency)
        return;
    // The lens: a dark translucent pane standing in for the system's glass.
    painter.fillPath(shape, WidgetStyle::withOpacity(QColor(22, 22, 26), lensOpacity));
    // The wash runs diagonally from the top-left (primary) to the
    // bottom-right (secondary).
    QLinearGradient wash(rect().topLeft(), rect().bottomRight());
    // Both colours carry their own alpha. Without a palette they end up transparent and the lens
    // shows unchanged.
    wash.setColorAt(0, m_shownStart);
    wash.setColorAt(1, m_shownEnd);
    painter.fillPath(shape, wash);
}

void DetachedMusicGlassSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
    m_edge->setGeometry(rect());
    m_edge->raise();
    applyShape();
}

void DetachedMusicGlassSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Earlier calls may have returned for want of a native window; by now the window has one.
    applyShape();
}

QRegion DetachedMusicGlassSurface::windowShape(QSize size, double ratio)
{
    return WindowCompositing::roundedShape(size, radius, ratio);
}

void DetachedMusicGlassSurface::applyShape()
{
    // Only the surface that fills its window shapes the window.
    QWidget* top = window();
    // When the window has been resized and the surface has not yet followed, the sizes differ and
    // nothing is sent; the surface's own resize event then leads back here.
    if (top == this || top->size() != size())
        return;
    // Unlike winId(), this does not create a native window; it gives 0 while there is none.
    const WId id = top->internalWinId();
    if (id == 0)
        return;
    if (!m_compositing && !m_ownCompositing)
        m_ownCompositing = std::make_unique<MemoryWindowCompositing>();
    WindowCompositing& compositing = m_compositing ? *m_compositing : *m_ownCompositing;
    top->setProperty(UncompositedWindows::shapesItselfProperty, true);
    const bool composited = compositing.compositorRunning();
    // Cut to its outline with a compositor too, with the edge's blended
    // pixels: the compositor casts its shadow from the shape, not the square
    // window.
    const QRegion outline = windowShape(size(), top->devicePixelRatioF());
    const std::optional<QRegion> shape = composited ? WindowCompositing::withEdgePixels(outline) : outline;
    // The lens blurs what lies behind where the compositor offers it.
    const bool blur = !m_reduceTransparency && composited && compositing.blurOffered();
    // A new window or compositor starts from what it reports.
    if (m_shapedWindow != id) {
        m_shapedWindow = id;
        m_appliedShape = compositing.shape(id);
        m_appliedBlur = compositing.blurBehind(id);
    }
    // Shape and blur are compared separately, so switching reduced transparency sends only the
    // blur, and a repeated show at the same size sends nothing.
    if (shape != m_appliedShape) {
        compositing.setShape(id, shape);
        m_appliedShape = shape;
    }
    if (blur != m_appliedBlur) {
        compositing.setBlurBehind(id, blur);
        m_appliedBlur = blur;
    }
}

} // namespace pierlane
