/*
 * Computes the sample event's times from the sample date, so changing the base second moves both
 * together.
 */
#include "widgets/WidgetSampleData.h"

namespace pierlane::WidgetSampleData {

namespace {

constexpr qint64 sampleSecondsSinceEpoch = 1'790'416'800;
// Both offsets count seconds from the sample date: 1,800 starts the event at 10:30 UTC and 3,600
// ends it at 11:00.
constexpr qint64 eventStartOffset = 1'800;
constexpr qint64 eventEndOffset = 3'600;

} // namespace

const QDateTime& date()
{
    static const QDateTime instant = QDateTime::fromSecsSinceEpoch(sampleSecondsSinceEpoch, Qt::UTC);
    return instant;
}

const CalendarEventSnapshot& event()
{
    static const CalendarEventSnapshot sample{
        .identifier = QStringLiteral("widget-sample"),
        .title = QStringLiteral("Design review"),
        .startDate = date().addSecs(eventStartOffset),
        .endDate = date().addSecs(eventEndOffset),
        .isAllDay = false,
        .url = std::nullopt,
        .notes = std::nullopt,
        .location = std::nullopt,
    };
    return sample;
}

} // namespace pierlane::WidgetSampleData
