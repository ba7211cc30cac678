/*
 * Decides whether a link or a numeric address counts as public. publicHTTPS() takes a string
 * through stages, and the first failure ends it: size and character checks, splitLink(), rules on
 * the parts, isPublicHostname(), hasSecrets(), and last a comparison with what QUrl makes of the
 * same string. The later stages rely on the syntax checks of splitLink(), for example that the
 * parts are ASCII. publicHTTPS() judges the host by its name alone; isPublicAddress() is a
 * separate test for addresses in text form.
 */
#include "clipboard/ClipboardManagerURLPolicy.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"

#include <QStringDecoder>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace pierlane::ClipboardManagerURLPolicy {

namespace {

// The units differ: UTF-8 bytes for the link and the host, UTF-16 units for a label, and
// user-perceived characters for a query value.
constexpr qsizetype maximumLinkBytes = 4096;
constexpr qsizetype maximumHostBytes = 253;
constexpr qsizetype maximumLabelLength = 63;
constexpr qsizetype maximumQueryValueCharacters = 256;

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isAsciiAlpha(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(char16_t c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUnreserved(char16_t c)
{
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == u'-' || c == u'.' || c == u'_' || c == u'~';
}

bool isSubDelimiter(char16_t c)
{
    return c == u'!' || c == u'$' || c == u'&' || c == u'\'' || c == u'(' || c == u')' || c == u'*' || c == u'+'
        || c == u',' || c == u';' || c == u'=';
}

// Whether `text` consists of unreserved characters, sub-delimiters, the
// `extra` characters and well-formed percent escapes only (RFC 3986).
bool isEncodedRun(QStringView text, QStringView extra)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%') {
            // Both digits must lie inside the text: "%4" fails because 0 + 2 >= 2, while "%41"
            // passes. The skip of two below plus the loop's own step then moves past the whole
            // escape. An empty run is accepted.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1].unicode()) || !isHexDigit(text[i + 2].unicode()))
                return false;
            i += 2;
            continue;
        }
        if (isUnreserved(c) || isSubDelimiter(c) || extra.contains(QChar(c)))
            continue;
        return false;
    }
    return true;
}

// A URL reference split into its RFC 3986 parts. Absent parts stay null,
// parts present but empty are empty strings.
struct LinkParts {
    QString scheme;
    bool hasAuthority = false;
    // Records just that an "@" was there, even with nothing before it; the user text itself is not
    // kept.
    bool hasUser = false;
    // Keeps the spelling of the link, including the square brackets of an IP literal.
    QString host;
    std::optional<QString> port;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;
};

