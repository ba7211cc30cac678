#pragma once

// The reminders widget's face on the live dock: the first open reminders of
// the calendar service (one row below 70 points of height, else up to
// three), each with a circle that completes it; with none, the service's
// reminders status as a button that connects or refreshes. Completing is
// left to the service, which writes it back to the calendar store; a row
// stays until the service publishes a new list.
//
// A preview store never gets this face: it shows the store's own sample
// checklist (RemindersWidget), so there is one drawing of sample reminders.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/live/CalendarEventSnapshot.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class CalendarService;
class CalendarStatusButton;

// One reminder row: the completion circle, the title, the priority mark and
// the due text.
class ReminderRow : public QWidget {
    Q_OBJECT
public:
    ReminderRow(const ReminderSnapshot& reminder, QDateTime now, std::function<void()> complete,
                QWidget* parent = nullptr);

    void setNow(const QDateTime& now);
    void setDark(bool dark);
    const ReminderSnapshot& reminder() const { return m_reminder; }

    // What the row shows, from the reminder and now.
    std::optional<QDateTime> dueDate() const;
    bool overdue() const;
    QString titleText() const;
    bool showsPriorityMark() const;
    QString dueText() const;
    QColor circleColor() const;
    QColor dueColor() const;
    QAbstractButton* completeButton() const { return m_complete; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ReminderSnapshot m_reminder;
    QDateTime m_now;
    bool m_dark = true;
    QAbstractButton* m_complete = nullptr;
};

class LiveRemindersWidget : public QWidget {
    Q_OBJECT
public:
    // Below this height one row is shown, else up to maximumRows.
    static constexpr double fullHeight = 70;
    static constexpr int maximumRows = 3;

    // Without a service the face shows an empty status button.
    LiveRemindersWidget(CalendarService* service, WidgetMetrics metrics, QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);
    // Where "now" comes from (the system clock by default).
    void setClock(std::function<QDateTime()> clock);

    QList<ReminderRow*> rows() const { return m_rows; }
    QAbstractButton* statusButton() const;
    // The status button's action.
    void activateStatus();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sync();
    void layoutContent();
    QDateTime now() const;

    QPointer<CalendarService> m_service;
    WidgetMetrics m_metrics;
    WidgetEnvironment m_environment;
    std::function<QDateTime()> m_clock;
    QList<ReminderRow*> m_rows;
    CalendarStatusButton* m_status = nullptr;
};

} // namespace pierlane
