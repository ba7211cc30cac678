#include "widgets/live/NotchAgendaOrdering.h"

#include <algorithm>

namespace pierlane::NotchAgendaOrdering {

QList<CalendarEventSnapshot> upcoming(QList<CalendarEventSnapshot> events, const QDateTime& now)
{
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](const CalendarEventSnapshot& event) {
                                    return !(event.endDate > now) || event.endDate < event.startDate;
                                }),
                 events.end());
    std::stable_sort(events.begin(), events.end(), [](const CalendarEventSnapshot& a, const CalendarEventSnapshot& b) {
        if (a.startDate != b.startDate)
            return a.startDate < b.startDate;
        if (a.endDate != b.endDate)
            return a.endDate < b.endDate;
        if (a.identifier == b.identifier)
            return false;
        // A precomposed letter and its decomposed spelling are one identifier
        // (calendar files may carry either); they keep their arrival order.
        return a.identifier.normalized(QString::NormalizationForm_C)
               < b.identifier.normalized(QString::NormalizationForm_C);
    });
    return events;
}

} // namespace pierlane::NotchAgendaOrdering
