/*
 * Keeps recent trace lines in one process-wide, mutex-guarded log and can copy each line to a file
 * as it is recorded. The one-argument record() supplies the process arguments to the other
 * overload, which stamps, stores and writes; events() reads the same log.
 */
#include "dock/view/DockMotionTrace.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <chrono>
#include <deque>

namespace pierlane::DockMotionTrace {

namespace {

// The steady clock counts from system start on Linux: the system uptime.
double uptime()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceStart).count();
}

struct Log {
    QMutex mutex;
    std::deque<Event> events;
};

Log& log()
{
    // Never deleted, so a line recorded while other statics are being destroyed still finds a
    // valid mutex and queue.
    static Log* instance = new Log; // lives for the process
    return *instance;
}

} // namespace

std::optional<QString> traceFile(const QStringList& arguments)
{
    const qsizetype index = arguments.indexOf(QStringLiteral("--trace-dock"));
    // A flag that comes last or is followed by an empty string counts as no trace file.
    if (index < 0 || index + 1 >= arguments.size() || arguments.at(index + 1).isEmpty())
        return std::nullopt;
    return arguments.at(index + 1);
}

QString fileLine(double uptime, const QString& text)
{
    return QString::number(uptime, 'f', 3) + QLatin1Char(' ') + text + QLatin1Char('\n');
}

void record(const QString& text, const QStringList& arguments)
{
    const double now = uptime();
    Log& shared = log();
    // Held through the file write too, so lines from several threads reach the file whole and in
    // log order.
    QMutexLocker lock(&shared.mutex);
    shared.events.push_back({now, text});
    while (shared.events.size() > std::size_t(capacity))
        shared.events.pop_front();

    if (const std::optional<QString> path = traceFile(arguments)) {
        QFile file(*path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(fileLine(now, text).toUtf8());
    }
}

void record(const QString& text)
{
    record(text, QCoreApplication::arguments());
}

QList<Event> events()
{
    Log& shared = log();
    QMutexLocker lock(&shared.mutex);
    // A copy made under the lock; later records do not change it.
    return QList<Event>(shared.events.begin(), shared.events.end());
}

} // namespace pierlane::DockMotionTrace
