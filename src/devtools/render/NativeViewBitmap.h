#pragma once

// The view bitmap writer: one view drawn offscreen at an exact size, under
// a one-line caption that says it is no desktop capture, in the light or
// dark appearance, and written as a PNG file into an existing folder. The
// view is hosted in a window that is never shown, laid out and drawn once
// (nothing it schedules for later is waited for), and dropped afterwards.
// The pixels are the view's points times the application's device pixel
// ratio. The file goes in atomically: a reader never sees half of it, and
// an earlier file of the name is replaced whole or left as it was.

#include "devtools/render/NativeToolsPreviewError.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <memory>

class QWidget;

namespace pierlane {

enum class NativeColorScheme { light, dark };

namespace NativeToolsPreview {

// The strip above the view that holds the caption, in points.
inline constexpr double captionStrip = 40;
// The caption's inset on every side, and its size in points.
inline constexpr double captionInset = 12;
inline constexpr double captionPoints = 10;
inline const QString fileSuffix = QStringLiteral("-view-bitmap.png");

// "NATIVE VIEW BITMAP · <name> · Not a desktop capture".
QString caption(const QString& name);
// `directory`/<name>-view-bitmap.png; `name` is used as it is, so a path
// separator in it names a folder below `directory`.
QString filePath(const QUrl& directory, const QString& name);

// The composed picture of `view` at `size` under the caption of `name`, in
// `scheme`: a window `size` wide and `size` + the strip high, never shown.
// Takes the view over.
std::unique_ptr<QWidget> compose(std::unique_ptr<QWidget> view, QSizeF size, const QString& name,
                                 NativeColorScheme scheme);
// The largest bitmap made, in bytes: the image reader's allocation limit
// (256 MiB unless the application sets another), so that a mistaken size
// cannot take the machine's memory.
qint64 bitmapLimitBytes();
// `root` laid out at its size and drawn once at `scale` pixels a point;
// a null image when no bitmap of that size can be made or it would be
// larger than bitmapLimitBytes().
// `windowBackground` false leaves what the views do not paint transparent.
QImage draw(QWidget& root, double scale, bool windowBackground = true);
// PNG bytes of `image`; empty when it cannot be encoded.
QByteArray encodePNG(const QImage& image);

// Draws `view` and writes it. Throws NativeToolsPreviewError: code 1 when no
// bitmap can be made, code 2 when it gives no PNG data, or the file system's
// failure (the folder is never created). Main thread.
void write(std::unique_ptr<QWidget> view, QSizeF size, const QString& name, const QUrl& directory,
           NativeColorScheme scheme);

} // namespace NativeToolsPreview

} // namespace pierlane
