#pragma once

#include "dock/model/BatteryCharge.h"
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

    // The internal battery's power-source state in one battery sample.
    enum class PowerSourceState { acPower, batteryPower, other };
    // Takes one battery sample's state: AC or battery power is a connection
    // reading, and a flip between them (never the first reading after
    // creation or a stop) is posted as "PierLane.batteryChargeConnectionChanged"
    // with the BatteryChargeEvent as object. Other states change nothing.
    // Main thread.
    void observePowerSource(PowerSourceState state);

    const BatteryChargeConnectionPolicy& batteryConnection() const { return m_batteryConnection; }
    bool batteryBaselinePending() const { return m_batteryBaselinePending; }

private:
    QSet<WidgetKind> m_kinds;
    double m_interval = 0;
    int m_restartCount = 0;
    BatteryChargeConnectionPolicy m_batteryConnection;
    bool m_batteryBaselinePending = true;
};

} // namespace pierlane
