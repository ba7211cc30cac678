#pragma once

// Helpers of the notch's music tab beside the now-playing service: the
// installed application behind the playing item, whether a scrub still
// concerns the track it began on, the position a skip button aims at and a
// play time as minutes and seconds. No state; main thread. An application
// here is a desktop entry: its identifier the desktop-file id, its location
// the .desktop file.

#include "music/PlayingItem.h"
#include "platform/DesktopEntryIndex.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pierlane::NotchCompanionMusic {

struct Application {
    QString id; // the identifier that was looked up
    QString name;
    QUrl url; // the desktop entry's file
    friend bool operator==(const Application&, const Application&) = default;
};

// What makes a playing track the same track: a scrub seeks at its end only
// when the identity it began with still holds.
struct Identity {
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<QString> album;
    std::optional<QString> source;
    std::optional<QString> parent;
    std::optional<QString> content;
    std::optional<qint64> process;
    friend bool operator==(const Identity&, const Identity&) = default;
};

// The identity of the item; none without an item.
std::optional<Identity> identity(const std::optional<PlayingItem>& item);

// The installed application with this desktop-file id (".desktop" may be
// left off), named by its entry's Name, else by its file name without the
// extension; none when not installed.
std::optional<Application> application(const QString& bundleIdentifier, const DesktopEntryIndex& index);
std::optional<Application> application(const QString& bundleIdentifier);

// The parent application's id, then the player's own, without empty ones
// and repeats.
QStringList sourceIdentifiers(const PlayingItem& item);

// The first installed application of sourceIdentifiers(item).
std::optional<Application> sourceApplication(const PlayingItem& item, const DesktopEntryIndex& index);
std::optional<Application> sourceApplication(const PlayingItem& item);

// The fraction of the track a skip by `seconds` at `date` lands on, in 0…1;
// none without a usable duration or with a non-finite skip.
std::optional<double> shiftedPosition(const PlayingItem& item, double seconds, const QDateTime& date);

// "m:ss" with the minutes not folded into hours; "0:00" for a negative, not
// finite or absurdly large value.
QString time(double seconds);

} // namespace pierlane::NotchCompanionMusic
