#pragma once

// A diagnostic trace of the dock's motion and launch steps. Each line is
// offered, stamped with the system uptime, to the shared diagnostic log (which
// keeps only its allowed events); when the process was started with
// "--trace-dock <path>", the line is also appended to that file as
// "<uptime with four decimals> <text>" and a line feed. The file is opened and
// closed for every line and never truncated; its problems (missing folder, no
// permission, full disk) lose only the file copy of the line.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pierlane::DockMotionTrace {

// Records a line: the shared diagnostic log, and the trace file named by the
// process's arguments (decided on the first call, fixed from then on).
void record(const QString& text);
// The same with the arguments given (the trace file is the one they name).
void record(const QString& text, const QStringList& arguments);

// The path that follows the first "--trace-dock" among the arguments, if any.
std::optional<QString> traceFile(const QStringList& arguments);
// One line of the trace file, line feed included: the uptime with exactly
// four decimals (a point, whatever the locale), a blank, the text.
QString fileLine(double uptime, const QString& text);

// Also hands every recorded line, whole, to this observer (none to stop);
// the shared log keeps only its allowed events, so this is how a test or a
// probe of the running dock reads the full lines. Main thread only.
void setObserver(std::function<void(const QString&)> observer);

// The system uptime in seconds, the clock of the trace's stamps.
double uptime();

} // namespace pierlane::DockMotionTrace
