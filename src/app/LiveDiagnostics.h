#pragma once

// The command-line health check of the live figures: samples processor,
// memory, battery and storage, follows the now-playing stream for a few
// seconds, and prints one line of compact JSON on what could be read. It
// creates no window and saves nothing.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace pierlane {

class NowPlayingService;
class SystemMetricsService;

namespace LiveDiagnostics {

// What the services published by the end of the wait.
struct Readings {
    std::optional<double> cpu;
    std::optional<double> memory;
    std::optional<double> battery;
    std::optional<double> storageUsed;
    QString mediaStatus;
    bool mediaTitleAvailable = false;
    bool artworkAvailable = false;
};

// Reads the services' published values once.
Readings read(const SystemMetricsService& metrics, const NowPlayingService& nowPlaying);

// The nine-key report; an absent percentage reads -1.
QJsonObject report(const Readings& readings);

// The report as one line: compact JSON with sorted keys and a line feed.
// Nothing when the text would not be valid UTF-8.
std::optional<QByteArray> line(const Readings& readings);

struct Run {
    // How long the services run before they are read.
    std::chrono::milliseconds wait{4000};
    // Writes the line; false when it could not be written whole.
    std::function<bool(const QByteArray& line)> write;
    // Says why nothing was printed (standard error).
    std::function<void(const QByteArray& sentence)> complain;
};

// Starts both services, runs the event loop for the wait, reads, stops both
// (the now-playing one without keeping its item) and prints. 0 when the line
// was written; otherwise one sentence goes to `complain` and the answer is 1.
// Needs a QCoreApplication.
int run(SystemMetricsService& metrics, NowPlayingService& nowPlaying, const Run& how);

} // namespace LiveDiagnostics

} // namespace pierlane
