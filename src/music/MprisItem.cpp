/*
 * Translates a player's MPRIS properties and metadata into a playing item, keeping no state
 * between calls. The main path fills the item field by field through small readers that answer
 * nothing, rather than a default, when a value is missing or unusable, so a player with odd data
 * gives an item with gaps instead of wrong values. Shown text is cut to its limit, while addresses
 * and identifiers over theirs are left out whole.
 */
#include "music/MprisItem.h"

#include "platform/MediaPlayerObjectPath.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane::MprisItem {

namespace {

// A player that sends one plain string is read as having one artist; a missing value gives an
// empty list.
QStringList mprisStrings(const QVariant& value)
{
    if (value.userType() == QMetaType::QString)
        return {value.toString()};
    return value.toStringList();
}

std::optional<QString> mprisText(const QVariantMap& map, const QString& key)
{
    // The type is checked because a variant would also turn a number into text. An empty string
    // still counts as present.
    const QVariant value = map.value(key);
    if (!value.isValid() || value.userType() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// A title, artist or album: cut to the text limit.
std::optional<QString> mprisBoundedText(const QVariantMap& map, const QString& key)
{
    if (const std::optional<QString> text = mprisText(map, key))
        return bounded(*text, textLimit);
    return std::nullopt;
}

// An address or identifier: left out when longer than the limit.
std::optional<QString> mprisAddress(const QVariantMap& map, const QString& key)
{
    const std::optional<QString> text = mprisText(map, key);
    // A cut address would name something else, so it is kept whole or not at all.
    if (!text || text->size() > addressLimit)
        return std::nullopt;
    return text;
}

std::optional<double> mprisNumber(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Infinity and NaN convert without an error, so they need a test of their own.
    if (!value.isValid() || !ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// The artists joined with commas, as many as the text limit holds: a list
// of thousands costs no more than the first few that are shown.
std::optional<QString> mprisArtists(const QVariantMap& metadata)
{
    const QStringList artists = mprisStrings(metadata.value(QStringLiteral("xesam:artist")));
    if (artists.isEmpty())
        return std::nullopt;
    QString joined;
    // Each name is cut before it is added, so the text overshoots by at most one separator and one
    // name before the final cut. With a limit of 10, "abcdef" and "ghijkl" join to 14 characters,
    // a third name is not read, and "abcdef, gh" is returned.
    for (qsizetype i = 0; i < artists.size() && joined.size() < textLimit; ++i) {
        if (i > 0)
            joined += QStringLiteral(", ");
        joined += bounded(artists[i], textLimit);
    }
    return bounded(joined, textLimit);
}

QString mprisNow(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

// A value that holds no map gives an empty one, in which every lookup finds nothing.
QVariantMap map(const QVariant& value)
{
    return value.toMap();
}

// Accepts the number types a player may send and refuses others, such as text or a boolean. A
// double loses its fraction: 2.9 gives 2.
std::optional<qint64> integer(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // A larger number would turn negative in the cast.
        if (number > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    case QMetaType::Double: {
        // Only a double inside [-2^63, 2^63) has a 64-bit integer to become;
        // casting any other is undefined.
        const double number = value.toDouble();
        constexpr double range = 9223372036854775808.0; // 2^63
        // The upper test includes equality because 2^63 is itself a double but one more than the
        // largest qint64; -2^63 fits, so the lower test leaves it in.
        if (!std::isfinite(number) || number < -range || number >= range)
            return std::nullopt;
        return qint64(number);
    }
    default:
        return std::nullopt;
    }
}

QString bounded(const QString& text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype cut = std::max<qsizetype>(0, limit);
    // A cut between the two halves of a surrogate pair would leave a broken character, so the
    // whole pair goes: "ab" plus an emoji is 4 units, and a limit of 3 gives "ab". Reading at the
    // cut is in range because the text is longer than the limit.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

QString sourceIdentity(const QString& desktopEntry, const QString& busName)
{
    const QString entry = desktopEntry.trimmed();
    if (!entry.isEmpty() && entry.size() <= identifierLimit) {
        // Some players name the file with its suffix, or as a whole path.
        QString id = entry.section(QLatin1Char('/'), -1);
        // Brings the forms to one identity: "vlc", "vlc.desktop" and
        // "/usr/share/applications/vlc.desktop" all give "vlc.desktop".
        if (!id.endsWith(QLatin1String(".desktop")))
            id += QStringLiteral(".desktop");
        return id;
    }
    // A second copy of a player adds ".instance<n>" (Firefox, VLC); the rest
    // of the name may hold dots of its own (a reverse-domain player name).
    const qsizetype lastDot = busName.lastIndexOf(QLatin1Char('.'));
    // Only the last part is tested: "org.mpris.MediaPlayer2.vlc.instance42" becomes
    // "org.mpris.MediaPlayer2.vlc", so both copies share one identity.
    if (lastDot > 0 && busName.mid(lastDot + 1).startsWith(QLatin1String("instance")))
        return busName.left(lastDot);
    return busName;
}

std::optional<QString> artUrl(const QVariantMap& metadata)
{
    return mprisAddress(metadata, QStringLiteral("mpris:artUrl"));
}

PlayingItem read(const QVariantMap& properties, const QVariantMap& metadata, const Source& source)
{
    PlayingItem item;
    item.title = mprisBoundedText(metadata, QStringLiteral("xesam:title"));
    item.artist = mprisArtists(metadata);
    item.album = mprisBoundedText(metadata, QStringLiteral("xesam:album"));
    item.bundleIdentifier = sourceIdentity(source.desktopEntry, source.busName);
    item.processIdentifier = source.processIdentifier;
    // Paused, stopped and a missing status all give false; the field is never left empty.
    item.playing = properties.value(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing");
    // MPRIS counts in microseconds and the item in seconds: 215000000 becomes 215.0. A length of
    // zero or less is treated as unknown.
    if (const std::optional<qint64> length = integer(metadata, QStringLiteral("mpris:length")); length && *length > 0)
        item.duration = double(*length) / 1e6;
    // Position and timestamp are set together, since a moving position means little without the
    // moment it was read. A negative position becomes 0.
    if (const std::optional<qint64> position = integer(properties, QStringLiteral("Position"))) {
        item.elapsedTime = std::max(0.0, double(*position) / 1e6);
        item.timestamp = mprisNow(source.readAt);
    }
    item.playbackRate = mprisNumber(properties, QStringLiteral("Rate"));
    // The address is preferred, then the track id as an object path, then as plain text. An
    // overlong address falls through to the track id, but an overlong object path leaves the
    // identifier empty.
    if (const std::optional<QString> url = mprisAddress(metadata, QStringLiteral("xesam:url")))
        item.contentItemIdentifier = url;
    else if (const QVariant track = metadata.value(QStringLiteral("mpris:trackid"));
             track.userType() == qMetaTypeId<MediaPlayerObjectPath>()) {
        const QString path = track.value<MediaPlayerObjectPath>().path;
        if (path.size() <= addressLimit)
            item.contentItemIdentifier = path;
    } else if (const std::optional<QString> trackText = mprisAddress(metadata, QStringLiteral("mpris:trackid")))
        item.contentItemIdentifier = trackText;
    return item;
}

} // namespace pierlane::MprisItem
