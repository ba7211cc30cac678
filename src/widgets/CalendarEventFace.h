#pragma once

// The face of one calendar event inside a widget: a heading that says when
// the event is relative to now (large widgets only), the title, the time and,
// in large widgets while the event runs, a progress line. A pure view of its
// inputs: it reads no service and runs no timer; the host hands it the event
// and the instant to draw for, and sets them again as time passes.

#include "dock/model/WidgetMetrics.h"
#include "widgets/live/CalendarEventSnapshot.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QWidget>

namespace pierlane {

class CalendarEventFace : public QWidget {
    Q_OBJECT
public:
    CalendarEventFace(CalendarEventSnapshot event, QDateTime now, WidgetMetrics metrics, bool sample,
                      QWidget* parent = nullptr);

    void setEvent(const CalendarEventSnapshot& event);
    void setNow(const QDateTime& now);
    void setMetrics(const WidgetMetrics& metrics);
    void setDarkAppearance(bool dark);
    // The locale and time zone the texts are written in (the user's by default).
    void setLocale(const QLocale& locale);
    void setTimeZone(const QTimeZone& zone);

    const CalendarEventSnapshot& event() const { return m_event; }

    // What is drawn, each recomputed from the inputs.
    bool happeningNow() const;
    bool isLarge() const;
    QString displayTitle() const;
    QString heading() const;
    QString time() const;
    QColor accentColor() const;
    QColor timeColor() const;
    double rowSpacing() const;
    int titlePixelSize() const;
    bool showsHeading() const { return isLarge(); }
    bool showsProgress() const;
    // (now − start) / (end − start), limited to 0…1.
    double elapsedFraction() const;
    QString accessibilityLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshAccessibility();
    QDate localDay(const QDateTime& at) const;

    CalendarEventSnapshot m_event;
    QDateTime m_now;
    WidgetMetrics m_metrics;
    bool m_sample = false;
    bool m_dark = true;
    QLocale m_locale;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};

} // namespace pierlane
