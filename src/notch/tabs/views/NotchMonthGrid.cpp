/*
 * Works out one month's grid from a date and a locale, paints it, and words the day and time of
 * calendar events. The static layout function yields texts, blanks and the marked day without
 * touching a widget; setDate stores its result, and sizeHint and paintEvent read that stored copy,
 * so a new date reaches the screen through setDate alone. Size hint and painting walk the same
 * metrics and have to change together. The wording functions keep no state: the reference time
 * comes in as an argument, and times are turned to local time before a day or a clock time is read
 * from them.
 */
#include "notch/tabs/views/NotchMonthGrid.h"

#include "foundation/ClockPattern.h"
#include "foundation/DatePattern.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchTabKit.h"

#include <QPainter>

namespace pierlane {

namespace {

// Qt numbers weekdays Monday 1 ... Sunday 7.
int weekdayAfter(int first, int days)
{
    // Counts from 0 inside the brackets so that the week wraps: one day after Sunday is (7 - 1 +
    // 1) % 7 + 1 = 1, Monday.
    return (first - 1 + days) % 7 + 1;
}

// Heights in pixels; titleSize is the title's font size too, and its line is 4 pixels higher than
// that.
struct GridMetrics {
    int titleSize;
    int titleGap;
    int headerHeight;
    int rowHeight;
    int rowGap;
};

GridMetrics gridMetrics(bool compact)
{
    return compact ? GridMetrics{11, 4, 11, 14, 1} : GridMetrics{13, 8, 14, 17, 2};
}

// The width a day number is drawn in, and the column width the size hint asks for. A wider grid
// spreads its columns, not this cell.
constexpr int cellWidth = 18;
constexpr int columnGap = 1;

} // namespace

NotchMonthGrid::Layout NotchMonthGrid::layout(const QDate& date, const QLocale& locale)
{
    Layout made;
    made.first = QDate(date.year(), date.month(), 1);
    // An invalid date has year, month and day 0, which make no first day; the invalid date itself
    // is kept, and the day count below falls back to 31.
    if (!made.first.isValid())
        made.first = date;
    const int firstWeekday = int(locale.firstDayOfWeek());
    // Adding 7 keeps the difference from going negative: a month that begins on a Monday (1) in a
    // week that begins on Sunday (7) gets (1 - 7 + 7) % 7 = 1 blank.
    made.offset = (made.first.dayOfWeek() - firstWeekday + 7) % 7;
    made.dayCount = date.isValid() ? date.daysInMonth() : 31;
    made.markedDay = date.day();
    for (int i = 0; i < 7; ++i)
        made.weekdays << locale.standaloneDayName(weekdayAfter(firstWeekday, i), QLocale::NarrowFormat);
    // With the blanks in front, day d stands at index offset + d - 1, and index % 7 is its column
    // under the weekday of the same index.
    for (int i = 0; i < made.offset; ++i)
        made.cells << QString();
    for (int day = 1; day <= made.dayCount; ++day)
        made.cells << locale.toString(day);
    made.title = DatePattern::text(date, locale, {DatePattern::Fields::Name::none, DatePattern::Fields::Name::full,
                                                  false, true});
    made.accessibleLabel = locale.toString(date, QLocale::LongFormat);
    return made;
}

NotchMonthGrid::NotchMonthGrid(const QDateTime& date, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_compact(compact)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks reach the card or tab that holds the grid.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Fills the layout before anyone can ask for a size or a paint.
    setDate(date);
}

void NotchMonthGrid::setDate(const QDateTime& date)
{
    m_date = date;
    m_layout = layout(date.toLocalTime().date());
    setAccessibleName(m_layout.accessibleLabel);
    // The number of rows can change with the month: 28 days without blanks take 4 rows, 31 days
    // after 6 blanks take 6.
    updateGeometry();
    update();
}

QSize NotchMonthGrid::sizeHint() const
{
    const GridMetrics metrics = gridMetrics(m_compact);
    // Rounds up to whole weeks: 37 cells give (37 + 6) / 7 = 6 rows.
    const int rows = int((m_layout.cells.size() + 6) / 7);
    // Each row counts one gap because painting also leaves a gap under the weekday header. The
    // regular form with 5 rows is 13 + 4 + 8 + 14 + 5 * 19 = 134 high.
    const int height = metrics.titleSize + 4 + metrics.titleGap + metrics.headerHeight
                       + rows * (metrics.rowHeight + metrics.rowGap);
    return {7 * cellWidth + 6 * columnGap, height};
}

void NotchMonthGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const GridMetrics metrics = gridMetrics(m_compact);
    QFont title = font();
    title.setPixelSize(metrics.titleSize);
    title.setWeight(QFont::DemiBold);
    painter.setFont(title);
    painter.setPen(Qt::white);
    const int titleHeight = metrics.titleSize + 4;
    painter.drawText(QRectF(0, 0, width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(title).elidedText(m_layout.title, Qt::ElideRight, width()));

    // The columns share the real width, though none gets narrower than 10; at the hinted width of
    // 132 this gives (132 - 6) / 7 = 18.
    const double column = std::max(10.0, (width() - 6.0 * columnGap) / 7.0);
    double y = titleHeight + metrics.titleGap;
    QFont header = font();
    header.setPixelSize(9);
    header.setWeight(QFont::Medium);
    painter.setFont(header);
    painter.setPen(NotchStyle::faint());
    for (int i = 0; i < 7; ++i)
        painter.drawText(QRectF(i * (column + columnGap), y, column, metrics.headerHeight), Qt::AlignCenter,
                         m_layout.weekdays.value(i));
    y += metrics.headerHeight + metrics.rowGap;

    QFont day = font();
    day.setPixelSize(10);
    for (int i = 0; i < m_layout.cells.size(); ++i) {
        const int row = i / 7;
        const int col = i % 7;
        const QRectF slot(col * (column + columnGap), y + row * (metrics.rowHeight + metrics.rowGap), column,
                          metrics.rowHeight);
        const QRectF cell(slot.center().x() - cellWidth / 2.0, slot.top(), cellWidth, metrics.rowHeight);
        // Turns the index back into a day number: with 3 blanks, index 19 is day 19 - 3 + 1 = 17.
        const bool marked = i - m_layout.offset + 1 == m_layout.markedDay;
        if (marked) {
            // The shorter side keeps the disc round and inside its row: 17 in the regular form, 14
            // in the compact one.
            const double side = std::min(cell.width(), cell.height());
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.94f));
            painter.drawEllipse(QRectF(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side));
        }
        day.setWeight(marked ? QFont::DemiBold : QFont::Normal);
        painter.setFont(day);
        painter.setPen(marked ? QColor(Qt::black) : QColor::fromRgbF(1, 1, 1, 0.8f));
        // Days of one and two digits line up in every column.
        NotchDigitsLabel::paintDigits(painter, cell, Qt::AlignCenter, m_layout.cells.at(i));
    }
}

