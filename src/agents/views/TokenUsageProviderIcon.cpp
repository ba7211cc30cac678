/*
 * Paints a provider's picture, or a glyph when the picture is null, in a fixed square that layouts
 * cannot stretch.
 */
#include "agents/views/TokenUsageProviderIcon.h"

#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QPainter>

#include <cmath>

namespace pierlane {

TokenUsageProviderIcon::TokenUsageProviderIcon(TokenUsageProvider provider, double size, QImage artwork,
                                               QWidget* parent)
    : QWidget(parent)
    , m_provider(provider)
    , m_size(size)
    , m_artwork(std::move(artwork))
{
    // Rounded up so a fractional size is not cut off: 22.5 gives a 23 pixel widget, with the
    // drawing still 22.5 wide from the top left.
    const int edge = int(std::ceil(size));
    setFixedSize(edge, edge);
    hideFromAccessibility(this);
}

QRectF TokenUsageProviderIcon::artworkRect(const QSizeF& image, double size)
{
    // An image with no width or height would divide by zero below, so it gets the whole square.
    if (image.isEmpty())
        return QRectF(0, 0, size, size);
    // The smaller ratio makes both sides fit. A 200 by 100 image in a square of 28 scales by 0.14
    // to 28 by 14 and starts at (0, 7). Smaller images are enlarged.
    const double scale = std::min(size / image.width(), size / image.height());
    const QSizeF fitted(image.width() * scale, image.height() * scale);
    return QRectF((size - fitted.width()) / 2, (size - fitted.height()) / 2, fitted.width(), fitted.height());
}

QSize TokenUsageProviderIcon::sizeHint() const
{
    const int edge = int(std::ceil(m_size));
    return QSize(edge, edge);
}

void TokenUsageProviderIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, m_size, m_size);
    if (!m_artwork.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(artworkRect(QSizeF(m_artwork.size()), m_size), m_artwork);
        return;
    }
    PierLaneIcon::paint(painter, square, QStringLiteral("person.2"), glyphSize(m_size),
                        palette().color(QPalette::WindowText));
}

} // namespace pierlane
