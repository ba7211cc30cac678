#include "dock/model/presentation/PresentationPDFArchive.h"

#include "foundation/TaskCancellation.h"

#include "dock/model/presentation/LittleEndianBytes.h"

#include <QStringDecoder>

#include <zlib.h>

namespace pierlane {

using presentation::u16;
using presentation::u32;

namespace {

constexpr qint64 eocdSize = 22;
constexpr qint64 centralSize = 46;
constexpr qint64 localSize = 30;
constexpr qint64 largestComment = 65'535;

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A name that could reach outside a folder it was unpacked into, or that
// means different things to different readers, is refused.
bool acceptableName(const QString& name)
{
    if (name.contains(QChar(0)) || name.startsWith(u'/') || name.contains(u'\\'))
        return false;
    for (const QStringView component : QStringView(name).split(u'/', Qt::SkipEmptyParts))
        if (component == u"..")
            return false;
    return true;
}

} // namespace

PresentationResult<QList<PresentationPDFArchive::Member>> PresentationPDFArchive::members(
    const QByteArray& archive, const TaskCancellation* cancellation)
{
    const qint64 length = archive.size();
    if (length < eocdSize)
        return PresentationPDFError::malformed;
    qint64 eocd = -1;
    const qint64 lowest = std::max<qint64>(0, length - (eocdSize + largestComment));
    for (qint64 offset = length - eocdSize; offset >= lowest; --offset) {
        if (u32(archive, offset) == 0x06054B50 && offset + eocdSize + u16(archive, offset + 20) == length) {
            eocd = offset;
            break;
        }
    }
    if (eocd < 0)
        return PresentationPDFError::malformed;
    const quint16 total = u16(archive, eocd + 10);
    const qint64 directorySize = u32(archive, eocd + 12);
    const qint64 directoryOffset = u32(archive, eocd + 16);
    if (u16(archive, eocd + 4) != 0 || u16(archive, eocd + 6) != 0 || u16(archive, eocd + 8) != total || total < 1
        || total > maximumMembers || directoryOffset > eocd || directorySize != eocd - directoryOffset)
        return PresentationPDFError::malformed;

    QList<Member> found;
    QSet<QString> names;
    qint64 expanded = 0;
    qint64 record = directoryOffset;
    for (int index = 0; index < total; ++index) {
        if (wasCancelled(cancellation))
            return PresentationPDFError::cancelled;
        if (record + centralSize > eocd || u32(archive, record) != 0x02014B50)
            return PresentationPDFError::malformed;
        const quint16 flags = u16(archive, record + 8);
        if (flags & 0x0001 || flags & 0x0040)
            return PresentationPDFError::protectedFile;
        const quint16 method = u16(archive, record + 10);
        const qint64 nameLength = u16(archive, record + 28);
        const qint64 variable = nameLength + u16(archive, record + 30) + u16(archive, record + 32);
        if ((method != 0 && method != 8) || nameLength == 0 || record + centralSize + variable > eocd
            || u16(archive, record + 34) != 0)
            return PresentationPDFError::malformed;
        const qint64 local = u32(archive, record + 42);
        if (local + localSize > length || u32(archive, local) != 0x04034B50 || u16(archive, local + 6) != flags
            || u16(archive, local + 8) != method)
            return PresentationPDFError::malformed;
        const qint64 uncompressed = u32(archive, record + 24);
        if (PresentationPDFLimits::maximumExpandedPackageBytes - expanded < uncompressed)
            return PresentationPDFError::tooLarge;
        expanded += uncompressed;
        const QByteArrayView nameBytes(archive.constData() + record + centralSize, nameLength);
        const std::optional<QString> decoded = strictUtf8(nameBytes);
        if (!decoded)
            return PresentationPDFError::malformed;
        const QString name = decoded->toLower();
        if (!acceptableName(name) || names.contains(name))
            return PresentationPDFError::malformed;
        const qint64 localName = u16(archive, local + 26);
        const qint64 localExtra = u16(archive, local + 28);
        if (localName != nameLength || local + localSize + localName + localExtra > length
            || QByteArrayView(archive.constData() + local + localSize, localName) != nameBytes)
            return PresentationPDFError::malformed;
        names.insert(name);
        found.append(Member{name, method, u32(archive, record + 16), qint64(u32(archive, record + 20)), uncompressed,
                            local + localSize + localName + localExtra});
        record += centralSize + variable;
    }
    if (record != eocd)
        return PresentationPDFError::malformed;
    return found;
}

PresentationResult<QSet<QString>> PresentationPDFArchive::entries(const QByteArray& archive,
                                                                   const TaskCancellation* cancellation)
{
    auto listed = members(archive, cancellation);
    if (auto* error = std::get_if<PresentationPDFError>(&listed))
        return *error;
    QSet<QString> names;
    for (const Member& member : std::get<QList<Member>>(listed))
        names.insert(member.name);
    return names;
}

PresentationResult<QByteArray> PresentationPDFArchive::extract(const QByteArray& archive, const Member& member,
                                                               qint64 limit, const TaskCancellation* cancellation)
{
    if (member.uncompressedSize > limit)
        return PresentationPDFError::malformed;
    if (member.dataOffset + member.compressedSize > archive.size())
        return PresentationPDFError::malformed;
    const auto* input = reinterpret_cast<const Bytef*>(archive.constData() + member.dataOffset);
    QByteArray output;
    if (member.method == 0) {
        if (member.compressedSize != member.uncompressedSize)
            return PresentationPDFError::malformed;
        output = QByteArray(reinterpret_cast<const char*>(input), qsizetype(member.compressedSize));
    } else {
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return PresentationPDFError::malformed;
        // One byte beyond the recorded size tells a member that lies about
        // its size from one that fits.
        output.resize(qsizetype(member.uncompressedSize + 1));
        stream.next_in = const_cast<Bytef*>(input);
        stream.avail_in = uInt(member.compressedSize);
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = uInt(output.size());
        int status = Z_OK;
        while (status == Z_OK) {
            if (wasCancelled(cancellation)) {
                inflateEnd(&stream);
                return PresentationPDFError::cancelled;
            }
            status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_OK && stream.avail_out == 0)
                break;
        }
        const qint64 produced = qint64(stream.total_out);
        inflateEnd(&stream);
        if (status != Z_STREAM_END || produced != member.uncompressedSize)
            return PresentationPDFError::malformed;
        output.truncate(qsizetype(produced));
    }
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(output.constData()), uInt(output.size()));
    if (crc != member.crc)
        return PresentationPDFError::malformed;
    return output;
}

