#include "agents/T3ReplyEndpoint.h"

#include "agents/T3ReplyError.h"
#include "foundation/Json.h"

#include <QStringView>

namespace pierlane {

namespace {

// The pieces of a URI reference as RFC 3986 splits it, each exactly as
// written (nothing decoded, nothing folded to lower case). The text is
// checked here rather than by QUrl, which would first normalise it: "HTTP"
// and "LOCALHOST" to lower case, "127.0.0.%31" to "127.0.0.1", a
// non-canonical IPv6 address to "::1", so that forms the endpoint refuses
// would come out looking like the ones it accepts.
struct UriComponents {
    std::optional<QStringView> scheme;
    bool hasAuthority = false;
    std::optional<QStringView> userInfo;
    QStringView host;
    std::optional<QStringView> port; // after the ':', possibly empty
    QStringView path;
    std::optional<QStringView> query;    // after the '?', possibly empty
    std::optional<QStringView> fragment; // after the '#', possibly empty
};

bool isAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUnreserved(QChar c)
{
    return isAlpha(c) || isDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool isSubDelimiter(QChar c)
{
    return QStringView(u"!$&'()*+,;=").contains(c);
}

// Whether every character is unreserved, a sub-delimiter, one of `extra`,
// or part of a well-formed percent escape.
bool consistsOf(QStringView text, QStringView extra)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
            i += 2;
            continue;
        }
        if (!isUnreserved(c) && !isSubDelimiter(c) && !extra.contains(c))
            return false;
    }
    return true;
}

// Splits the text by the grammar of RFC 3986; nothing when it is no URI
// reference (a character outside the grammar, a broken escape, an authority
// that does not split into its parts).
std::optional<UriComponents> splitUri(QStringView text)
{
    UriComponents parts;
    QStringView rest = text;

    // The scheme: letters, digits, "+", "-" and "." after a letter, ended by
    // ":" before any "/", "?" or "#".
    const qsizetype colon = rest.indexOf(u':');
    const qsizetype delimiter = [&] {
        qsizetype first = rest.size();
        for (QChar c : {QChar(u'/'), QChar(u'?'), QChar(u'#')}) {
            const qsizetype at = rest.indexOf(c);
            if (at >= 0 && at < first)
                first = at;
        }
        return first;
    }();
    if (colon > 0 && colon < delimiter) {
        const QStringView scheme = rest.first(colon);
        if (!isAlpha(scheme[0]))
            return std::nullopt;
        for (QChar c : scheme) {
            if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.')
                return std::nullopt;
        }
        parts.scheme = scheme;
        rest = rest.sliced(colon + 1);
    } else if (colon == 0) {
        return std::nullopt;
    }

    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        parts.fragment = rest.sliced(hash + 1);
        rest = rest.first(hash);
        if (!consistsOf(*parts.fragment, u":@/?"))
            return std::nullopt;
    }
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        parts.query = rest.sliced(question + 1);
        rest = rest.first(question);
        if (!consistsOf(*parts.query, u":@/?"))
            return std::nullopt;
    }

    if (rest.startsWith(u"//")) {
        parts.hasAuthority = true;
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf(u'/');
        QStringView authority = slash >= 0 ? rest.first(slash) : rest;
        rest = slash >= 0 ? rest.sliced(slash) : QStringView();
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
            parts.userInfo = authority.first(at);
            authority = authority.sliced(at + 1);
            if (!consistsOf(*parts.userInfo, u":"))
                return std::nullopt;
        }
        if (authority.startsWith(u'[')) {
            // An IP literal: its inside is compared whole later, so only its
            // brackets are checked here.
            const qsizetype close = authority.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            parts.host = authority.first(close + 1);
            if (!consistsOf(parts.host.sliced(1, parts.host.size() - 2), u":"))
                return std::nullopt;
            authority = authority.sliced(close + 1);
            if (!authority.isEmpty() && !authority.startsWith(u':'))
                return std::nullopt;
        } else {
            const qsizetype portColon = authority.indexOf(u':');
            parts.host = portColon >= 0 ? authority.first(portColon) : authority;
            authority = portColon >= 0 ? authority.sliced(portColon) : QStringView();
            if (!consistsOf(parts.host, u""))
                return std::nullopt;
        }
        if (!authority.isEmpty()) {
            parts.port = authority.sliced(1);
            for (QChar c : *parts.port) {
                if (!isDigit(c))
                    return std::nullopt;
            }
        }
    }
    parts.path = rest;
    if (!consistsOf(parts.path, u":@/"))
        return std::nullopt;
    return parts;
}

// The port's value, or nothing when it lies outside 1 to 65,535 (however
// many digits it has).
std::optional<int> portNumber(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    int value = 0;
    for (QChar c : digits) {
        value = value * 10 + (c.unicode() - u'0');
        if (value > 65535)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return value;
}

std::optional<QUrl> endpointUrl(const QString& text)
{
    // 1. The text is a URI reference at all.
    const std::optional<UriComponents> parts = splitUri(text);
    if (!parts)
        return std::nullopt;
    // 2. The scheme is "http" as written.
    if (!parts->scheme || *parts->scheme != u"http")
        return std::nullopt;
    // 3. The host is a loopback address as written: "127.0.0.1" or "[::1]".
    if (!parts->hasAuthority)
        return std::nullopt;
    const bool ipv4 = parts->host == u"127.0.0.1";
    const bool ipv6 = parts->host == u"[::1]";
    if (!ipv4 && !ipv6)
        return std::nullopt;
    // 4. A port from 1 to 65,535.
    if (!parts->port)
        return std::nullopt;
    const std::optional<int> port = portNumber(*parts->port);
    if (!port)
        return std::nullopt;
    // 5. No user or password, no query, no fragment (empty ones count).
    if (parts->userInfo || parts->query || parts->fragment)
        return std::nullopt;
    // 6. No path beyond a single "/".
    if (!parts->path.isEmpty() && parts->path != u"/")
        return std::nullopt;
    // 7. The URL of the scheme, the host and the port alone.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(ipv4 ? QStringLiteral("127.0.0.1") : QStringLiteral("::1"), QUrl::StrictMode);
    url.setPort(*port);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

T3ReplyEndpoint::T3ReplyEndpoint(Checked, QUrl url)
    : m_url(std::move(url))
{
}

T3ReplyEndpoint::T3ReplyEndpoint(const QString& text)
    : m_url([&] {
        std::optional<QUrl> url = endpointUrl(text);
        if (!url)
            throw T3ReplyException(T3ReplyError::invalidEndpoint);
        return *std::move(url);
    }())
{
}

std::optional<T3ReplyEndpoint> T3ReplyEndpoint::parse(const QString& text)
{
    std::optional<QUrl> url = endpointUrl(text);
    if (!url)
        return std::nullopt;
    return T3ReplyEndpoint(Checked{}, *std::move(url));
}

QString T3ReplyEndpoint::absoluteString() const
{
    return m_url.toString(QUrl::FullyEncoded);
}

QJsonValue T3ReplyEndpoint::toJson() const
{
    return absoluteString();
}

T3ReplyEndpoint T3ReplyEndpoint::fromJson(const QJsonValue& value)
{
    return T3ReplyEndpoint(json::toString(value, QStringLiteral("endpoint")));
}

} // namespace pierlane
