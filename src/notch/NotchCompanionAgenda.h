#pragma once

// What the notch's events tab and the home tab's calendar summary show of
// the calendar's events: the rows with repeated occurrences removed, the one
// link each row offers (a video-meeting link when the event has one, else
// the event's own web address), the display title and the address that
// shows an event in a calendar application. Pure functions on the main
// thread; the only scanning is the link search in an event's location and
// notes, cut to a bounded prefix first.

#include "widgets/live/CalendarEventSnapshot.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pierlane::NotchCompanionAgenda {

// One occurrence of an event: repetitions of a recurring event share the
// identifier but not the start or end.
struct Occurrence {
    QString identifier;
    QDateTime start;
    QDateTime end;
    friend bool operator==(const Occurrence&, const Occurrence&) = default;
};
inline size_t qHash(const Occurrence& occurrence, size_t seed = 0) noexcept
{
    return qHashMulti(seed, occurrence.identifier, occurrence.start, occurrence.end);
}

struct Link {
    QUrl url;
    bool meeting = false; // a recognised video-meeting link
    friend bool operator==(const Link&, const Link&) = default;
};

struct Row {
    CalendarEventSnapshot event;
    std::optional<Link> action;
    Occurrence id() const { return {event.identifier, event.startDate, event.endDate}; }
};

// How much of a location or notes text is searched for links.
inline constexpr qsizetype scannedCharacters = 32768;

// The domains of the video-meeting services' join links, in order.
const QStringList& meetingHosts();

// The rows in input order; of repeated occurrences the first wins.
QList<Row> rows(const QList<CalendarEventSnapshot>& events);
// The one link of an event, or none.
std::optional<Link> link(const CalendarEventSnapshot& event);
// The title without surrounding white space; "Untitled event" when empty.
QString title(const CalendarEventSnapshot& event);
// The address that shows the event in a calendar application, or none.
std::optional<QUrl> calendarURL(const CalendarEventSnapshot& event);
// An http or https address with a host and without user name or password.
bool isWebURL(const QUrl& url);
// Whether the host is a meeting domain or a subdomain of one.
bool isMeetingHost(const QString& host);
// Every link found in `text` (after cutting it to `scannedCharacters`), in
// order: addresses with a scheme, and bare host names with an optional path,
// which are read as http addresses. Host names of e-mail addresses are not
// links.
QList<QUrl> detectLinks(const QString& text);

} // namespace pierlane::NotchCompanionAgenda
