#pragma once

// Little-endian fields of the presentation containers, read from a buffer
// whose bounds the caller has already checked.

#include <QByteArray>

namespace pierlane::presentation {

inline quint16 u16(const QByteArray& data, qint64 offset)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return quint16(bytes[0] | (bytes[1] << 8));
}

inline quint32 u32(const QByteArray& data, qint64 offset)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData()) + offset;
    return quint32(bytes[0]) | (quint32(bytes[1]) << 8) | (quint32(bytes[2]) << 16) | (quint32(bytes[3]) << 24);
}

} // namespace pierlane::presentation
