#include "devtools/stress/NativeNotchPreviewSeed.h"

#include "music/NowPlayingService.h"
#include "widgets/kit/NativeTypography.h"

#include <QBuffer>
#include <QColor>
#include <QPainter>

namespace pierlane {

namespace {

// The drawing is given with the origin at the lower-left corner, y upwards:
// the rectangle (x, y, width, height) of that space in the image's own
// top-left coordinates.
QRectF fromLowerLeft(double x, double y, double width, double height)
{
    return QRectF(x, NativeNotchPreviewSeed::coverSide - y - height, width, height);
}

} // namespace

QImage NativeNotchPreviewSeed::cover()
{
    QImage image(coverSide, coverSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(fromLowerLeft(0, 0, coverSide, coverSide), QColor::fromRgbF(0.43f, 0.15f, 0.10f));
    painter.setBrush(QColor::fromRgbF(0.85f, 0.43f, 0.24f));
    painter.drawEllipse(fromLowerLeft(32, 40, 96, 110));
    painter.fillRect(fromLowerLeft(0, 0, coverSide, 48), QColor::fromRgbF(0.17f, 0.19f, 0.15f));
    painter.setFont(NativeTypography::systemFont(12, QFont::Medium));
    painter.setPen(Qt::white);
    // The text's origin is its baseline's start, 18 points above the bottom.
    painter.drawText(QPointF(12, coverSide - 18), QStringLiteral("STILL / HERE"));
    painter.end();
    return image;
}

QByteArray NativeNotchPreviewSeed::coverPNG()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !cover().save(&buffer, "PNG"))
        return {};
    return bytes;
}

PlayingItem NativeNotchPreviewSeed::item(bool playing)
{
    PlayingItem item;
    item.title = title;
    item.artist = artist;
    item.bundleIdentifier = musicPlayer;
    item.playing = playing;
    item.duration = duration;
    item.elapsedTime = elapsedTime;
    const QByteArray png = coverPNG();
    if (!png.isEmpty())
        item.artworkData = QString::fromLatin1(png.toBase64());
    item.album = album;
    item.isMusicApp = true;
    return item;
}

void NativeNotchPreviewSeed::apply(NowPlayingService& service, bool playing)
{
    service.receiveCandidate(item(playing), service.generation());
}

} // namespace pierlane
