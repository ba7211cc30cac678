#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <optional>

namespace pierlane {

// Per-application usage records of the Default profile's rail, keyed by the
// resolved application path. Read once and kept sanitised; never written here.
struct DefaultAppUsage {
    struct Record {
        double activations = 0;
        double foregroundSeconds = 0;
        double lastUsed = 0; // seconds since 2001-01-01T00:00:00Z

        bool operator==(const Record&) const = default;
    };

    QMap<QString, Record> records;

    DefaultAppUsage() = default;
    // Builds a sanitised value from raw records and the current time.
    DefaultAppUsage(const QMap<QString, Record>& raw, double now);

    // Drops stale and excess records.
    void trim(double now);

    // Decodes the stored form {"records": {path: {...}}}; throws JsonDecodeError.
    static QMap<QString, Record> decodeRecords(const QByteArray& json);

    bool operator==(const DefaultAppUsage&) const = default;

    static constexpr double maximumActivations = 10000;
    static constexpr double maximumForegroundSeconds = 2419200;
    static constexpr double maximumAge = 7776000;
    static constexpr int maximumRecords = 128;
};

// The smart app order. It is switched off: always disabled with no scores.
struct DefaultAppUsageProjection {
    // The moments at which callers refresh the order; all are treated alike.
    enum class Boundary { launch, previewShown, dockRevealed, profileChanged };

    bool enabled = false;
    QHash<QString, double> scores;

    bool operator==(const DefaultAppUsageProjection&) const = default;
};

} // namespace pierlane
