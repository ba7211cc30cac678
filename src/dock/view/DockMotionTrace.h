#pragma once

// A diagnostic trace of the dock's motion and launch steps. Each line is kept
// in a bounded in-memory log stamped with the system uptime; when the process
// was started with "--trace-dock <path>", the line is also appended to that
// file as "<uptime with four decimals> <text>" and a line feed. The file is
// opened and closed for every line and never truncated; its problems (missing
// folder, no permission, full disk) lose only the file copy of the line.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane::DockMotionTrace {

// How many lines the in-memory log keeps; older lines are dropped.
inline constexpr int capacity = 512;

struct Event {
    double uptime = 0; // seconds since the system started
    QString text;

    friend bool operator==(const Event&, const Event&) = default;
};

// Records a line: the in-memory log, and the trace file named by the
// process's arguments (decided on the first call, fixed from then on).
void record(const QString& text);
// The same with the arguments given (the trace file is the one they name).
void record(const QString& text, const QStringList& arguments);

// The path that follows the first "--trace-dock" among the arguments, if any.
std::optional<QString> traceFile(const QStringList& arguments);
// One line of the trace file, line feed included: the uptime with exactly
// four decimals (a point, whatever the locale), a blank, the text.
QString fileLine(double uptime, const QString& text);

// The in-memory log, oldest first.
QList<Event> events();

} // namespace pierlane::DockMotionTrace
