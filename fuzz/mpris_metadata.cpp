// An MPRIS player's properties and metadata, as any program on the session
// bus may send them, read into a playing item as the bus hands them on
// (plain values). The input is a JSON object {"properties": {...},
// "metadata": {...}, "desktopEntry": "...", "busName": "..."} whose values
// may carry the bus's types: {"d": n} a double, {"x": n} a 64-bit integer,
// {"t": n} an unsigned one, {"o": "path"} an object path, {"v": value} a
// value the bus sent inside a variant (which arrives without it),
// {"r": ["text", count]} a text repeated (so that a small input can stand
// for a huge title). Whatever
// arrives, the item's texts stay within their bounds, cut where a character
// ends, its figures are finite, and no conversion is undefined.

#include "FuzzSupport.h"

#include "music/MprisItem.h"
#include "platform/MediaPlayerObjectPath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace pierlane;

namespace {

// Repeated texts stay under a few megabytes, as a D-Bus message would.
constexpr qsizetype repeatLimit = 4'000'000;

QVariant fuzzValue(const QJsonValue& value, int depth = 0)
{
    if (depth > 8)
        return {};
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble();
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        bool texts = true;
        for (const QJsonValue& entry : array)
            texts = texts && entry.isString();
        if (texts) {
            QStringList list;
            for (const QJsonValue& entry : array)
                list.append(entry.toString());
            return list;
        }
        QVariantList list;
        for (const QJsonValue& entry : array)
            list.append(fuzzValue(entry, depth + 1));
        return list;
    }
    if (!value.isObject())
        return {};
    const QJsonObject object = value.toObject();
    if (object.size() == 1) {
        const QString tag = object.begin().key();
        const QJsonValue inner = object.begin().value();
        if (tag == QLatin1String("d"))
            return inner.toDouble();
        if (tag == QLatin1String("x"))
            return qlonglong(inner.toInteger());
        if (tag == QLatin1String("t"))
            return qulonglong(inner.toInteger());
        if (tag == QLatin1String("o"))
            return QVariant::fromValue(MediaPlayerObjectPath{inner.toString()});
        if (tag == QLatin1String("v"))
            return fuzzValue(inner, depth + 1);
        if (tag == QLatin1String("r")) {
            const QJsonArray pair = inner.toArray();
            const QString unit = pair.at(0).toString();
            const qint64 count = pair.at(1).toInteger();
            if (unit.isEmpty() || count <= 0 || count > repeatLimit / unit.size())
                return unit;
            return unit.repeated(qsizetype(count));
        }
    }
    QVariantMap map;
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), fuzzValue(it.value(), depth + 1));
    return map;
}

QVariantMap fuzzMap(const QJsonValue& value)
{
    return fuzzValue(value).toMap();
}

// A player's text as the item holds it: the whole text when short enough,
// else its longest prefix within the limit that does not end between the
// two halves of a surrogate pair.
void checkCut(const QVariant& sent, const std::optional<QString>& text, qsizetype limit)
{
    const QVariant& value = sent;
    if (value.userType() != QMetaType::QString) {
        PIERLANE_FUZZ_CHECK(!text);
        return;
    }
    PIERLANE_FUZZ_CHECK(text);
    const QString original = value.toString();
    PIERLANE_FUZZ_CHECK(original.startsWith(*text));
    if (original.size() <= limit) {
        PIERLANE_FUZZ_CHECK(*text == original);
        return;
    }
    const bool pairAtTheCut = original.at(limit - 1).isHighSurrogate() && original.at(limit).isLowSurrogate();
    PIERLANE_FUZZ_CHECK(text->size() == (pairAtTheCut ? limit - 1 : limit));
}

void checkFigure(const std::optional<double>& figure, bool positive)
{
    if (!figure)
        return;
    PIERLANE_FUZZ_CHECK(std::isfinite(*figure));
    PIERLANE_FUZZ_CHECK(positive ? *figure > 0 : *figure >= 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::inputBytes(data, size));
    if (!document.isObject())
        return 0;
    const QJsonObject input = document.object();
    const QVariantMap properties = fuzzMap(input.value(QLatin1String("properties")));
    const QVariantMap metadata = fuzzMap(input.value(QLatin1String("metadata")));
    const QString busName = input.value(QLatin1String("busName")).toString(QStringLiteral("org.mpris.MediaPlayer2.fuzz"));
    const QString desktopEntry = fuzzValue(input.value(QLatin1String("desktopEntry"))).toString();
    const MprisItem::Source source{busName, desktopEntry, 42, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};

    const PlayingItem item = MprisItem::read(properties, metadata, source);
    checkCut(metadata.value(QStringLiteral("xesam:title")), item.title, MprisItem::textLimit);
    checkCut(metadata.value(QStringLiteral("xesam:album")), item.album, MprisItem::textLimit);
    PIERLANE_FUZZ_CHECK(item.artist.value_or(QString()).size() <= MprisItem::textLimit);
    PIERLANE_FUZZ_CHECK(item.contentItemIdentifier.value_or(QString()).size() <= MprisItem::addressLimit);
    // The identity is the desktop entry's file name, or the bus name.
    PIERLANE_FUZZ_CHECK(item.bundleIdentifier
                        && (item.bundleIdentifier->size() <= MprisItem::identifierLimit + 8
                            || busName.startsWith(*item.bundleIdentifier)));
    checkFigure(item.duration, true);
    checkFigure(item.elapsedTime, false);
    if (item.playbackRate)
        PIERLANE_FUZZ_CHECK(std::isfinite(*item.playbackRate));
    PIERLANE_FUZZ_CHECK(item.elapsedTime.has_value() == item.timestamp.has_value());
    item.progress(QDateTime::fromSecsSinceEpoch(1'800'000'100, Qt::UTC));

    if (const std::optional<QString> art = MprisItem::artUrl(metadata))
        PIERLANE_FUZZ_CHECK(art->size() <= MprisItem::addressLimit);
    // A double becomes an integer only when one holds it, and then its whole part.
    for (const QString& key : {QStringLiteral("mpris:length"), QStringLiteral("Position")}) {
        const QVariantMap& from = key == QLatin1String("Position") ? properties : metadata;
        const QVariant raw = from.value(key);
        const std::optional<qint64> whole = MprisItem::integer(from, key);
        if (raw.userType() == QMetaType::Double && whole) {
            const double number = raw.toDouble();
            PIERLANE_FUZZ_CHECK(std::isfinite(number) && std::fabs(number) <= 9223372036854775808.0);
            PIERLANE_FUZZ_CHECK(double(*whole) == std::trunc(number));
        }
        if (raw.userType() == QMetaType::ULongLong && whole)
            PIERLANE_FUZZ_CHECK(*whole >= 0);
    }
    return 0;
}
