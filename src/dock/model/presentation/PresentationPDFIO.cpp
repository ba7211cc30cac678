/*
 * Does the file work around an export: a private folder for working copies, bounded reading of the
 * input, checks on the produced PDF and its publication under a free name. Failures of the lower
 * layers are folded into a few PresentationPDFError values. Publication writes a private file
 * beside the destination, flushes it, and only then gives it a public name, so an unfinished PDF
 * never appears under that name.
 */
#include "dock/model/presentation/PresentationPDFIO.h"

#include "foundation/FileDescriptor.h"
#include "foundation/NumberedPublish.h"
#include "foundation/SafeFileRead.h"
#include "foundation/TaskCancellation.h"
#include "platform/PdfDocumentEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

PresentationWorkFolder::PresentationWorkFolder(const QString& temporary, const char* prefix)
    : m_path(temporary + QLatin1Char('/') + QLatin1String(prefix)
             + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    // mkdir fails when anything already has this name, so m_made means that this object created
    // the folder, with access for its owner alone.
    m_made = ::mkdir(QFile::encodeName(m_path).constData(), 0700) == 0;
}

PresentationWorkFolder::~PresentationWorkFolder()
{
    // A folder this object did not create is left untouched.
    if (m_made)
        QDir(m_path).removeRecursively();
}

QString PresentationWorkFolder::writeCopy(const QString& name, const QByteArray& bytes) const
{
    if (!m_made)
        return {};
    const QString path = m_path + QLatin1Char('/') + name;
    // O_EXCL and O_NOFOLLOW together refuse an existing file or link of that name instead of
    // writing through it. After a failed write the caller gets an empty path, and the partial file
    // stays until the folder is removed.
    const OwnedDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return fd.isOpen() && FileDescriptor::writeAll(fd.get(), bytes) ? path : QString();
}

PresentationResult<QByteArray> PresentationPDFIO::read(const QString& path, qint64 limit,
                                                       const TaskCancellation* cancellation)
{
    QByteArray bytes;
    // There is no default case, so the compiler can warn when a new outcome is left unhandled. An
    // empty or unreadable file ends as malformed.
    switch (SafeFileRead::readBounded(path, limit, bytes, cancellation)) {
    case SafeFileRead::BoundedRead::read:
        return bytes;
    case SafeFileRead::BoundedRead::tooLarge:
        return PresentationPDFError::tooLarge;
    case SafeFileRead::BoundedRead::cancelled:
        return PresentationPDFError::cancelled;
    case SafeFileRead::BoundedRead::unopenable:
    case SafeFileRead::BoundedRead::notRegular:
    case SafeFileRead::BoundedRead::empty:
    case SafeFileRead::BoundedRead::failed:
        break;
    }
    return PresentationPDFError::malformed;
}

std::optional<PresentationPDFError> PresentationPDFIO::validatePDF(const QByteArray& bytes,
                                                                   const PdfDocumentEngine& engine)
{
    if (bytes.isEmpty() || bytes.size() > PresentationPDFLimits::maximumPDFBytes)
        return PresentationPDFError::invalidPDF;
    // More pages than a produced PDF may have are refused from the count,
    // before the pages are loaded.
    const PdfDocumentEngine::Opened opened = engine.open(bytes, PresentationPDFLimits::maximumPDFPages);
    if (opened.status != PdfDocumentEngine::OpenStatus::opened || !opened.document
        || opened.document->isEncrypted())
        return PresentationPDFError::invalidPDF;
    const qint64 pages = opened.document->pageCount();
    // The count is tested again on the opened document, which also refuses one without pages.
    if (pages < 1 || pages > PresentationPDFLimits::maximumPDFPages)
        return PresentationPDFError::invalidPDF;
    for (qint64 index = 0; index < pages; ++index) {
        const std::optional<PdfPageGeometry> page = opened.document->page(index);
        if (!page)
            return PresentationPDFError::invalidPDF;
        const double width = page->mediaBox.width();
        const double height = page->mediaBox.height();
        // isfinite is needed besides the sign tests, since infinity is greater than zero and NaN
        // fails both comparisons.
        if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
            return PresentationPDFError::invalidPDF;
    }
    return std::nullopt;
}

// Attempt 0 is the destination as asked for; attempt 1 for "/a/Deck.pdf" gives "/a/Deck (2).pdf".
// Numbers past highestNumber give nothing, which ends the sequence.
std::optional<QString> PresentationPDFIO::candidate(const QString& destination, int attempt)
{
    if (attempt == 0)
        return destination;
    const int number = attempt + 1;
    if (number > highestNumber)
        return std::nullopt;
    const QFileInfo info(destination);
    // Only numbered names have their stem cut, which leaves room for the number and the extension.
    const QString stem = NumberedPublish::withoutPathExtension(info.fileName())
                             .left(PresentationPDFLimits::maximumOutputStemCharacters);
    return info.path() + QLatin1Char('/') + stem + QStringLiteral(" (") + QString::number(number)
        + QStringLiteral(").pdf");
}

PresentationResult<QString> PresentationPDFIO::publish(const QByteArray& bytes, const QUrl& destination,
                                                       const TaskCancellation* cancellation)
{
    const QString path = destination.toLocalFile();
    // The extension is compared without regard to case, so "Deck.PDF" is accepted, though its
    // numbered names end in ".pdf".
    if (!destination.isLocalFile() || destination.path().endsWith(QLatin1Char('/'))
        || destination.toEncoded().size() > 16'384
        || NumberedPublish::pathExtension(QFileInfo(path).fileName()).toLower() != u"pdf")
        return PresentationPDFError::destination;

    // The private file lies in the destination's own folder because a hard link cannot cross file
    // systems.
    QByteArray privatePath = QFile::encodeName(QFileInfo(path).path() + QLatin1Char('/') + privateTemplate);
    // mkostemp makes the name exclusively, for the owner alone (0600).
    const OwnedDescriptor fd(::mkostemp(privatePath.data(), O_CLOEXEC));
    if (!fd.isOpen())
        return PresentationPDFError::destination;
    // mkostemp fills in the template in place, so the real name can be read only after the call.
    const QString privateName = QFile::decodeName(privatePath);
    // Only a published name outlives the publication.
    struct Unlink {
        QByteArray path;
        ~Unlink() { ::unlink(path.constData()); }
    } unlinkPrivate{privatePath};

    // Written in pieces so that a cancellation is noticed between them.
    for (qint64 offset = 0; offset < bytes.size(); offset += publishChunk) {
        if (wasCancelled(cancellation))
            return PresentationPDFError::cancelled;
        const qsizetype piece = qsizetype(std::min<qint64>(publishChunk, bytes.size() - offset));
        if (!FileDescriptor::writeAll(fd.get(), bytes.constData() + offset, piece))
            return PresentationPDFError::destination;
    }
    // The data must reach the disk before the file gets its public name, or a crash could leave
    // that name on missing contents.
    if (::fsync(fd.get()) != 0)
        return PresentationPDFError::destination;
    if (wasCancelled(cancellation))
        return PresentationPDFError::cancelled;

    const NumberedPublish::Outcome outcome = NumberedPublish::publishNamed(
        privateName, [&path](int attempt) { return candidate(path, attempt); }, NumberedPublish::hardLink,
        [cancellation] { return wasCancelled(cancellation); });
    switch (outcome.status) {
    case NumberedPublish::Outcome::Status::published:
        return outcome.path;
    case NumberedPublish::Outcome::Status::cancelled:
        return PresentationPDFError::cancelled;
    case NumberedPublish::Outcome::Status::failed:
        break;
    }
    return PresentationPDFError::destination;
}

} // namespace pierlane
