#pragma once

// A presentation package whose ZIP directory lies about a slide: the slide
// is recorded as a few hundred bytes but inflates to `inflated` zero bytes
// (a deflate stream about a thousandth of that, made here with zlib a chunk
// at a time). What an office suite that trusts the directory draws of it is
// a blank slide.

#include "dock/model/presentation/PresentationTestFiles.h"

#include <QByteArray>

#include <zlib.h>

namespace pierlane::test {

// A raw deflate stream (no zlib header) of `count` zero bytes.
inline QByteArray deflatedZeros(qint64 count)
{
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    qint64 left = count;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 take = std::min<qint64>(left, zeros.size());
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(take);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

inline ZipArchive lyingPackage(qint64 inflated, quint32 recorded = 400)
{
    ZipArchive archive = minimalPackage(presentationContentTypes());
    ZipMember slide{"ppt/slides/slide1.xml", deflatedZeros(inflated)};
    slide.method = 8;
    slide.uncompressedSize = recorded;
    slide.crc = crc32Of(QByteArray(qsizetype(recorded), '\0'));
    archive.members.append(slide);
    return archive;
}

} // namespace pierlane::test
