/*
 * Gives a clip its display name, its search test, its cost in bytes, and its conversion to and
 * from a keyed record. Title and search share the helpers that read the link's host and the file
 * URLs, so a link or file list that fails validation falls back to a generic title and adds no
 * host or paths to the search. The two record methods form a pair: an optional field that is unset
 * is written as no key at all, and a missing key is read back as unset.
 */
#include "clipboard/ClipboardManagerItem.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>

namespace pierlane {

namespace {

constexpr int titleCharacters = 100;
constexpr qint64 fixedItemCost = 1024;

std::optional<QString> linkHost(const std::optional<QString>& link)
{
    if (!link)
        return std::nullopt;
    const QUrl url(*link, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

QList<QUrl> itemFileURLs(const ClipboardManagerItem& item)
{
    // A refused list and an absent one both come out empty, so callers need to handle just the
    // empty case.
    return ClipboardManagerPasteboardPolicy::validatedFileURLs(item.originalFileURLs.value_or(QStringList()))
        .value_or(QList<QUrl>());
}

// Case and accents removed, so that "Résumé" contains "resume".
QString searchFolded(const QString& text)
{
    // Compatibility decomposition splits "é" into "e" and a combining accent, which the loop then
    // drops; it also turns the ligature "ﬁ" into "fi". Query and searched text must both pass
    // through here, or an accented query would miss.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
            || category == QChar::Mark_SpacingCombining)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

QString capitalisedWord(const QString& word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

} // namespace

// Counts grapheme clusters, not UTF-16 units, so a cut never splits an accented letter or an emoji
// made of several code points. A text with fewer clusters than asked comes back whole, because the
// finder reports -1 once it is past the end; a count of 0 gives an empty string.
QString clipboardManagerPrefix(const QString& text, int characters)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int taken = 0; taken < characters; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

QString clipboardManagerIdText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// A non-empty page title wins for each kind; otherwise the kind decides which field supplies the
// name.
QString ClipboardManagerItem::title() const
{
    if (pageTitle && !pageTitle->isEmpty())
        return *pageTitle;
    switch (kind) {
    case ClipboardManagerKind::image:
        return QStringLiteral("Copied image");
    case ClipboardManagerKind::file: {
        const QList<QUrl> urls = itemFileURLs(*this);
        if (urls.isEmpty())
            return QStringLiteral("Copied files");
        const QString first = QFileInfo(urls.first().path()).fileName();
        if (urls.size() == 1)
            return first;
        // Three files of which the first is a.txt read "a.txt + 2 more".
        return first + QStringLiteral(" + ") + QString::number(urls.size() - 1) + QStringLiteral(" more");
    }
    case ClipboardManagerKind::link:
        return linkHost(originalURL).value_or(QStringLiteral("Copied link"));
    case ClipboardManagerKind::text:
        // Trimming comes before the cut, so leading blank lines do not use up the 100 characters.
        return clipboardManagerPrefix(originalText.value_or(QString()).trimmed(), titleCharacters);
    }
    return {};
}

// Each word must occur somewhere as a substring, but the words may come in any order and from
// different fields: a word from the page title and one from the host together match.
bool ClipboardManagerItem::matches(const QString& query) const
{
    const QStringList words = query.split(QRegularExpression(QStringLiteral("\\s+"),
                                                             QRegularExpression::UseUnicodePropertiesOption),
                                          Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    QStringList pieces;
    if (originalText)
        pieces.append(*originalText);
    if (originalURL)
        pieces.append(*originalURL);
    if (pageTitle)
        pieces.append(*pageTitle);
    if (const std::optional<QString> host = linkHost(originalURL))
        pieces.append(*host);
    // The kind's own word is searchable, so "image" finds image clips that carry no text.
    pieces.append(capitalisedWord(rawValue(kind)));
    if (kind == ClipboardManagerKind::file) {
        for (const QUrl& url : itemFileURLs(*this))
            pieces.append(url.path());
    }
    // The joining space keeps the end of one piece and the start of the next from forming a match:
    // "ab" and "cd" joined directly would contain "bc".
    const QString searched = searchFolded(pieces.join(QLatin1Char(' ')));
    for (const QString& word : words) {
        if (!searched.contains(searchFolded(word)))
            return false;
    }
    return true;
}

// Text is measured as UTF-8, not by QString's length: a clip whose only content is the text
// "héllo" costs 1024 + 6 = 1030. Text held both as originalText and as a representation counts
// twice. The history's trim() adds up these costs, so a field left out here does not count towards
// its budget.
qint64 ClipboardManagerItem::byteCost() const
{
    qint64 cost = fixedItemCost;
    for (const QByteArray& data : representations)
        cost += data.size();
    if (thumbnailPNG)
        cost += thumbnailPNG->size();
    if (originalText)
        cost += originalText->toUtf8().size();
    if (originalURL)
        cost += originalURL->toUtf8().size();
    if (originalFileURLs) {
        for (const QString& url : *originalFileURLs)
            cost += url.toUtf8().size();
    }
    return cost;
}

QVariantMap ClipboardManagerItem::toPropertyList() const
{
    QVariantMap record;
    record.insert(QStringLiteral("id"), clipboardManagerIdText(id));
    record.insert(QStringLiteral("kind"), rawValue(kind));
    if (originalText)
        record.insert(QStringLiteral("originalText"), *originalText);
    if (originalURL)
        record.insert(QStringLiteral("originalURL"), *originalURL);
    if (originalFileURLs) {
        QVariantList urls;
        // Built as a QVariantList because fromPropertyList() tests for exactly that type; a
        // QStringList stored directly would be refused on reading.
        for (const QString& url : *originalFileURLs)
            urls.append(url);
        record.insert(QStringLiteral("originalFileURLs"), urls);
    }
    QVariantMap data;
    for (auto it = representations.begin(); it != representations.end(); ++it)
        data.insert(it.key(), it.value());
    record.insert(QStringLiteral("representations"), data);
    if (thumbnailPNG)
        record.insert(QStringLiteral("thumbnailPNG"), *thumbnailPNG);
    if (pageTitle)
        record.insert(QStringLiteral("pageTitle"), *pageTitle);
    // UTC keeps the same instant while making the stored value independent of the zone the date
    // was held in.
    record.insert(QStringLiteral("added"), added.toUTC());
    record.insert(QStringLiteral("fingerprint"), fingerprint);
    return record;
}

namespace {

// Compares the exact type, because QVariant's own conversions are lenient and would, for example,
// read the number 5 as the string "5".
bool hasPropertyType(const QVariant& value, QMetaType::Type type)
{
    return value.metaType().id() == type;
}

// An optional field: absent when the key is missing; false when present with
// another type.
template <typename T>
bool readOptional(const QVariantMap& record, const QString& key, QMetaType::Type type, std::optional<T>& out)
{
    const auto it = record.find(key);
    if (it == record.end())
        return true;
    if (!hasPropertyType(*it, type))
        return false;
    out = it->value<T>();
    return true;
}

} // namespace

// Checks the whole record before handing anything out: the first mismatch refuses it all, so a
// caller never receives a partly filled clip.
std::optional<ClipboardManagerItem> ClipboardManagerItem::fromPropertyList(const QVariant& value)
{
    if (!hasPropertyType(value, QMetaType::QVariantMap))
        return std::nullopt;
    const QVariantMap record = value.toMap();
    // value() gives an invalid QVariant for a missing key, so the type tests below catch absent
    // required keys as well as wrong types.
    const QVariant id = record.value(QStringLiteral("id"));
    const QVariant kind = record.value(QStringLiteral("kind"));
    const QVariant representations = record.value(QStringLiteral("representations"));
    const QVariant added = record.value(QStringLiteral("added"));
    const QVariant fingerprint = record.value(QStringLiteral("fingerprint"));
    if (!hasPropertyType(id, QMetaType::QString) || !hasPropertyType(kind, QMetaType::QString)
        || !hasPropertyType(representations, QMetaType::QVariantMap) || !hasPropertyType(added, QMetaType::QDateTime)
        || !hasPropertyType(fingerprint, QMetaType::QString))
        return std::nullopt;

    ClipboardManagerItem item;
    // Only the canonical 36-character form is a UUID text.
    const QString idText = id.toString();
    item.id = QUuid::fromString(idText);
    // fromString() also reads the braced form, which has 38 characters and fails the length test;
    // text it cannot read gives a null id.
    if (idText.size() != 36 || item.id.isNull())
        return std::nullopt;
    const std::optional<ClipboardManagerKind> parsedKind = fromRawValue<ClipboardManagerKind>(kind.toString());
    if (!parsedKind)
        return std::nullopt;
    item.kind = *parsedKind;
    const QVariantMap data = representations.toMap();
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (!hasPropertyType(it.value(), QMetaType::QByteArray))
            return std::nullopt;
        item.representations.insert(it.key(), it.value().toByteArray());
    }
    item.added = added.toDateTime();
    item.fingerprint = fingerprint.toString();

    if (!readOptional(record, QStringLiteral("originalText"), QMetaType::QString, item.originalText)
        || !readOptional(record, QStringLiteral("originalURL"), QMetaType::QString, item.originalURL)
        || !readOptional(record, QStringLiteral("thumbnailPNG"), QMetaType::QByteArray, item.thumbnailPNG)
        || !readOptional(record, QStringLiteral("pageTitle"), QMetaType::QString, item.pageTitle))
        return std::nullopt;
    // Handled apart from readOptional() because each element needs its own type test. A stored
    // empty list stays present and empty, distinct from an absent one.
    const auto urls = record.find(QStringLiteral("originalFileURLs"));
    if (urls != record.end()) {
        if (!hasPropertyType(*urls, QMetaType::QVariantList))
            return std::nullopt;
        QStringList list;
        for (const QVariant& url : urls->toList()) {
            if (!hasPropertyType(url, QMetaType::QString))
                return std::nullopt;
            list.append(url.toString());
        }
        item.originalFileURLs = list;
    }
    return item;
}

} // namespace pierlane