namespace NotchCalendarWords {

QString monthDay(const QDate& date, const QLocale& locale)
{
    // Only the order of day and month, and a dot after the day, are taken from the short format.
    // "dd.MM.yy" leads to "d. MMM", "dd/MM/yyyy" to "d MMM", and "M/d/yy" to "MMM d".
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype dayAt = pattern.indexOf(QLatin1Char('d'));
    const qsizetype monthAt = pattern.indexOf(QLatin1Char('M'));
    if (dayAt >= 0 && monthAt >= 0 && dayAt < monthAt) {
        const bool dotted = pattern.mid(dayAt).startsWith(QLatin1String("dd.")) || pattern.mid(dayAt).startsWith(QLatin1String("d."));
        return locale.toString(date, dotted ? QStringLiteral("d. MMM") : QStringLiteral("d MMM"));
    }
    return locale.toString(date, QStringLiteral("MMM d"));
}

QString startTime(const CalendarEventSnapshot& event, const QLocale& locale)
{
    return ClockPattern::hourMinuteText(event.startDate.toLocalTime().time(), locale);
}

QString homeTimeLabel(const CalendarEventSnapshot& event, const QDateTime& date, const QLocale& locale)
{
    const QDate start = event.startDate.toLocalTime().date();
    const QString day = start == date.toLocalTime().date() ? QStringLiteral("Today") : monthDay(start, locale);
    // Comes before the running test, so an all-day event never reads "Now" here.
    if (event.isAllDay)
        return day + QStringLiteral(" · All day");
    // The start counts as running and the end does not: an event from 14:00 to 15:00 is "Now" at
    // 14:00 but no longer at 15:00.
    if (event.startDate <= date && date < event.endDate)
        return QStringLiteral("Now");
    return day + QStringLiteral(" · ") + startTime(event, locale);
}

QString agendaDayWord(const CalendarEventSnapshot& event, const QDateTime& now, const QLocale& locale)
{
    // Tested before the start day, so that an event which began days ago and still runs isn't
    // labelled with its old date.
    if (event.startDate <= now && event.endDate > now)
        return event.isAllDay ? QStringLiteral("Today") : QStringLiteral("Now");
    const QDate start = event.startDate.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    if (start == today)
        return QStringLiteral("Today");
    // Compares calendar days, not hours: at 23:00 an event at 00:30 is already "Tomorrow".
    if (start == today.addDays(1))
        return QStringLiteral("Tomorrow");
    return monthDay(start, locale);
}

QString agendaFirstLine(const CalendarEventSnapshot& event, const QDateTime& now, const QLocale& locale)
{
    // Unlike the home card's line, a running timed event keeps its start time after "Now".
    return agendaDayWord(event, now, locale) + QStringLiteral(" · ")
           + (event.isAllDay ? QStringLiteral("All day") : startTime(event, locale));
}

} // namespace NotchCalendarWords

} // namespace pierlane
