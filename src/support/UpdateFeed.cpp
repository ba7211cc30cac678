/*
 * Separates a signed feed into body and signature, reads the appcast items from the body and picks
 * the one to offer. The caller has to go through the steps in order: splitSigned(), its own check
 * of the signature, then parseAppcast() on the returned body, since no function here verifies a
 * signature. newestUpdate() then ranks the items with compareVersions(), which works on runs of
 * digits and letters instead of whole strings. The functions share no state, and a malformed feed
 * gives no value instead of a partial result.
 */
#include "support/UpdateFeed.h"

#include <QXmlStreamReader>

namespace pierlane::UpdateFeed {

namespace {

// A stretch of a version text that is all digits or all non-digits. The view points into the
// version string, which must outlive the run.
struct Run {
    bool digits = false;
    QStringView text;
};

// The runs of digits and of letters; every other character only separates.
QList<Run> runs(const QString& version)
{
    QList<Run> result;
    qsizetype i = 0;
    while (i < version.size()) {
        const QChar c = version[i];
        if (!c.isLetterOrNumber()) {
            ++i;
            continue;
        }
        const bool digits = c.isDigit();
        const qsizetype start = i;
        // The run ends at a separator or where digits and letters meet, so "2.0b1" gives 2, 0, b,
        // 1.
        while (i < version.size() && version[i].isLetterOrNumber() && version[i].isDigit() == digits)
            ++i;
        result.append({digits, QStringView(version).sliced(start, i - start)});
    }
    return result;
}

// Compares digit runs of any length without converting them, so a long build number can't
// overflow. With leading zeros gone the longer run is the larger number: "10" beats "9", and "007"
// equals "7". One digit is kept, so "000" becomes "0".
int compareNumbers(QStringView left, QStringView right)
{
    while (left.size() > 1 && left.front() == u'0')
        left = left.sliced(1);
    while (right.size() > 1 && right.front() == u'0')
        right = right.sliced(1);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    return left.compare(right);
}

// Reads one item up to its end tag and appends it if it has a version. Each branch must consume
// its child element completely, or the loop would go on inside that child.
void readItem(QXmlStreamReader& reader, QList<AppcastItem>& items)
{
    const QString appcast = QString::fromLatin1(appcastNamespace);
    AppcastItem item;
    QString elementVersion;
    QString elementShortVersion;
    QString enclosureVersion;
    QString enclosureShortVersion;
    while (reader.readNextStartElement()) {
        // Names are matched together with their namespace, so a title from some other vocabulary
        // isn't taken for the item's own.
        const bool own = reader.namespaceUri() == appcast;
        const QStringView name = reader.name();
        if (reader.namespaceUri().isEmpty() && name == u"title") {
            item.title = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (reader.namespaceUri().isEmpty() && name == u"enclosure") {
            const QXmlStreamAttributes attributes = reader.attributes();
            item.fileURL = QUrl(attributes.value(QLatin1String("url")).toString().trimmed(), QUrl::StrictMode);
            enclosureVersion = attributes.value(appcast, QLatin1String("version")).toString().trimmed();
            enclosureShortVersion = attributes.value(appcast, QLatin1String("shortVersionString")).toString().trimmed();
            reader.skipCurrentElement();
        } else if (own && name == u"version") {
            elementVersion = reader.readElementText().trimmed();
        } else if (own && name == u"shortVersionString") {
            elementShortVersion = reader.readElementText().trimmed();
        } else if (own && name == u"releaseNotesLink") {
            item.releaseNotesURL = QUrl(reader.readElementText().trimmed(), QUrl::StrictMode);
        } else {
            reader.skipCurrentElement();
        }
    }
    // The enclosure's version wins over the item's element. With element version "120" and short
    // version "2.1", the item compares as 120 and shows 2.1; without a short version it shows 120.
    item.versionString = !enclosureVersion.isEmpty() ? enclosureVersion : elementVersion;
    const QString shortVersion = !enclosureShortVersion.isEmpty() ? enclosureShortVersion : elementShortVersion;
    item.displayVersionString = shortVersion.isEmpty() ? item.versionString : shortVersion;
    if (!reader.hasError() && !item.versionString.isEmpty())
        items.append(item);
}

} // namespace

std::optional<SignedFeed> splitSigned(const QByteArray& feed)
{
    const QByteArrayView marker(signedFeedMarker);
    // The last marker counts, so an earlier one remains part of the signed body.
    const qsizetype start = feed.lastIndexOf(marker);
    if (start < 0)
        return std::nullopt;
    const QByteArrayView block = QByteArrayView(feed).sliced(start + marker.size()).trimmed();
    // The marker must stand alone on its line.
    if (start + marker.size() < feed.size() && !QChar::isSpace(uchar(feed[start + marker.size()])))
        return std::nullopt;
    const QByteArrayView label("ed25519:");
    const QByteArrayView close("-->");
    if (!block.startsWith(label) || !block.endsWith(close))
        return std::nullopt;
    // The label ends in ":" and the closing begins with "-", so the two can't overlap and the
    // length here can't be negative.
    const QByteArray text =
        block.sliced(label.size(), block.size() - label.size() - close.size()).trimmed().toByteArray();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // An Ed25519 signature is 64 bytes; any other size or a Base64 error refuses the feed.
    if (!decoded || decoded.decoded.size() != 64)
        return std::nullopt;
    // The body runs right up to the marker, including the line break before it, so the signature
    // has to cover that break too.
    return SignedFeed{feed.left(start), decoded.decoded};
}

std::optional<QList<AppcastItem>> parseAppcast(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    QList<AppcastItem> items;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // A document type declaration comes before the root element, so the feed is refused before
        // any entity it declares could be used.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return std::nullopt;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!sawRoot) {
            if (reader.name() != u"rss" || !reader.namespaceUri().isEmpty())
                return std::nullopt;
            sawRoot = true;
            continue;
        }
        if (reader.name() == u"channel" && reader.namespaceUri().isEmpty()) {
            while (reader.readNextStartElement()) {
                if (reader.name() == u"item" && reader.namespaceUri().isEmpty())
                    readItem(reader, items);
                else
                    reader.skipCurrentElement();
            }
        } else {
            // Skipping the whole subtree keeps a channel nested in another element from being read
            // as the feed's own.
            reader.skipCurrentElement();
        }
    }
    // A feed that breaks off halfway is refused as a whole, even if complete items were already
    // read.
    if (reader.hasError() || !sawRoot)
        return std::nullopt;
    return items;
}