// Splits and checks `text` against RFC 3986's URI syntax; nothing when it is
// not a well-formed absolute URI.
std::optional<LinkParts> splitLink(const QString& text)
{
    LinkParts parts;
    const qsizetype colon = text.indexOf(u':');
    // Refuses both a missing colon and an empty scheme, which also makes scheme[0] valid below.
    if (colon <= 0)
        return std::nullopt;
    const QStringView scheme = QStringView(text).left(colon);
    if (!isAsciiAlpha(scheme[0].unicode()))
        return std::nullopt;
    for (const QChar c : scheme) {
        const char16_t u = c.unicode();
        if (!isAsciiAlpha(u) && !isAsciiDigit(u) && u != u'+' && u != u'-' && u != u'.')
            return std::nullopt;
    }
    parts.scheme = scheme.toString();

    QStringView rest = QStringView(text).mid(colon + 1);
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        const QStringView fragment = rest.mid(hash + 1);
        if (!isEncodedRun(fragment, u":@/?"))
            return std::nullopt;
        parts.fragment = fragment.toString();
        rest = rest.left(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        const QStringView query = rest.mid(question + 1);
        if (!isEncodedRun(query, u":@/?"))
            return std::nullopt;
        parts.query = query.toString();
        rest = rest.left(question);
    }
    if (rest.startsWith(u"//")) {
        parts.hasAuthority = true;
        rest = rest.mid(2);
        const qsizetype slash = rest.indexOf(u'/');
        QStringView authority = slash >= 0 ? rest.left(slash) : rest;
        rest = slash >= 0 ? rest.mid(slash) : QStringView();
        // Splits at the last "@", so the host is what follows it. An earlier "@" is then part of
        // the user text and fails its check, which allows ":" as the only extra character.
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at >= 0) {
            if (!isEncodedRun(authority.left(at), u":"))
                return std::nullopt;
            parts.hasUser = true;
            authority = authority.mid(at + 1);
        }
        QStringView host;
        QStringView afterHost;
        // The colons inside a bracketed literal belong to the address, so the port is looked for
        // after the closing bracket.
        if (authority.startsWith(u'[')) {
            const qsizetype close = authority.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            host = authority.left(close + 1);
            if (!isEncodedRun(host.mid(1, host.size() - 2), u":"))
                return std::nullopt;
            afterHost = authority.mid(close + 1);
        } else {
            const qsizetype portColon = authority.indexOf(u':');
            host = portColon >= 0 ? authority.left(portColon) : authority;
            afterHost = portColon >= 0 ? authority.mid(portColon) : QStringView();
            if (!isEncodedRun(host, {}))
                return std::nullopt;
        }
        // Whatever follows the host must be a colon and digits. "a:1:2" is cut at the first colon,
        // and the port "1:2" fails on the second. "a:" gives a port that is present but empty.
        if (!afterHost.isEmpty()) {
            if (afterHost[0] != u':')
                return std::nullopt;
            const QStringView port = afterHost.mid(1);
            for (const QChar c : port) {
                if (!isAsciiDigit(c.unicode()))
                    return std::nullopt;
            }
            parts.port = port.toString();
        }
        parts.host = host.toString();
    }
    if (!isEncodedRun(rest, u":@/"))
        return std::nullopt;
    parts.path = rest.toString();
    return parts;
}

// Percent-decodes `text` as UTF-8; nothing when the bytes are not UTF-8.
std::optional<QString> percentDecoded(QStringView text)
{
    // The callers pass parts that went through isEncodedRun(), so the text is ASCII and Latin-1
    // loses nothing. A "+" stays a plus sign.
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toLatin1());
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. The conversion happens when the result becomes a QString, so hasError() has to be
    // asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// Counts grapheme clusters, so a letter followed by a combining accent is one character. An empty
// text gives 0, since the finder has no further boundary.
qsizetype characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

// Compares without case and punctuation: "X-Api_Key" becomes "xapikey" and is caught by "apikey".
// The short words must match the whole name, so "postal_code" passes while "code" does not. The
// others match anywhere, which also catches "author" through "auth".
bool isSecretName(const QString& name)
{
    QString compact;
    for (const QChar c : name.toLower()) {
        if (c.isLetterOrNumber())
            compact.append(c);
    }
    static const std::array<QLatin1StringView, 5> exact{
        QLatin1StringView("key"), QLatin1StringView("code"), QLatin1StringView("sig"), QLatin1StringView("sso"),
        QLatin1StringView("samlresponse")};
    static const std::array<QLatin1StringView, 14> contained{
        QLatin1StringView("token"),         QLatin1StringView("secret"),    QLatin1StringView("password"),
        QLatin1StringView("passwd"),        QLatin1StringView("credential"), QLatin1StringView("signature"),
        QLatin1StringView("authorization"), QLatin1StringView("session"),   QLatin1StringView("apikey"),
        QLatin1StringView("accesskey"),     QLatin1StringView("auth"),      QLatin1StringView("jwt"),
        QLatin1StringView("ticket"),        QLatin1StringView("assertion")};
    for (const QLatin1StringView word : exact) {
        if (compact == word)
            return true;
    }
    for (const QLatin1StringView word : contained) {
        if (compact.contains(word))
            return true;
    }
    return false;
}

