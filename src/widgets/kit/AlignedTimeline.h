#pragma once

// A timeline for faces that redraw from the clock: it ticks on whole
// multiples of its period on the wall clock (a minute readout turns with the
// minute, a seconds hand with the second) and runs only while its owner says
// it is live, so a face off screen or paused costs no wake-ups. Starting it
// ticks at once, so the face draws the current moment right away.

#include <QDateTime>
#include <QObject>

#include <functional>

class QTimer;

namespace pierlane {

class AlignedTimeline : public QObject {
    Q_OBJECT
public:
    explicit AlignedTimeline(QObject* parent = nullptr);

    // Seconds between ticks; 0 or less never runs. A change while running
    // takes effect from now on.
    void setPeriod(int seconds);
    int period() const { return m_periodSeconds; }
    void setTimerType(Qt::TimerType type);
    // Where the dates come from (the system clock unless a test sets one).
    void setClock(std::function<QDateTime()> clock);
    QDateTime now() const;

    // Runs while `live` is true and the period is positive; starting ticks
    // at once, stopping drops the scheduled tick.
    void setLive(bool live);
    bool isRunning() const;
    // When the next tick falls while running; invalid otherwise.
    QDateTime scheduledTick() const { return m_scheduled; }

    // Milliseconds from `epochMsecs` to the next whole multiple of
    // `periodMsecs` strictly after it: in (0, periodMsecs].
    static qint64 msecsToNextBoundary(qint64 epochMsecs, qint64 periodMsecs);

Q_SIGNALS:
    // The date of a tick (now, by the timeline's clock).
    void ticked(const QDateTime& date);

private:
    void schedule(const QDateTime& from);
    void fire();

    QTimer* m_timer = nullptr;
    int m_periodSeconds = 0;
    bool m_live = false;
    QDateTime m_scheduled;
    std::function<QDateTime()> m_clock;
};

} // namespace pierlane
