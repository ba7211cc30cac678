/*
 * Decides whether a PPTX package held in memory may be exported, and inflates its members.
 * members() turns the central directory into a list, refusing any record that disagrees with its
 * local header, and the offsets in that list are what the later steps read from. Both extract()
 * and checkExpansion() pull data through streamMember(), then compare what came out with the
 * recorded size and CRC-32. validate() runs these in order: directory, required and macro names,
 * expansion of the whole package, then the text of the content types part.
 */
#include "dock/model/presentation/PresentationPDFArchive.h"

#include "foundation/TaskCancellation.h"

#include "dock/model/presentation/LittleEndianBytes.h"

#include <QStringDecoder>

#include <algorithm>
#include <functional>

#include <zlib.h>

namespace pierlane {

using presentation::u16;
using presentation::u32;

namespace {

constexpr qint64 eocdSize = 22;
constexpr qint64 centralSize = 46;
constexpr qint64 localSize = 30;
constexpr qint64 largestComment = 65'535;

// Stateless makes a sequence cut off at the end of the bytes an error too, instead of state kept
// for a later call.
std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs as the result becomes a QString, so hasError() has an answer only after
    // this line.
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
    // Components are compared whole: "ppt/../x" is refused, while "ppt/a..b" passes.
    for (const QStringView component : QStringView(name).split(u'/', Qt::SkipEmptyParts))
        if (component == u"..")
            return false;
    return true;
}

} // namespace

