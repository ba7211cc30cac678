/*
 * Turns a helper's JSON into a PlayingItem and works out how far that item has played. The byte
 * form of fromJson parses the text and hands the object to the object form, which passes each key
 * through a reader chosen by the field's type. The readers share one contract: a missing or null
 * key succeeds and leaves the field empty, a value of the wrong type fails, and one failure
 * discards the item. progress uses just the stored fields and the date it is given, so it reads no
 * clock and changes nothing.
 */
#include "music/PlayingItem.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pierlane {

double PlayingItem::progress(const QDateTime& date) const
{
    // The negated comparison also turns away a NaN duration, which a test for `<= 0` would let
    // through.
    if (!duration || !(*duration > 0))
        return 0;
    double elapsed = elapsedTime.value_or(0);
    if (isPlaying() && timestamp) {
        // Qt's ISO reading takes the time with or without fractional seconds.
        const QDateTime stamp = QDateTime::fromString(*timestamp, Qt::ISODateWithMs);
        if (stamp.isValid() && date.isValid()) {
            // A stamp later than `date` counts as no time passed instead of moving the item
            // backwards. With a duration of 200, 50 elapsed, a stamp 10 s before `date` and a rate
            // of 1.5, the sum is 50 + 10 * 1.5 = 65 and the result 0.325.
            const double since = std::max(0.0, stamp.msecsTo(date) / 1000.0);
            elapsed += since * playbackRate.value_or(1);
        }
    }
    const double fraction = elapsed / *duration;
    // std::min below would hand a NaN on, so it is caught first. A negative rate or elapsed time
    // can bring the fraction under 0.
    if (std::isnan(fraction) || fraction < 0)
        return 0;
    return std::min(fraction, 1.0);
}

namespace {

// One field's reading: false when the value has the wrong JSON type.
bool playingItemReadText(const QJsonObject& object, const char* key, std::optional<QString>& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

bool playingItemReadFlag(const QJsonObject& object, const char* key, std::optional<bool>& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isBool())
        return false;
    field = value.toBool();
    return true;
}

bool playingItemReadNumber(const QJsonObject& object, const char* key, std::optional<double>& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    field = value.toDouble();
    return true;
}

bool playingItemReadInteger(const QJsonObject& object, const char* key, std::optional<qint64>& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // Whole numbers only, and only those a 64-bit integer holds exactly.
    constexpr double limit = 9007199254740992.0; // 2^53
    // This must come before the cast, which is undefined for NaN, infinities and values out of
    // range. 4321.0 passes; 4321.5 fails because truncation changes it.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > limit)
        return false;
    field = static_cast<qint64>(number);
    return true;
}

} // namespace

std::optional<PlayingItem> PlayingItem::fromJson(const QJsonObject& object)
{
    PlayingItem item;
    // The chain stops at the first unreadable field and leaves `item` half filled, which is why it
    // is dropped below.
    const bool readable = playingItemReadText(object, "title", item.title)
        && playingItemReadText(object, "artist", item.artist)
        && playingItemReadText(object, "bundleIdentifier", item.bundleIdentifier)
        && playingItemReadText(object, "parentApplicationBundleIdentifier", item.parentApplicationBundleIdentifier)
        && playingItemReadFlag(object, "playing", item.playing)
        && playingItemReadNumber(object, "duration", item.duration)
        && playingItemReadNumber(object, "elapsedTime", item.elapsedTime)
        && playingItemReadText(object, "artworkData", item.artworkData)
        && playingItemReadText(object, "artworkURL", item.artworkURL)
        && playingItemReadText(object, "timestamp", item.timestamp)
        && playingItemReadNumber(object, "playbackRate", item.playbackRate)
        && playingItemReadText(object, "album", item.album)
        && playingItemReadFlag(object, "isMusicApp", item.isMusicApp)
        && playingItemReadText(object, "mediaType", item.mediaType)
        && playingItemReadText(object, "contentItemIdentifier", item.contentItemIdentifier)
        && playingItemReadFlag(object, "isAdvertisement", item.isAdvertisement)
        && playingItemReadInteger(object, "processIdentifier", item.processIdentifier);
    if (!readable)
        return std::nullopt;
    return item;
}

std::optional<PlayingItem> PlayingItem::fromJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // A top-level array parses without error, so the object test is needed too.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace pierlane
