#pragma once

// An icon of the desktop's icon theme, found the way QIcon::fromTheme finds
// it (the same theme, its parents and fallbacks, the same choice of size) and
// drawn the same way, except that each picture file is read by the format its
// name gives. Qt reads a theme's PNG files without a format, and its image
// reader then asks every image plugin whether it reads the file, which loads
// all of them and the libraries behind them (TIFF, WebP, MNG, JPEG ...) into
// a dock that shows nothing but application icons. A file that does not read
// by its name's format is left to Qt's own reading. Main thread, like QIcon.

#include <QIcon>
#include <QString>

namespace pierlane {

// Null when the theme has no icon of that name (as QIcon::fromTheme).
QIcon themeIcon(const QString& name);

} // namespace pierlane