// The leading slash ties a marker to the start of a path segment, but not to its end: "/loginhelp"
// is a hit and "/blogin" is not.
bool hasSignInPath(const QString& path)
{
    static const std::array<QLatin1StringView, 6> markers{
        QLatin1StringView("/login"),          QLatin1StringView("/signin"),
        QLatin1StringView("/oauth"),          QLatin1StringView("/authorize"),
        QLatin1StringView("/reset-password"), QLatin1StringView("/magic-link")};
    const QString lower = path.toLower();
    for (const QLatin1StringView marker : markers) {
        if (lower.contains(marker))
            return true;
    }
    return false;
}

// Whether the query or path of the link carries something that looks like a
// credential. Whatever cannot be decoded to be checked counts as a hit.
bool hasSecrets(const LinkParts& parts, const SensitiveTextTest& looksSensitive)
{
    if (parts.query) {
        // Split before decoding, so an escaped "&" stays inside its value. Names are decoded
        // before the test, and "%74oken" is therefore seen as "token". An empty query gives one
        // empty item, which passes.
        for (const QString& item : parts.query->split(u'&')) {
            const qsizetype equals = item.indexOf(u'=');
            const std::optional<QString> name = percentDecoded(equals >= 0 ? QStringView(item).left(equals) : item);
            if (!name || isSecretName(*name))
                return true;
            if (equals < 0)
                continue;
            const std::optional<QString> value = percentDecoded(QStringView(item).mid(equals + 1));
            if (!value || characterCount(*value) > maximumQueryValueCharacters)
                return true;
            // Without a test function any item that has a "=" counts as a hit, even when its value
            // is empty.
            if (!looksSensitive || looksSensitive(*value))
                return true;
        }
    }
    // The escaped and the decoded path alike: "/%6Cogin" is a sign-in path too.
    if (hasSignInPath(parts.path))
        return true;
    const std::optional<QString> decodedPath = percentDecoded(parts.path);
    return !decodedPath || hasSignInPath(*decodedPath);
}

bool isPublicIPv4(const std::array<uint8_t, 4>& a)
{
    const uint32_t value = (uint32_t(a[0]) << 24) | (uint32_t(a[1]) << 16) | (uint32_t(a[2]) << 8) | a[3];
    struct Range {
        uint32_t base;
        int prefix;
    };
    static constexpr Range refused[] = {
        {0x00000000, 8},  {0x0A000000, 8},  {0x7F000000, 8},  {0xE0000000, 3},  {0x64400000, 10},
        {0xA9FE0000, 16}, {0xAC100000, 12}, {0xC0000000, 16}, {0xC0586300, 24}, {0xC0A80000, 16},
        {0xC6120000, 15}, {0xC6336400, 24}, {0xCB007100, 24},
    };
    for (const Range& range : refused) {
        // Shifting a 32-bit value by 32 is undefined, hence the separate case for a prefix of 0.
        const uint32_t mask = range.prefix == 0 ? 0 : ~uint32_t(0) << (32 - range.prefix);
        if ((value & mask) == range.base)
            return false;
    }
    return true;
}

// The first test admits first bytes 0x20 to 0x3F. Loopback (::1), link-local (fe80::) and
// IPv4-mapped (::ffff:a.b.c.d) addresses fail there and need no entries of their own.
bool isPublicIPv6(const std::array<uint8_t, 16>& a)
{
    // Global unicast only: 2000::/3.
    if ((a[0] & 0xE0) != 0x20)
        return false;
    // 2001::/23 (special-purpose), 2001:db8::/32 (documentation).
    if (a[0] == 0x20 && a[1] == 0x01 && (a[2] == 0x00 || a[2] == 0x01))
        return false;
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0D && a[3] == 0xB8)
        return false;
    // 2002::/16 (6to4 relays), 3fff::/16 (documentation).
    if (a[0] == 0x20 && a[1] == 0x02)
        return false;
    if (a[0] == 0x3F && a[1] == 0xFF)
        return false;
    return true;
}

} // namespace

SensitiveTextTest defaultSensitiveTextTest()
{
    return [](const QString& text) { return ClipboardManagerPasteboardPolicy::looksSensitive(text); };
}

