#include "agents/T3ReplyPairingOutput.h"

#include "foundation/TextCategories.h"

#include <QStringDecoder>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace pierlane {

namespace {

const QString pairingLinePrefix = QStringLiteral("Pairing URL: ");
constexpr qsizetype longestToken = 16384;

[[noreturn]] void fail(T3ReplyError error)
{
    throw T3ReplyException(error);
}

bool isLineEnd(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == U'\u0085' || c == U'\u2028'
        || c == U'\u2029';
}

// The lines of `text` at every kind of line end, empty ones dropped.
QStringList nonEmptyLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (const QChar c : text) {
        if (isLineEnd(c.unicode())) {
            if (!line.isEmpty())
                lines.append(line);
            line.clear();
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The scheme and authority of a URL as the tool wrote them, before anything
// normalises the host: the path, query and fragment cut off.
QString schemeAndAuthority(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    if (!QStringView(text).mid(colon + 1).startsWith(QLatin1String("//")))
        return text.left(colon + 1);
    qsizetype end = colon + 3;
    while (end < text.size() && text[end] != QLatin1Char('/') && text[end] != QLatin1Char('?')
           && text[end] != QLatin1Char('#'))
        ++end;
    return text.left(end);
}

} // namespace

QString T3ReplyPairingOutput::token(const QByteArray& output, const T3ReplyEndpoint& endpoint)
{
    if (output.size() > T3ReplyPairingOutput::outputLimit)
        fail(T3ReplyError::pairingFailed);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(output);
    if (decoder.hasError())
        fail(T3ReplyError::pairingFailed);

    QString pairingLine;
    int found = 0;
    for (const QString& line : nonEmptyLines(text)) {
        if (line.startsWith(pairingLinePrefix)) {
            pairingLine = line;
            ++found;
        }
    }
    if (found != 1)
        fail(T3ReplyError::pairingFailed);

    // Not trimmed: a blank around the URL makes it unparsable.
    const QString written = pairingLine.mid(pairingLinePrefix.size());
    const QUrl url(written, QUrl::StrictMode);
    if (written.isEmpty() || !url.isValid())
        fail(T3ReplyError::pairingFailed);
    if (url.path() != QStringLiteral("/pair"))
        fail(T3ReplyError::pairingFailed);
    // A token offered in a query would be sent on by anything that logs URLs.
    if (url.hasQuery() || !url.hasFragment())
        fail(T3ReplyError::pairingFailed);
    const QList<std::pair<QString, QString>> items
        = QUrlQuery(url.fragment(QUrl::FullyEncoded)).queryItems(QUrl::FullyDecoded);
    if (items.size() != 1 || items.front().first != QStringLiteral("token"))
        fail(T3ReplyError::pairingFailed);
    const QString token = items.front().second;
    const qsizetype bytes = token.toUtf8().size();
    if (bytes < 1 || bytes > longestToken || containsControlOrFormat(token))
        fail(T3ReplyError::pairingFailed);

    // The address is checked as the tool wrote it, so that no other way of
    // writing a loopback address slips through a normalising parser.
    const QString address = schemeAndAuthority(written);
    if (address.isEmpty())
        fail(T3ReplyError::invalidEndpoint);
    const std::optional<T3ReplyEndpoint> printed = T3ReplyEndpoint::parse(address);
    if (!printed || printed->url() != endpoint.url())
        fail(T3ReplyError::invalidEndpoint);
    return token;
}

} // namespace pierlane
