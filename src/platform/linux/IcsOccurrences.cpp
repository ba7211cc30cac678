#include "platform/linux/IcsOccurrences.h"

#include <QDate>
#include <QTime>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace pierlane {

namespace {

std::optional<QString> icsOptionalText(const char* text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

// An iCalendar time as an instant: a date is local midnight, a time with a
// zone (UTC included) that instant, a floating time the same wall time here.
QDateTime icsInstant(const icaltimetype& time)
{
    if (icaltime_is_null_time(time))
        return {};
    const QDate date(time.year, time.month, time.day);
    if (time.is_date)
        return QDateTime(date, QTime(0, 0));
    if (time.zone)
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(time, time.zone), QTimeZone::utc());
    return QDateTime(date, QTime(time.hour, time.minute, time.second));
}

std::optional<QUrl> icsUrl(icalcomponent* component)
{
    icalproperty* property = icalcomponent_get_first_property(component, ICAL_URL_PROPERTY);
    if (!property)
        return std::nullopt;
    const char* value = icalproperty_get_url(property);
    if (!value)
        return std::nullopt;
    const QUrl url(QString::fromUtf8(value));
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// The text of a DESCRIPTION or LOCATION as written (escapes undone).
std::optional<QString> icsPropertyText(icalcomponent* component, icalproperty_kind kind)
{
    if (!icalcomponent_get_first_property(component, kind))
        return std::nullopt;
    return icsOptionalText(kind == ICAL_DESCRIPTION_PROPERTY ? icalcomponent_get_description(component)
                                                             : icalcomponent_get_location(component));
}

// The end of an item that starts at `start`: DTEND, else DTSTART plus
// DURATION, else one day for a date and the start itself for a time.
icaltimetype icsEnd(icalcomponent* event, const icaltimetype& start)
{
    if (icsHasProperty(event, ICAL_DTEND_PROPERTY) || icsHasProperty(event, ICAL_DURATION_PROPERTY)) {
        const icaltimetype end = icalcomponent_get_dtend(event);
        if (!icaltime_is_null_time(end))
            return end;
    }
    if (start.is_date) {
        icaltimetype next = start;
        icaltime_adjust(&next, 1, 0, 0, 0);
        return next;
    }
    return start;
}

// What every occurrence of an item shares; the texts are made once, so that
// a thousand occurrences of one event hold one copy of its notes.
CalendarStore::Event icsModel(icalcomponent* event, const QString& uid)
{
    CalendarStore::Event made;
    made.calendarItemIdentifier = uid;
    if (icsHasProperty(event, ICAL_SUMMARY_PROPERTY))
        made.title = icsText(icalcomponent_get_summary(event));
    made.url = icsUrl(event);
    made.notes = icsPropertyText(event, ICAL_DESCRIPTION_PROPERTY);
    made.location = icsPropertyText(event, ICAL_LOCATION_PROPERTY);
    return made;
}

CalendarStore::Event icsOccurrence(const CalendarStore::Event& model, const icaltimetype& start,
                                   const icaltimetype& end, const QString& occurrenceKey)
{
    CalendarStore::Event made = model;
    made.eventIdentifier = occurrenceKey.isEmpty() ? model.calendarItemIdentifier
                                                   : model.calendarItemIdentifier + QLatin1Char('/') + occurrenceKey;
    made.startDate = icsInstant(start);
    made.endDate = icsInstant(end);
    made.isAllDay = start.is_date;
    return made;
}

QString icsOccurrenceKey(const icaltimetype& time)
{
    char* text = icaltime_as_ical_string_r(time.zone && !time.is_date
                                                ? icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone())
                                                : time);
    const QString key = QString::fromUtf8(text);
    std::free(text);
    return key;
}

bool icsOverlaps(const CalendarStore::Event& event, const QDateTime& from, const QDateTime& to)
{
    return event.startDate.isValid() && event.endDate.isValid() && event.endDate > from && event.startDate < to;
}

bool icsCancelled(icalcomponent* component)
{
    return icalcomponent_get_status(component) == ICAL_STATUS_CANCELLED;
}

// A time as libical compares it (zoned times in UTC, floating ones as
// written): the day, and the second of the day or -1 for a date.
struct IcsTimeKey {
    int day = 0;
    int second = -1;
    friend bool operator==(const IcsTimeKey&, const IcsTimeKey&) = default;
    friend auto operator<=>(const IcsTimeKey&, const IcsTimeKey&) = default;
};

IcsTimeKey icsTimeKey(const icaltimetype& time)
{
    const icaltimetype utc = time.is_date ? time : icaltime_convert_to_zone(time, icaltimezone_get_utc_timezone());
    IcsTimeKey key;
    key.day = (utc.year * 13 + utc.month) * 32 + utc.day;
    if (!utc.is_date)
        key.second = (utc.hour * 60 + utc.minute) * 60 + utc.second;
    return key;
}

// The instances of a rule that do not stand as the rule says: moved ones
// (a RECURRENCE-ID) and excluded ones (EXDATE, a date excluding the whole
// day). Sorted, so that each occurrence is one look-up whatever the count.
class IcsExceptions {
public:
    IcsExceptions(icalcomponent* master, const std::vector<icalcomponent*>& overrides)
    {
        for (icalcomponent* moved : overrides)
            m_exact.push_back(icsTimeKey(icalcomponent_get_recurrenceid(moved)));
        for (icalproperty* excluded = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); excluded;
             excluded = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype when = icalproperty_get_exdate(excluded);
            if (icaltime_is_null_time(when))
                continue;
            if (when.is_date)
                m_days.push_back(icsTimeKey(when).day);
            else
                m_exact.push_back(icsTimeKey(when));
        }
        std::sort(m_exact.begin(), m_exact.end());
        std::sort(m_days.begin(), m_days.end());
    }

