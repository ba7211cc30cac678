/*
 * Produces the menu bar picture at a fixed pixel size, either by painting the logo or by adapting
 * a supplied image, and turns it into a mask icon. Both ways pass through the same normalising
 * step, which fixes size, pixel ratio and description.
 */
#include "widgets/kit/PierLaneBrand.h"

#include "widgets/kit/PierLaneLogo.h"

#include <QPainter>
#include <QPixmap>

namespace pierlane {

namespace {

QSize pixelSize()
{
    return (PierLaneBrand::menuBarPointSize * PierLaneBrand::menuBarScale).toSize();
}

QImage renderLogo()
{
    QImage image(pixelSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // Set before the painter opens, so that the logo is laid out in points.
    image.setDevicePixelRatio(PierLaneBrand::menuBarScale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PierLaneLogo::paint(painter, QRectF(QPointF(0, 0), PierLaneBrand::menuBarPointSize), Qt::black);
    painter.end();
    return image;
}

} // namespace

QIcon MenuBarImage::icon() const
{
    QIcon result(QPixmap::fromImage(image));
    result.setIsMask(isTemplate);
    return result;
}

namespace PierLaneBrand {

MenuBarImage menuBarImage()
{
    return menuBarImage(renderLogo());
}

MenuBarImage menuBarImage(const QImage& rendered)
{
    MenuBarImage result;
    // QImage shares its data until written to, so the changes below leave the caller's image as it
    // was.
    result.image = rendered;
    if (result.image.isNull()) {
        // A null picture becomes a transparent one of the usual size.
        result.image = QImage(pixelSize(), QImage::Format_ARGB32_Premultiplied);
        result.image.fill(Qt::transparent);
    } else if (result.image.size() != pixelSize()) {
        result.image = result.image.scaled(pixelSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    result.image.setDevicePixelRatio(menuBarScale);
    result.isTemplate = true;
    result.accessibilityDescription = QStringLiteral("PierLane");
    result.image.setText(QStringLiteral("Description"), result.accessibilityDescription);
    return result;
}

} // namespace PierLaneBrand
} // namespace pierlane
