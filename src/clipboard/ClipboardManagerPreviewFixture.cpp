/*
 * Builds the sample list in memory in stages: a builder per kind fills in the item's original
 * value and pasteboard representation, then made() adds an identifier and the fingerprint. One
 * picture is drawn per call and shared by the image item and the first link. Dates are set last,
 * by position in the finished list, replacing the time of the call that made() put in.
 */
#include "clipboard/ClipboardManagerPreviewFixture.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <optional>

namespace pierlane::ClipboardManagerPreviewFixture {

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;

// 6 October 2026, 12:00:00 UTC; each older item three minutes earlier.
constexpr qint64 newestDate = 1791288000;
constexpr qint64 spacing = 180;

// A reserved documentation domain: nothing real is ever linked.
const QString sampleHost = QStringLiteral("https://example.com");

// A small landscape (sky, sun, two hills) as PNG bytes; nothing when it
// cannot be drawn or encoded.
std::optional<QByteArray> artwork()
{
    constexpr int width = 512;
    constexpr int height = 320;
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return std::nullopt;
    {
        // The inner scope ends the painter before the bitmap is encoded, so the drawing is
        // finished and nothing still paints on the image when the writer reads it.
        QPainter painter(&bitmap);
        if (!painter.isActive())
            return std::nullopt;
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing's coordinates start at the bottom left.
        painter.translate(0, height);
        // Flips the vertical axis after the shift, so y grows upwards: a point at y = 130 lands
        // 320 - 130 = 190 rows below the top. The sun's box, y 184 to 266, covers rows 54 to 136.
        painter.scale(1, -1);
        painter.setPen(Qt::NoPen);
        painter.fillRect(QRectF(0, 0, width, height), QColor::fromRgbF(0.79f, 0.88f, 0.85f));

        painter.setBrush(QColor::fromRgbF(0.99f, 0.78f, 0.45f));
        painter.drawEllipse(QRectF(344, 184, 82, 82));

        // The far hill starts 130 high at the left edge and ends 85 high at the right. The 512 in
        // both hill paths repeats the bitmap's width as a literal, so a change of width has to be
        // carried into them by hand.
        QPainterPath back;
        back.setFillRule(Qt::WindingFill);
        back.moveTo(0, 0);
        back.lineTo(0, 130);
        back.cubicTo(180, 290, 270, 40, 512, 85);
        back.lineTo(512, 0);
        back.closeSubpath();
        painter.setBrush(QColor::fromRgbF(0.28f, 0.53f, 0.48f));
        painter.drawPath(back);

        // The near hill rises from the bottom left corner to 155 at the right edge. It is painted
        // last because it overlaps the far hill and must cover it.
        QPainterPath front;
        front.setFillRule(Qt::WindingFill);
        front.moveTo(0, 0);
        front.cubicTo(220, 20, 310, 210, 512, 155);
        front.lineTo(512, 0);
        front.closeSubpath();
        painter.setBrush(QColor::fromRgbF(0.12f, 0.31f, 0.29f));
        painter.drawPath(front);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&buffer, "png");
    if (!writer.write(bitmap) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// An item as a capture makes it: a fresh identifier and the fingerprint of
// its kind and content.
ClipboardManagerItem made(ClipboardManagerItem item)
{
    // The content must be complete before this call, since the fingerprint is taken from it here.
    // A later change of the date leaves the fingerprint right, because it covers the kind and
    // payload and not the time.
    item.id = QUuid::createUuid();
    item.added = QDateTime::currentDateTimeUtc();
    item.fingerprint = Policy::fingerprint(item);
    return item;
}

ClipboardManagerItem fileItem()
{
    // The space stays percent-encoded, and the same string serves as the original URL and as the
    // representation, so the two agree. The path is just text here; nothing opens it.
    const QString url = QStringLiteral("file:///tmp/PierLane-Synthetic-Preview/Project%20notes.pdf");
    ClipboardManagerItem item;
    item.kind = ClipboardManagerKind::file;
    item.originalFileURLs = QStringList{url};
    item.representations.insert(Policy::fileURLType, url.toUtf8());
    return made(item);
}

ClipboardManagerItem imageItem(const QByteArray& png)
{
    ClipboardManagerItem item;
    item.kind = ClipboardManagerKind::image;
    item.representations.insert(Policy::pngType, png);
    // The full picture doubles as its own thumbnail; no smaller copy is made.
    item.thumbnailPNG = png;
    return made(item);
}

ClipboardManagerItem linkItem(const QString& path, const std::optional<QByteArray>& pageImage,
                              const std::optional<QString>& pageTitle)
{
    const QString url = sampleHost + path;
    ClipboardManagerItem item;
    item.kind = ClipboardManagerKind::link;
    item.originalURL = url;
    item.representations.insert(Policy::linkType, url.toUtf8());
    item.thumbnailPNG = pageImage;
    item.pageTitle = pageTitle;
    return made(item);
}

ClipboardManagerItem textItem(const QString& text)
{
    ClipboardManagerItem item;
    item.kind = ClipboardManagerKind::text;
    item.originalText = text;
    item.representations.insert(Policy::plainTextType, text.toUtf8());
    return made(item);
}

} // namespace

QList<ClipboardManagerItem> items()
{
    const std::optional<QByteArray> picture = artwork();
    QList<ClipboardManagerItem> list;
    list.append(fileItem());
    // Without a picture the list has five items instead of six, and the first link keeps its title
    // but has no page image.
    if (picture)
        list.append(imageItem(*picture));
    list.append(linkItem(QStringLiteral("/field-notes"), picture, QStringLiteral("A small guide to getting outside")));
    list.append(textItem(QStringLiteral("Weekend field notes\n\nTake the coastal path. Bring a sketchbook, find a "
                                        "quiet spot, and leave room for an unplanned stop.")));
    list.append(textItem(QStringLiteral("24 Example Lane\nSample City, CA 00000")));
    list.append(linkItem(QStringLiteral("/reading-list"), std::nullopt, std::nullopt));
    // Dating by final position leaves no gap when the image is absent: the sixth item is 5 * 180 =
    // 900 seconds older than the first, at 11:45:00, and with five items the last is at 11:48:00.
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].added = QDateTime::fromSecsSinceEpoch(newestDate - spacing * i, Qt::UTC);
    return list;
}

} // namespace pierlane::ClipboardManagerPreviewFixture
