/*
 * Composes a selection from the displays it touches and hands the picture to the recognition
 * service. recognize() takes a snapshot of the displays and of the application's own windows on
 * the calling thread; compose() then runs inside the service's job, works out one output scale,
 * and asks the source for each display's part. The source converts points to the backend's pixels,
 * grabs them, paints the left-out windows over and resizes the result to the requested size. A
 * failure or a cancellation at one step ends the whole composition, so no partly drawn picture is
 * returned.
 */
#include "tools/ocr/OCRScreenCapture.h"

#include "platform/ScreenCapture.h"
#include "tools/ocr/OCRImageInput.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace pierlane {

namespace {

OCRError captureError(const ScreenCaptureError& error)
{
    return error.isUserDeclined() ? OCRError::screenPermission : OCRError::captureFailed;
}

// Qt keeps a scaled screen's top-left corner at its device-pixel position
// and divides only its size.
QRect nativeFrame(const QScreen& screen)
{
    const QRect frame = screen.geometry();
    // A screen at (1920, 0) of 1280 × 720 at ratio 1.5 becomes 1920 × 1080, still at (1920, 0).
    // Scaling the corner as well would make the comparison with the monitors' frames fail.
    return QRect(frame.topLeft(), (QSizeF(frame.size()) * screen.devicePixelRatio()).toSize());
}

} // namespace

ScreenOCRCaptureSource::ScreenOCRCaptureSource(ScreenCapture& capture)
    : m_capture(capture)
{
}

QList<OCRDisplayTarget> ScreenOCRCaptureSource::currentDisplays()
{
    const QList<ScreenMonitor> monitors = m_capture.monitors();
    QList<OCRDisplayTarget> targets;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect native = nativeFrame(*screen);
        // Position and size must match exactly. The target then joins both sides: the backend's
        // id, with Qt's geometry, name and ratio.
        const auto monitor = std::find_if(monitors.begin(), monitors.end(),
                                          [&](const ScreenMonitor& m) { return m.frame == native; });
        // A screen the backend does not show as a monitor cannot be grabbed.
        if (monitor == monitors.end())
            continue;
        targets.append({monitor->id, QRectF(screen->geometry()), screen->name(), screen->devicePixelRatio()});
    }
    return targets;
}

OCROutcome<QSet<quint32>> ScreenOCRCaptureSource::availableDisplayIDs()
{
    ScreenCaptureError error;
    // The single-pixel grab comes first as a probe, so that a declined access is reported as such
    // before any monitor is listed. A failure of the listing itself shows as an empty set and
    // becomes captureFailed.
    if (!m_capture.grabRootPixel(&error))
        return captureError(error);
    QSet<quint32> ids;
    for (const ScreenMonitor& monitor : m_capture.monitors(&error))
        ids.insert(monitor.id);
    if (ids.isEmpty())
        return OCRError::captureFailed;
    return ids;
}

OCROutcome<QImage> ScreenOCRCaptureSource::grab(const OCRDisplayTarget& display, const QRectF& source,
                                                OCRPixelSize output, const QList<quint32>& leftOut)
{
    ScreenCaptureError error;
    // The monitors are listed again because the target was read earlier on another thread; a
    // display unplugged since then is no longer found.
    const QList<ScreenMonitor> monitors = m_capture.monitors(&error);
    const auto monitor = std::find_if(monitors.begin(), monitors.end(),
                                      [&](const ScreenMonitor& m) { return m.id == display.id; });
    if (monitor == monitors.end())
        return OCRError::captureFailed;
    // Points become the backend's pixels, rounded outwards so that no partly touched pixel is
    // lost. With the monitor at (1920, 0), scale 1.5 and a source at (10.5, 20) of 100 × 50, the
    // left edge is 1935.75 and the right 2085.75, so the area runs from 1935 to 2086, 151 pixels
    // wide. The intersection trims what the rounding adds past the monitor's edge.
    const QRect area = QRectF(QPointF(monitor->frame.topLeft()) + source.topLeft() * display.scale,
                              source.size() * display.scale)
                           .toAlignedRect()
                           .intersected(monitor->frame);
    if (area.isEmpty())
        return OCRError::captureFailed;
    QImage image = m_capture.grabScreenArea(area, &error);
    if (image.isNull())
        return captureError(error);
    if (!leftOut.isEmpty()) {
        QList<QRect> parts;
        for (const QRect& part : m_capture.visibleParts(leftOut)) {
            // The window parts are compared with the area in the same screen pixels, then moved so
            // that the area's corner is the picture's origin.
            const QRect inImage = part.intersected(area).translated(-area.topLeft());
            if (!inImage.isEmpty())
                parts.append(inImage);
        }
        // Covering comes before the scaling below; smoothing first would blend the windows' edges
        // into the pixels around them.
        OCRScreenCapture::coverParts(image, parts);
    }
    const QSize size(int(output.width), int(output.height));
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

void OCRScreenCapture::coverParts(QImage& image, const QList<QRect>& parts)
{
    if (parts.isEmpty() || image.isNull())
        return;
    const QRect bounds = image.rect();
    const auto covered = [&parts](const QPoint& point) {
        return std::any_of(parts.begin(), parts.end(), [&point](const QRect& part) { return part.contains(point); });
    };
    const auto median = [](std::vector<int>& values) {
        // For an even count this is the upper of the two middle values: 10, 20, 30, 40 gives 30.
        // The list must not be empty, which the caller checks, and its order is changed.
        const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    };
    // Every colour is chosen from the picture as grabbed, before any part is
    // painted over.
    QList<QColor> fills;
    for (const QRect& part : parts) {
        std::vector<int> red, green, blue;
        // For a part at (10, 10) of 5 × 5 the ring is the outline of the 7 × 7 square at (9, 9).
        // Pixels off the picture or inside any part are skipped by take().
        const QRect ring = part.adjusted(-1, -1, 1, 1);
        const auto take = [&](int x, int y) {
            const QPoint point(x, y);
            if (!bounds.contains(point) || covered(point))
                return;
            const QRgb pixel = image.pixel(point);
            red.push_back(qRed(pixel));
            green.push_back(qGreen(pixel));
            blue.push_back(qBlue(pixel));
        };
        for (int x = ring.left(); x <= ring.right(); ++x) {
            take(x, ring.top());
            take(x, ring.bottom());
        }
        // The columns leave out the first and last row, so the corners are not counted twice.
        for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
            take(ring.left(), y);
            take(ring.right(), y);
        }
        // The three channels grow together, so testing red alone covers all of them.
        fills.append(red.empty() ? QColor(Qt::white) : QColor(median(red), median(green), median(blue)));
    }
    QPainter painter(&image);
    for (qsizetype i = 0; i < parts.size(); ++i)
        painter.fillRect(parts[i], fills[i]);
}

