#pragma once

// Context switches of this process's threads, read from /proc: a paint that
// hands its work to Qt's painting threads wakes them and waits for them.

#include <QDir>
#include <QFile>
#include <QString>

#include <map>

namespace pierlane::testsupport {

// Every thread's voluntary and involuntary switches, by thread id.
inline std::map<QString, long long> threadSwitches()
{
    std::map<QString, long long> switches;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task) + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        long long total = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        switches[task] = total;
    }
    return switches;
}

// The calling thread's voluntary switches (its waits).
inline long long ownVoluntarySwitches()
{
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("voluntary_ctxt_switches:"))
            return line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
    }
    return 0;
}

// The switches of every thread but `self` between two readings.
inline long long otherThreadsSwitches(const std::map<QString, long long>& before,
                                      const std::map<QString, long long>& after, const QString& self)
{
    long long others = 0;
    for (const auto& [task, total] : after) {
        if (task != self)
            others += total - (before.count(task) ? before.at(task) : 0);
    }
    return others;
}

} // namespace pierlane::testsupport
