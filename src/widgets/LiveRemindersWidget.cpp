/*
 * Shows reminders as rows, or a status button when there are none, and rebuilds that choice in
 * sync(). The service's change signal, a new environment and a new clock all lead to sync(), which
 * replaces the rows and then calls layoutContent(); a resize only lays out again. Each row keeps
 * its own copy of a reminder and of the current time, and works out its texts and colours from
 * those two. A click on a circle goes through the row's callback to the service.
 */
#include "widgets/LiveRemindersWidget.h"

#include "widgets/LiveCalendarWidget.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/live/CalendarService.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pierlane {

namespace {

// Used twice: between the parts inside a row and between the rows themselves.
constexpr double reminderRowSpacing = 7;
constexpr double reminderCircleSize = 12;

QFont reminderFont(int pixels, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The completion circle: the "circle" glyph, light, scaled to 0.96.
class ReminderCompleteButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    // Has no useful value until ReminderRow::setNow fills it in, which the row's constructor does
    // before any paint.
    QColor ink;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // 12 * 0.96 - 1 gives 10.52. The pen is 1 wide and half of it falls outside the ellipse,
        // so the drawn circle measures 11.52, the full scaled size.
        const double diameter = reminderCircleSize * 0.96 - 1;
        const QRectF circle((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter);
        QPen pen(ink, 1);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
};

} // namespace

// ---- ReminderRow ----

ReminderRow::ReminderRow(const ReminderSnapshot& reminder, QDateTime now, std::function<void()> complete,
                         QWidget* parent)
    : QWidget(parent)
    , m_reminder(reminder)
    , m_now(std::move(now))
{
    setObjectName(QStringLiteral("ReminderRow"));
    auto* button = new ReminderCompleteButton(this);
    button->setObjectName(QStringLiteral("ReminderCompleteButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(QStringLiteral("Complete ") + m_reminder.title.value_or(QStringLiteral("reminder")));
    connect(button, &QAbstractButton::clicked, this, [complete = std::move(complete)] {
        if (complete)
            complete();
    });
    m_complete = button;
    // Has to come after m_complete is set, since setNow writes the circle's colour through it.
    setNow(m_now);
}

void ReminderRow::setNow(const QDateTime& now)
{
    m_now = now;
    // The cast holds because the constructor is the one place that sets m_complete, and it stores
    // a ReminderCompleteButton there.
    static_cast<ReminderCompleteButton*>(m_complete)->ink = circleColor();
    m_complete->update();
    update();
}

void ReminderRow::setDark(bool dark)
{
    // The circle needs no new colour here: circleColor() depends on the due date and the time, not
    // on the appearance.
    m_dark = dark;
    update();
}

std::optional<QDateTime> ReminderRow::dueDate() const
{
    if (!m_reminder.dueDateComponents)
        return std::nullopt;
    return m_reminder.dueDateComponents->instant();
}

bool ReminderRow::overdue() const
{
    const std::optional<QDateTime> due = dueDate();
    // A reminder due exactly now is not yet overdue, and one without a due date never is.
    return due && *due < m_now;
}

QString ReminderRow::titleText() const { return m_reminder.title.value_or(QStringLiteral("Reminder")); }

// Priorities 1 to 4 carry the mark; 0, and 5 or more, do not.
bool ReminderRow::showsPriorityMark() const { return m_reminder.priority >= 1 && m_reminder.priority <= 4; }

QString ReminderRow::dueText() const
{
    if (overdue())
        return QStringLiteral("Overdue");
    const std::optional<QDateTime> due = dueDate();
    if (!due)
        return {};
    const QLocale locale;
    // The day is taken in local time: a due time of 23:30 UTC on 3 May reads as 4 May in a zone
    // two hours ahead.
    const QDate day = due->toLocalTime().date();
    return locale.monthName(day.month(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(day.day());
}

QColor ReminderRow::circleColor() const { return overdue() ? WidgetStyle::orange() : WidgetStyle::blue(); }

QColor ReminderRow::dueColor() const { return overdue() ? WidgetStyle::orange() : WidgetStyle::secondary(m_dark); }

void ReminderRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The same 12 pixel light font sets the row height in layoutContent(), so the square fills the
    // row's height. A font height of 14.2 gives 15 for both, with the button at the top edge.
    const int side = int(std::ceil(QFontMetricsF(reminderFont(12, QFont::Light)).height()));
    m_complete->setGeometry(0, (height() - side) / 2, side, side);
}

void ReminderRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont titleFont = reminderFont(11, QFont::Medium);
    const QFont dueFont = reminderFont(9, QFont::Normal);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF dueMetrics(dueFont);

    const QString due = dueText();
    // The due text is measured first because it keeps its full width at the right edge and the
    // title gets what remains. An empty text has no width, so the title may then run nearly to the
    // edge.
    const double dueWidth = dueMetrics.horizontalAdvance(due);
    const double dueLeft = width() - dueWidth;
    if (!due.isEmpty()) {
        painter.setFont(dueFont);
        painter.setPen(dueColor());
        painter.drawText(QRectF(dueLeft, 0, dueWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, due);
    }

    // QRect::right() is one less than the true edge. A button 15 wide has right() 14, so the title
    // starts at 14 + 1 + 7 = 22.
    double left = m_complete->geometry().right() + 1 + reminderRowSpacing;
    const QString mark = showsPriorityMark() ? QStringLiteral("!") : QString();
    const double markWidth = mark.isEmpty() ? 0 : titleMetrics.horizontalAdvance(mark) + reminderRowSpacing;
    // In a row 200 wide with a due text of 40 and no mark, the title gets 160 - 2 - 0 - 22 = 136.
    // The lower bound of 0 keeps a very narrow row from asking for a negative width.
    const double titleRoom = std::max(0.0, dueLeft - 2 - markWidth - left);
    const QString title = titleMetrics.elidedText(titleText(), Qt::ElideRight, titleRoom);
    painter.setFont(titleFont);
    painter.setPen(WidgetStyle::primary(m_dark));
    painter.drawText(QRectF(left, 0, titleRoom, height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The mark follows the title as drawn, not the end of its room. When the title fills that
    // room, the mark ends 2 before the due text.
    left += titleMetrics.horizontalAdvance(title) + reminderRowSpacing;
    if (!mark.isEmpty()) {
        painter.setPen(WidgetStyle::orange());
        painter.drawText(QRectF(left, 0, markWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, mark);
    }
}

// ---- LiveRemindersWidget ----

LiveRemindersWidget::LiveRemindersWidget(CalendarService* service, WidgetMetrics metrics, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_metrics(metrics)
{
    setObjectName(QStringLiteral("LiveRemindersWidget"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_service)
        connect(m_service, &CalendarService::changed, this, &LiveRemindersWidget::sync);
    sync();
}

void LiveRemindersWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    sync();
}

void LiveRemindersWidget::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    sync();
}

QDateTime LiveRemindersWidget::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QAbstractButton* LiveRemindersWidget::statusButton() const { return m_status; }

// Leaves either rows or a status button, never both. Rows are not reused, so pointers taken from
// rows() are stale after the next call.
void LiveRemindersWidget::sync()
{
    const QList<ReminderSnapshot> reminders = m_service ? m_service->reminders() : QList<ReminderSnapshot>();
    const QDateTime at = now();
    // A row may be the sender of the click that led here: let it go later.
    for (ReminderRow* row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    if (reminders.isEmpty()) {
        if (!m_status) {
            m_status = new CalendarStatusButton(this);
            connect(m_status, &QAbstractButton::clicked, this, &LiveRemindersWidget::activateStatus);
            // A child added to a parent that is already visible stays hidden until it is shown.
            m_status->show();
        }
        m_status->setText(m_service ? m_service->reminderStatus() : QString());
        m_status->setAccessibleName(m_status->text());
        m_status->setDark(m_environment.darkAppearance);
    } else {
        if (m_status) {
            // Deletion waits for the event loop, so the button is hidden at once to keep it from
            // covering the new rows.
            m_status->hide();
            m_status->deleteLater();
            m_status = nullptr;
        }
        // Five reminders give three rows at height 76 and one row at height 48.
        const int count = std::min<int>(reminders.size(), m_metrics.height < fullHeight ? 1 : maximumRows);
        QPointer<CalendarService> service = m_service;
        for (int index = 0; index < count; ++index) {
            const ReminderSnapshot reminder = reminders.at(index);
            // The callback holds a copy of the reminder, so it does not depend on the service's
            // list staying the same, and a guarded pointer, so a click after the service is gone
            // does nothing.
            auto* row = new ReminderRow(reminder, at, [service, reminder] {
                if (service)
                    service->complete(reminder);
            }, this);
            row->setDark(m_environment.darkAppearance);
            row->show();
            m_rows.append(row);
        }
    }
    layoutContent();
}

void LiveRemindersWidget::layoutContent()
{
    if (m_status)
        m_status->setGeometry(rect());
    if (m_rows.isEmpty())
        return;
    const double rowHeight = QFontMetricsF(reminderFont(12, QFont::Light)).height();
    const double total = rowHeight * m_rows.size() + reminderRowSpacing * (m_rows.size() - 1);
    // Centres the block. Three rows of 14.2 with two gaps of 7 take 56.6, so at height 76 the
    // first top is 9.7. The running value stays unrounded, giving 10, 31 and 52 without the
    // rounding errors adding up.
    double top = (height() - total) / 2;
    for (ReminderRow* row : m_rows) {
        row->setGeometry(0, int(std::lround(top)), width(), int(std::ceil(rowHeight)));
        top += rowHeight + reminderRowSpacing;
    }
}

void LiveRemindersWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void LiveRemindersWidget::activateStatus()
{
    if (!m_service)
        return;
    // Any access other than full asks to connect, so the one button serves both states.
    if (m_service->remindersAccess() == CalendarService::Access::full)
        m_service->refresh();
    else
        m_service->connectReminders();
}

} // namespace pierlane