OCRScreenCapture::OCRScreenCapture(OCRCaptureSource& source, OCRService& service,
                                   std::function<QList<quint32>()> ownWindows)
    : m_source(source)
    , m_service(service)
    , m_ownWindows(std::move(ownWindows))
{
}

void OCRScreenCapture::recognize(const OCRScreenSelection& selection, OCRService::Progress progress,
                                 std::shared_ptr<TaskCancellation> cancellation, OCRService::Deliver deliver)
{
    // The engine starts loading before the displays are even read, so that it overlaps with the
    // grabbing.
    prepare();
    const QList<OCRDisplayTarget> current = m_source.currentDisplays();
    const QList<quint32> leftOut = m_ownWindows ? m_ownWindows() : QList<quint32>();
    // The job holds a plain pointer to the source and copies of the rest; the source must outlive
    // every queued job.
    OCRCaptureSource* source = &m_source;
    m_service.recognize(
        [selection, current, source, leftOut](TaskCancellation& token) {
            return compose(selection, current, *source, leftOut, &token);
        },
        OCRLimits{}, std::move(progress), std::move(cancellation), std::move(deliver));
}

void OCRScreenCapture::prepare()
{
    m_service.prepare();
}

OCROutcome<QImage> OCRScreenCapture::compose(const OCRScreenSelection& selection,
                                             const QList<OCRDisplayTarget>& current, OCRCaptureSource& source,
                                             const QList<quint32>& leftOut, const TaskCancellation* cancellation)
{
    if (OCRImageInput::cancelled(cancellation))
        return OCRCancelled{};
    OCROutcome<QSet<quint32>> available = source.availableDisplayIDs();
    if (auto stop = stopOf<QImage>(available))
        return *stop;
    OCROutcome<QList<OCRDisplayTarget>> chosen = selection.targets(current, std::get<QSet<quint32>>(available));
    if (auto stop = stopOf<QImage>(chosen))
        return *stop;
    const QList<OCRDisplayTarget>& targets = std::get<QList<OCRDisplayTarget>>(chosen);

    double nativeScale = 1;
    if (!targets.isEmpty()) {
        // The densest display sets the scale: with displays at 1 and 2 the picture starts from 2,
        // and the part from the first is enlarged. The emptiness test is needed because the
        // largest of no targets cannot be dereferenced.
        nativeScale = std::max_element(targets.begin(), targets.end(), [](const auto& a, const auto& b) {
                          return a.scale < b.scale;
                      })->scale;
    }
    OCROutcome<double> scaled = selection.outputScale(nativeScale);
    if (auto stop = stopOf<QImage>(scaled))
        return *stop;
    const double scale = std::get<double>(scaled);

    const QRectF area = selection.rect.normalized();
    const OCRPixelSize canvasSize = OCRScreenSelection::pixelSize(area.size(), scale);
    QImage canvas(int(canvasSize.width), int(canvasSize.height), QImage::Format_RGB32);
    if (canvas.isNull())
        return OCRError::captureFailed;
    canvas.fill(Qt::white);
    // The canvas has whole pixels, so its real ratio can differ a little from the scale. Placing
    // the parts by this ratio makes them span the canvas exactly.
    const double kx = double(canvasSize.width) / area.width();
    const double ky = double(canvasSize.height) / area.height();
    {
        // The inner block ends the painter before the canvas is returned.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const OCRDisplayTarget& target : targets) {
            // grab() takes no cancellation token, so the token is looked at before and after each
            // one.
            if (OCRImageInput::cancelled(cancellation))
                return OCRCancelled{};
            // An area from x 1900 to 2100 over displays meeting at 1920 gives parts 20 and 180
            // points wide; the second is drawn 20 × kx pixels from the left. A display that merely
            // touches the area gives an empty part and is skipped.
            const QRectF part = area.intersected(target.frame.normalized());
            if (part.width() <= 0 || part.height() <= 0)
                continue;
            // In the display's own points: origin at its top-left, y down.
            const QRectF inDisplay(part.topLeft() - target.frame.normalized().topLeft(), part.size());
            OCROutcome<QImage> image =
                source.grab(target, inDisplay, OCRScreenSelection::pixelSize(part.size(), scale), leftOut);
            if (auto stop = stopOf<QImage>(image))
                return *stop;
            if (OCRImageInput::cancelled(cancellation))
                return OCRCancelled{};
            painter.drawImage(QRectF((part.left() - area.left()) * kx, (part.top() - area.top()) * ky,
                                     part.width() * kx, part.height() * ky),
                              std::get<QImage>(image));
        }
    }
    if (OCRImageInput::cancelled(cancellation))
        return OCRCancelled{};
    return canvas;
}

} // namespace pierlane
