/*
 * Draws the tour's stage in fixed design coordinates and fits it into whatever rectangle is
 * offered. The free functions supply the easing, colours, shadow and fading. Symbols come from a
 * store guarded by a mutex, which makes pictures on the main thread only and serves kept ones to
 * other threads. The wallpaper and menu bar can be rendered ahead with backdrop and handed to
 * paint, which otherwise draws them afresh, then the content, then the edge, as the layer flags
 * ask.
 */
#include "onboarding/OnboardingSceneCanvas.h"

#include "notch/NotchSilhouette.h"
#include "notch/tabs/NotchStyle.h"
#include "onboarding/OnboardingSceneDesktop.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pierlane {

// The step response of a critically damped spring: it rises from 0 towards 1 and never overshoots.
// At x = r / 2 it has reached about 0.82, at x = r about 0.99. The negated tests also send a NaN
// to 0.
double settle(double x, double r)
{
    if (!(x > 0) || !(r > 0))
        return 0;
    const double omega = 2 * std::numbers::pi / r;
    return 1 - (1 + omega * x) * std::exp(-omega * x);
}

double clamp01(double v)
{
    // std::clamp would return a NaN unchanged.
    if (std::isnan(v))
        return 0;
    return std::clamp(v, 0.0, 1.0);
}

// Multiplies the alpha the colour already has: a colour at 0.5 faded by 0.4 ends at 0.2.
QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

QColor whiteAt(double opacity)
{
    return faded(Qt::white, opacity);
}

QColor blackAt(double opacity)
{
    return faded(Qt::black, opacity);
}

void paintSoftShadow(QPainter& painter, const QRectF& shape, double cornerRadius, double opacity, double radius,
                     QPointF offset)
{
    if (opacity <= 0 || shape.isEmpty())
        return;
    // A few widening layers of falling strength: plain fills, cheap enough
    // for every frame of a shape that moves and grows.
    constexpr int layers = 3;
    painter.save();
    painter.setPen(Qt::NoPen);
    // Each of the three layers takes a third of the strength. They overlap under the shape, where
    // an opacity of 0.3 builds up to 1 - 0.9 cubed, about 0.27, and thin out towards the rim.
    painter.setBrush(blackAt(opacity / layers));
    const QRectF moved = shape.translated(offset);
    for (int i = 1; i <= layers; ++i) {
        // For a radius of 10 the layers reach about 1.7, 3.3 and 5 beyond the shape. The corner
        // radius grows by the same amount, which keeps the outlines parallel.
        const double spread = radius * 0.5 * i / layers;
        painter.drawRoundedRect(moved.adjusted(-spread, -spread, spread, spread), cornerRadius + spread,
                                cornerRadius + spread);
    }
    painter.restore();
}

// An empty list means that everything is wanted. Rectangles that only touch along an edge do not
// count as meeting.
bool isWanted(const OnboardingCanvasParts& parts, const QRectF& bounds)
{
    if (parts.isEmpty())
        return true;
    for (const QRectF& part : parts) {
        if (part.intersects(bounds))
            return true;
    }
    return false;
}

// Multiplies into the painter's present opacity, so nested fades combine: 0.5 inside 0.5 draws at
// 0.25. It applies to each drawing call separately, so overlapping shapes show through one
// another. At zero, below it or for a NaN, `draw` is not called at all.
void withOpacity(QPainter& painter, double opacity, const std::function<void()>& draw)
{
    if (!(opacity > 0))
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::min(opacity, 1.0));
    draw();
    painter.restore();
}