// Finds the end record from the back of the file, then walks the directory record by record. u16
// and u32 check no bounds, so a range check has to come before the reads of each structure.
// Offsets and sizes are widened to qint64, which keeps sums of 32-bit fields from wrapping.
PresentationResult<QList<PresentationPDFArchive::Member>> PresentationPDFArchive::members(
    const QByteArray& archive, const TaskCancellation* cancellation)
{
    const qint64 length = archive.size();
    if (length < eocdSize)
        return PresentationPDFError::malformed;
    qint64 eocd = -1;
    // The end record is 22 bytes plus a comment of at most 65,535, so only the last 65,557 bytes
    // can hold its start. For an archive of 100,000 bytes the search runs from 99,978 down to
    // 34,443.
    const qint64 lowest = std::max<qint64>(0, length - (eocdSize + largestComment));
    for (qint64 offset = length - eocdSize; offset >= lowest; --offset) {
        // The signature alone could also occur inside the comment, so the record and its comment
        // must end exactly at the end of the archive. With 1,000 bytes and a 10-byte comment, only
        // offset 968 fits: 968 + 22 + 10.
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
    // Only a single-disk archive with at least one member passes, and its directory must end right
    // where the end record starts, leaving no gap between them. Testing the offset against eocd
    // first keeps the difference from being negative.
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
        // The fixed 46 bytes must lie before the end record before any field of this record is
        // read.
        if (record + centralSize > eocd || u32(archive, record) != 0x02014B50)
            return PresentationPDFError::malformed;
        // In the ZIP format bit 0 marks an encrypted member and bit 6 strong encryption. Both get
        // their own refusal, ahead of the malformed checks on the record.
        const quint16 flags = u16(archive, record + 8);
        if (flags & 0x0001 || flags & 0x0040)
            return PresentationPDFError::protectedFile;
        const quint16 method = u16(archive, record + 10);
        const qint64 nameLength = u16(archive, record + 28);
        const qint64 variable = nameLength + u16(archive, record + 30) + u16(archive, record + 32);
        // Method 0 is stored and 8 is deflate, the two that streamMember() can read. The name,
        // extra field and comment must also fit before the end record, which makes the name view
        // taken below valid.
        if ((method != 0 && method != 8) || nameLength == 0 || record + centralSize + variable > eocd
            || u16(archive, record + 34) != 0)
            return PresentationPDFError::malformed;
        const qint64 local = u32(archive, record + 42);
        // A reader going by local headers must see the same member as one going by the directory,
        // so flags and method have to match in both.
        if (local + localSize > length || u32(archive, local) != 0x04034B50 || u16(archive, local + 6) != flags
            || u16(archive, local + 8) != method)
            return PresentationPDFError::malformed;
        const qint64 uncompressed = u32(archive, record + 24);
        // Subtracting from the limit keeps the running total within it: with 100 bytes left, a
        // member recording 101 is refused. These are recorded sizes only; checkExpansion() counts
        // the real ones.
        if (PresentationPDFLimits::maximumExpandedPackageBytes - expanded < uncompressed)
            return PresentationPDFError::tooLarge;
        expanded += uncompressed;
        const QByteArrayView nameBytes(archive.constData() + record + centralSize, nameLength);
        const std::optional<QString> decoded = strictUtf8(nameBytes);
        if (!decoded)
            return PresentationPDFError::malformed;
        // Lowering comes before the duplicate check, so "A.xml" and "a.xml" collide and the
        // archive is refused. The raw bytes are kept for the comparison with the local header.
        const QString name = decoded->toLower();
        if (!acceptableName(name) || names.contains(name))
            return PresentationPDFError::malformed;
        const qint64 localName = u16(archive, local + 26);
        const qint64 localExtra = u16(archive, local + 28);
        // The range check stands before the byte comparison because the local name is read
        // straight from the buffer.
        if (localName != nameLength || local + localSize + localName + localExtra > length
            || QByteArrayView(archive.constData() + local + localSize, localName) != nameBytes)
            return PresentationPDFError::malformed;
        names.insert(name);
        // The data offset uses the local header's own extra length, which may differ from the
        // directory's. A header at 0 with a 19-byte name and no extra field puts the data at 0 +
        // 30 + 19 = 49.
        found.append(Member{name, method, u32(archive, record + 16), qint64(u32(archive, record + 20)), uncompressed,
                            local + localSize + localName + localExtra});
        record += centralSize + variable;
    }
    // The counted records must fill the directory exactly; bytes left over mean the count and the
    // size disagree.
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

namespace {

enum class Streamed {
    whole,     // the member's data ended where it should
    stopped,   // the taker wanted no more
    damaged,   // the data runs past the archive or does not inflate
    cancelled, // given up between two chunks
};

// Hands the member's bytes, inflated, to `take` in chunks of at most 64 KiB,
// asking `cancellation` before each; `take` answers false to stop. Nothing
// of the member is kept here, so what a member holds costs no memory beyond
// a chunk, however much it inflates to.
Streamed streamMember(const QByteArray& archive, const PresentationPDFArchive::Member& member,
                      const std::function<bool(QByteArrayView)>& take, const TaskCancellation* cancellation)
{
    constexpr qsizetype chunk = 65'536;
    // members() checks the headers' range but not the data's, so the recorded compressed size is
    // first tested here.
    if (member.dataOffset + member.compressedSize > archive.size())
        return Streamed::damaged;
    const char* input = archive.constData() + member.dataOffset;
    // Stored data is handed on as it lies in the archive. An empty member never enters the loop
    // and counts as whole; comparing with the uncompressed size is left to the callers.
    if (member.method == 0) {
        for (qint64 done = 0; done < member.compressedSize;) {
            if (wasCancelled(cancellation))
                return Streamed::cancelled;
            // A member of 150,000 bytes goes out as 65,536, 65,536 and 18,928.
            const qsizetype size = qsizetype(std::min<qint64>(chunk, member.compressedSize - done));
            if (!take(QByteArrayView(input + done, size)))
                return Streamed::stopped;
            done += size;
        }
        return Streamed::whole;
    }
    z_stream stream{};
    // Negative window bits select raw deflate, since ZIP members carry no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return Streamed::damaged;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    // The size comes from a 32-bit directory field, so the narrowing loses nothing.
    stream.avail_in = uInt(member.compressedSize);
    char buffer[chunk];
    Streamed outcome = Streamed::damaged;
    for (;;) {
        if (wasCancelled(cancellation)) {
            outcome = Streamed::cancelled;
            break;
        }
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = uInt(chunk);
        const int status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = chunk - qsizetype(stream.avail_out);
        // Output is handed over before the end status is looked at, because the call that reports
        // Z_STREAM_END can also deliver the last bytes. A refusal by the taker therefore wins over
        // a finished stream.
        if ((status == Z_OK || status == Z_STREAM_END) && produced > 0 && !take(QByteArrayView(buffer, produced))) {
            outcome = Streamed::stopped;
            break;
        }
        if (status == Z_STREAM_END) {
            outcome = Streamed::whole;
            break;
        }
        // Anything else, running out of input before the end included.
        if (status != Z_OK)
            break;
    }
    // Every way out of the loop is a break, so zlib's state is released here on success, stop,
    // damage and cancellation alike.
    inflateEnd(&stream);
    return outcome;
}

} // namespace

PresentationResult<QByteArray> PresentationPDFArchive::extract(const QByteArray& archive, const Member& member,
                                                               qint64 limit, const TaskCancellation* cancellation)
{
    // The limit is tested before the reserve, so a large recorded size cannot cause a large
    // allocation.
    if (member.uncompressedSize > limit)
        return PresentationPDFError::malformed;
    QByteArray output;
    output.reserve(qsizetype(member.uncompressedSize));
    // A member that gives more than its recorded size lies about it.
    const Streamed streamed = streamMember(
        archive, member,
        [&](QByteArrayView chunk) {
            // Checked before appending, so the output never grows past the recorded size. Refusing
            // makes the stream end as stopped, which becomes malformed below.
            if (member.uncompressedSize - output.size() < chunk.size())
                return false;
            output.append(chunk);
            return true;
        },
        cancellation);
    if (streamed == Streamed::cancelled)
        return PresentationPDFError::cancelled;
    if (streamed != Streamed::whole || output.size() != member.uncompressedSize)
        return PresentationPDFError::malformed;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(output.constData()), uInt(output.size()));
    if (crc != member.crc)
        return PresentationPDFError::malformed;
    return output;
}

