#pragma once

// Little-endian fields of the presentation containers, read from a buffer
// whose bounds the caller has already checked.

#include <QByteArray>
#include <QtEndian>

namespace pierlane::presentation {

inline quint16 u16(const QByteArray& data, qint64 offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

inline quint32 u32(const QByteArray& data, qint64 offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

} // namespace pierlane::presentation