std::optional<QUrl> publicHTTPS(const QString& string)
{
    return publicHTTPS(string, defaultSensitiveTextTest());
}

std::optional<QUrl> publicHTTPS(const QString& string, const SensitiveTextTest& looksSensitive)
{
    if (string.toUtf8().size() > maximumLinkBytes)
        return std::nullopt;
    for (const QChar c : string) {
        if (c.isSpace() || isLineBreak(c.unicode()) || c == u'\\')
            return std::nullopt;
    }
    const std::optional<LinkParts> parts = splitLink(string);
    if (!parts)
        return std::nullopt;
    if (parts->scheme.toLower() != QLatin1StringView("https"))
        return std::nullopt;
    if (parts->hasUser)
        return std::nullopt;
    if (parts->port && !parts->port->isEmpty()) {
        // Leading zeros aside, only 443; a run of digits too long to be a
        // port is refused before it could overflow.
        QString digits = *parts->port;
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        if (digits != QLatin1StringView("443"))
            return std::nullopt;
    }
    // Tests presence, not content, so a bare "#" at the end is refused too.
    if (parts->fragment)
        return std::nullopt;
    if (!parts->hasAuthority || parts->host.isEmpty())
        return std::nullopt;
    // Lowercased first because isPublicHostname() accepts no capital letters, and because QUrl
    // gives the host in lower case for the comparison below.
    const QString host = parts->host.toLower();
    if (!isPublicHostname(host))
        return std::nullopt;
    if (hasSecrets(*parts, looksSensitive))
        return std::nullopt;
    const QUrl url(string, QUrl::StrictMode);
    // The URL handed on must name the very host that was checked.
    if (!url.isValid() || url.scheme() != QLatin1StringView("https") || url.host(QUrl::FullyEncoded) != host
        || url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

bool isPublicHostname(const QString& host)
{
    if (host.toUtf8().size() > maximumHostBytes || host.endsWith(u'.'))
        return false;
    if (!host.contains(u'.'))
        return false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || isAsciiDigit(u) || u == u'-' || u == u'.'))
            return false;
    }
    // split() keeps empty parts, so "a..b" yields an empty label and is refused.
    const QStringList labels = host.split(u'.');
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > maximumLabelLength || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        // Refused as a label in any position, not just the last.
        if (label == QLatin1StringView("localhost"))
            return false;
    }
    const QString& topLevel = labels.last();
    bool hasLetter = false;
    for (const QChar c : topLevel)
        hasLetter = hasLetter || (c >= u'a' && c <= u'z');
    if (!hasLetter)
        return false;
    static const std::array<QLatin1StringView, 9> privateDomains{
        QLatin1StringView("local"), QLatin1StringView("internal"), QLatin1StringView("lan"),
        QLatin1StringView("home"),  QLatin1StringView("test"),     QLatin1StringView("invalid"),
        QLatin1StringView("localhost"), QLatin1StringView("onion"), QLatin1StringView("arpa")};
    // Looks at the last label alone: "printer.local" is refused and "local.example" is not.
    for (const QLatin1StringView domain : privateDomains) {
        if (topLevel == domain)
            return false;
    }
    return true;
}

bool isPublicAddress(const QString& address)
{
    // inet_pton reads only plain ASCII text; anything else is no address.
    for (const QChar c : address) {
        // inet_pton stops at the first zero byte, so text after an embedded null would otherwise
        // go unnoticed.
        if (c.unicode() == 0 || c.unicode() > 0x7E)
            return false;
    }
    const QByteArray text = address.toLatin1();
    std::array<uint8_t, 4> v4{};
    // A result of 1 means that the text was a valid address. The bytes arrive in network order,
    // highest first, as both range checks expect.
    if (::inet_pton(AF_INET, text.constData(), v4.data()) == 1)
        return isPublicIPv4(v4);
    std::array<uint8_t, 16> v6{};
    if (::inet_pton(AF_INET6, text.constData(), v6.data()) == 1)
        return isPublicIPv6(v6);
    return false;
}

} // namespace pierlane::ClipboardManagerURLPolicy