std::optional<PresentationPDFError> PresentationPDFArchive::validate(const QByteArray& archive,
                                                                     const TaskCancellation* cancellation)
{
    auto listed = members(archive, cancellation);
    if (auto* error = std::get_if<PresentationPDFError>(&listed))
        return *error;
    const QList<Member>& all = std::get<QList<Member>>(listed);
    const Member* contentTypes = nullptr;
    bool presentation = false;
    for (const Member& member : all) {
        if (member.name == u"[content_types].xml")
            contentTypes = &member;
        presentation = presentation || member.name == u"ppt/presentation.xml";
    }
    if (!contentTypes || !presentation)
        return PresentationPDFError::malformed;
    for (const Member& member : all)
        if (member.name.contains(u"vbaproject") || member.name.endsWith(u"/vba.bin"))
            return PresentationPDFError::macros;

    auto part = extract(archive, *contentTypes, contentTypesOutputLimit, cancellation);
    if (wasCancelled(cancellation))
        return PresentationPDFError::cancelled;
    if (auto* error = std::get_if<PresentationPDFError>(&part))
        return *error;
    const QByteArray& bytes = std::get<QByteArray>(part);
    const std::optional<QString> text = strictUtf8(bytes);
    if (bytes.isEmpty() || !text)
        return PresentationPDFError::malformed;
    const QString lower = text->toLower();
    if (lower.contains(u"macroenabled") || lower.contains(u"vbaproject"))
        return PresentationPDFError::macros;
    if (lower.contains(u"presentationml.presentation.main+xml"))
        return std::nullopt;
    return PresentationPDFError::malformed;
}

} // namespace pierlane
