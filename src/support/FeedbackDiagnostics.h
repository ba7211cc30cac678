#pragma once

// An in-memory log of recent diagnostic events, from which a feedback
// report's optional attachment is built. The application root owns the one
// log of the process and hands it to the dock's motion trace, its writer.
// Only a fixed vocabulary enters it: a handful of exact texts, and texts that
// start with a known prefix, which are cut down to that prefix and
// " [details omitted]" so that no run-time detail (names, paths, numbers) is
// ever kept. It holds the newest 120 events, hands out those of the last 15
// minutes, and is never written to disk. Every operation is safe from any
// thread.
//
// Beside the log, FeedbackDiagnostics builds the report that a user reviews
// before it travels with a message: the application and system versions and
// the recent events with their age, within 2 seconds and 24,576 bytes, with
// the allow-list applied again to every line.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

struct FeedbackLogEvent {
    double uptime = 0; // seconds since the machine booted; always finite
    QString message;   // the sanitised text; never empty

    friend bool operator==(const FeedbackLogEvent&, const FeedbackLogEvent&) = default;
};

class FeedbackLogBuffer {
public:
    // How many events are kept, and how old an event handed out may be.
    static constexpr int capacity = 120;
    static constexpr double window = 900;
    // A message longer than this in UTF-8 is dropped whole.
    static constexpr int maximumBytes = 1024;

    // The texts kept unchanged.
    static const QList<QString>& exact();
    // The prefixes whose remainder is a run-time detail, first match wins.
    static const QList<QString>& states();

    // The allow-list rule: the text to store for a message, or none when the
    // message is not an allowed event.
    static std::optional<QString> sanitize(const QString& message);

    // Offers one event; an event that fails a rule is silently not stored.
    void record(const QString& message, double uptime);
    // The stored events that are not in the future and at most 900 s old
    // relative to now, oldest first.
    QList<FeedbackLogEvent> recent(double now) const;

private:
    mutable QMutex m_lock;
    std::deque<FeedbackLogEvent> m_events;
};

// The reviewed diagnostic text and the number of event lines it lists.
struct FeedbackDiagnosticReport {
    QString text;       // lines separated by line feeds, the last one ended too
    int eventCount = 0; // 0 when the text shows the no-events line

    friend bool operator==(const FeedbackDiagnosticReport&, const FeedbackDiagnosticReport&) = default;
};

enum class FeedbackDiagnosticError {
    timedOut, // building the report passed its 2-second deadline
    tooLarge, // a finished report is over 24,576 bytes in UTF-8
};

// What a report request ended with: a report, an error, or neither when the
// work was cancelled.
struct FeedbackReportOutcome {
    std::optional<FeedbackDiagnosticReport> report;
    std::optional<FeedbackDiagnosticError> error;

    bool cancelled() const { return !report && !error; }
    static FeedbackReportOutcome of(FeedbackDiagnosticReport report) { return {std::move(report), std::nullopt}; }
    static FeedbackReportOutcome failed(FeedbackDiagnosticError error) { return {std::nullopt, error}; }
    static FeedbackReportOutcome cancellation() { return {}; }
};

class TaskCancellation;
class SerialWorker;

class FeedbackDiagnostics : public QObject {
    Q_OBJECT
public:
    // A diagnostic text never grows past this many UTF-8 bytes.
    static constexpr int maximumBytes = 24576;
    // How long building a report may take, in seconds.
    static constexpr double timeLimit = 2.0;

    // What a report is built from; the defaults read the system.
    struct Readers {
        // The uptime the ages are measured from (the clock the log is stamped with).
        std::function<double()> uptime;
        // The clock the per-event deadline is read on.
        std::function<double()> clock;
        // The raw application version; empty reads as "unknown".
        std::function<QString()> version;
        // The raw system version.
        std::function<QString()> os;
        // How long generate() waits for the report.
        std::chrono::milliseconds limit{2000};
    };

    // Reports over `log`, which must outlive this object.
    explicit FeedbackDiagnostics(const FeedbackLogBuffer& log, QObject* parent = nullptr);
    FeedbackDiagnostics(const FeedbackLogBuffer& log, Readers readers, QObject* parent = nullptr);
    ~FeedbackDiagnostics() override;

    using Done = std::function<void(FeedbackReportOutcome)>;
    // Collects the facts and builds the report on a background worker, racing
    // the time limit: `done` runs once on this object's thread with the report
    // or timedOut, whichever comes first (the late builder is cancelled). When
    // the returned token is cancelled first, `done` is not called.
    std::shared_ptr<TaskCancellation> generate(Done done);

    // Builds the text from `events`, ages measured from `uptime`. Ends with
    // timedOut when `clock` reaches 2 s after the start while events remain
    // to be considered, and cancelled when `cancellation` is cancelled.
    static FeedbackReportOutcome makeReport(const QList<FeedbackLogEvent>& events, double uptime,
                                            const QString& version, const QString& os,
                                            const TaskCancellation* cancellation = nullptr,
                                            const std::function<double()>& clock = {});

    // A version text cleaned for the report: ASCII letters and digits, ".",
    // "-", "(", ")" and blanks only, at most 48 of them.
    static QString basic(const QString& text);
    // This system's kernel version as major.minor.patch (from uname).
    static QString systemVersion();
    // This application's version; "unknown" without one.
    static QString applicationVersion();

private:
    const FeedbackLogBuffer& m_log;
    Readers m_readers;
    std::unique_ptr<SerialWorker> m_worker;
};

} // namespace pierlane