int compareVersions(const QString& left, const QString& right)
{
    const QList<Run> a = runs(left);
    const QList<Run> b = runs(right);
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        if (i >= a.size() || i >= b.size()) {
            // One version goes on where the other ended: letters mark a
            // pre-release of the shorter one, a number other than zero a
            // later version.
            const bool leftLonger = i < a.size();
            const Run& extra = leftLonger ? a[i] : b[i];
            int order = 0;
            if (!extra.digits)
                order = -1;
            else if (compareNumbers(extra.text, u"0") != 0)
                order = 1;
            // The order is that of the longer version, so it is turned round when the right one is
            // longer: "2.0" against "2.0b1" gives 1.
            if (order != 0)
                return leftLonger ? order : -order;
            // An extra zero decides nothing, so "2.0" and "2.0.0" compare equal unless a later run
            // differs.
            continue;
        }
        // At the same position a number ranks above letters: "1.2" is later than "1.b".
        if (a[i].digits != b[i].digits)
            return a[i].digits ? 1 : -1;
        const int order = a[i].digits ? compareNumbers(a[i].text, b[i].text) : a[i].text.compare(b[i].text);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

std::optional<AppcastItem> newestUpdate(const QList<AppcastItem>& items, const QString& installedVersion)
{
    std::optional<AppcastItem> newest;
    for (const AppcastItem& item : items) {
        if (compareVersions(item.versionString, installedVersion) <= 0)
            continue;
        // Strictly greater, so of two items with equal versions the one earlier in the feed stays.
        if (!newest || compareVersions(item.versionString, newest->versionString) > 0)
            newest = item;
    }
    return newest;
}

} // namespace pierlane::UpdateFeed
