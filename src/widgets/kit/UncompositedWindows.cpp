/*
 * Keeps the shape of each translucent top-level widget in step with the pixels it draws. An event
 * filter on the application feeds two paths: a Show renders the window into an image and shapes it
 * at once, while an UpdateRequest queues a pass that reads the backing store after the repaint.
 * Both turn the alpha values into a region, with a threshold that depends on whether a compositor
 * runs, and send it only if it differs from the last one recorded for that window. When the
 * compositor starts or stops, the visible windows are marked and rendered again.
 */
#include "widgets/kit/UncompositedWindows.h"

#include "platform/WindowCompositing.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <utility>
#include <vector>

namespace pierlane {

UncompositedWindows::UncompositedWindows(WindowCompositing& compositing, QObject* parent)
    : QObject(parent)
    , m_compositing(compositing)
    , m_running(compositing.compositorRunning())
{
    connect(&m_compositing, &WindowCompositing::compositorRunningChanged, this,
            &UncompositedWindows::compositorChanged);
    qApp->installEventFilter(this);
    // Windows shown before are cut now.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && watches(*widget))
            windowShown(*widget);
    }
}

UncompositedWindows::~UncompositedWindows()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

// Works for a widget at any depth, since the mark is read from its top-level window; a window that
// never got the mark counts as not opaque.
bool UncompositedWindows::drawsOpaque(const QWidget& widget)
{
    const QWidget* window = widget.window();
    return window && window->property(opaqueProperty).toBool();
}

// Scans row by row and collects runs as half-open pairs, first drawn pixel to first clear one.
// With row 0 drawn as [1, 3) and rows 1 to 3 as [0, 4), the change at y = 1 closes the first band
// as a 2 x 1 rectangle at (1, 0), and the last close gives a 4 x 3 one at (0, 1).
QRegion UncompositedWindows::drawnRegion(const QImage& image, const QRect& bounds, int least)
{
    const QRect area = bounds & image.rect();
    if (area.isEmpty())
        return {};
    if (!image.hasAlphaChannel())
        return QRegion(area);
    QImage converted;
    const QImage* source = &image;
    // Both accepted formats hold 32-bit pixels with alpha in the same place, so qAlpha reads
    // either one; others are converted before their lines are read as QRgb.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) {
        converted = image.convertToFormat(QImage::Format_ARGB32);
        source = &converted;
    }
    // Rows of the same runs make one band of rectangles: a rounded outline
    // is a few bands at its corners and one through its middle.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> band;
    std::vector<std::pair<int, int>> row;
    int bandTop = area.top();
    const auto close = [&](int end) {
        for (const auto& [from, to] : band)
            rects.emplace_back(from, bandTop, to - from, end - bandTop);
    };
    const int right = area.right();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        row.clear();
        const auto* line = reinterpret_cast<const QRgb*>(source->constScanLine(y));
        int x = area.left();
        while (x <= right) {
            while (x <= right && qAlpha(line[x]) < least)
                ++x;
            if (x > right)
                break;
            const int from = x;
            while (x <= right && qAlpha(line[x]) >= least)
                ++x;
            row.emplace_back(from, x);
        }
        if (row != band) {
            close(y);
            band.swap(row);
            bandTop = y;
        }
    }
    // The loop closes a band only when a row differs, so the last band is still open here.
    close(area.bottom() + 1);
    QRegion region;
    // setRects needs rectangles sorted by top, then left, that neither overlap nor touch sideways;
    // the scan order and the clear pixel between two runs ensure that.
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

bool UncompositedWindows::watches(const QWidget& widget)
{
    return widget.isWindow() && widget.testAttribute(Qt::WA_TranslucentBackground);
}

bool UncompositedWindows::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::UpdateRequest)
        return false;
    // The filter sees events of every object, and the static cast below holds only for widgets.
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!watches(*widget))
        return false;
    if (type == QEvent::Show)
        windowShown(*widget);
    else
        schedule(*widget); // once the repaint it asks for is in the window
    return false;
}