    bool contains(const icaltimetype& occurrence) const
    {
        const IcsTimeKey key = icsTimeKey(occurrence);
        return std::binary_search(m_exact.begin(), m_exact.end(), key)
               || std::binary_search(m_days.begin(), m_days.end(), key.day);
    }

private:
    std::vector<IcsTimeKey> m_exact;
    std::vector<int> m_days;
};

bool icsRuleHasParts(const icalrecurrencetype& rule)
{
    for (const short* part : {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_month_day,
                              rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos}) {
        if (part[0] != ICAL_RECURRENCE_ARRAY_MAX)
            return true;
    }
    return false;
}

// False when the rule's months and days of the month never meet in a real
// date (BYMONTH=2;BYMONTHDAY=30, BYMONTHDAY=31 in April): libical would
// search for ever. Other calendar scales are left to the step bound.
bool icsRuleCanMatch(const icalrecurrencetype& rule)
{
    if (rule.rscale && *rule.rscale && qstricmp(rule.rscale, "GREGORIAN") != 0)
        return true;
    if (rule.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX)
        return true;
    int longest = 0; // the most days any allowed month has
    if (rule.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX) {
        longest = 31;
    } else {
        for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            const int month = icalrecurrencetype_month_month(rule.by_month[i]);
            if (month < 1 || month > 12)
                return true; // not a month we know: let the bound decide
            longest = std::max(longest, month == 2 ? 29 : icaltime_days_in_month(month, 2001));
        }
    }
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int day = std::abs(int(rule.by_month_day[i]));
        if (day >= 1 && day <= longest)
            return true;
    }
    return false;
}

// The length of one step of the rule, in seconds (months and years at
// their shortest).
qint64 icsStepSeconds(const icalrecurrencetype& rule)
{
    qint64 unit = 0;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE: unit = 1; break;
    case ICAL_MINUTELY_RECURRENCE: unit = 60; break;
    case ICAL_HOURLY_RECURRENCE: unit = 3600; break;
    case ICAL_DAILY_RECURRENCE: unit = 86400; break;
    case ICAL_WEEKLY_RECURRENCE: unit = 7 * 86400; break;
    case ICAL_MONTHLY_RECURRENCE: unit = 28 * 86400; break;
    default: unit = 365 * 86400; break;
    }
    return unit * std::max<qint64>(1, rule.interval);
}

bool icsSubDaily(const icalrecurrencetype& rule)
{
    return rule.freq == ICAL_SECONDLY_RECURRENCE || rule.freq == ICAL_MINUTELY_RECURRENCE
           || rule.freq == ICAL_HOURLY_RECURRENCE;
}

// An instant as wall time in the zone of `like` (floating: local time).
icaltimetype icsWallTime(const QDateTime& instant, const icaltimetype& like)
{
    if (like.zone)
        return icaltime_from_timet_with_zone(instant.toSecsSinceEpoch(), like.is_date,
                                             const_cast<icaltimezone*>(like.zone));
    const QDateTime local = instant.toLocalTime();
    icaltimetype wall = icaltime_null_time();
    wall.year = local.date().year();
    wall.month = local.date().month();
    wall.day = local.date().day();
    wall.is_date = like.is_date;
    if (!like.is_date) {
        wall.hour = local.time().hour();
        wall.minute = local.time().minute();
        wall.second = local.time().second();
    }
    return wall;
}

