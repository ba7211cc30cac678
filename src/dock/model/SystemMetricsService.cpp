/*
 * Feeds the metric widgets: start() narrows the request to the metric kinds, samples at once and
 * lets a timer repeat the pass. Processor and memory are read directly, while the volume query
 * runs on a worker thread and brings its figures back through the event loop. The battery is read
 * on start and on power-source changes instead of by the timer. stop() moves an epoch number, by
 * which a late storage result is recognized and dropped.
 */
#include "dock/model/SystemMetricsService.h"

#include "foundation/SerialWorker.h"
#include "platform/AppNotifications.h"
#include "platform/HostStatistics.h"
#include "platform/PowerSources.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

const QSet<WidgetKind>& systemMetricKinds()
{
    static const QSet<WidgetKind> kinds{WidgetKind::cpu, WidgetKind::memory, WidgetKind::battery, WidgetKind::storage};
    return kinds;
}

// Sets a published optional figure and reports whether it changed; two
// numbers compare exactly, absent equals absent.
bool assignMetricFigure(std::optional<double>& field, std::optional<double> value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

SystemMetricsService::SystemMetricsService(AppNotifications& notifications, std::shared_ptr<HostStatistics> host,
                                           std::shared_ptr<PowerSources> power, QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_host(std::move(host))
    , m_power(std::move(power))
{
    // now() falls back on this clock, so it has to run before the first sample.
    m_steadyClock.start();
    // The connection lasts as long as the service; sampleBattery returns early while the battery
    // is not wanted.
    if (m_power)
        connect(m_power.get(), &PowerSources::changed, this, &SystemMetricsService::sampleBattery);
}

SystemMetricsService::~SystemMetricsService()
{
    // The power sources are shared and may outlive the service, so a watch started on them has to
    // end here.
    stop();
}

double SystemMetricsService::samplingInterval(const QSet<WidgetKind>& kinds, bool lowPowerMode)
{
    // The order of the tests makes the fastest figure win: cpu with storage gives 3 seconds, and
    // the throttle in sample() holds the storage queries back.
    if (kinds.contains(WidgetKind::cpu))
        return lowPowerMode ? 6 : 3;
    if (kinds.contains(WidgetKind::memory))
        return lowPowerMode ? 15 : 8;
    if (kinds.contains(WidgetKind::storage))
        return 60;
    return 0; // battery alone follows power-source changes, no timer
}

void SystemMetricsService::waitForStorageQueries()
{
    if (m_storageWorker)
        m_storageWorker->waitForDone();
}

int SystemMetricsService::storageThreadExpiry() const
{
    return m_storageWorker ? m_storageWorker->threadExpiry() : 0;
}

double SystemMetricsService::now() const
{
    return clock ? clock() : double(m_steadyClock.elapsed()) / 1000.0;
}

void SystemMetricsService::start(const QSet<WidgetKind>& kinds)
{
    const QSet<WidgetKind> wanted = QSet<WidgetKind>(kinds).intersect(systemMetricKinds());
    bool lowPower = false;
    if (lowPowerMode)
        lowPower = lowPowerMode();
    else if (m_power)
        lowPower = m_power->lowPowerMode();
    const double interval = samplingInterval(wanted, lowPower);
    // A changed power mode counts through the interval: for cpu it goes from 3 to 6 seconds and
    // restarts sampling, but only when start() is called again.
    if (wanted == m_kinds && interval == m_interval)
        return;

    // Must come before the assignments, because stop() clears both the kinds and the interval.
    stop();
    m_kinds = wanted;
    m_interval = interval;
    if (m_kinds.isEmpty())
        return;
    ++m_restartCount;

    // This pass gives no processor load yet: stop() dropped the baseline, and a load needs two
    // tick readings.
    sample();

    if (m_interval > 0) {
        m_timer = new QTimer(this);
        // Qt's coarse timers may fire up to 5 % early or late; the figures
        // tolerate a quarter of the interval, so the coarse kind is the
        // cheapest that still keeps the pace.
        m_timer->setTimerType(Qt::CoarseTimer);
        m_timer->setInterval(int(std::lround(m_interval * 1000)));
        connect(m_timer, &QTimer::timeout, this, &SystemMetricsService::sample);
        m_timer->start();
    }

    if (m_kinds.contains(WidgetKind::battery)) {
        // Notices report only later changes, so the present charge is read once here.
        sampleBattery();
        // Remembers whether the watch really began, so that stop() ends only a watch that was
        // started.
        m_watchingPower = m_power && m_power->startWatching();
    }
}

void SystemMetricsService::stop()
{
    m_kinds.clear();
    m_interval = 0;
    if (m_timer) {
        m_timer->stop();
        delete m_timer;
        m_timer = nullptr;
    }
    // Without this the next load would average over the whole pause.
    m_previousTicks.reset();
    // A query still running is cancelled: its result is dropped.
    ++m_storageEpoch;
    m_storageTask = 0;
    if (m_watchingPower && m_power)
        m_power->stopWatching();
    m_watchingPower = false;
    // The first reading after a restart sets the baseline again.
    m_batteryBaselinePending = true;
}

void SystemMetricsService::sample()
{
    if (m_kinds.contains(WidgetKind::storage)) {
        const double at = now();
        // The time of the last query survives stop(), so a restart within the throttle starts no
        // new one. With passes exactly 3 seconds apart, a query at 0 is followed by one at 63, as
        // 60 is not more than 60.
        if (!m_lastStorage || at - *m_lastStorage > storageThrottle) {
            m_lastStorage = at; // before the query, whatever its outcome
            startStorageQuery();
        }
    }
    if (m_kinds.contains(WidgetKind::cpu))
        sampleCPU();
    if (m_kinds.contains(WidgetKind::memory))
        sampleMemory();
}

void SystemMetricsService::sampleCPU()
{
    if (!m_host)
        return;
    const std::optional<ProcessorTicks> ticks = m_host->processorTicks();
    if (!ticks)
        return; // the baseline stays
    const quint64 busy = ticks->busy;
    const quint64 total = ticks->total;
    if (m_previousTicks) {
        const auto [previousBusy, previousTotal] = *m_previousTicks;
        // A total that has not grown would divide by zero or wrap, and a busy count that fell
        // would wrap the unsigned difference. Such a pass publishes nothing, and its reading
        // becomes the new baseline.
        if (total > previousTotal && busy >= previousBusy) {
            // Busy going from 100 to 130 while total goes from 1000 to 1100 gives 30 / 100, a load
            // of 30 percent.
            const double load = double(busy - previousBusy) / double(total - previousTotal) * 100.0;
            m_cpu = load;
            m_history.append(load);
            if (m_history.size() > historyLimit)
                m_history.remove(0, m_history.size() - historyLimit);
            emit cpuChanged();
            emit historyChanged();
        }
    }
    m_previousTicks = std::pair{busy, total};
}

void SystemMetricsService::sampleMemory()
{
    if (!m_host)
        return;
    const std::optional<MemoryUsage> usage = m_host->memoryUsage();
    if (!usage || usage->total == 0)
        return;
    const double percent = std::min(double(usage->used) / double(usage->total) * 100.0, 100.0);
    if (assignMetricFigure(m_memory, percent))
        emit memoryChanged();
}

void SystemMetricsService::startStorageQuery()
{
    if (!m_host)
        return;
    const quint64 task = ++m_storageTaskCounter;
    const quint64 epoch = m_storageEpoch;
    m_storageTask = task;
    // The query holds its own share of the host, so the host lives until the query is done.
    std::shared_ptr<HostStatistics> host = m_host;
    QPointer<SystemMetricsService> self(this);
    if (!m_storageWorker) {
        m_storageWorker = std::make_unique<SerialWorker>();
        // Three throttle periods, 180000 milliseconds, so the idle thread outlasts the gap between
        // two queries.
        m_storageWorker->setThreadExpiry(int(3 * storageThrottle * 1000));
    }
    m_storageWorker->run([host, self, epoch] {
        const std::optional<VolumeCapacity> capacity = host->homeVolumeCapacity();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return;
        // Posted to the application object because the service may be gone by then; self is tested
        // only on the main thread.
        QMetaObject::invokeMethod(
            app,
            [self, epoch, capacity] {
                if (!self || self->m_storageEpoch != epoch)
                    return; // gone, or stopped since: cancelled
                if (!capacity)
                    return; // the last figures stay
                // Available space is capped at the total, since the unsigned subtraction would
                // wrap: total 500 with available 600 gives 0 used.
                const quint64 used = capacity->total - std::min(capacity->available, capacity->total);
                if (assignMetricFigure(self->m_storageTotal, double(capacity->total) / 1e9))
                    emit self->storageTotalChanged();
                if (assignMetricFigure(self->m_storageUsed, double(used) / 1e9))
                    emit self->storageUsedChanged();
                self->m_storageTask = 0;
            },
            Qt::QueuedConnection);
    });
}

void SystemMetricsService::sampleBattery()
{
    if (!m_kinds.contains(WidgetKind::battery) || !m_power)
        return;
    const std::optional<PowerSourceReading> reading = m_power->read();
    if (!reading)
        return; // no power-source information: everything stays
    std::optional<double> percent = reading->percent;
    // A charge that is not a finite number counts as absent; 104 becomes 100.
    if (percent)
        percent = std::isfinite(*percent) ? std::clamp(*percent, 0.0, 100.0) : std::optional<double>();
    // Without a usable charge the battery never shows as charging.
    const bool charging = percent ? reading->charging : false;
    if (assignMetricFigure(m_battery, percent))
        emit batteryChanged();
    if (m_charging != charging) {
        m_charging = charging;
        emit chargingChanged();
    }
    // An incomplete reading is not passed on, so a pending baseline waits for the next complete
    // one.
    if (percent && reading->connected)
        observePowerSource(*reading->connected ? PowerSourceState::acPower : PowerSourceState::batteryPower);
}

void SystemMetricsService::observePowerSource(PowerSourceState state)
{
    if (state == PowerSourceState::other)
        return;
    // The flag is handed over before it is cleared, so just the first reading after creation or a
    // stop is taken as the baseline.
    const std::optional<BatteryChargeEvent> event =
        m_batteryConnection.observe(state == PowerSourceState::acPower, m_batteryBaselinePending);
    m_batteryBaselinePending = false;
    if (event)
        m_notifications.post(NotificationName::batteryChargeConnectionChanged, QVariant::fromValue(*event));
}

} // namespace pierlane
