/*
 * Turns a chosen file into script text or into a reason why that failed. read() loads the bytes
 * under the size limit, picks the reader from the file's name alone and wraps the outcome in a
 * Result through succeeded() or failed(). PDF pages are joined by pdfText(), RTF goes to
 * RtfPlainText and everything else is decoded as UTF-8. message() later turns a failure into the
 * sentence to show.
 */
#include "tools/script/ScriptImport.h"

#include "foundation/SafeFileRead.h"
#include "platform/PdfPageRenderer.h"
#include "tools/script/RtfPlainText.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace pierlane::ScriptImport {

// Only what follows the last dot counts: "notes.v2.PDF" gives pdf, while "script" and
// "script.rtf.bak" give text. The contents are not looked at.
Format formatOf(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("pdf"))
        return Format::pdf;
    if (extension == QLatin1String("rtf"))
        return Format::rtf;
    return Format::text;
}

namespace {

// Leaves Result::text unset, which is how a caller tells a failure from a file that was read but
// holds no text.
Result failed(Failure failure)
{
    Result result;
    result.failure = failure;
    return result;
}

Result succeeded(QString text)
{
    Result result;
    result.text = std::move(text);
    return result;
}

Result pdfText(const QByteArray& bytes, PdfPageRenderer& pdf)
{
    PdfOpenResult opened = pdf.open(bytes);
    if (opened.status != PdfOpenResult::Status::opened || !opened.document)
        return failed(Failure::corrupt);
    QString text;
    for (int page = 0; page < opened.document->pageCount(); ++page) {
        const QString pageText = opened.document->pageText(page);
        // A page without text is skipped, so it adds no blank line between its neighbours.
        if (pageText.isEmpty())
            continue;
        // Adds a break only where the text so far doesn't end in one: "a" and "b" give "a\nb", and
        // "a\n" and "b" give the same.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        text += pageText;
    }
    return succeeded(text);
}

} // namespace

Result read(const QString& path, PdfPageRenderer& pdf, const TaskCancellation* cancellation)
{
    QByteArray bytes;
    switch (SafeFileRead::readBounded(path, byteLimit, bytes, cancellation)) {
    case SafeFileRead::BoundedRead::read:
        break;
    case SafeFileRead::BoundedRead::empty:
        // An empty file is no failure here. It goes on to the reader for its format, and as plain
        // text it becomes an empty script.
        bytes.clear();
        break;
    case SafeFileRead::BoundedRead::tooLarge:
        return failed(Failure::tooLarge);
    case SafeFileRead::BoundedRead::unopenable:
    case SafeFileRead::BoundedRead::notRegular:
    case SafeFileRead::BoundedRead::failed:
    // A cancelled read has no failure of its own and comes back as unreadable.
    case SafeFileRead::BoundedRead::cancelled:
        return failed(Failure::unreadable);
    }
    switch (formatOf(path)) {
    case Format::pdf:
        return pdfText(bytes, pdf);
    case Format::rtf: {
        std::optional<QString> text = RtfPlainText::read(bytes);
        if (!text)
            return failed(Failure::corrupt);
        return succeeded(*text);
    }
    case Format::text:
        break;
    }
    // Stateless: a sequence cut off at the end is an error too, not held back.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Invalid bytes don't stop the decoding, so the text may be used only once hasError() has been
    // asked.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return failed(Failure::encoding);
    return succeeded(text);
}

QString message(Failure failure, const QString& fileName)
{
    const QString name = QStringLiteral("\u201C") + fileName + QStringLiteral("\u201D");
    switch (failure) {
    case Failure::tooLarge:
        return QStringLiteral("The file %1 couldn\u2019t be opened because it is too large.").arg(name);
    case Failure::corrupt:
        return QStringLiteral("The file %1 couldn\u2019t be opened because it isn\u2019t in the correct format.")
            .arg(name);
    case Failure::encoding:
        return QStringLiteral("The file %1 couldn\u2019t be opened because the text encoding of its contents "
                              "can\u2019t be determined.")
            .arg(name);
    case Failure::unreadable:
        break;
    }
    return QStringLiteral("The file %1 couldn\u2019t be opened.").arg(name);
}

} // namespace pierlane::ScriptImport