// Seconds between two wall times, their fields read alike.
qint64 icsWallSecondsBetween(icaltimetype from, icaltimetype to)
{
    from.zone = to.zone = nullptr;
    from.is_date = to.is_date = 0;
    return qint64(icaltime_as_timet(to)) - qint64(icaltime_as_timet(from));
}

constexpr qint64 kIcsDaySeconds = 86400;

} // namespace

IcsOccurrences::IcsOccurrences(QDateTime from, QDateTime to, IcsReadLimits limits,
                               std::function<bool()> interrupted)
    : m_from(std::move(from))
    , m_to(std::move(to))
    , m_limits(limits)
    , m_isInterrupted(std::move(interrupted))
    , m_deadline(limits.maximumMilliseconds)
    , m_stepsLeft(limits.maximumSteps)
{
}

bool IcsOccurrences::keepGoing()
{
    if (m_stopped)
        return false;
    if (m_isInterrupted && m_isInterrupted()) {
        m_interrupted = m_stopped = true;
        return false;
    }
    if (m_deadline.hasExpired()) {
        m_stopped = true;
        return false;
    }
    return true;
}

void IcsOccurrences::leaveOut(int event, const QString& fileName)
{
    if (m_omitted.contains(event))
        return;
    m_omitted.insert(event, fileName);
    if (!m_omittedFiles.contains(fileName))
        m_omittedFiles << fileName;
}

bool IcsOccurrences::offer(int event, const CalendarStore::Event& occurrence)
{
    if (m_cutoff && occurrence.startDate > *m_cutoff)
        return false;
    m_kept.push_back(Kept{m_order++, event, occurrence});
    if (m_kept.size() >= 2 * size_t(std::max(1, m_limits.maximumOccurrences)))
        trim();
    return true;
}

void IcsOccurrences::trim()
{
    const size_t keep = size_t(std::max(1, m_limits.maximumOccurrences));
    if (m_kept.size() <= keep)
        return;
    // The earliest starts stay; ties go to the item read first.
    const auto earlier = [](const Kept& a, const Kept& b) {
        if (a.occurrence.startDate != b.occurrence.startDate)
            return a.occurrence.startDate < b.occurrence.startDate;
        return a.order < b.order;
    };
    std::nth_element(m_kept.begin(), m_kept.begin() + qsizetype(keep), m_kept.end(), earlier);
    for (auto dropped = m_kept.begin() + qsizetype(keep); dropped != m_kept.end(); ++dropped)
        leaveOut(dropped->event, m_files[size_t(dropped->event)]);
    m_kept.erase(m_kept.begin() + qsizetype(keep), m_kept.end());
    const auto latest = std::max_element(m_kept.begin(), m_kept.end(), earlier);
    m_cutoff = latest->occurrence.startDate;
}

void IcsOccurrences::addEvent(icalcomponent* master, const std::vector<icalcomponent*>& overrides,
                              const QString& uid, const QString& fileName)
{
    const int event = int(m_files.size());
    m_files.push_back(fileName);
    if (!keepGoing()) {
        if (!m_interrupted)
            leaveOut(event, fileName);
        return;
    }
    // Moved instances stand on their own; cancelled ones just hide theirs.
    for (icalcomponent* moved : overrides) {
        if (icsCancelled(moved))
            continue;
        const icaltimetype start = icalcomponent_get_dtstart(moved);
        if (icaltime_is_null_time(start))
            continue;
        const CalendarStore::Event made = icsOccurrence(icsModel(moved, uid), start, icsEnd(moved, start),
                                                        icsOccurrenceKey(icalcomponent_get_recurrenceid(moved)));
        if (icsOverlaps(made, m_from, m_to) && !offer(event, made))
            leaveOut(event, fileName);
    }
    if (!master || icsCancelled(master))
        return;
    const icaltimetype start = icalcomponent_get_dtstart(master);
    if (icaltime_is_null_time(start))
        return; // nothing to place in time
    const icaltimetype end = icsEnd(master, start);
    const CalendarStore::Event model = icsModel(master, uid);
    if (!icsHasProperty(master, ICAL_RRULE_PROPERTY)) {
        const CalendarStore::Event made = icsOccurrence(model, start, end, QString());
        if (icsOverlaps(made, m_from, m_to) && !offer(event, made))
            leaveOut(event, fileName);
        return;
    }
    expandRule(master, model, start, end, overrides, event, fileName);
}