namespace {

QString symbolKey(const QString& name, int size, const QColor& ink)
{
    // The ink goes in with 16 bits per channel, alpha included, so inks that differ only in
    // opacity get pictures of their own.
    return name + QLatin1Char('/') + QString::number(size) + QLatin1Char('/') + QString::number(ink.rgba64(), 16);
}

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

// Returns the kept picture, or makes and keeps it when called on the main thread. On another
// thread a symbol not yet kept gives a null picture, so prepare has to run on the main thread
// before scenes are drawn elsewhere.
QPixmap OnboardingSymbolPictures::picture(const OnboardingSymbol& symbol)
{
    const int size = int(std::ceil(symbol.size));
    const QString key = symbolKey(symbol.name, size, symbol.ink);
    {
        // The lock ends with this block: the mutex is taken again below, and holding it until then
        // would deadlock.
        const QMutexLocker lock(&m_mutex);
        const auto found = m_kept.constFind(key);
        if (found != m_kept.constEnd())
            return *found;
    }
    if (!onMainThread())
        return QPixmap();
    // Twice the design size: sharp up to the largest a scene draws it.
    constexpr double detail = 2;
    // Made without the lock, so other threads can go on looking up pictures meanwhile.
    const QPixmap made = SymbolCatalog::pixmap(symbol.name, size, symbol.ink, detail);
    const QMutexLocker lock(&m_mutex);
    m_kept.insert(key, made);
    return made;
}

void OnboardingSymbolPictures::prepare(const QVector<OnboardingSymbol>& symbols)
{
    for (const OnboardingSymbol& symbol : symbols)
        (void)picture(symbol);
}

void paintSymbol(QPainter& painter, OnboardingSymbolPictures& symbols, const QRectF& rect,
                 const OnboardingSymbol& symbol)
{
    const QPixmap picture = symbols.picture(symbol);
    if (picture.isNull())
        return;
    // The frame uses the exact size, while the picture was made for the size rounded up: a symbol
    // of 12.3 is drawn at 12.3 from a picture made for 13.
    const double size = symbol.size;
    const QRectF frame(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle counts the picture's own pixels, so the whole picture is used whatever
    // its device pixel ratio.
    painter.drawPixmap(frame, picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
    painter.restore();
}

// The smaller ratio wins, so the whole stage fits. An empty or NaN size gives 0, which the callers
// take as nothing to draw.
double OnboardingCanvas::scale(const QSizeF& offered)
{
    if (!(offered.width() > 0) || !(offered.height() > 0))
        return 0;
    return std::min(offered.height() / designHeight, offered.width() / designWidth);
}

void OnboardingCanvas::paintWallpaper(QPainter& painter, const QRectF& rect)
{
    QLinearGradient base(rect.topLeft(), rect.bottomRight());
    base.setColorAt(0, QColor::fromRgbF(0.07f, 0.10f, 0.16f));
    base.setColorAt(1, QColor::fromRgbF(0.12f, 0.08f, 0.20f));
    painter.fillRect(rect, base);

    // The centre is given as fractions of the rectangle, the radius in the painter's units. The
    // light fades to the same colour at zero alpha.
    const auto glow = [&](QPointF unit, double radius, const QColor& colour) {
        const QPointF centre(rect.left() + unit.x() * rect.width(), rect.top() + unit.y() * rect.height());
        QRadialGradient light(centre, radius);
        light.setColorAt(0, colour);
        light.setColorAt(1, faded(colour, 0));
        painter.fillRect(rect, light);
    };
    glow(QPointF(0.2, 0.9), 420, faded(DeskToolStyle::accent(), 0.22));
    glow(QPointF(0.85, 0.15), 320, faded(WidgetStyle::purple(), 0.2));
}

QPixmap OnboardingCanvas::backdrop(OnboardingSymbolPictures& symbols, const QSizeF& size, double pixelRatio)
{
    const double s = scale(size);
    if (s <= 0 || !(pixelRatio > 0))
        return QPixmap();
    // Rounded up, so the picture is never smaller than the stage it has to cover.
    const QSize pixels(int(std::ceil(designWidth * s * pixelRatio)), int(std::ceil(designHeight * s * pixelRatio)));
    // Opaque, like the wallpaper: drawn without blending, as a copy.
    QImage picture(pixels, QImage::Format_RGB32);
    // A new QImage has undefined contents, and the rounding can leave a last row or column only
    // partly covered by the wallpaper.
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(s * pixelRatio, s * pixelRatio);
    const QRectF stage(0, 0, designWidth, designHeight);
    paintWallpaper(painter, stage);
    OnboardingMenuBar::paint(painter, symbols, designWidth);
    // The painter has to let go of the image before it is moved into the pixmap.
    painter.end();
    QPixmap result = QPixmap::fromImage(std::move(picture));
    result.setDevicePixelRatio(pixelRatio);
    return result;
}

void OnboardingCanvas::paint(QPainter& painter, OnboardingSymbolPictures& symbols, const QRectF& target,
                             const std::function<void(QPainter&)>& content, const QPixmap* backdrop, int layers)
{
    const double s = scale(target.size());
    if (s <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Read together, these three steps put the middle of the stage on the middle of the target, so
    // any spare room is split evenly between opposite sides.
    painter.translate(target.center());
    painter.scale(s, s);
    painter.translate(-designWidth / 2, -designHeight / 2);
    const QRectF stage(0, 0, designWidth, designHeight);
    if (layers & (backdropLayer | contentLayer)) {
        painter.save();
        QPainterPath rounded;
        rounded.addRoundedRect(stage, cornerRadius, cornerRadius);
        // The rounded clip covers backdrop and content and is lifted before the edge is drawn, so
        // it does not trim the stroke.
        painter.setClipPath(rounded, Qt::IntersectClip);
        if ((layers & backdropLayer) && backdrop && !backdrop->isNull()) {
            // Drawn pixel for pixel where the stage lands: a scaled picture
            // would be resampled on every frame.
            const QRectF onDevice = painter.transform().mapRect(stage);
            painter.save();
            painter.resetTransform();
            // The clip survives the cleared transform, so the corners stay round. Nothing scales
            // the picture here: it has to be made for this target's size.
            painter.drawPixmap(QPointF(std::round(onDevice.left()), std::round(onDevice.top())), *backdrop);
            painter.restore();
        } else if (layers & backdropLayer) {
            // Without a picture the same backdrop is painted directly, at the cost of drawing it
            // on each call.
            paintWallpaper(painter, stage);
            OnboardingMenuBar::paint(painter, symbols, designWidth);
        }
        if ((layers & contentLayer) && content)
            content(painter);
        painter.restore();
    }
    if (layers & edgeLayer) {
        painter.setPen(QPen(whiteAt(0.14), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(stage.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    }
    painter.restore();
}

// `top` is the middle of the upper edge: at x = 100 a width of 40 spans 80 to 120. The shadow
// takes its corner radius from the same width, height and unfold as the outline, and is painted
// first so that the body covers its middle.
void OnboardingNotchBody::paint(QPainter& painter, QPointF top, double width, double height, double unfold,
                                const std::function<void(QPainter&)>& content)
{
    if (!(width > 0) || !(height > 0))
        return;
    const QRectF frame(top.x() - width / 2, top.y(), width, height);
    const QPainterPath outline = NotchSilhouette::path(frame, unfold);
    paintSoftShadow(painter, frame, NotchSilhouette::radii(width, height, unfold).corner, shadowOpacity(unfold), 10,
                    QPointF(0, 5));
    painter.fillPath(outline, NotchStyle::ink());
    if (!content)
        return;
    painter.save();
    painter.setClipPath(outline, Qt::IntersectClip);
    // The content draws with its origin at the body's top left corner and is clipped to the
    // outline.
    painter.translate(frame.topLeft());
    content(painter);
    painter.restore();
}

} // namespace pierlane
