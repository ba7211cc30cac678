#include "devtools/diagnostics/LiveExerciseRun.h"

#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "devtools/stress/NativeDockDisplaySampler.h"
#include "devtools/stress/NativeDockResourceSnapshot.h"
#include "devtools/stress/NativeDockStressContention.h"
#include "foundation/AtomicFile.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QWidget>

namespace pierlane {

namespace {

constexpr int stepCount = 24;
const QString notchEnabledKey = QStringLiteral("notchEnabled");

} // namespace

LiveExerciseRun::Gauges LiveExerciseRun::kitGauges(NativeDockDisplaySampler& sampler)
{
    Gauges gauges;
    gauges.read = [] {
        const NativeDockResourceSnapshot snapshot;
        return Gauges::Reading{snapshot.wall, snapshot.cpu};
    };
    QPointer<NativeDockDisplaySampler> kept(&sampler);
    gauges.startSampler = [kept](QScreen* screen) {
        if (kept && !kept->isRunning())
            kept->start(screen);
    };
    gauges.resetSampler = [kept] {
        if (kept)
            kept->metrics = NativeDockFrameMetrics{};
    };
    gauges.samplerReport = [kept] { return kept ? kept->metrics.report() : NativeDockFrameMetrics{}.report(); };
    gauges.stopSampler = [kept] {
        if (kept)
            kept->stop();
    };
    gauges.startLoad = [](double seconds) {
        auto contention = std::make_shared<NativeDockStressContention>(seconds);
        contention->start();
        return Gauges::Load{[contention] { contention->stop(); }, [contention] { return contention->finished(); }};
    };
    return gauges;
}

LiveExerciseRun::LiveExerciseRun(Scene scene, Gauges gauges, QString output, Timing timing, QObject* parent)
    : QObject(parent)
    , m_scene(std::move(scene))
    , m_gauges(std::move(gauges))
    , m_output(std::move(output))
    , m_timing(timing)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (auto next = std::exchange(m_next, nullptr))
            (this->*next)();
    });
}

LiveExerciseRun::~LiveExerciseRun()
{
    // A load still draining must not outlive its owner's interest in it.
    if (m_load && m_load->stop)
        m_load->stop();
}

QString LiveExerciseRun::markerPath() const
{
    return m_scene.markerFolder ? QDir(*m_scene.markerFolder).filePath(markerName) : QString();
}

void LiveExerciseRun::start()
{
    if (m_running || !m_scene.store || !m_scene.preferences)
        return;
    m_running = true;
    DockStore& store = *m_scene.store;
    m_saved.musicMode = store.musicMode();
    m_saved.notchExpanded = store.notchExpanded();
    m_saved.notchActivity = store.notchActivity();
    m_saved.notchEnabled = m_scene.preferences->enabled();
    // Before anything changes: what a later launch puts back if this run
    // never reaches its end.
    if (const QString path = markerPath(); !path.isEmpty()) {
        QDir().mkpath(*m_scene.markerFolder);
        QJsonObject marker;
        marker.insert(notchEnabledKey, m_saved.notchEnabled);
        const FileStatus status = AtomicFile::write(path, QJsonDocument(marker).toJson(QJsonDocument::Compact));
        if (!status)
            qWarning("PierLane: the live exercise could not keep its recovery marker: %s", qPrintable(status.error));
    }
    wait(m_timing.settle, &LiveExerciseRun::beginPhases);
}

void LiveExerciseRun::wait(int milliseconds, void (LiveExerciseRun::*next)())
{
    m_next = next;
    m_timer.start(std::max(0, milliseconds));
}

void LiveExerciseRun::beginPhases()
{
    QScreen* screen = m_scene.dock ? m_scene.dock->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // Nothing to sample on: no report.
        restore();
        finish();
        return;
    }
    if (m_gauges.startSampler)
        m_gauges.startSampler(screen);
    m_phase = 0;
    beginPhase();
}

void LiveExerciseRun::openMusic()
{
    // A refused open request is ignored.
    if (m_scene.open)
        m_scene.open(NotchActivity::music);
}

void LiveExerciseRun::beginPhase()
{
    if (m_phase == 1 && m_gauges.startLoad)
        m_load = m_gauges.startLoad(m_timing.loadSeconds);
    if (m_gauges.resetSampler)
        m_gauges.resetSampler();
    m_start = m_gauges.read ? m_gauges.read() : Gauges::Reading{};
    m_phaseSampled = false;
    openMusic();
    m_scene.store->setMusicMode(false);
    m_step = 0;
    wait(m_timing.step, &LiveExerciseRun::step);
}

void LiveExerciseRun::step()
{
    DockStore& store = *m_scene.store;
    const int k = m_step++;
    if (k < stepCount - 1) {
        if (collapsesAt(k)) {
            if (m_scene.collapse)
                m_scene.collapse();
        } else {
            openMusic();
        }
        // The store's setter brings its services in line.
        store.setMusicMode(musicModeAt(k));
        wait(m_timing.step, &LiveExerciseRun::step);
        return;
    }
    openMusic();
    store.setMusicMode(true);
    wait(m_timing.settle, &LiveExerciseRun::endPhase);
}

