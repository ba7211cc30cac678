#pragma once

// The process-wide cache of file and application icons by path, at most 64
// entries, never emptied by the program. Main thread only.
//
// An application is named by the path of its .desktop file: its icon is the
// entry's Icon key (a theme icon name, or an absolute image file). Any other
// file or folder shows the icon of its content type. Whatever the theme holds,
// a lookup always gives an icon: a generic application icon, or a drawn one
// when the theme has none.

#include <QIcon>
#include <QString>

namespace pierlane::AppIconCache {

// How many icons the cache keeps.
inline constexpr int capacity = 64;

// The icon of the file at `path`, from the cache when it is there.
QIcon image(const QString& path);

} // namespace pierlane::AppIconCache
