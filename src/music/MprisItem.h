#pragma once

// What an MPRIS player's properties and metadata say, read into a playing
// item with every figure checked and every text bounded: a player is any
// program on the session bus, and what it reports travels to the dock, is
// drawn there and is searched for lyrics.

#include "music/PlayingItem.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace pierlane {

namespace MprisItem {

// Titles, artists and albums are cut to this many characters: no real track
// has a longer one, and a longer one would only cost the dock time and memory.
inline constexpr qsizetype textLimit = 1000;
// A desktop-file id longer than a file name may be is no desktop-file id.
inline constexpr qsizetype identifierLimit = 255;
// Addresses (the track's, the cover's) longer than this are left out: cut,
// they would point somewhere else.
inline constexpr qsizetype addressLimit = 8192;

// Where the item comes from: the player's bus name, the DesktopEntry it
// reports, its process and when its properties were read.
struct Source {
    QString busName;
    QString desktopEntry;
    std::optional<qint64> processIdentifier;
    QDateTime readAt;
};

// The values are plain, as the media player bus hands them on
// (platform/MediaPlayerBus.h): no bus variant around them, a track's object path as
// MediaPlayerObjectPath.
//
// A dictionary value (a{sv}); empty for anything else.
QVariantMap map(const QVariant& value);
// A whole number under `key`: integers as they are, floating-point numbers
// only when finite and within a 64-bit integer's range; none otherwise.
std::optional<qint64> integer(const QVariantMap& map, const QString& key);
// The text cut to `limit` characters, never between the two halves of a
// surrogate pair.
QString bounded(const QString& text, qsizetype limit);

// The identity a player's items carry: its desktop-file id from the
// DesktopEntry it reports ("org.kde.elisa" -> "org.kde.elisa.desktop"),
// else its bus name without a trailing ".instance…" part.
QString sourceIdentity(const QString& desktopEntry, const QString& busName);

// The cover's address (mpris:artUrl); none when absent or too long.
std::optional<QString> artUrl(const QVariantMap& metadata);

// The item the player reports, everything but the cover's bytes: a web
// address of the cover is passed on as `artworkURL`, a file is for the
// caller to read.
PlayingItem read(const QVariantMap& properties, const QVariantMap& metadata, const Source& source);

} // namespace MprisItem

} // namespace pierlane
