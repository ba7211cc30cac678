/*
 * Builds the search address for a query from a browser's own settings. searchURL() chains the
 * other functions: the desktop-file ID gives the data folder, Local State in it names the profile,
 * that profile's Preferences give the URL template, and expand() fills in the query. An unreadable
 * Local State still leads on to the "Default" profile, while any other step that yields nothing
 * ends the search with nothing. No result is kept, so each call reads the files afresh.
 */
#include "widgets/utility/BrowserSearchPreferences.h"

#include "foundation/SafeFileRead.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <utility>

namespace pierlane::BrowserSearchPreferences {

namespace {

// Bytes that do not parse, or whose root is an array, give an empty object, so callers look their
// keys up without an error path of their own.
QJsonObject browserJsonObject(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

// Decides per code point what expand() leaves readable. Separators such as "&", "=", "+" and "%"
// are not kept, so a query cannot add parameters to the template: "c++ é" becomes "c%2B%2B%20é".
bool keptInSearchTerms(char32_t scalar)
{
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar) || scalar == U'-' || scalar == U'.' || scalar == U'_'
        || scalar == U'~';
}

} // namespace

std::optional<QString> dataFolder(const QString& desktopId)
{
    static const std::pair<const char*, const char*> browsers[] = {
        { "google-chrome.desktop", "google-chrome" },
        { "brave-browser.desktop", "BraveSoftware/Brave-Browser" },
        { "microsoft-edge.desktop", "microsoft-edge" },
        { "vivaldi-stable.desktop", "vivaldi" },
    };
    for (const auto& [id, folder] : browsers) {
        if (desktopId == QLatin1String(id))
            return QString::fromLatin1(folder);
    }
    return std::nullopt;
}

QString profileFolder(const QByteArray& localState)
{
    const QJsonValue lastUsed = browserJsonObject(localState).value(QStringLiteral("profile")).toObject().value(QStringLiteral("last_used"));
    // The name becomes one component of a path in searchURL(): "Profile 1" passes, while "../x"
    // would lead out of the browser folder.
    const QString name = lastUsed.isString() ? lastUsed.toString() : QString();
    // An empty name would make the browser folder itself the profile.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QStringLiteral("..")))
        return QStringLiteral("Default");
    return name;
}

std::optional<QString> searchTemplate(const QByteArray& preferences)
{
    const QJsonObject root = browserJsonObject(preferences);
    QJsonObject engine;
    const QJsonValue direct = root.value(QStringLiteral("default_search_provider"));
    // An object here wins even when it holds neither key below; the second place is tried only
    // when this one is missing or no object.
    if (direct.isObject()) {
        engine = direct.toObject();
    } else {
        const QJsonValue data = root.value(QStringLiteral("default_search_provider_data")).toObject().value(QStringLiteral("template_url_data"));
        if (!data.isObject())
            return std::nullopt;
        engine = data.toObject();
    }
    for (const QString& key : { QStringLiteral("url"), QStringLiteral("search_url") }) {
        const QJsonValue value = engine.value(key);
        if (value.isString())
            return value.toString();
    }
    return std::nullopt;
}

std::optional<QUrl> expand(const QString& urlTemplate, const QString& query)
{
    // Text with half a surrogate pair is refused, since the conversions below would quietly put a
    // replacement character in its place.
    if (!urlTemplate.contains(searchTermsPlaceholder) || !query.isValidUtf16())
        return std::nullopt;
    QString encoded;
    for (const char32_t scalar : query.toUcs4()) {
        const QString piece = QString::fromUcs4(&scalar, 1);
        if (keptInSearchTerms(scalar)) {
            encoded += piece;
            continue;
        }
        // Each UTF-8 byte is written as two hexadecimal digits, so "€" gives "%E2%82%AC". The
        // uchar cast matters where char is signed: without it 0xE2 would widen to a huge number.
        for (const char byte : piece.toUtf8())
            encoded += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    QString expanded = urlTemplate;
    expanded.replace(searchTermsPlaceholder, encoded);
    // A "{" typed in the query is "%7B" by now, so one found here belongs to another placeholder
    // of the template, which nothing fills in.
    if (expanded.contains(QLatin1Char('{')))
        return std::nullopt;
    const QUrl url(expanded, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QUrl> searchURL(const QString& query, const QString& desktopId, const QString& configHome)
{
    const std::optional<QString> folder = dataFolder(desktopId);
    if (!folder || configHome.isEmpty())
        return std::nullopt;
    const QString browserFolder = configHome + QLatin1Char('/') + *folder;
    // Each file is read under the cap in one go: a file that grows past it
    // while being read is refused too.
    const QString profile = profileFolder(
        SafeFileRead::readRegularFile(browserFolder + QStringLiteral("/Local State"), maxFileBytes).value_or(QByteArray()));
    const std::optional<QByteArray> preferences
        = SafeFileRead::readRegularFile(browserFolder + QLatin1Char('/') + profile + QStringLiteral("/Preferences"), maxFileBytes);
    if (!preferences)
        return std::nullopt;
    const std::optional<QString> urlTemplate = searchTemplate(*preferences);
    if (!urlTemplate)
        return std::nullopt;
    return expand(*urlTemplate, query);
}

} // namespace pierlane::BrowserSearchPreferences
