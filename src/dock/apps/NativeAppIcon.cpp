/*
 * Paints one file's icon, in colour or grey, in a widget that lets mouse events through. The
 * setters store a new value and ask for a repaint. A paint gathers what the picture depends on
 * into one Look, and the face cache draws the icon afresh only when that key has changed. Where
 * the icon goes is computed apart from painting, in a static function that needs no widget.
 */
#include "dock/apps/NativeAppIcon.h"

#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/utility/AppIconCache.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

QImage greyed(QImage image)
{
    // The loop treats a pixel as a QRgb with plain alpha. In a premultiplied format the colours of
    // translucent edges would come out too dark.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

} // namespace

NativeAppIcon::NativeAppIcon(const QString& path, bool monochrome, QWidget* parent)
    : QWidget(parent), m_path(path), m_monochrome(monochrome)
{
    hideFromAccessibility(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NativeAppIcon::setPath(const QString& path)
{
    if (path == m_path)
        return;
    m_path = path;
    update();
}

void NativeAppIcon::setMonochrome(bool monochrome)
{
    if (monochrome == m_monochrome)
        return;
    m_monochrome = monochrome;
    update();
}

QRectF NativeAppIcon::imageRect(const QSizeF& imageSize, const QSizeF& available, const QString& path)
{
    if (imageSize.isEmpty() || available.isEmpty())
        return {};
    // The smaller ratio keeps both sides inside: a 64 by 32 image in 48 by 48 takes min(0.75, 1.5)
    // = 0.75 and is drawn 48 by 24, starting 12 down.
    const double scale = std::min(available.width() / imageSize.width(), available.height() / imageSize.height());
    const QSizeF drawn = imageSize * scale;
    double shift = 0;
    if (path == QLatin1String("/System/Applications/Notes.app") || path == QLatin1String("/Applications/Notes.app"))
        shift = std::max(available.height(), 0.0) / 40;
    return QRectF(QPointF((available.width() - drawn.width()) / 2, (available.height() - drawn.height()) / 2 + shift),
                  drawn);
}

void NativeAppIcon::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const QIcon icon = AppIconCache::image(m_path);
    // With the icon's key in the look, a different icon under the same path is drawn afresh.
    Look look{m_path, m_monochrome, size(), devicePixelRatioF(), icon.cacheKey()};
    QPainter painter(this);
    // The scaled, smoothed image is drawn once; later frames copy its pixels.
    m_faceCache.paint(painter, QRectF(rect()), std::move(look), [this, &icon](QPainter& face, const QRectF& area) {
        // `look` has been moved from, so the drawing reads the key held by the cache.
        const Look& shown = *m_faceCache.key();
        const QPixmap pixmap = icon.pixmap(shown.size, shown.pixelRatio);
        if (pixmap.isNull())
            return;
        const QRectF target =
            imageRect(pixmap.deviceIndependentSize(), QSizeF(shown.size), shown.path).translated(area.topLeft());
        face.setRenderHint(QPainter::SmoothPixmapTransform);
        face.setRenderHint(QPainter::Antialiasing);
        if (shown.monochrome)
            face.drawImage(target, greyed(pixmap.toImage()));
        else
            face.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
    });
}

} // namespace pierlane
