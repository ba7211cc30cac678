#pragma once

#include "dock/model/BatteryCharge.h"
#include "dock/model/WidgetKind.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace pierlane {

class AppNotifications;
class HostStatistics;
class PowerSources;
class SerialWorker;

// Samples processor, memory, battery and storage for the metric widgets,
// only the figures that are wanted. Main thread; the one background step is
// the volume query, whose result comes back to the main thread.
//
// Published values are never reset by stopping: after stop() every property
// keeps its last value.
class SystemMetricsService : public QObject {
    Q_OBJECT
    // Processor load in percent of all processor time over the last timer
    // interval; a plain ratio of tick differences, not clamped.
    Q_PROPERTY(std::optional<double> cpu READ cpu NOTIFY cpuChanged)
    // Memory in use in percent of physical memory, at most 100.
    Q_PROPERTY(std::optional<double> memory READ memory NOTIFY memoryChanged)
    // Charge of the internal battery in percent, 0 to 100; absent without a
    // readable internal battery.
    Q_PROPERTY(std::optional<double> battery READ battery NOTIFY batteryChanged)
    // Whether the internal battery reports that it is charging.
    Q_PROPERTY(bool charging READ charging NOTIFY chargingChanged)
    // Used space and capacity of the home folder's volume in decimal
    // gigabytes (10^9 bytes).
    Q_PROPERTY(std::optional<double> storageUsed READ storageUsed NOTIFY storageUsedChanged)
    Q_PROPERTY(std::optional<double> storageTotal READ storageTotal NOTIFY storageTotalChanged)
    // The most recent processor values, oldest first, at most historyLimit.
    Q_PROPERTY(QList<double> history READ history NOTIFY historyChanged)

public:
    static constexpr int historyLimit = 30;
    // A storage query runs at most once per this many seconds.
    static constexpr double storageThrottle = 60;
    // Every timer may fire this fraction of its interval late.
    static constexpr double timerToleranceFraction = 0.25;

    // `host` and `power`: where the figures come from; absent ones read
    // nothing (the figures stay absent). The shell hands in the system's.
    // Battery connection changes are posted on `notifications`.
    explicit SystemMetricsService(AppNotifications& notifications, std::shared_ptr<HostStatistics> host = {},
                                  std::shared_ptr<PowerSources> power = {}, QObject* parent = nullptr);
    ~SystemMetricsService() override;

    // Runs for the metric kinds (cpu, memory, battery, storage) among `kinds`;
    // does nothing when neither those kinds nor the interval change.
    void start(const QSet<WidgetKind>& kinds);
    // Stops the timer, the storage query and the power-source watch and
    // forgets the processor baseline; the published values stay.
    void stop();

    std::optional<double> cpu() const { return m_cpu; }
    std::optional<double> memory() const { return m_memory; }
    std::optional<double> battery() const { return m_battery; }
    bool charging() const { return m_charging; }
    std::optional<double> storageUsed() const { return m_storageUsed; }
    std::optional<double> storageTotal() const { return m_storageTotal; }
    const QList<double>& history() const { return m_history; }

    const QSet<WidgetKind>& kinds() const { return m_kinds; }
    double interval() const { return m_interval; } // seconds; 0 without a timer
    // The allowed lateness of the running timer in seconds; 0 without one.
    double timerTolerance() const { return m_interval * timerToleranceFraction; }
    bool isRunning() const { return !m_kinds.isEmpty(); }
    bool hasTimer() const { return m_timer != nullptr; }
    // Whether power-source change notices arrive (battery wanted and the
    // notice could be set up).
    bool isWatchingPower() const { return m_watchingPower; }
    bool storageQueryRunning() const { return m_storageTask != 0; }
    // Blocks until every storage query started so far has finished; its
    // result still comes through the event loop.
    void waitForStorageQueries();
    // How long the storage queries' idle thread waits for the next query
    // before it ends (0 before the first query).
    int storageThreadExpiry() const;
    int restartCount() const { return m_restartCount; }

    // The sampling interval for a set of metric kinds: the fastest figure wins.
    static double samplingInterval(const QSet<WidgetKind>& kinds, bool lowPowerMode);

    // Whether the system runs in a power-saving mode. When unset the power
    // sources answer; without those it counts as off.
    std::function<bool()> lowPowerMode;
    // Monotonic seconds for the storage throttle; unset: a steady clock.
    std::function<double()> clock;

    // One timer pass: storage (throttled), processor and memory, each only
    // when wanted. start() runs one at once; the timer runs the rest.
    void sample();
    // Reads the power sources again (only while the battery is wanted);
    // power-source change notices call it.
    void sampleBattery();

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

signals:
    void cpuChanged();
    void memoryChanged();
    void batteryChanged();
    void chargingChanged();
    void storageUsedChanged();
    void storageTotalChanged();
    void historyChanged();

private:
    void sampleCPU();
    void sampleMemory();
    void startStorageQuery();
    double now() const;

    AppNotifications& m_notifications;
    std::shared_ptr<HostStatistics> m_host;
    std::shared_ptr<PowerSources> m_power;

    std::optional<double> m_cpu;
    std::optional<double> m_memory;
    std::optional<double> m_battery;
    bool m_charging = false;
    std::optional<double> m_storageUsed;
    std::optional<double> m_storageTotal;
    QList<double> m_history;

    QTimer* m_timer = nullptr;
    bool m_watchingPower = false;
    BatteryChargeConnectionPolicy m_batteryConnection;
    bool m_batteryBaselinePending = true;
    std::optional<std::pair<quint64, quint64>> m_previousTicks; // busy, total
    std::optional<double> m_lastStorage; // absent: never (the distant past)
    quint64 m_storageTask = 0; // the running query's number; 0: none
    quint64 m_storageTaskCounter = 0;
    quint64 m_storageEpoch = 0; // moved by stop(): older queries are cancelled
    QElapsedTimer m_steadyClock;
    // The storage queries' own thread: they come once a minute, and a
    // thread kept past that serves them all instead of one starting for each.
    std::unique_ptr<SerialWorker> m_storageWorker;

    QSet<WidgetKind> m_kinds;
    double m_interval = 0;
    int m_restartCount = 0;
};

} // namespace pierlane
