#pragma once

// The one rule by which upcoming calendar events are listed: which events
// still count as upcoming at a moment, and in which order they stand. The
// calendar service applies it to every batch it reads, and the home tab's
// calendar card to what the service holds. Pure; touches no system service.

#include "widgets/live/CalendarEventSnapshot.h"

#include <QDateTime>
#include <QList>

namespace pierlane::NotchAgendaOrdering {

// The events whose end lies after `now` and not before their start, in a
// stable order by start, then end, then identifier (canonically equivalent
// spellings compare equal). Dates compare as exact instants.
QList<CalendarEventSnapshot> upcoming(QList<CalendarEventSnapshot> events, const QDateTime& now);

} // namespace pierlane::NotchAgendaOrdering
