#pragma once

#include "dock/model/WidgetKind.h"

#include <QObject>
#include <QSet>

#include <functional>

namespace pierlane {

// Samples processor, memory, battery and storage for the metric widgets,
// only the figures that are wanted.
class SystemMetricsService : public QObject {
    Q_OBJECT

public:
    explicit SystemMetricsService(QObject* parent = nullptr);

    // Runs for the metric kinds (cpu, memory, battery, storage) among `kinds`;
    // does nothing when neither those kinds nor the interval change.
    void start(const QSet<WidgetKind>& kinds);
    // Clears the kinds and the interval.
    void stop();

    const QSet<WidgetKind>& kinds() const { return m_kinds; }
    double interval() const { return m_interval; } // seconds; 0 without a timer
    bool isRunning() const { return !m_kinds.isEmpty(); }
    int restartCount() const { return m_restartCount; }

    // The sampling interval for a set of metric kinds: the fastest figure wins.
    static double samplingInterval(const QSet<WidgetKind>& kinds, bool lowPowerMode);

    // Whether the system runs in a power-saving mode; none counts as off.
    std::function<bool()> lowPowerMode;

private:
    QSet<WidgetKind> m_kinds;
    double m_interval = 0;
    int m_restartCount = 0;
};

} // namespace pierlane
