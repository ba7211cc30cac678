#pragma once

// Binary property lists built byte by byte, for files no writer would make:
// "bplist00", the objects in order, a table of their offsets and the 32-byte
// trailer (offsets and references two bytes wide).

#include <QByteArray>
#include <QList>
#include <QString>

namespace pierlane::testsupport {

inline void appendBigEndian(QByteArray& bytes, quint64 value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// The marker of an object of `type` (the high nibble) holding `count`
// entries; a count from 15 up follows as a one- or two-byte integer object.
inline QByteArray plistMarker(unsigned type, quint64 count)
{
    QByteArray bytes;
    if (count < 15) {
        bytes.append(char((type << 4) | count));
    } else if (count < 256) {
        bytes.append(char((type << 4) | 0x0F));
        bytes.append(char(0x10));
        appendBigEndian(bytes, count, 1);
    } else {
        bytes.append(char((type << 4) | 0x0F));
        bytes.append(char(0x11));
        appendBigEndian(bytes, count, 2);
    }
    return bytes;
}

inline QByteArray plistAsciiText(const QByteArray& text) { return plistMarker(0x5, quint64(text.size())) + text; }

inline QByteArray plistUtf16Text(const QString& text)
{
    QByteArray bytes = plistMarker(0x6, quint64(text.size()));
    for (QChar unit : text)
        appendBigEndian(bytes, unit.unicode(), 2);
    return bytes;
}

inline QByteArray plistInteger(quint8 value) { return QByteArray("\x10", 1) + char(value); }

// An array or set (`type` 0xA or 0xC) of the objects with these indexes.
inline QByteArray plistArray(const QList<quint16>& items, unsigned type = 0xA)
{
    QByteArray bytes = plistMarker(type, quint64(items.size()));
    for (quint16 item : items)
        appendBigEndian(bytes, item, 2);
    return bytes;
}

inline QByteArray plistDictionary(const QList<quint16>& keys, const QList<quint16>& values)
{
    QByteArray bytes = plistMarker(0xD, quint64(keys.size()));
    for (quint16 key : keys)
        appendBigEndian(bytes, key, 2);
    for (quint16 value : values)
        appendBigEndian(bytes, value, 2);
    return bytes;
}

inline QByteArray binaryPropertyList(const QList<QByteArray>& objects, quint64 top = 0)
{
    QByteArray bytes("bplist00");
    QList<quint64> offsets;
    for (const QByteArray& object : objects) {
        offsets.append(quint64(bytes.size()));
        bytes += object;
    }
    const quint64 table = quint64(bytes.size());
    for (quint64 offset : offsets)
        appendBigEndian(bytes, offset, 2);
    bytes.append(QByteArray(6, '\0'));
    bytes.append(char(2)); // offset size
    bytes.append(char(2)); // reference size
    appendBigEndian(bytes, quint64(objects.size()), 8);
    appendBigEndian(bytes, top, 8);
    appendBigEndian(bytes, table, 8);
    return bytes;
}

// A recovery file shaped like a real one whose snapshot dictionary carries a
// UTF-16 key holding U+0000: the property-list library asserts on reading
// that key.
inline QByteArray recoveryFileWithNulKey()
{
    return binaryPropertyList({
        plistDictionary({1, 2, 3}, {4, 5, 6}),            // 0: the file
        plistAsciiText("pid"),                            // 1
        plistAsciiText("token"),                          // 2
        plistAsciiText("snapshot"),                       // 3
        plistInteger(7),                                  // 4
        plistAsciiText("T"),                              // 5
        plistDictionary({7}, {8}),                        // 6: the snapshot
        plistUtf16Text(QStringLiteral("auto") + QChar(0) + QStringLiteral("hide’")), // 7
        plistInteger(1),                                  // 8
    });
}

} // namespace pierlane::testsupport
