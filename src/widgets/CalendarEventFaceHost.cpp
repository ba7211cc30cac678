/*
 * Chooses between a child face and a status line painted by the host itself. Every input, whether
 * a service change, a new environment, a new clock or the timer, runs through sync, which reads
 * event and instant afresh, sets the timer and creates, updates or deletes the face. Whether a
 * face exists is the state that the status text, painting and resizing go by.
 */
#include "widgets/CalendarEventFaceHost.h"

#include "widgets/CalendarEventFace.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/live/CalendarService.h"

#include <QFontMetricsF>
#include <QPainter>

namespace pierlane {

CalendarEventFaceHost::CalendarEventFaceHost(CalendarService* service, WidgetMetrics metrics, bool preview,
                                             QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_metrics(metrics)
    , m_preview(preview)
{
    setObjectName(QStringLiteral("CalendarEventFaceHost"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_tick.setInterval(30000);
    m_tick.setTimerType(Qt::CoarseTimer);
    connect(&m_tick, &QTimer::timeout, this, &CalendarEventFaceHost::sync);
    // A preview takes nothing from the service, so its changes must not trigger a sync.
    if (m_service && !m_preview)
        connect(m_service, &CalendarService::changed, this, &CalendarEventFaceHost::sync);
    sync();
}

void CalendarEventFaceHost::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
    sync();
}

void CalendarEventFaceHost::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
    sync();
}

QString CalendarEventFaceHost::statusText() const
{
    // An existing face silences the status line. The service is held by a guarded pointer, so
    // after its destruction this returns an empty text.
    if (m_face || m_preview || !m_service)
        return {};
    return m_service->calendarStatus();
}

void CalendarEventFaceHost::sync()
{
    std::optional<CalendarEventSnapshot> event;
    QDateTime now;
    if (m_preview) {
        event = WidgetSampleData::event();
        now = WidgetSampleData::date();
    } else {
        if (m_service)
            event = m_service->next();
        // Read on each sync, so a service change also brings the face to the present instant
        // between two ticks.
        now = m_clock ? m_clock() : QDateTime::currentDateTime();
    }
    // Time moves only for a live face on screen; a still picture keeps its instant.
    const bool ticks = !m_preview && event && m_environment.widgetLive && !m_environment.widgetSnapshot;
    // The timer is touched only when its state has to change. Calling start on a running timer
    // begins its interval anew, so frequent service changes would keep postponing the tick.
    if (ticks != m_tick.isActive())
        ticks ? m_tick.start() : m_tick.stop();

    if (event) {
        if (!m_face) {
            // The face is made on the first event and then reused. It is not in a layout, so its
            // geometry is set here and in resizeEvent.
            m_face = new CalendarEventFace(*event, now, m_metrics, m_preview, this);
            m_face->setGeometry(rect());
            m_face->show();
        } else {
            m_face->setEvent(*event);
            m_face->setNow(now);
        }
        m_face->setDarkAppearance(m_environment.darkAppearance);
        // Copied after the face has taken the event and instant, so the host's name matches the
        // text just drawn.
        setAccessibleName(m_face->accessibleName());
    } else {
        delete m_face;
        // Must be cleared before statusText is called, which returns an empty text as long as a
        // face is set.
        m_face = nullptr;
        setAccessibleName(statusText());
    }
    // The status line is the host's own painting, so it needs a repaint when it appears, changes
    // or gives way to a face.
    update();
}

void CalendarEventFaceHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_face)
        m_face->setGeometry(rect());
}

void CalendarEventFaceHost::paintEvent(QPaintEvent*)
{
    const QString status = statusText();
    if (status.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = NativeTypography::caption();
    painter.setFont(font);
    painter.setPen(WidgetStyle::secondary(m_environment.darkAppearance));
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(status, Qt::ElideRight, width()));
}

} // namespace pierlane
