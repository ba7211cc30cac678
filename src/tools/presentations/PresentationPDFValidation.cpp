/*
 * Decides from URLs, then from bytes, whether a presentation goes on to conversion. accepts()
 * looks at the URL list alone. validate() picks the route by the leading bytes before it looks at
 * the extension: a compound document goes to checkCompound(), and other bytes reach the archive
 * check only under "pptx". checkCompound() tests the entry names, then the user token, then walks
 * the records, and the first finding ends the check.
 */
#include "tools/presentations/PresentationPDFValidation.h"

#include "foundation/TaskCancellation.h"
#include "tools/presentations/PresentationPDFArchive.h"
#include "tools/presentations/PresentationPDFCompound.h"

#include "tools/presentations/LittleEndianBytes.h"

#include <QFileInfo>

namespace pierlane {

using presentation::u32;

namespace {

constexpr quint32 normalUserToken = 0xE391C05F;
constexpr quint32 encryptedUserToken = 0xF3D1C4DF;
constexpr quint16 vbaInfoAtom = 0x0400;
constexpr quint16 cryptSessionContainer = 0x2F14;

bool isCompound(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

std::optional<PresentationPDFError> checkCompound(const QByteArray& bytes, const QString& extension,
                                                  const TaskCancellation* cancellation)
{
    auto read = PresentationPDFCompound::read(bytes);
    if (auto* error = std::get_if<PresentationPDFError>(&read))
        return *error;
    const PresentationPDFCompound& compound = std::get<PresentationPDFCompound>(read);
    QStringList names;
    for (const auto& entry : compound.entries())
        names.append(entry.name.toLower());
    // Protection is looked for before macros, so a file with signs of both is reported as
    // protected. Names are lower case by now: "EncryptionInfo" matches as "encryptioninfo".
    for (const QString& name : names)
        if (name.contains(u"encrypt") || name.contains(u"dataspaces"))
            return PresentationPDFError::protectedFile;
    // A PPTX stored as a compound document is an encrypted package.
    if (extension != u"ppt")
        return PresentationPDFError::protectedFile;
    for (const QString& name : names)
        if (name == u"vba" || name.contains(u"vba_project"))
            return PresentationPDFError::macros;

    auto user = compound.stream(QStringLiteral("Current User"));
    if (auto* error = std::get_if<PresentationPDFError>(&user))
        return *error;
    const QByteArray& userBytes = std::get<QByteArray>(user);
    // The token takes bytes 12 to 15, so this also keeps the read below in range.
    if (userBytes.size() < 20)
        return PresentationPDFError::malformed;
    const quint32 token = u32(userBytes, 12);
    if (token == encryptedUserToken)
        return PresentationPDFError::protectedFile;
    if (token != normalUserToken)
        return PresentationPDFError::malformed;

    auto document = compound.stream(QStringLiteral("PowerPoint Document"));
    if (auto* error = std::get_if<PresentationPDFError>(&document))
        return *error;
    const QByteArray& records = std::get<QByteArray>(document);
    int budget = PresentationPDFValidation::recordBudget;
    return PresentationPDFValidation::checkRecords(records, 0, records.size(), 0, budget, cancellation);
}

} // namespace

bool PresentationPDFSelection::accepts(const QList<QUrl>& urls)
{
    if (urls.isEmpty() || urls.size() > PresentationPDFLimits::maximumPresentations)
        return false;
    for (const QUrl& url : urls) {
        const QString host = url.host();
        const QString path = url.path();
        // One bad URL refuses the whole list. An encoded URL of 16,384 bytes still passes; a path
        // ending in a slash names a folder.
        if (!url.isLocalFile() || (!host.isEmpty() && host != u"localhost") || path.endsWith(u'/')
            || url.toEncoded().size() > 16'384 || !PresentationPDFLimits::acceptsExtension(QFileInfo(path).suffix()))
            return false;
    }
    return true;
}

std::optional<PresentationPDFError> PresentationPDFValidation::validate(const QByteArray& bytes,
                                                                        const QString& extension,
                                                                        const TaskCancellation* cancellation)
{
    if (bytes.isEmpty())
        return PresentationPDFError::malformed;
    if (bytes.size() > PresentationPDFLimits::maximumPresentationBytes)
        return PresentationPDFError::tooLarge;
    // Comes before the extension test so that a compound document named ".pptx" can be reported as
    // protected; a ".ppt" without the signature falls through to malformed.
    if (isCompound(bytes))
        return checkCompound(bytes, extension, cancellation);
    if (extension != u"pptx")
        return PresentationPDFError::malformed;
    return PresentationPDFArchive::validate(bytes, cancellation);
}

// Walks sibling records in order and recurses into containers. A header has 8 bytes: the type at 2
// and 3, the body length at 4 to 7, both little-endian. A length of 100 at offset 0 gives a body
// from 8 up to 108, and the next record starts at 108. An empty range passes.
std::optional<PresentationPDFError> PresentationPDFValidation::checkRecords(const QByteArray& stream, qint64 begin,
                                                                            qint64 end, int depth, int& budget,
                                                                            const TaskCancellation* cancellation)
{
    if (depth > maximumRecordDepth)
        return PresentationPDFError::malformed;
    qint64 offset = begin;
    while (offset < end) {
        if (wasCancelled(cancellation))
            return PresentationPDFError::cancelled;
        // `budget` is shared by all levels, so it caps the headers read in the whole walk, not per
        // container.
        if (budget <= 0 || end - offset < 8)
            return PresentationPDFError::malformed;
        --budget;
        const auto first = quint8(stream[offset]);
        const quint16 type = quint16(quint8(stream[offset + 2]) | (quint8(stream[offset + 3]) << 8));
        const qint64 length = u32(stream, offset + 4);
        const qint64 body = offset + 8;
        // Comparing with what is left before `end` keeps a child inside its parent; the 64-bit
        // length holds the full unsigned 32-bit range without turning negative.
        if (length > end - body)
            return PresentationPDFError::malformed;
        if (type == vbaInfoAtom) {
            if (length < 12)
                return PresentationPDFError::malformed;
            if (u32(stream, body + 4) != 0)
                return PresentationPDFError::macros;
        }
        if (type == cryptSessionContainer)
            return PresentationPDFError::protectedFile;
        // A low nibble of 15 marks a container, whose body is itself a list of records.
        if ((first & 0x0F) == 0x0F) {
            if (auto error = checkRecords(stream, body, body + length, depth + 1, budget, cancellation))
                return error;
        }
        // Moves on by at least the 8 header bytes, so a zero length cannot stall the loop.
        offset = body + length;
    }
    return std::nullopt;
}

} // namespace pierlane
