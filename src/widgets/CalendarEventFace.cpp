/*
 * Turns an event, an instant, a size, a locale and a time zone into texts, colours and a painted
 * column. Setters store an input, rebuild the accessible name where the input can alter the texts,
 * and ask for a repaint; the getters derive their answers from those inputs on demand. Painting
 * and the accessible name use the same getters, so what is drawn and what is read aloud agree. One
 * size test, isLarge, decides heading, spacing and progress line together.
 */
#include "widgets/CalendarEventFace.h"

#include "foundation/ClockPattern.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pierlane {

namespace {

QFont calendarFaceFont(int pixelSize)
{
    // Starts from the application's font so the family follows it; the size is in pixels because
    // the layout limits are fixed pixel numbers too.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

CalendarEventFace::CalendarEventFace(CalendarEventSnapshot event, QDateTime now, WidgetMetrics metrics, bool sample,
                                     QWidget* parent)
    : QWidget(parent)
    , m_event(std::move(event))
    , m_now(std::move(now))
    , m_metrics(metrics)
    , m_sample(sample)
{
    setObjectName(QStringLiteral("CalendarEventFace"));
    setAttribute(Qt::WA_TranslucentBackground);
    refreshAccessibility();
}

void CalendarEventFace::setEvent(const CalendarEventSnapshot& event)
{
    // An equal event changes nothing, so the host can hand over the same one on each tick without
    // an extra repaint.
    if (event == m_event)
        return;
    m_event = event;
    refreshAccessibility();
    update();
}

void CalendarEventFace::setNow(const QDateTime& now)
{
    m_now = now;
    refreshAccessibility();
    update();
}

void CalendarEventFace::setMetrics(const WidgetMetrics& metrics)
{
    m_metrics = metrics;
    refreshAccessibility();
    update();
}

void CalendarEventFace::setDarkAppearance(bool dark)
{
    // The colours alone depend on this, so the accessible name stays as it is.
    m_dark = dark;
    update();
}

void CalendarEventFace::setLocale(const QLocale& locale)
{
    m_locale = locale;
    refreshAccessibility();
    update();
}

void CalendarEventFace::setTimeZone(const QTimeZone& zone)
{
    m_zone = zone;
    refreshAccessibility();
    update();
}

QDate CalendarEventFace::localDay(const QDateTime& at) const
{
    // An all-day event starts at local midnight; reading it in another zone
    // would move it to the day before.
    return at.toTimeZone(m_zone).date();
}

bool CalendarEventFace::happeningNow() const
{
    // The end is exclusive: an event from 10:00 to 11:00 runs at 10:00 but no longer at 11:00. An
    // event whose end equals its start is therefore never running.
    return m_event.startDate <= m_now && m_now < m_event.endDate;
}

bool CalendarEventFace::isLarge() const
{
    // Both limits must hold: 170 by 70 is large, while 300 by 69 and 169 by 90 are not.
    return m_metrics.height >= 70 && m_metrics.width >= 170;
}

QString CalendarEventFace::displayTitle() const
{
    // A missing title and an empty one are treated alike, so the title line is never blank for
    // them.
    if (m_event.title && !m_event.title->isEmpty())
        return *m_event.title;
    return QStringLiteral("Untitled event");
}

QString CalendarEventFace::heading() const
{
    // The order of the tests decides the text. Sample comes first, and an all-day event that
    // starts today says "Today" even though it is also running. An all-day event that began
    // yesterday and still runs falls through to "Happening now".
    if (m_sample)
        return QStringLiteral("Sample calendar");
    const bool sameDay = localDay(m_event.startDate) == localDay(m_now);
    if (m_event.isAllDay && sameDay)
        return QStringLiteral("Today");
    if (happeningNow())
        return QStringLiteral("Happening now");
    // Only the start day is compared, so a timed event from earlier today that has already ended
    // also lands here.
    if (sameDay)
        return QStringLiteral("Up next");
    // Abbreviated month and day, in the order and punctuation of the locale.
    const QString pattern = m_locale.dateFormat(QLocale::ShortFormat);
    // The short date pattern only supplies the order. "dd/MM/yyyy" has its d before its M and
    // gives "5 Mar"; "M/d/yy" gives "Mar 5". The search is case-sensitive, as M means month in
    // these patterns.
    const bool dayFirst = pattern.indexOf(QLatin1Char('d')) < pattern.indexOf(QLatin1Char('M'));
    const QDate day = localDay(m_event.startDate);
    const QString month = m_locale.monthName(day.month(), QLocale::ShortFormat);
    const QString number = QString::number(day.day());
    return dayFirst ? number + QLatin1Char(' ') + month : month + QLatin1Char(' ') + number;
}

QString CalendarEventFace::time() const
{
    if (m_event.isAllDay)
        return QStringLiteral("All day");
    const QString start = ClockPattern::hourMinuteText(m_event.startDate.toTimeZone(m_zone).time(), m_locale);
    // A narrow face has room for the start alone: at width 209 it reads as one time, at 210 as a
    // range.
    if (m_metrics.width < 210)
        return start;
    const QString end = ClockPattern::hourMinuteText(m_event.endDate.toTimeZone(m_zone).time(), m_locale);
    return start + QStringLiteral(" \u2013 ") + end;
}

QColor CalendarEventFace::accentColor() const
{
    return happeningNow() ? WidgetStyle::green() : WidgetStyle::orange();
}

QColor CalendarEventFace::timeColor() const
{
    return happeningNow() ? WidgetStyle::green() : WidgetStyle::secondary(m_dark);
}

double CalendarEventFace::rowSpacing() const
{
    return isLarge() ? 5 : 3;
}

int CalendarEventFace::titlePixelSize() const
{
    // Depends on height alone, so a tall but narrow face gets the 12 pixel title without being
    // large.
    return m_metrics.height >= 70 ? 12 : 11;
}

bool CalendarEventFace::showsProgress() const
{
    // An all-day event has no meaningful progress through the day and shows no line.
    return isLarge() && happeningNow() && !m_event.isAllDay && m_event.endDate > m_event.startDate;
}

double CalendarEventFace::elapsedFraction() const
{
    const qint64 length = m_event.startDate.msecsTo(m_event.endDate);
    // Guards the division below against an event of zero or negative length, since this method can
    // be called without asking showsProgress first.
    if (length <= 0)
        return 0;
    // For 10:00 to 11:00 at 10:15 this is 900000 / 3600000 = 0.25. Before the start it would be
    // negative and after the end above 1, hence the clamp.
    const double fraction = double(m_event.startDate.msecsTo(m_now)) / double(length);
    return std::clamp(fraction, 0.0, 1.0);
}

QString CalendarEventFace::accessibilityLabel() const
{
    // Includes the heading even on small faces that don't draw it, so the spoken text still tells
    // when the event is.
    return heading() + QStringLiteral(". ") + displayTitle() + QStringLiteral(". ") + time();
}

void CalendarEventFace::refreshAccessibility()
{
    // One element for the whole face; its parts are drawn, not children.
    setAccessibleName(accessibilityLabel());
}

void CalendarEventFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const double width = this->width();
    const QFont headingFont = calendarFaceFont(9);
    const QFont titleFont = calendarFaceFont(titlePixelSize());
    const QFont timeFont = NativeTypography::caption();
    const QFontMetricsF headingMetrics(headingFont);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF timeMetrics(timeFont);

    // The column's height is summed first so it can be centred. Each optional part added here must
    // match the steps of y below, or the column drifts off centre.
    double total = titleMetrics.height() + rowSpacing() + timeMetrics.height();
    if (showsHeading())
        total += headingMetrics.height() + rowSpacing();
    if (showsProgress())
        total += rowSpacing() + 2;
    // When the column is taller than the widget it starts at the top edge, so the cut falls on the
    // last lines and not on the heading or title.
    double y = std::max(0.0, (height() - total) / 2);

    if (showsHeading()) {
        const double rowHeight = headingMetrics.height();
        painter.setPen(Qt::NoPen);
        painter.setBrush(accentColor());
        // A dot 4 pixels across, centred on the heading's line; the text starts at 8, which leaves
        // a gap of 4.
        painter.drawEllipse(QRectF(0, y + rowHeight / 2 - 2, 4, 4));
        painter.setFont(headingFont);
        painter.setPen(WidgetStyle::secondary(m_dark));
        const QRectF headingRect(8, y, std::max(0.0, width - 8), rowHeight);
        painter.drawText(headingRect, Qt::AlignLeft | Qt::AlignVCenter,
                         headingMetrics.elidedText(heading(), Qt::ElideRight, headingRect.width()));
        y += rowHeight + rowSpacing();
    }

    painter.setFont(titleFont);
    painter.setPen(WidgetStyle::primary(m_dark));
    painter.drawText(QRectF(0, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(displayTitle(), Qt::ElideRight, width));
    y += titleMetrics.height() + rowSpacing();

    painter.setFont(timeFont);
    painter.setPen(timeColor());
    painter.drawText(QRectF(0, y, width, timeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     timeMetrics.elidedText(time(), Qt::ElideRight, width));
    y += timeMetrics.height();

    if (showsProgress()) {
        y += rowSpacing();
        painter.setPen(Qt::NoPen);
        // The faint track spans the whole width and the elapsed part is drawn over it: a fraction
        // of 0.25 on a width of 200 fills 50 pixels.
        painter.setBrush(WidgetStyle::withOpacity(accentColor(), 0.16));
        painter.drawRoundedRect(QRectF(0, y, width, 2), 1, 1);
        const double filled = elapsedFraction() * width;
        if (filled > 0) {
            painter.setBrush(accentColor());
            painter.drawRoundedRect(QRectF(0, y, filled, 2), 1, 1);
        }
    }
}

} // namespace pierlane
