#pragma once

// "--exercise-live": inside the running application, drives the real notch
// and the dock's music mode on a fixed rhythm while it samples main-thread
// display callbacks, processor time and wall time, once without and once
// with synthetic processor load, and writes the samples to a JSON report.
// Then it puts back what it touched (music mode, the notch's state and tab,
// the notch-enabled preference) and leaves the application running.
//
// The notch-enabled preference is the one saved setting the exercise
// changes (an open request switches the notch on). Before the first change
// the exercise writes a recovery marker holding the saved value; a normal
// end or a cancellation restores the value and removes the marker, and a
// launch that finds a marker left by a killed run restores the value from it
// (recover()).

#include "dock/model/NotchActivity.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QScreen;
class QWidget;

namespace pierlane {

class DockStore;
class LyricsService;
class NativeDockDisplaySampler;
class NotchPreferences;
class NowPlayingService;

// The live exercise's rhythm, in milliseconds (the defaults are the
// exercise's own).
struct LiveExerciseTiming {
    int settle = 4000;  // before the first phase, and after each phase's steps
    int step = 210;     // one of the 24 steps
    int drainPoll = 20; // while the load's workers return
    double loadSeconds = 12;
};

class LiveExerciseRun : public QObject {
    Q_OBJECT

public:
    inline static const QString fixture =
        QStringLiteral("Full AppDelegate, saved configuration, live services; no seeded media");
    inline static const QString timingDefinition =
        QStringLiteral("Main-thread display callbacks, not presented or recorded frames");
    // What a cancelled wait says in the report.
    inline static const QString cancellationText = QStringLiteral("CancellationError()");
    // The recovery marker's name in the data folder.
    inline static const QString markerName = QStringLiteral("live-exercise-recovery.json");

    using Timing = LiveExerciseTiming;

    // What the exercise measures with: the display-callback sampler, the
    // process's clock and processor time, and the synthetic load.
    struct Gauges {
        struct Reading {
            double wall = 0; // seconds of uptime
            double cpu = 0;  // processor seconds, user plus system
        };
        struct Load {
            std::function<void()> stop;      // asks the workers to leave
            std::function<bool()> finished;  // every worker has returned
        };
        std::function<Reading()> read;
        std::function<void(QScreen*)> startSampler;
        // Clears the sampler's intervals, missed count and previous time.
        std::function<void()> resetSampler;
        // The frame-metrics keys of the callbacks since the last reset.
        std::function<QJsonObject()> samplerReport;
        std::function<void()> stopSampler;
        // Creates and starts a load of the given seconds.
        std::function<Load(double seconds)> startLoad;
    };

    // The running application's parts the exercise drives and reads.
    struct Scene {
        DockStore* store = nullptr;
        NotchPreferences* preferences = nullptr;
        // What plays and its lyrics (none: nothing plays, no lyrics).
        NowPlayingService* nowPlaying = nullptr;
        LyricsService* lyrics = nullptr;
        // The notch controller's requestOpen (transfer off), collapse and sync.
        std::function<bool(NotchActivity)> open;
        std::function<void()> collapse;
        std::function<void()> sync;
        // The dock panel window: its screen, visibility and desktop.
        QPointer<QWidget> dock;
        std::function<bool()> dockOnActiveSpace;
        // Where the recovery marker lives (none: no marker is kept).
        std::optional<QString> markerFolder;
    };

    // The harness's measurement kit: `sampler` for the display callbacks,
    // resource snapshots, and the stress contention as the load.
    static Gauges kitGauges(NativeDockDisplaySampler& sampler);

    LiveExerciseRun(Scene scene, Gauges gauges, QString output, Timing timing = {}, QObject* parent = nullptr);
    ~LiveExerciseRun() override;

    // Reads the settings, keeps the marker and starts the first wait.
    void start();
    // Ends a running exercise now: a report with the samples finished so
    // far and the cancellation as error, the load stopped, the settings
    // restored. Nothing happens once the run has finished.
    void cancel();
    bool isRunning() const { return m_running; }
    const QJsonArray& samples() const { return m_samples; }

    // The report object.
    static QJsonObject report(const QJsonArray& samples, const std::optional<QString>& error);
    // Writes the report atomically (pretty-printed, sorted keys); the
    // output's folder must exist. Answers the failure text, empty on success.
    static QString write(const QJsonArray& samples, const QString& output, const std::optional<QString>& error);

    // Whether k's step (0...22) collapses the notch, and the music mode it
    // sets.
    static bool collapsesAt(int k) { return k % 2 == 0; }
    static bool musicModeAt(int k) { return (k + 1) % 3 != 0; }

    // A launch's recovery: when a marker from a run that never ended lies in
    // `folder`, puts its notch-enabled value back and removes it. Answers
    // whether a value was put back.
    static bool recover(NotchPreferences& preferences, const QString& folder);

signals:
    // The run has ended (report written or not, settings restored).
    void finished();

private:
    struct Saved {
        bool musicMode = false;
        bool notchExpanded = false;
        std::optional<NotchActivity> notchActivity;
        bool notchEnabled = false;
    };

    void wait(int milliseconds, void (LiveExerciseRun::*next)());
    void beginPhases();
    void beginPhase();
    void step();
    void endPhase();
    void drain();
    void nextPhase();
    void complete();
    void openMusic();
    void restore();
    void finish();
    QString markerPath() const;

    Scene m_scene;
    Gauges m_gauges;
    QString m_output;
    Timing m_timing;
    Saved m_saved;
    bool m_running = false;
    int m_phase = 0;
    int m_step = 0;
    Gauges::Reading m_start;
    std::optional<Gauges::Load> m_load;
    bool m_phaseSampled = false;
    QJsonArray m_samples;
    QTimer m_timer;
    void (LiveExerciseRun::*m_next)() = nullptr;
};

} // namespace pierlane
