/*
 * Turns calendar event snapshots into the rows a list shows and finds the single link each row
 * offers. rows() drops repeated occurrences and asks link() for the action. link() checks the
 * event's own address first, then runs detectLinks() over location and notes, and accepts only
 * what passes both isWebURL() and isMeetingHost(). The helpers in the unnamed namespace split text
 * into words, recognise schemes and bare hosts, and trim punctuation. Nothing is kept between
 * calls except constant tables.
 */
#include "notch/NotchCompanionAgenda.h"

#include <QSet>

namespace pierlane::NotchCompanionAgenda {

namespace {

bool agendaIsWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

bool agendaIsMeetingURL(const QUrl& url)
{
    return isWebURL(url) && isMeetingHost(url.host());
}

// The ASCII test comes first because isLetterOrNumber() also accepts letters of other scripts,
// which a URL scheme cannot contain.
bool agendaIsSchemeCharacter(QChar c)
{
    return (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('+') || c == QLatin1Char('.')
           || c == QLatin1Char('-');
}

bool agendaIsTokenBreak(QChar c)
{
    return c.isSpace() || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"');
}

// A bare host name with an optional port and path: dotted labels of ASCII
// letters, digits and hyphens, the last one two to 63 letters.
bool agendaIsBareHost(QStringView candidate)
{
    // The host ends at the first slash, colon, question mark or hash: "zoom.us:443/j/1" is judged
    // by "zoom.us" alone, and the rest goes unchecked here.
    qsizetype end = 0;
    while (end < candidate.size() && candidate[end] != QLatin1Char('/') && candidate[end] != QLatin1Char(':')
           && candidate[end] != QLatin1Char('?') && candidate[end] != QLatin1Char('#'))
        ++end;
    const QStringView host = candidate.left(end);
    const auto labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    for (const QStringView label : labels) {
        // Two dots in a row or a leading dot give an empty label, which rejects the word.
        if (label.isEmpty() || label.size() > 63)
            return false;
        for (QChar c : label) {
            if (!(c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-'))))
                return false;
        }
    }
    // The last label keeps numbers and abbreviations out: "10.30" fails because its end is not
    // letters, "e.g" because its end is a single letter.
    const QStringView top = labels.back();
    if (top.size() < 2)
        return false;
    for (QChar c : top) {
        if (!c.isLetter())
            return false;
    }
    return true;
}

QString agendaTrimTrailing(QString candidate)
{
    // Sentence punctuation and closing brackets after a link belong to the
    // text around it.
    static const QString trailing = QStringLiteral(".,;:!?)]}'\"");
    // Characters come off one at a time, so "zoom.us/j/1)." loses the full stop and then the
    // bracket. The empty check must come first, since back() needs at least one character.
    while (!candidate.isEmpty() && trailing.contains(candidate.back()))
        candidate.chop(1);
    return candidate;
}

} // namespace

const QStringList& meetingHosts()
{
    static const QStringList hosts{
        QStringLiteral("zoom.us"),          QStringLiteral("zoomgov.com"),
        QStringLiteral("meet.google.com"),  QStringLiteral("teams.microsoft.com"),
        QStringLiteral("teams.live.com"),   QStringLiteral("teams.cloud.microsoft"),
        QStringLiteral("webex.com"),        QStringLiteral("whereby.com"),
        QStringLiteral("meet.jit.si"),      QStringLiteral("gotomeet.me"),
        QStringLiteral("gotomeeting.com"),  QStringLiteral("bluejeans.com"),
        QStringLiteral("facetime.apple.com"),
    };
    return hosts;
}

QList<Row> rows(const QList<CalendarEventSnapshot>& events)
{
    QSet<Occurrence> seen;
    QList<Row> result;
    for (const CalendarEventSnapshot& event : events) {
        // Start and end belong to the key, so two dates of a weekly meeting both keep their rows,
        // while the same occurrence delivered twice gives one.
        const Occurrence occurrence{event.identifier, event.startDate, event.endDate};
        if (seen.contains(occurrence))
            continue;
        seen.insert(occurrence);
        result.append(Row{event, link(event)});
    }
    return result;
}

bool isWebURL(const QUrl& url)
{
    return url.isValid() && agendaIsWebScheme(url) && !url.host().isEmpty() && url.userName().isEmpty()
           && url.password().isEmpty();
}

bool isMeetingHost(const QString& host)
{
    const QString lower = host.toLower();
    for (const QString& domain : meetingHosts()) {
        // The dot in front of the domain forces a match on a label boundary: "us02web.zoom.us"
        // matches "zoom.us", "notzoom.us" does not.
        if (lower == domain || lower.endsWith(QLatin1Char('.') + domain))
            return true;
    }
    return false;
}

QList<QUrl> detectLinks(const QString& text)
{
    // One pass over white-space separated words, so the time grows with the
    // length of the text and nothing more.
    const QString scanned = text.left(scannedCharacters);
    QList<QUrl> links;
    qsizetype position = 0;
    while (position < scanned.size()) {
        while (position < scanned.size() && agendaIsTokenBreak(scanned[position]))
            ++position;
        const qsizetype tokenStart = position;
        while (position < scanned.size() && !agendaIsTokenBreak(scanned[position]))
            ++position;
        const QStringView token = QStringView(scanned).mid(tokenStart, position - tokenStart);
        // Breaks at the very end of the text leave an empty word; the outer loop then ends by
        // itself.
        if (token.isEmpty())
            continue;
        QString candidate;
        const qsizetype separator = token.indexOf(QLatin1String("://"));
        // A word that begins with "://" has no scheme; it takes the other branch and fails there
        // because its host is empty.
        if (separator > 0) {
            // The scheme runs back from "://" and starts with a letter.
            qsizetype schemeStart = separator;
            while (schemeStart > 0 && agendaIsSchemeCharacter(token[schemeStart - 1]))
                --schemeStart;
            while (schemeStart < separator && !token[schemeStart].isLetter())
                ++schemeStart;
            if (schemeStart == separator)
                continue;
            candidate = token.mid(schemeStart).toString();
        } else {
            qsizetype first = 0;
            while (first < token.size() && QStringLiteral("([{'").contains(token[first]))
                ++first;
            const QStringView bare = token.mid(first);
            // The host of an e-mail address is not a link.
            if (bare.contains(QLatin1Char('@')) || !agendaIsBareHost(agendaTrimTrailing(bare.toString())))
                continue;
            candidate = QStringLiteral("http://") + bare.toString();
        }
        candidate = agendaTrimTrailing(candidate);
        // Any scheme that parses with a host is kept here, not just web ones; link() filters the
        // result through isWebURL().
        const QUrl url(candidate, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            links.append(url);
    }
    return links;
}

std::optional<Link> link(const CalendarEventSnapshot& event)
{
    // The order decides which link wins: the event's address if it is a meeting, then the first
    // meeting link in the location, then in the notes, and last the event's address as an ordinary
    // link. An event pointing to example.com with a zoom.us link in its notes therefore offers the
    // zoom.us one. Other links found in the texts are passed over.
    if (event.url && agendaIsMeetingURL(*event.url))
        return Link{*event.url, true};
    for (const std::optional<QString>& text : {event.location, event.notes}) {
        if (!text)
            continue;
        for (const QUrl& url : detectLinks(*text)) {
            if (agendaIsMeetingURL(url))
                return Link{url, true};
        }
    }
    if (event.url && isWebURL(*event.url))
        return Link{*event.url, false};
    return std::nullopt;
}

QString title(const CalendarEventSnapshot& event)
{
    const QString trimmed = event.title.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Untitled event") : trimmed;
}

std::optional<QUrl> calendarURL(const CalendarEventSnapshot& event)
{
    // Both values go into the address, so without either one there is none to build.
    if (event.identifier.isEmpty() || !event.startDate.isValid())
        return std::nullopt;
    // The time is converted to UTC first, so the fixed "+0000" is true: 10:30 at UTC+1 becomes
    // "T09:30:00+0000".
    const QString date =
        event.startDate.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QStringLiteral("+0000");
    // Only letters, digits and "-._~" stay as they are.
    const QByteArray encodedDate = QUrl::toPercentEncoding(date);
    // A slash in the identifier becomes "%2F", so the identifier stays one path segment.
    const QByteArray encodedIdentifier = QUrl::toPercentEncoding(event.identifier);
    const QUrl url = QUrl::fromEncoded("ical://ekevent/" + encodedDate + '/' + encodedIdentifier
                                           + "?method=show&options=more",
                                       QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace pierlane::NotchCompanionAgenda
