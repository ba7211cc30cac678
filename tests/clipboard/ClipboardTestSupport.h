#pragma once

// Small builders shared by the clipboard history's tests: snapshots of one
// item, file-list snapshots and images made in memory.

#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerSnapshot.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>

#include <algorithm>

namespace pierlane::testsupport {

namespace ClipPolicy = ClipboardManagerPasteboardPolicy;

// A one-item snapshot holding `representations`, each type also advertised.
inline ClipboardManagerSnapshot clipSnapshot(const QMap<QString, QByteArray>& representations,
                                             const QStringList& extraTypes = {},
                                             const std::optional<QString>& source = std::nullopt)
{
    ClipboardManagerSnapshot snapshot;
    snapshot.advertisedTypes = representations.keys() + extraTypes;
    std::sort(snapshot.advertisedTypes.begin(), snapshot.advertisedTypes.end());
    snapshot.representations = representations;
    snapshot.sourceBundleIdentifier = source;
    return snapshot;
}

inline ClipboardManagerSnapshot textSnapshot(const QString& text)
{
    return clipSnapshot({{ClipPolicy::plainTextType, text.toUtf8()}});
}

inline ClipboardManagerSnapshot fileSnapshot(const QStringList& urls)
{
    ClipboardManagerSnapshot snapshot;
    snapshot.advertisedTypes = {ClipPolicy::fileURLType};
    snapshot.originalFileURLs = urls;
    return snapshot;
}

// An encoded image of one colour.
inline QByteArray encodedImage(int width, int height, const char* format = "png",
                               QImage::Format pixels = QImage::Format_RGB32, QColor colour = QColor(40, 120, 200))
{
    QImage image(width, height, pixels);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

} // namespace pierlane::testsupport
