#pragma once

// How a stress probe ends: its report written once (pretty printed, keys
// sorted, replaced atomically, its folder made when missing), one line
// printed, and an exit status that tells success from failure. A completed
// run prints its line on standard output and ends with 0; a failed run
// still writes its report, prints its line on standard error and ends with
// 1; a report that cannot be written prints why on standard error and ends
// with 1.

#include <QJsonObject>
#include <QString>

#include <functional>

namespace pierlane {

struct NativeStressReport {
    // The probe's name as its lines begin: "Dock stress", "Notch stress",
    // "Settings stress".
    QString name;
    // Where the lines go; standard output and standard error unless a test
    // hands its own.
    std::function<void(const QString& line)> out;
    std::function<void(const QString& line)> err;

    explicit NativeStressReport(QString name);

    // Writes `report` to `path` and prints the line; answers the exit status
    // (1 when the report's "status" is "failed" or it was not written).
    int finish(const QString& path, const QJsonObject& report) const;

    // The report's JSON text: pretty printed, keys sorted.
    static QByteArray encode(const QJsonObject& report);
};

} // namespace pierlane