std::optional<PresentationPDFError> PresentationPDFArchive::checkExpansion(const QByteArray& archive,
                                                                           const QList<Member>& members,
                                                                           const TaskCancellation* cancellation)
{
    qint64 expanded = 0;
    for (const Member& member : members) {
        qint64 produced = 0;
        // With a null buffer crc32 returns its starting value, which is also the result for an
        // empty member.
        uLong crc = crc32(0L, nullptr, 0);
        bool tooLarge = false;
        const Streamed streamed = streamMember(
            archive, member,
            [&](QByteArrayView chunk) {
                produced += chunk.size();
                // This total runs across all members while `produced` restarts for each. The chunk
                // is counted before the test, so the limit is passed by at most one chunk before
                // the stream stops.
                expanded += chunk.size();
                if (expanded > PresentationPDFLimits::maximumExpandedPackageBytes) {
                    tooLarge = true;
                    return false;
                }
                crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()));
                return true;
            },
            cancellation);
        if (streamed == Streamed::cancelled)
            return PresentationPDFError::cancelled;
        // The taker's refusal also shows as stopped, so this test has to come before the general
        // one or the answer would be malformed.
        if (tooLarge)
            return PresentationPDFError::tooLarge;
        if (streamed != Streamed::whole || produced != member.uncompressedSize || crc != member.crc)
            return PresentationPDFError::malformed;
    }
    return std::nullopt;
}

std::optional<PresentationPDFError> PresentationPDFArchive::validate(const QByteArray& archive,
                                                                     const TaskCancellation* cancellation)
{
    auto listed = members(archive, cancellation);
    if (auto* error = std::get_if<PresentationPDFError>(&listed))
        return *error;
    // contentTypes will point into this list, so `listed` must stay alive and unchanged until the
    // part is extracted.
    const QList<Member>& all = std::get<QList<Member>>(listed);
    const Member* contentTypes = nullptr;
    bool presentation = false;
    for (const Member& member : all) {
        // Member names are already lower case, so the names compared with here must be written in
        // lower case too.
        if (member.name == u"[content_types].xml")
            contentTypes = &member;
        presentation = presentation || member.name == u"ppt/presentation.xml";
    }
    if (!contentTypes || !presentation)
        return PresentationPDFError::malformed;
    for (const Member& member : all)
        if (member.name.contains(u"vbaproject") || member.name.endsWith(u"/vba.bin"))
            return PresentationPDFError::macros;
    // The directory's sizes are only what the archive claims: a slide that
    // inflates far past its recorded size reached the office suite, which
    // left it blank and reported the copy saved.
    if (const auto refused = checkExpansion(archive, all, cancellation))
        return refused;

    // The part is inflated a second time, now into memory. One recorded above 1,048,576 bytes is
    // refused as malformed.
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
    // Tested before the accepted type, so a package that mentions both is still refused for
    // macros.
    if (lower.contains(u"macroenabled") || lower.contains(u"vbaproject"))
        return PresentationPDFError::macros;
    if (lower.contains(u"presentationml.presentation.main+xml"))
        return std::nullopt;
    return PresentationPDFError::malformed;
}

} // namespace pierlane
