/*
 * Draws a face through a stored image and runs the face's render function again only when
 * something the image depends on differs. Each paint looks up the owner window's record, a child
 * object of that window, to learn whether images are kept. If they are not, the render goes
 * straight onto the caller's painter; otherwise a stale image is refreshed first and then drawn.
 */
#include "widgets/kit/WidgetFaceCache.h"

#include "widgets/kit/PainterPixelRatio.h"

#include <QIcon>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pierlane {

WindowFacePictures* WindowFacePictures::of(QWidget* widget)
{
    QWidget* top = widget ? widget->window() : nullptr;
    if (!top)
        return nullptr;
    if (WindowFacePictures* pictures = find(top))
        return pictures;
    // The window is the parent and deletes the record. Going through the window first means every
    // widget inside it reaches the same record.
    return new WindowFacePictures(top);
}

WindowFacePictures* WindowFacePictures::find(const QWidget* widget)
{
    const QWidget* top = widget ? widget->window() : nullptr;
    return top ? top->findChild<WindowFacePictures*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool WidgetFaceCache::caching() const
{
    const WindowFacePictures* pictures = WindowFacePictures::find(m_owner);
    return !pictures || pictures->caching();
}

void WidgetFaceCache::invalidate() { m_valid = false; }

void WidgetFaceCache::paint(QPainter& painter, const QRectF& area, const Render& render, Start start)
{
    if (area.isEmpty())
        return;
    WindowFacePictures* pictures = WindowFacePictures::find(m_owner);
    if (pictures && !pictures->caching()) {
        ++m_renders;
        pictures->countRender();
        // Frees the image and marks it stale, so the first paint after caching is switched on
        // again renders anew.
        m_valid = false;
        m_picture = QImage();
        painter.save();
        render(painter, area);
        painter.restore();
        return;
    }
    // The picture starts on a device pixel of the area's own coordinates and
    // keeps the area's offset within it, so a face drawn through it lands on
    // the same pixels as one drawn straight.
    const qreal ratio = painterPixelRatio(painter);
    // At ratio 2 an area starting at 10.3 gives floor(20.6) / 2 = 10, leaving a phase of 0.3. A
    // move by whole device pixels keeps that phase, so the picture can be reused.
    const double left = std::floor(area.left() * ratio) / ratio;
    const double top = std::floor(area.top() * ratio) / ratio;
    const QPointF phase(area.left() - left, area.top() - top);
    const QString theme = QIcon::themeName();
    if (!m_valid || m_size != area.size() || m_phase != phase || m_ratio != ratio || m_theme != theme) {
        // Both edges round outward: 10.3 to 20.3 at ratio 2 covers device pixels 20 to 41, so 21
        // of them. The 1e-6 stops floating-point error from adding a column when the edge lies on
        // a pixel boundary.
        const int width = int(std::ceil(area.right() * ratio - 1e-6)) - int(std::floor(area.left() * ratio));
        const int height = int(std::ceil(area.bottom() * ratio - 1e-6)) - int(std::floor(area.top() * ratio));
        // A picture of the same size is drawn over again (a frame whose
        // tint fades is drawn afresh at every frame).
        const QSize pixels(std::max(width, 1), std::max(height, 1));
        if (m_picture.size() != pixels || m_picture.devicePixelRatio() != ratio) {
            m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_picture.setDevicePixelRatio(ratio);
        }
        // A newly made QImage has uninitialised pixels, so with asLeft the render must cover all
        // of them on the first drawing too.
        if (start == Start::clear)
            m_picture.fill(Qt::transparent);
        {
            QPainter face(&m_picture);
            face.setRenderHints(painter.renderHints());
            face.setFont(painter.font());
            face.setPen(painter.pen());
            face.setBrush(painter.brush());
            render(face, QRectF(phase, area.size()));
        }
        m_size = area.size();
        m_phase = phase;
        m_ratio = ratio;
        m_theme = theme;
        m_valid = true;
        ++m_renders;
        if (pictures)
            pictures->countRender();
    }
    painter.drawImage(QPointF(left, top), m_picture);
}

} // namespace pierlane