void LiveExerciseRun::endPhase()
{
    const Gauges::Reading end = m_gauges.read ? m_gauges.read() : Gauges::Reading{};
    QJsonObject sample = m_gauges.samplerReport ? m_gauges.samplerReport() : QJsonObject{};
    const double seconds = end.wall - m_start.wall;
    sample.insert(QStringLiteral("phase"), m_phase == 0 ? QStringLiteral("live") : QStringLiteral("liveContention"));
    sample.insert(QStringLiteral("seconds"), seconds);
    // Absent measurements are null, never left out.
    if (seconds > 0)
        sample.insert(QStringLiteral("cpuPercentOfOneCore"), (end.cpu - m_start.cpu) * 100 / seconds);
    else
        sample.insert(QStringLiteral("cpuPercentOfOneCore"), QJsonValue::Null);
    QWidget* dock = m_scene.dock;
    sample.insert(QStringLiteral("dockVisible"), dock && dock->isVisible());
    sample.insert(QStringLiteral("dockOnActiveSpace"),
                  dock && dock->isVisible() && (!m_scene.dockOnActiveSpace || m_scene.dockOnActiveSpace()));
    NowPlayingService* nowPlaying = m_scene.nowPlaying;
    sample.insert(QStringLiteral("playing"), nowPlaying && nowPlaying->item().has_value());
    LyricsService* lyrics = m_scene.lyrics;
    sample.insert(QStringLiteral("timedLyrics"), lyrics && lyrics->state().kind() == LyricsState::Case::synced);
    sample.insert(QStringLiteral("realConfiguration"), true);
    m_samples.append(sample);
    m_phaseSampled = true;
    if (m_load) {
        if (m_load->stop)
            m_load->stop();
        drain();
        return;
    }
    nextPhase();
}

void LiveExerciseRun::drain()
{
    if (m_load && m_load->finished && !m_load->finished()) {
        wait(m_timing.drainPoll, &LiveExerciseRun::drain);
        return;
    }
    m_load.reset();
    nextPhase();
}

void LiveExerciseRun::nextPhase()
{
    if (++m_phase < 2) {
        beginPhase();
        return;
    }
    complete();
}

void LiveExerciseRun::complete()
{
    if (const QString failure = write(m_samples, m_output, std::nullopt); !failure.isEmpty())
        write(m_samples, m_output, failure); // a second failure is dropped
    restore();
    finish();
}

void LiveExerciseRun::cancel()
{
    if (!m_running)
        return;
    m_timer.stop();
    m_next = nullptr;
    // A phase cut short in its steps or settle leaves no sample; the samples
    // appended so far are kept.
    write(m_samples, m_output, cancellationText);
    if (m_load && m_load->stop)
        m_load->stop();
    m_load.reset();
    restore();
    finish();
}

void LiveExerciseRun::restore()
{
    if (m_gauges.stopSampler)
        m_gauges.stopSampler();
    DockStore& store = *m_scene.store;
    store.setMusicMode(m_saved.musicMode);
    if (m_saved.notchExpanded) {
        if (m_scene.open)
            m_scene.open(m_saved.notchActivity.value_or(NotchActivity::home));
    } else if (m_scene.collapse) {
        m_scene.collapse();
    }
    // An open request switches the notch preference on: set it back after.
    m_scene.preferences->setEnabled(m_saved.notchEnabled);
    if (m_scene.sync)
        m_scene.sync();
    if (const QString path = markerPath(); !path.isEmpty())
        QFile::remove(path);
}

void LiveExerciseRun::finish()
{
    m_running = false;
    emit finished();
}

QJsonObject LiveExerciseRun::report(const QJsonArray& samples, const std::optional<QString>& error)
{
    QJsonObject object;
    object.insert(QStringLiteral("status"), error ? QStringLiteral("failed") : QStringLiteral("completed"));
    object.insert(QStringLiteral("error"), error ? QJsonValue(*error) : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("samples"), samples);
    object.insert(QStringLiteral("fixture"), fixture);
    object.insert(QStringLiteral("captureStarted"), false);
    object.insert(QStringLiteral("timingDefinition"), timingDefinition);
    return object;
}

QString LiveExerciseRun::write(const QJsonArray& samples, const QString& output, const std::optional<QString>& error)
{
    const QByteArray bytes = QJsonDocument(report(samples, error)).toJson(QJsonDocument::Indented);
    return AtomicFile::write(output, bytes).error;
}

bool LiveExerciseRun::recover(NotchPreferences& preferences, const QString& folder)
{
    const QString path = QDir(folder).filePath(markerName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A marker is a few bytes; anything larger is not one.
    const QByteArray bytes = file.read(4096);
    file.close();
    const QJsonValue value = QJsonDocument::fromJson(bytes).object().value(notchEnabledKey);
    const bool restored = value.isBool();
    if (restored)
        preferences.setEnabled(value.toBool());
    QFile::remove(path);
    return restored;
}

} // namespace pierlane
