#pragma once

// What the three stress probes share of their run: the event loop they run
// in, the measuring task, the watchdog that ends a run that hangs, the
// screen they are shown on, and the one finish that writes the report,
// prints its line and ends the loop with the run's exit status. Main thread
// only.

#include "devtools/stress/NativeStressReport.h"
#include "devtools/stress/NativeStressTask.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QScreen;

namespace pierlane {

struct NativeDockResourceSnapshot;

class NativeStressRun : public QObject {
    Q_OBJECT

public:
    // Runs the probe in the application's event loop; answers the exit
    // status (0 completed, 1 failed or the report not written).
    int run();

    // The screen the probe is shown on; the primary screen unless replaced
    // (none: no display).
    std::function<QScreen*()> screen;
    // Every wait of the schedule is multiplied by this (tests shorten the
    // run; the modes keep 1).
    double timeScale = 1;
    // Seconds until the watchdog ends a run that has not finished (tests
    // shorten it; timeScale does not apply to it).
    double watchdog;
    // Where the report's lines go (standard output and error unless replaced).
    NativeStressReport lines;

    // Builds the fixture and starts measuring.
    virtual void applicationDidFinishLaunching() = 0;
    // Stops everything and writes the report; only the first call does
    // anything.
    virtual void finish(const std::optional<QString>& error) = 0;

    bool finished() const { return m_finished; }
    const QJsonObject& report() const { return m_report; }
    int exitStatus() const { return m_exitStatus; }

protected:
    // `name` begins the probe's lines; the watchdog fires after
    // `watchdogSeconds` with `deadlineText` as the run's error.
    NativeStressRun(QString output, QString name, double watchdogSeconds, QString deadlineText,
                    QObject* parent = nullptr);

    void armWatchdog();
    bool watchdogArmed() const { return m_watchdog.isActive(); }
    // The first call marks the run finished, cancels the task and stops the
    // watchdog, and answers true; every later call answers false.
    bool beginFinishing();
    // Runs the measuring schedule; a cancelled sleep or a failure raised in
    // it ends the run through finish() with its text. Answers whether the
    // schedule ran to its end.
    bool measureWith(const std::function<void()>& schedule);
    // Writes the report, prints its line and ends the event loop with the
    // run's exit status.
    void endRun(const QJsonObject& report);

    NativeStressTask m_task;

private:
    QString m_output;
    QString m_deadlineText;
    QTimer m_watchdog;
    bool m_finished = false;
    QJsonObject m_report;
    int m_exitStatus = 1;
};

// "status" ("completed" or "failed") and "error" (the failure or null).
void addOutcome(QJsonObject& report, const std::optional<QString>& failure);
// A figure that may be missing: null when it is.
QJsonValue optionalNumber(const std::optional<double>& value);
// Adds "seconds" (at least 0.001) and "cpuPercentOfOneCore" from `before`
// to `after` to a phase row.
void addResourceSpan(QJsonObject& row, const NativeDockResourceSnapshot& before,
                     const NativeDockResourceSnapshot& after);

} // namespace pierlane
