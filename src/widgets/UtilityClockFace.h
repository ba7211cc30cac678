#pragma once

// The world clock and countdown widgets: a time readout in the readout font
// over the city or the countdown's caption. The readout is worked out for the
// date of the face's timeline, which moves on (every 15 seconds for the world
// clock, every second for the countdown, on whole multiples of the wall
// clock) only while the face is on screen and live; otherwise the face keeps
// the date it last drew with. The world clock is a menu of cities; a click on
// the countdown sets its target an hour ahead.

#include "dock/model/WidgetMetrics.h"
#include "widgets/UtilityFaces.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;

namespace pierlane {

class AlignedTimeline;
class UtilityKit;

class UtilityClockFace : public QAbstractButton {
    Q_OBJECT
public:
    UtilityClockFace(const UtilityFaces::Spec& spec, UtilityKit* kit, WidgetMetrics metrics,
                     QWidget* parent = nullptr);

    const UtilityFaces::Spec& spec() const { return m_spec; }
    const WidgetMetrics& metrics() const { return m_metrics; }

    // Where the timeline takes its dates from (the system clock unless a
    // test sets another); setting it takes a new date at once.
    void setClock(std::function<QDateTime()> clock);
    // The date the face draws with.
    QDateTime timelineDate() const { return m_date; }
    // The readout of `kind` (worldClock or countdown) for the kit at `date`.
    static QString readout(WidgetKind kind, const UtilityKit& kit, const QDateTime& date);

    const UtilityFaces::Lines& lines() const { return m_lines; }
    QFont readoutFont() const;

    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);
    // The timeline runs while the face is on screen and live.
    bool timelineRunning() const;
    // The world clock's city menu; null for the countdown.
    std::unique_ptr<QMenu> makeMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshLines();
    void syncTimeline();
    void run();

    UtilityFaces::Spec m_spec;
    QPointer<UtilityKit> m_kit;
    WidgetMetrics m_metrics;
    WidgetEnvironment m_environment;
    QDateTime m_date;
    UtilityFaces::Lines m_lines;
    AlignedTimeline* m_timeline = nullptr;
};

} // namespace pierlane
