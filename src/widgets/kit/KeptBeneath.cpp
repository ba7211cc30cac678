#include "widgets/kit/KeptBeneath.h"

#include "widgets/kit/WidgetFaceFrames.h"

#include <QBackingStore>
#include <QGraphicsEffect>
#include <QGraphicsOpacityEffect>
#include <QPaintEngine>
#include <QWidget>
#include <QWindow>

#include <cstring>

namespace pierlane {

namespace {

void copyRows(QImage& into, QPoint to, const QImage& from, QPoint at, QSize size)
{
    for (int row = 0; row < size.height(); ++row)
        std::memcpy(into.scanLine(to.y() + row) + to.x() * 4, from.constScanLine(at.y() + row) + at.x() * 4,
                    size_t(size.width()) * 4);
}

// Whether `area` of a widget lies whole within its `mask` (none: it does).
// The mask's rectangles do not overlap, so they cover the area whole exactly
// when the parts of it they cover add up to all of it: worked out at every
// frame without building a region (a rounded mask is many rectangles).
bool maskKeepsWhole(const QRegion& mask, const QRect& area)
{
    if (mask.isEmpty())
        return true;
    if (!mask.boundingRect().contains(area))
        return false;
    qint64 covered = 0;
    for (const QRect& part : mask) {
        const QRect both = part & area;
        if (!both.isEmpty())
            covered += qint64(both.width()) * both.height();
    }
    return covered == qint64(area.width()) * area.height();
}

bool effectApplies(const QWidget& widget)
{
    const QGraphicsEffect* effect = widget.graphicsEffect();
    return effect && effect->isEnabled();
}

// Whether `widget`, drawn above, draws within `area` of its parent.
bool drawsWithin(const QWidget& widget, const QRect& area)
{
    if (widget.isWindow() || widget.isHidden() || !widget.geometry().intersects(area))
        return false;
    const QRect inside = area.translated(-widget.pos());
    const QRegion mask = widget.mask();
    if (!mask.isEmpty() && !mask.intersects(inside))
        return false; // the mask clips it and its children away there
    // Faded out all the way, a layer draws nothing, nor its children.
    const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(widget.graphicsEffect());
    if (fade && fade->isEnabled() && fade->opacity() <= 0)
        return false;
    if (!dynamic_cast<const DrawsOnlyItsChildren*>(&widget) || effectApplies(widget))
        return true;
    for (const QObject* object : widget.children()) {
        if (object->isWidgetType() && drawsWithin(*static_cast<const QWidget*>(object), inside))
            return true;
    }
    return false;
}

} // namespace

bool drawnOverOrClipped(const QWidget& widget, const QRect& area)
{
    if (!widget.rect().contains(area))
        return true;
    for (const QObject* object : widget.children()) {
        if (object->isWidgetType() && drawsWithin(*static_cast<const QWidget*>(object), area))
            return true;
    }
    QRect inParent = area;
    const QWidget* at = &widget;
    for (;;) {
        if (effectApplies(*at) || !maskKeepsWhole(at->mask(), inParent))
            return true;
        if (at->isWindow())
            return false;
        // One with a native window of its own is shown through that window.
        if (at->internalWinId())
            return true;
        const QWidget* parent = at->parentWidget();
        if (!parent)
            return true;
        inParent.translate(at->pos());
        if (!parent->rect().contains(inParent))
            return true;
        // Siblings later in the list are drawn above.
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(at)) + 1; i < siblings.size(); ++i) {
            const QObject* sibling = siblings.at(i);
            if (sibling->isWidgetType() && drawsWithin(*static_cast<const QWidget*>(sibling), inParent))
                return true;
        }
        at = parent;
    }
}

void KeptBeneath::keep(const QWidget& face, const QPaintDevice* device, QPoint redirection, const QRegion& region,
                       const QRect& area)
{
    // A face that is a window of its own has nothing beneath it.
    QBackingStore* store = face.backingStore();
    if (face.isWindow() || !device || !store || device != store->paintDevice() || device->devType() != QInternal::Image)
        return; // the window's store is not drawn by this paint
    const QImage& composed = *static_cast<const QImage*>(device);
    const QPoint at = face.mapTo(face.window(), QPoint());
    // Device pixels are points here; a scaled window is composed as before.
    if (area.isEmpty() || composed.depth() != 32 || composed.devicePixelRatio() != 1 || -redirection != at) {
        forget();
        return;
    }
    if (m_area != area || m_pixels.size() != area.size() || m_pixels.format() != composed.format() || m_at != at
        || m_window != composed.size()) {
        m_pixels = QImage(area.size(), composed.format());
        m_area = area;
        m_kept = QRegion();
        m_at = at;
        m_window = composed.size();
    }
    for (const QRect& part : region & area) {
        const QRect from = part.translated(at);
        if (!composed.rect().contains(from))
            continue;
        copyRows(m_pixels, part.topLeft() - area.topLeft(), composed, from.topLeft(), part.size());
        m_kept += part;
    }
}

bool KeptBeneath::pictureMatches(const QWidget& face, const QRect& target) const
{
    const QPaintDevice* device = face.backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage& image = *static_cast<const QImage*>(device);
    return image.depth() == 32 && image.devicePixelRatio() == 1 && image.format() == m_pixels.format()
        && image.size() == m_window && image.rect().contains(target);
}

bool KeptBeneath::holds(const QWidget& face, const QRect& part) const
{
    if (part.isEmpty() || m_kept.isEmpty() || face.isWindow() || !face.isVisible() || !face.updatesEnabled())
        return false;
    const QWidget* top = face.window();
    const QWindow* handle = top->windowHandle();
    const QBackingStore* store = face.backingStore();
    if (!handle || !handle->isExposed() || !store || store->window() != handle
        || top->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const QPoint at = face.mapTo(top, QPoint());
    return at == m_at && m_area.contains(part) && (QRegion(part) - m_kept).isEmpty()
        && pictureMatches(face, part.translated(at)) && !drawnOverOrClipped(face, part);
}

QImage* KeptBeneath::begin(QWidget& face, const QRect& part)
{
    const QRect target = part.translated(m_at);
    QBackingStore* store = face.backingStore();
    store->beginPaint(QRegion(target));
    if (!pictureMatches(face, target)) {
        store->endPaint();
        forget();
        return nullptr;
    }
    auto& image = *static_cast<QImage*>(store->paintDevice());
    copyRows(image, target.topLeft(), m_pixels, part.topLeft() - m_area.topLeft(), part.size());
    // Clipped as a paint event of the face is, by the device's own clip: a
    // painter's clip of the same rectangle rounds an antialiased edge that
    // crosses it otherwise.
    if (QPaintEngine* engine = image.paintEngine())
        engine->setSystemClip(QRegion(target));
    return &image;
}

void KeptBeneath::send(QWidget& face, const QRect& part)
{
    QBackingStore* store = face.backingStore();
    if (QPaintEngine* engine = store->paintDevice()->paintEngine())
        engine->setSystemClip(QRegion());
    store->endPaint();
    store->flush(QRegion(part.translated(m_at)), face.window()->windowHandle());
}

} // namespace pierlane
