/*
 * Checks the URLs of a project and turns stored reference text into file URLs. Refusals go through
 * one function, so callers meet a single error kind. A stored reference takes one of two routes:
 * text with a scheme must pass the same check as any other URL, and the rest is checked as a
 * relative path and joined to the document's folder. Containment, folder and last name all work on
 * the path split into components.
 */
#include "recorder/project/RecorderProjectPaths.h"

#include "foundation/TextCategories.h"
#include "recorder/project/RecorderProjectError.h"
#include "recorder/project/RecorderProjectFiles.h"

#include <QDir>
#include <QStringDecoder>

#include <optional>

namespace pierlane::RecorderProjectPaths {

namespace {

constexpr qsizetype maximumURLBytes = 4096;
constexpr qsizetype maximumReferencePieces = 128;

[[noreturn]] void refuse()
{
    throw RecorderProjectError::unsafeURL();
}

// Text decoded from percent-encoded UTF-8, or nothing when an escape is
// malformed or the bytes are not UTF-8.
std::optional<QString> percentDecoded(const QByteArray& encoded)
{
    // Escapes are checked by hand first, since `fromPercentEncoding` reports no error for a
    // malformed one. In "a%4" the sign is at 1 and 1 + 2 reaches the size 3, so it is refused
    // before anything past the end is read.
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%')
            continue;
        if (i + 2 >= encoded.size() || !isxdigit(uchar(encoded[i + 1])) || !isxdigit(uchar(encoded[i + 2])))
            return std::nullopt;
        i += 2;
    }
    // Stateless makes a UTF-8 sequence cut off at the end count as an error instead of being held
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArray::fromPercentEncoding(encoded));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The text of an absolute reference begins with a scheme and its colon.
bool beginsWithScheme(const QString& text)
{
    if (text.isEmpty() || !(text[0].isLetter() && text[0].unicode() < 128))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char(':'))
            return true;
        const bool schemeChar = c.unicode() < 128
            && (c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'));
        if (!schemeChar)
            return false;
    }
    return false;
}

} // namespace

void validateLocal(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.scheme() != QLatin1String("file"))
        refuse();
    // The limit counts the encoded form, where one "é" takes six bytes (%C3%A9).
    if (url.toEncoded(QUrl::FullyEncoded).size() > maximumURLBytes)
        refuse();
    if (!url.host(QUrl::FullyEncoded).isEmpty() || !url.userName().isEmpty() || !url.password().isEmpty()
        || url.port() != -1 || url.hasQuery() || url.hasFragment())
        refuse();
    // Decoded before the pieces are looked at, so that "a%2F..%2Fb" is split at its escaped
    // slashes and its ".." found.
    const std::optional<QString> path = percentDecoded(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path || !path->startsWith(QLatin1Char('/')))
        refuse();
    if (containsControlOrFormat(*path) || path->contains(QLatin1Char('\\')))
        refuse();
    for (const QString& piece : path->split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".") || piece == QLatin1String(".."))
            refuse();
    }
}

QStringList pathComponents(const QUrl& url)
{
    return url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QUrl standardized(const QUrl& url)
{
    if (!url.isLocalFile())
        return url;
    const QString path = url.toLocalFile();
    if (!path.startsWith(QLatin1Char('/')))
        return url;
    QString clean = QDir::cleanPath(path);
    // `cleanPath` drops a final slash; it is put back so that "/a/b/../" becomes "/a/". The root
    // keeps its slash and must not get a second.
    if (path.endsWith(QLatin1Char('/')) && !clean.endsWith(QLatin1Char('/')))
        clean += QLatin1Char('/');
    return QUrl::fromLocalFile(clean);
}

bool contains(const QUrl& url, const QUrl& folder)
{
    const QStringList inner = pathComponents(RecorderProjectFiles::normalized(standardized(url)));
    const QStringList outer = pathComponents(RecorderProjectFiles::normalized(standardized(folder)));
    // Equal depth means the folder itself or a sibling, never something below it. The test also
    // keeps `inner[i]` in range.
    if (outer.size() >= inner.size())
        return false;
    // Whole components are compared, so "/a/bc" is not inside "/a/b" although its text begins the
    // same way.
    for (qsizetype i = 0; i < outer.size(); ++i) {
        if (inner[i] != outer[i])
            return false;
    }
    return true;
}

QUrl folderOf(const QUrl& url)
{
    QStringList components = pathComponents(url);
    if (!components.isEmpty())
        components.removeLast();
    // The result ends in one slash, which `decodedReference` relies on when it appends to it:
    // "/a/b" gives "/a/", and "/b" gives "/".
    QString path = QLatin1Char('/') + components.join(QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return QUrl::fromLocalFile(path);
}

QString lastComponent(const QUrl& url)
{
    const QStringList components = pathComponents(url);
    return components.isEmpty() ? QStringLiteral("/") : components.last();
}

QUrl decodedReference(const QString& reference, const QUrl& documentURL)
{
    if (reference.isEmpty() || reference.toUtf8().size() > maximumURLBytes)
        refuse();
    if (beginsWithScheme(reference)) {
        const QUrl absolute(reference, QUrl::StrictMode);
        validateLocal(absolute);
        return absolute;
    }
    // Only the raw characters are refused; an escaped "%3F" passes and becomes part of the file
    // name.
    if (reference.startsWith(QLatin1Char('/')) || reference.contains(QLatin1Char('?'))
        || reference.contains(QLatin1Char('#')))
        refuse();
    const std::optional<QString> decoded = percentDecoded(reference.toUtf8());
    // The leading slash is tested again because "%2Fa" shows it only once decoded.
    if (!decoded || decoded->startsWith(QLatin1Char('/')) || decoded->contains(QLatin1Char('\\'))
        || decoded->contains(QLatin1Char(':')) || containsControlOrFormat(*decoded))
        refuse();
    // Empty pieces are kept here, so "a//b" and "a/" are refused below.
    const QStringList pieces = decoded->split(QLatin1Char('/'));
    if (pieces.size() > maximumReferencePieces)
        refuse();
    for (const QString& piece : pieces) {
        if (piece.isEmpty() || piece == QLatin1String(".") || piece == QLatin1String(".."))
            refuse();
    }
    return standardized(QUrl::fromLocalFile(folderOf(documentURL).toLocalFile() + *decoded));
}

} // namespace pierlane::RecorderProjectPaths
