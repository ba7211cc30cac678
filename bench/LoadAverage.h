#pragma once

// The machine's load averages as /proc/loadavg gives them ("0.52 0.58 0.59
// 1/467 12345"), trimmed; empty where it cannot be read. The benchmarks that
// compare against a peer on a shared machine print it beside their figures.

#include <QFile>

#include <string>

inline std::string loadAverage()
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (!load.open(QIODevice::ReadOnly))
        return {};
    return load.readAll().trimmed().toStdString();
}
