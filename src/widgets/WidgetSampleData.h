#pragma once

// The fixed moment and calendar event that faces show in still pictures
// (library previews, the contact sheet, exports), so that a picture depends
// neither on the time it is drawn nor on the user's calendar. Each value is
// made once, on first use (safe under concurrent first use), and shared.

#include "widgets/live/CalendarEventSnapshot.h"

#include <QDateTime>

namespace pierlane::WidgetSampleData {

// 1,790,416,800 s after the Unix epoch: 26 September 2026, 10:00:00 UTC. An
// instant: how it reads depends on the time zone a face formats it in.
const QDateTime& date();

// "Design review", identifier "widget-sample", from date() + 30 min to
// date() + 60 min, not all-day, without URL, notes or location.
const CalendarEventSnapshot& event();

} // namespace pierlane::WidgetSampleData
