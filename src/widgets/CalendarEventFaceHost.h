#pragma once

// The live calendar widget's content: the face of the calendar service's next
// event, or, while there is none, the service's status line in its place. In
// a preview it shows the fixed sample event instead and reads no service.
// The host supplies the face's instant and moves it on every half minute
// while the widget is drawn live.

#include "dock/model/WidgetMetrics.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace pierlane {

class CalendarEventFace;
class CalendarService;

class CalendarEventFaceHost : public QWidget {
    Q_OBJECT
public:
    // `service` may be null only for a preview.
    CalendarEventFaceHost(CalendarService* service, WidgetMetrics metrics, bool preview, QWidget* parent = nullptr);

    void setEnvironment(const WidgetEnvironment& environment);
    // For tests: where "now" comes from (the system clock by default).
    void setClock(std::function<QDateTime()> clock);

    CalendarEventFace* face() const { return m_face; }
    // The status line shown while there is no event (empty when a face shows).
    QString statusText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    QPointer<CalendarService> m_service;
    WidgetMetrics m_metrics;
    bool m_preview = false;
    WidgetEnvironment m_environment;
    std::function<QDateTime()> m_clock;
    CalendarEventFace* m_face = nullptr;
    QTimer m_tick;
};

} // namespace pierlane
