/*
 * Drives a probe from the event loop's start to its exit status. The watchdog, a cancelled sleep
 * and a raised failure all end in the virtual finish(), where beginFinishing() lets one call
 * through and endRun() leaves the loop.
 */
#include "devtools/stress/NativeStressRun.h"

#include "devtools/stress/NativeDockResourceSnapshot.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace pierlane {

NativeStressRun::NativeStressRun(QString output, QString name, double watchdogSeconds, QString deadlineText,
                                 QObject* parent)
    : QObject(parent)
    , screen([] { return QGuiApplication::primaryScreen(); })
    , watchdog(watchdogSeconds)
    , lines(std::move(name))
    , m_output(std::move(output))
    , m_deadlineText(std::move(deadlineText))
{
    m_watchdog.setSingleShot(true);
    m_watchdog.setTimerType(Qt::PreciseTimer);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { finish(m_deadlineText); });
}

int NativeStressRun::run()
{
    // Queued so that the probe starts inside the running loop: QCoreApplication::exit() has no
    // effect before exec(), so a run that failed at once would otherwise never end.
    QTimer::singleShot(0, this, [this] { applicationDidFinishLaunching(); });
    const int status = QCoreApplication::exec();
    return m_finished ? m_exitStatus : status;
}

void NativeStressRun::armWatchdog()
{
    m_watchdog.start(int(watchdog * 1000));
}

bool NativeStressRun::beginFinishing()
{
    if (m_finished)
        return false;
    m_finished = true;
    m_task.cancel();
    m_watchdog.stop();
    return true;
}

bool NativeStressRun::measureWith(const std::function<void()>& schedule)
{
    try {
        schedule();
        return true;
    } catch (const NativeStressTask::Cancelled&) {
        // A watchdog firing during a sleep calls finish() first, which cancels the task and brings
        // Cancelled here. beginFinishing() answers false to this second call, so the deadline text
        // can stand as the error.
        finish(NativeStressTask::cancellationMessage);
    } catch (const NativeStressTask::Failure& failure) {
        finish(failure.message);
    }
    return false;
}

void NativeStressRun::endRun(const QJsonObject& report)
{
    m_report = report;
    m_exitStatus = lines.finish(m_output, m_report);
    QCoreApplication::exit(m_exitStatus);
}

void addOutcome(QJsonObject& report, const std::optional<QString>& failure)
{
    report.insert(QStringLiteral("status"), failure ? QStringLiteral("failed") : QStringLiteral("completed"));
    report.insert(QStringLiteral("error"), failure ? QJsonValue(*failure) : QJsonValue());
}

QJsonValue optionalNumber(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue();
}

void addResourceSpan(QJsonObject& row, const NativeDockResourceSnapshot& before,
                     const NativeDockResourceSnapshot& after)
{
    // The floor keeps the division defined when both wall readings are equal. A cpu difference of
    // 0.5 over a wall difference of 2 gives 25 percent.
    const double seconds = std::max(after.wall - before.wall, 0.001);
    row.insert(QStringLiteral("seconds"), seconds);
    row.insert(QStringLiteral("cpuPercentOfOneCore"), (after.cpu - before.cpu) * 100.0 / seconds);
}

} // namespace pierlane
