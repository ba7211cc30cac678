#pragma once

// The occurrences of iCalendar events in a time range, worked out within
// limits that hold whatever a file says. A calendar file is outside input:
// a rule may repeat every second, never match at all, or list thousands of
// exceptions, and none of that may hang, flood or freeze a read.
//
// - Occurrences: at most `maximumOccurrences` are kept for the whole read,
//   the earliest ones (what a look-ahead shows first).
// - Steps: each step of a recurrence rule counts, the ones that yield an
//   occurrence and the ones libical takes inside one call looking for the
//   next match. A rule whose search could take more steps than an event (or
//   the rest of the read) may spend is not expanded at all; one that runs
//   out of steps while yielding is cut there. Rules whose parts can never
//   name a real day (the 30th of February) have no occurrence and take no
//   step.
// - Time: a read stops expanding after `maximumMilliseconds`, or at once when
//   it is interrupted.
// Every event whose occurrences in the range were not all kept counts as
// left out, and each file with such events gets one problem line.

#include "platform/CalendarStore.h"
#include "platform/linux/IcsCalendarStore.h"

#include <QDeadlineTimer>
#include <QHash>

#include <libical/ical.h>

#include <functional>
#include <optional>
#include <vector>

namespace pierlane {

// A text value of libical's (null when absent) as a string.
inline QString icsText(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

inline bool icsHasProperty(icalcomponent* component, icalproperty_kind kind)
{
    return icalcomponent_get_first_property(component, kind) != nullptr;
}

class IcsOccurrences {
public:
    // `interrupted` is asked between steps; true ends the read's expansion.
    IcsOccurrences(QDateTime from, QDateTime to, IcsReadLimits limits, std::function<bool()> interrupted = {});

    // Adds the occurrences of one event: its master (null when the file has
    // only moved instances) and its moved or cancelled instances, all
    // sharing `uid`, found in the file named `fileName`.
    void addEvent(icalcomponent* master, const std::vector<icalcomponent*>& overrides, const QString& uid,
                  const QString& fileName);

    // The read ran out of time or was interrupted: later events are only
    // counted as left out.
    bool stopped() const { return m_stopped; }
    bool interrupted() const { return m_interrupted; }

    // The occurrences kept, in the order their events were added, and the
    // events left out in part or whole; a problem line for each file that
    // had such events, in the order of the files.
    std::vector<CalendarStore::Event> takeEvents();
    int omittedEvents() const { return int(m_omitted.size()); }
    QStringList problems() const;

private:
    struct Kept {
        qint64 order;
        int event;
        CalendarStore::Event occurrence;
    };

    bool keepGoing();
    void leaveOut(int event, const QString& fileName);
    // False when the occurrence could never be kept (the store is full of
    // earlier ones), so that its event can stop.
    bool offer(int event, const CalendarStore::Event& occurrence);
    void trim();
    void expandRule(icalcomponent* master, const CalendarStore::Event& model, const icaltimetype& start,
                    const icaltimetype& end, const std::vector<icalcomponent*>& overrides, int event,
                    const QString& fileName);

    QDateTime m_from;
    QDateTime m_to;
    IcsReadLimits m_limits;
    std::function<bool()> m_isInterrupted;
    QDeadlineTimer m_deadline;
    qint64 m_stepsLeft;
    bool m_stopped = false;
    bool m_interrupted = false;

    std::vector<QString> m_files; // event -> the file it came from
    qint64 m_order = 0;
    std::vector<Kept> m_kept;
    // Once the store holds its fill, the latest start among the kept ones:
    // a later occurrence is never kept.
    std::optional<QDateTime> m_cutoff;
    QHash<int, QString> m_omitted; // event -> its file
    QStringList m_omittedFiles;    // in first-seen order
};

} // namespace pierlane