void UncompositedWindows::windowShown(QWidget& window)
{
    // The mark comes before the rendering, because views that read it must already draw the
    // matching form when their pixels are measured.
    setOpaque(window, !m_running);
    // The window is not mapped yet: cut to its own rendering, it never
    // shows a clear pixel.
    reshape(window, true);
}

UncompositedWindows::Window& UncompositedWindows::known(QWidget& window)
{
    Window& entry = m_windows[&window];
    if (!entry.widget) {
        entry.widget = &window;
        // The address serves only as a key here. Removing the entry keeps a later widget at the
        // same address from inheriting an old id and shape.
        connect(&window, &QObject::destroyed, this, [this, key = &window] { m_windows.remove(key); });
    }
    return entry;
}

// The filter runs before the window handles the event, so the work is queued until the repaint is
// done. Further requests before then share the one pending pass.
void UncompositedWindows::schedule(QWidget& window)
{
    Window& entry = known(window);
    if (entry.pending)
        return;
    entry.pending = true;
    QMetaObject::invokeMethod(
        this,
        [this, key = &window] {
            const auto found = m_windows.find(key);
            if (found == m_windows.end() || !found->widget)
                return;
            // Cleared before reshaping, so a repaint requested from here on queues a new pass.
            found->pending = false;
            if (found->widget->isVisible())
                reshape(*found->widget, false);
        },
        Qt::QueuedConnection);
}

void UncompositedWindows::reshape(QWidget& window, bool render)
{
    if (window.property(shapesItselfProperty).toBool() || window.internalWinId() == 0)
        return;
    const int least = m_running ? blendedAlpha : drawnAlpha;
    // Window shapes are in device pixels.
    const qreal ratio = window.devicePixelRatioF();
    // A 200 x 100 window at ratio 1.5 is measured over 300 x 150 pixels.
    const QRect pixels(QPoint(0, 0), (QSizeF(window.size()) * ratio).toSize());
    if (!render) {
        // What the last repaint left in the window's store, where the store
        // keeps what is clear (a window without an alpha visual does not).
        QBackingStore* store = window.backingStore();
        QPaintDevice* device = store ? store->paintDevice() : nullptr;
        if (device && device->devType() == QInternal::Image) {
            const auto& image = *static_cast<const QImage*>(device);
            if (image.hasAlphaChannel()) {
                apply(window, drawnRegion(image, pixels, least));
                return;
            }
        }
    }
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the window's background out, so what
    // nothing paints stays transparent and is cut.
    window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    apply(window, drawnRegion(image, pixels, least));
}

void UncompositedWindows::apply(QWidget& window, const std::optional<QRegion>& shape)
{
    Window& entry = known(window);
    const WId id = window.internalWinId();
    // The id is compared too: a recreated native window has a new id and needs the shape sent
    // again, even if the region is the same. A first empty region is also sent, as it differs from
    // having no shape recorded.
    if (entry.id == id && entry.shape == shape)
        return;
    m_compositing.setShape(id, shape);
    entry.id = id;
    entry.shape = shape;
}

void UncompositedWindows::setOpaque(QWidget& window, bool opaque)
{
    // Without a change there is no repaint, and so no further reshape through UpdateRequest.
    if (window.property(opaqueProperty).toBool() == opaque)
        return;
    window.setProperty(opaqueProperty, opaque);
    // The views inside draw the other form of their look.
    window.update();
}

void UncompositedWindows::compositorChanged(bool running)
{
    if (running == m_running)
        return;
    // Set before the loop, since reshape picks its threshold from it: a pixel of alpha 100 is kept
    // with a compositor and cut without one.
    m_running = running;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Hidden windows are left out; their next Show marks and shapes them.
        if (!watches(*widget) || !widget->isVisible())
            continue;
        setOpaque(*widget, !running);
        // Rendered anew, because the store still holds the look from before the mark changed.
        reshape(*widget, true);
    }
}

} // namespace pierlane
