#pragma once

// One calendar event, and one reminder, copied out of the calendar store:
// plain values that refer back to nothing and may be copied to any thread.

#include "platform/CalendarStore.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane {

struct CalendarEventSnapshot {
    QString identifier; // the store's event identifier, else its calendar item identifier
    std::optional<QString> title;
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    std::optional<QUrl> url;
    std::optional<QString> notes;
    std::optional<QString> location;

    // Texts compare by canonical equivalence (a precomposed letter equals its
    // decomposed spelling); dates as exact instants.
    friend bool operator==(const CalendarEventSnapshot& a, const CalendarEventSnapshot& b)
    {
        return sameText(a.identifier, b.identifier) && sameText(a.title, b.title) && a.startDate == b.startDate
               && a.endDate == b.endDate && a.isAllDay == b.isAllDay && a.url == b.url
               && sameText(a.notes, b.notes) && sameText(a.location, b.location);
    }

private:
    static bool sameText(const QString& a, const QString& b)
    {
        return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
    }
    static bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
    {
        if (!a || !b)
            return a.has_value() == b.has_value();
        return sameText(*a, *b);
    }
};

// One incomplete reminder. Its identity is `calendarItemIdentifier`: lists key
// their rows by it and completing the reminder finds it in the store by it.
struct ReminderSnapshot {
    QString calendarItemIdentifier;
    std::optional<QString> title;
    // The due date exactly as stored (a day alone stays a day alone).
    std::optional<CalendarDateComponents> dueDateComponents;
    qint64 priority = 0; // 0 none, 1 highest … 9 lowest

    friend bool operator==(const ReminderSnapshot& a, const ReminderSnapshot& b)
    {
        return sameText(a.calendarItemIdentifier, b.calendarItemIdentifier) && sameText(a.title, b.title)
               && a.dueDateComponents == b.dueDateComponents && a.priority == b.priority;
    }

private:
    static bool sameText(const QString& a, const QString& b)
    {
        return a == b || a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
    }
    static bool sameText(const std::optional<QString>& a, const std::optional<QString>& b)
    {
        if (!a || !b)
            return a.has_value() == b.has_value();
        return sameText(*a, *b);
    }
};

} // namespace pierlane
