/*
 * Runs the two live services for a set time, copies what they publish and turns the copy into one
 * line of JSON. run() drives this: read() takes the snapshot, line() serialises the object
 * report() builds, and the callbacks in Run carry out the line or a complaint. After read() only
 * the copied Readings are used, so the services can already be stopped when the text is made.
 */
#include "app/LiveDiagnostics.h"

#include "dock/model/SystemMetricsService.h"
#include "dock/model/WidgetKind.h"
#include "music/NowPlayingService.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QStringDecoder>
#include <QTimer>

namespace pierlane::LiveDiagnostics {

Readings read(const SystemMetricsService& metrics, const NowPlayingService& nowPlaying)
{
    Readings readings;
    readings.cpu = metrics.cpu();
    readings.memory = metrics.memory();
    readings.battery = metrics.battery();
    readings.storageUsed = metrics.storageUsed();
    readings.mediaStatus = nowPlaying.status();
    // An empty title still counts: the player named the track, only blankly.
    readings.mediaTitleAvailable = nowPlaying.item().has_value() && nowPlaying.item()->title.has_value();
    readings.artworkAvailable = !nowPlaying.artwork().isNull();
    return readings;
}

QJsonObject report(const Readings& readings)
{
    QJsonObject object;
    object.insert(QStringLiteral("cpuAvailable"), readings.cpu.has_value());
    // The key stays when the reading is absent: no processor value gives cpuAvailable false and
    // cpuPercent -1, which cannot be mistaken for a real 0.
    object.insert(QStringLiteral("cpuPercent"), readings.cpu.value_or(-1));
    object.insert(QStringLiteral("memoryAvailable"), readings.memory.has_value());
    object.insert(QStringLiteral("memoryPercent"), readings.memory.value_or(-1));
    // Battery and storage tell only whether a figure was read; the figure itself is left out.
    object.insert(QStringLiteral("batteryAvailable"), readings.battery.has_value());
    object.insert(QStringLiteral("storageAvailable"), readings.storageUsed.has_value());
    object.insert(QStringLiteral("mediaStatus"), readings.mediaStatus);
    object.insert(QStringLiteral("mediaTitleAvailable"), readings.mediaTitleAvailable);
    object.insert(QStringLiteral("artworkAvailable"), readings.artworkAvailable);
    return object;
}

std::optional<QByteArray> line(const Readings& readings)
{
    // QJsonObject keeps its keys sorted, so the compact text is in key order.
    QByteArray text = QJsonDocument(report(readings)).toJson(QJsonDocument::Compact);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(text);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    text.append('\n');
    return text;
}

int run(SystemMetricsService& metrics, NowPlayingService& nowPlaying, const Run& how)
{
    metrics.start({WidgetKind::cpu, WidgetKind::memory, WidgetKind::battery, WidgetKind::storage});
    nowPlaying.start();

    // The services' timers, power notices and stream deliveries all run on
    // this thread, so the wait has to turn the event loop.
    QEventLoop loop;
    // The timer fires only once the loop turns, so even a wait of zero cannot quit before exec()
    // has begun.
    QTimer::singleShot(how.wait, &loop, &QEventLoop::quit);
    loop.exec();

    // Read before the stops: stop(false) does not keep the now-playing item, which the title is
    // taken from.
    const Readings readings = read(metrics, nowPlaying);
    metrics.stop();
    nowPlaying.stop(false);

    const std::optional<QByteArray> text = line(readings);
    if (!text) {
        if (how.complain)
            how.complain(QByteArrayLiteral("PierLane: the diagnostics report could not be written as JSON.\n"));
        return 1;
    }
    // A missing writer counts as a failed write, as calling an empty std::function would throw;
    // without complain only the sentence is lost.
    if (!how.write || !how.write(*text)) {
        if (how.complain)
            how.complain(QByteArrayLiteral("PierLane: the diagnostics report could not be written to standard output.\n"));
        return 1;
    }
    return 0;
}

} // namespace pierlane::LiveDiagnostics
