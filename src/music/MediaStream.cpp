/*
 * Turns the helper's raw output into a running item in two steps: the framing cuts whole lines out
 * of arbitrary chunks, and the state parses one line and either replaces the item with it or
 * merges it in. Lines must be fed in the order they arrived, because a partial update is judged
 * against what the lines before it left. An unreadable line is refused before the state is
 * touched, so the next partial update still merges into the last good item.
 */
#include "music/MediaStream.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace pierlane {

QList<QByteArray> MediaStreamFraming::append(const QByteArray& chunk)
{
    m_buffer.append(chunk);
    QList<QByteArray> lines;
    qsizetype start = 0;
    // With "ab\ncd\ne" in the buffer this yields "ab" and "cd" and leaves start at 6, so only "e"
    // waits for the next chunk.
    for (qsizetype feed = m_buffer.indexOf('\n'); feed >= 0; feed = m_buffer.indexOf('\n', start)) {
        lines.append(m_buffer.mid(start, feed - start));
        start = feed + 1;
    }
    // Removed once after the loop: cutting inside it would shift the offsets still in use and move
    // the remainder for every line.
    if (start > 0)
        m_buffer.remove(0, start);
    // Measured after the complete lines are out, so a chunk larger than the limit loses only its
    // unfinished tail.
    if (m_buffer.size() > maximumRemainder)
        m_buffer.clear();
    return lines;
}

namespace {

// The keys of a partial update, in the item's field order, with the copy of
// each from the payload.
template <typename Field>
void mediaStreamCopyKey(const QJsonObject& keys, const char* key, std::optional<Field>& into,
                        const std::optional<Field>& from)
{
    // Presence is asked of the raw JSON, not of the parsed field: a key that is there but parsed
    // to no value clears the state's field, while an absent key leaves it alone.
    if (keys.contains(QLatin1String(key)))
        into = from;
}

// A field without a line here would arrive with whole items but never change through a partial
// update.
void mediaStreamCopyPresentKeys(const QJsonObject& keys, const PlayingItem& payload, PlayingItem& state)
{
    mediaStreamCopyKey(keys, "title", state.title, payload.title);
    mediaStreamCopyKey(keys, "artist", state.artist, payload.artist);
    mediaStreamCopyKey(keys, "bundleIdentifier", state.bundleIdentifier, payload.bundleIdentifier);
    mediaStreamCopyKey(keys, "parentApplicationBundleIdentifier", state.parentApplicationBundleIdentifier,
                       payload.parentApplicationBundleIdentifier);
    mediaStreamCopyKey(keys, "playing", state.playing, payload.playing);
    mediaStreamCopyKey(keys, "duration", state.duration, payload.duration);
    mediaStreamCopyKey(keys, "elapsedTime", state.elapsedTime, payload.elapsedTime);
    mediaStreamCopyKey(keys, "artworkData", state.artworkData, payload.artworkData);
    mediaStreamCopyKey(keys, "artworkURL", state.artworkURL, payload.artworkURL);
    mediaStreamCopyKey(keys, "timestamp", state.timestamp, payload.timestamp);
    mediaStreamCopyKey(keys, "playbackRate", state.playbackRate, payload.playbackRate);
    mediaStreamCopyKey(keys, "album", state.album, payload.album);
    mediaStreamCopyKey(keys, "isMusicApp", state.isMusicApp, payload.isMusicApp);
    mediaStreamCopyKey(keys, "mediaType", state.mediaType, payload.mediaType);
    mediaStreamCopyKey(keys, "contentItemIdentifier", state.contentItemIdentifier, payload.contentItemIdentifier);
    mediaStreamCopyKey(keys, "isAdvertisement", state.isAdvertisement, payload.isAdvertisement);
    mediaStreamCopyKey(keys, "processIdentifier", state.processIdentifier, payload.processIdentifier);
}

// A key the update holds whose value differs from the state's.
template <typename Field>
bool mediaStreamChangedKey(const QJsonObject& keys, const char* key, const std::optional<Field>& payload,
                           const std::optional<Field>& state)
{
    return keys.contains(QLatin1String(key)) && payload != state;
}

} // namespace

MediaObservation MediaStreamState::receiveObservation(const QByteArray& line, const QDateTime& now)
{
    // Nothing plays: this is a readable result without an item, unlike a refused line, and later
    // partial updates start from an empty state.
    if (line == "null") {
        m_state = PlayingItem{};
        return {true, std::nullopt};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject event = document.object();
    const QJsonValue diffValue = event.value(QLatin1String("diff"));
    // A missing or null "diff" counts as false, a whole item; a string or number there refuses the
    // line.
    if (!diffValue.isUndefined() && !diffValue.isNull() && !diffValue.isBool())
        return {};
    const QJsonValue payloadValue = event.value(QLatin1String("payload"));
    if (!payloadValue.isObject())
        return {};
    const QJsonObject keys = payloadValue.toObject();
    const std::optional<PlayingItem> payload = PlayingItem::fromJson(keys);
    if (!payload)
        return {};

    // A whole item replaces the state outright, so fields it lacks are gone rather than kept.
    if (!diffValue.toBool(false)) {
        m_state = *payload;
        return {true, m_state};
    }

    // Must be worked out before the keys are copied, since copying overwrites the values compared
    // here.
    const bool sourceChanged
        = mediaStreamChangedKey(keys, "bundleIdentifier", payload->bundleIdentifier, m_state.bundleIdentifier)
        || mediaStreamChangedKey(keys, "parentApplicationBundleIdentifier",
                                 payload->parentApplicationBundleIdentifier,
                                 m_state.parentApplicationBundleIdentifier)
        || mediaStreamChangedKey(keys, "processIdentifier", payload->processIdentifier, m_state.processIdentifier);
    // Tested before the title: an update with a new processIdentifier and a new title must drop
    // the old player's playing flag and rate, which the new-track branch would keep.
    if (sourceChanged) {
        m_state = PlayingItem{};
    } else if (payload->hasTitle() && payload->title != m_state.title) {
        // A new track: only what belongs to the source survives; the
        // position starts over now unless the update says otherwise.
        PlayingItem kept{};
        kept.bundleIdentifier = m_state.bundleIdentifier;
        kept.parentApplicationBundleIdentifier = m_state.parentApplicationBundleIdentifier;
        kept.playing = m_state.playing;
        kept.playbackRate = m_state.playbackRate;
        kept.isMusicApp = m_state.isMusicApp;
        kept.mediaType = m_state.mediaType;
        kept.processIdentifier = m_state.processIdentifier;
        // Set before the copy below, so values in the update win: a new title sent with
        // elapsedTime 12 ends at 12, one sent alone at 0. Album, duration and artwork are not
        // carried over, or the old track's would show under the new title.
        kept.elapsedTime = 0.0;
        kept.timestamp = now.toUTC().toString(Qt::ISODate);
        m_state = kept;
    }
    mediaStreamCopyPresentKeys(keys, *payload, m_state);
    return {true, m_state};
}

} // namespace pierlane
