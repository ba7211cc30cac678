#pragma once

// One month as a titled grid of weekday initials and day numbers with the
// reference day marked, in the user's calendar and locale: the week starts
// on the locale's first day, blanks stand before day 1 and no day of a
// neighbouring month is shown. The home tab's calendar card draws the
// compact form, the Events tab the regular one. The whole grid is one
// accessibility element; clicks pass through it to what holds it.
//
// Also the calendar words the notch's calendar views share: an event's day
// and time, relative to a reference time.

#include "widgets/live/CalendarEventSnapshot.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QWidget>

namespace pierlane {

class NotchMonthGrid : public QWidget {
    Q_OBJECT
public:
    // What the grid shows for a day in a locale.
    struct Layout {
        QDate first;         // the first day of the month
        int offset = 0;      // blanks before day 1, 0 ... 6
        int dayCount = 31;
        int markedDay = 1;
        QStringList weekdays; // seven, from the locale's first weekday
        QStringList cells;    // offset blanks, then the localised day numbers
        QString title;        // full month name and year
        QString accessibleLabel; // weekday, month, day and year
    };
    static Layout layout(const QDate& date, const QLocale& locale = QLocale());

    NotchMonthGrid(const QDateTime& date, bool compact, QWidget* parent = nullptr);
    void setDate(const QDateTime& date);
    QDateTime date() const { return m_date; }
    bool compact() const { return m_compact; }
    const Layout& shown() const { return m_layout; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QDateTime m_date;
    bool m_compact;
    Layout m_layout;
};

namespace NotchCalendarWords {

// The abbreviated month name and the day number in the locale's order
// ("Mar 17", "17. März").
QString monthDay(const QDate& date, const QLocale& locale = QLocale());
// The start time in the locale's hours and minutes.
QString startTime(const CalendarEventSnapshot& event, const QLocale& locale = QLocale());
// The home card's line: "Today" or the month and day, then " · All day",
// "Now" alone while a timed event runs, else " · " and the start time.
QString homeTimeLabel(const CalendarEventSnapshot& event, const QDateTime& date,
                      const QLocale& locale = QLocale());
// The agenda's day word: "Now" (or "Today" for an all-day event) while it
// runs, "Today", "Tomorrow", else the month and day.
QString agendaDayWord(const CalendarEventSnapshot& event, const QDateTime& now, const QLocale& locale = QLocale());
// The agenda row's first line: the day word, " · ", then "All day" or the
// start time.
QString agendaFirstLine(const CalendarEventSnapshot& event, const QDateTime& now, const QLocale& locale = QLocale());

} // namespace NotchCalendarWords

} // namespace pierlane
