#pragma once

// Whether this process has a file mapped whose path holds `text` (a library,
// a plugin folder), read from /proc/self/maps.

#include <QByteArray>
#include <QFile>

namespace pierlane::testsupport {

inline bool processMapsContain(const QByteArray& text)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(text);
}

} // namespace pierlane::testsupport
