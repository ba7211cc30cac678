#pragma once

// Samples how regularly the main thread gets to run once per display frame.
// X11 offers no display link to a Qt program, so the callbacks are a precise
// main-thread timer at the screen's refresh interval (at most the 60 frames
// per second the harness asks for): the intervals measure when the main
// thread ran the callback, not vertical blanks, captured frames or frames a
// compositor presented. Main thread only.

#include "devtools/stress/NativeDockFrameMetrics.h"

#include <QObject>

#include <functional>

class QScreen;
class QTimer;

namespace pierlane {

class NativeDockDisplaySampler : public QObject {
    Q_OBJECT

public:
    // The frame rate asked for, also on screens that refresh faster.
    static constexpr int requestedRate = 60;

    explicit NativeDockDisplaySampler(QObject* parent = nullptr);
    ~NativeDockDisplaySampler() override;

    // The running measurement; reset by assigning a fresh value.
    NativeDockFrameMetrics metrics;
    // Called after every tick, once the sample is recorded.
    std::function<void()> didTick;

    // Starts ticking at the screen's refresh interval (capped at the
    // requested rate; the requested rate without a screen or a refresh
    // rate). Call on a stopped sampler.
    void start(QScreen* screen);
    // Stops ticking and clears didTick; the metrics stay for a report. Safe
    // on a sampler that never started.
    void stop();
    bool isRunning() const;

    // The expected frame interval in seconds the ticks are sampled against.
    double frameInterval() const { return m_interval; }
    // The expected interval for a screen refreshing `rate` times a second.
    static double frameInterval(double rate);

    // One callback: samples the uptime now against the expected interval,
    // then calls didTick.
    void tick();

private:
    QTimer* m_timer = nullptr;
    double m_interval = 1.0 / requestedRate;
};

} // namespace pierlane
