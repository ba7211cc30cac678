#pragma once

// A diagnostic trace of the dock's motion and launch steps. Each line is
// offered, stamped with the system uptime, to the diagnostic log handed in
// (which keeps only its allowed events); when the arguments handed in carry
// "--trace-dock <path>", the line is also appended to that file as
// "<uptime with four decimals> <text>" and a line feed. The file is opened and
// closed for every line and never truncated; its problems (missing folder, no
// permission, full disk) lose only the file copy of the line.
//
// The application root owns the one trace of the process, over its log and
// the process's arguments, and hands it to every view and controller that
// writes lines; a writer handed none records nothing.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pierlane {

class FeedbackLogBuffer;

class DockMotionTrace {
public:
    // `log`: where every line is offered (none: no log keeps them); it must
    // outlive the trace. `arguments`: the process's arguments, which name
    // the trace file (fixed from here on).
    explicit DockMotionTrace(FeedbackLogBuffer* log, const QStringList& arguments = {});

    // Records a line: the log, the observer and the trace file.
    void record(const QString& text) const;

    // Also hands every recorded line, whole, to this observer (none to stop);
    // the log keeps only its allowed events, so this is how a test or a probe
    // of the running dock reads the full lines. Main thread only.
    void setObserver(std::function<void(const QString&)> observer);

    // The path that follows the first "--trace-dock" among the arguments, if any.
    static std::optional<QString> traceFile(const QStringList& arguments);
    // One line of the trace file, line feed included: the uptime with exactly
    // four decimals (a point, whatever the locale), a blank, the text.
    static QString fileLine(double uptime, const QString& text);

    // The system uptime in seconds, the clock of the trace's stamps.
    static double uptime();

private:
    FeedbackLogBuffer* m_log;
    std::optional<QString> m_file;
    std::function<void(const QString&)> m_observer;
};

} // namespace pierlane