void IcsOccurrences::expandRule(icalcomponent* master, const CalendarStore::Event& model, const icaltimetype& start,
                                const icaltimetype& end, const std::vector<icalcomponent*>& overrides, int event,
                                const QString& fileName)
{
    icalrecurrencetype rule = icalproperty_get_rrule(icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY));
    if (!icsRuleCanMatch(rule))
        return; // no day ever matches: no occurrence, nothing left out
    const icaldurationtype length = icaltime_subtract(end, start);
    const qint64 lengthSeconds = std::max<qint64>(0, icaldurationtype_as_int(length));

    // No search may run past the range: libical checks UNTIL at every inner
    // step, so an earlier UNTIL ends a search that finds nothing.
    const QDateTime searchEnd = m_to.addSecs(kIcsDaySeconds);
    const QDateTime until = icsInstant(rule.until);
    if (!until.isValid() || until > searchEnd)
        rule.until = icsWallTime(searchEnd, start);

    // A rule that steps by seconds, minutes or hours starts its search just
    // before the range, on a step of its own grid: the same occurrences from
    // there on (its parts only filter or fill in a step) without the steps
    // before. With COUNT it has to count from the start. (libical's own
    // icalrecur_iterator_set_start moves such rules off their grid.)
    icaltimetype searchStart = start;
    if (icsSubDaily(rule) && rule.count == 0) {
        const icaltimetype target = icsWallTime(m_from.addSecs(-lengthSeconds - kIcsDaySeconds), start);
        const qint64 ahead = icsWallSecondsBetween(start, target);
        const qint64 step = icsStepSeconds(rule);
        if (ahead > step) {
            const qint64 skip = ahead / step * step;
            icaltime_adjust(&searchStart, int(skip / kIcsDaySeconds), 0, 0, int(skip % kIcsDaySeconds));
        }
    }
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, searchStart);
    if (!iterator)
        return;

    // A rule with parts may search many steps inside one call; their number
    // is known before the first call, at most one per step to the range's
    // end.
    qint64 steps = 0;
    if (icsRuleHasParts(rule)) {
        const QDateTime from = icsInstant(searchStart);
        const qint64 span = from.isValid() ? std::max<qint64>(0, from.secsTo(searchEnd)) : m_limits.maximumSteps;
        steps = span / icsStepSeconds(rule) + 1;
        if (steps > m_limits.maximumStepsPerEvent || steps > m_stepsLeft) {
            icalrecur_iterator_free(iterator);
            leaveOut(event, fileName);
            return;
        }
        m_stepsLeft -= steps;
    }

    const IcsExceptions exceptions(master, overrides);
    for (;;) {
        if (++steps > m_limits.maximumStepsPerEvent || --m_stepsLeft < 0 || !keepGoing()) {
            m_stepsLeft = std::max<qint64>(0, m_stepsLeft);
            if (!m_interrupted)
                leaveOut(event, fileName);
            break;
        }
        const icaltimetype occurrence = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(occurrence))
            break;
        const QDateTime occurrenceStart = icsInstant(occurrence);
        if (!occurrenceStart.isValid() || occurrenceStart >= m_to)
            break;
        if (exceptions.contains(occurrence))
            continue;
        const CalendarStore::Event made =
            icsOccurrence(model, occurrence, icaltime_add(occurrence, length), icsOccurrenceKey(occurrence));
        if (!icsOverlaps(made, m_from, m_to))
            continue;
        if (!offer(event, made)) {
            // Every later occurrence starts later still.
            leaveOut(event, fileName);
            break;
        }
    }
    icalrecur_iterator_free(iterator);
}

std::vector<CalendarStore::Event> IcsOccurrences::takeEvents()
{
    trim();
    std::sort(m_kept.begin(), m_kept.end(), [](const Kept& a, const Kept& b) { return a.order < b.order; });
    std::vector<CalendarStore::Event> events;
    events.reserve(m_kept.size());
    for (Kept& kept : m_kept)
        events.push_back(std::move(kept.occurrence));
    m_kept.clear();
    m_cutoff.reset();
    return events;
}

QStringList IcsOccurrences::problems() const
{
    QHash<QString, int> perFile;
    for (auto it = m_omitted.constBegin(); it != m_omitted.constEnd(); ++it)
        ++perFile[it.value()];
    QStringList lines;
    for (const QString& file : m_omittedFiles) {
        const int count = perFile.value(file);
        lines << (count == 1 ? QStringLiteral("“%1”: occurrences of 1 event were left out").arg(file)
                             : QStringLiteral("“%1”: occurrences of %2 events were left out")
                                   .arg(file, QString::number(count)));
    }
    return lines;
}

} // namespace pierlane
