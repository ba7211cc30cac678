#pragma once

// The "--stress-dock" mode: the production dock (DockView in a
// DockHostingView inside a DockSurfaceView, placed by a
// DockVisibilityController) in a panel of its own over a preview store
// seeded with a playing synthetic track and 110 timed lyric lines. It drives
// music mode through a fixed schedule of phases in two looks of the surface
// (solid, then frosted), measures main-thread display callbacks, processor
// time, memory and the production music transition in each, writes one JSON
// report and ends the event loop with the run's exit status. Files it makes
// live in a scratch folder in the temporary directory, removed at the end.

#include "devtools/stress/NativeDockDisplaySampler.h"
#include "devtools/stress/NativeDockMusicTiming.h"
#include "devtools/stress/NativeDockResourceSnapshot.h"
#include "devtools/stress/NativeDockStressContention.h"
#include "devtools/stress/NativeStressEnvironment.h"
#include "devtools/stress/NativeStressReport.h"
#include "devtools/stress/NativeStressTask.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QScreen;
class QWidget;

namespace pierlane {

class DockHostingView;
class DockSurfaceView;
class DockVisibilityController;
class LocalLyrics;

class NativeDockStressProbe : public QObject {
    Q_OBJECT

public:
    static constexpr double watchdogSeconds = 75;
    static constexpr int syntheticLyricLines = 110;
    static constexpr double musicTransitionSeconds = 0.36;
    static inline const QString seedingDomain = QStringLiteral("DockStress");
    static inline const QString playbackRejected = QStringLiteral("Synthetic playback rejected");
    static inline const QString noDisplay = QStringLiteral("No display is available");
    static inline const QString deadlineExceeded = QStringLiteral("75-second fixture deadline exceeded");

    NativeDockStressProbe(QString output, NativeStressEnvironment environment, QObject* parent = nullptr);
    ~NativeDockStressProbe() override;

    // Runs the probe in the application's event loop; answers the exit
    // status (0 completed, 1 failed or the report not written).
    int run();

    // The screen the dock is shown on; the primary screen unless replaced.
    std::function<QScreen*()> screen;
    // Every wait of the schedule is multiplied by this (tests shorten the
    // run; the mode keeps 1).
    double timeScale = 1;
    // Seconds until the watchdog ends a run that has not finished (tests
    // shorten it; timeScale does not apply to it).
    double watchdog = watchdogSeconds;
    // Where the report's lines go (standard output and error unless replaced).
    NativeStressReport lines{QStringLiteral("Dock stress")};

    void applicationDidFinishLaunching();
    // Stops everything, writes the report, removes the scratch folder and
    // ends the event loop; only the first call does anything.
    void finish(const std::optional<QString>& error);

    bool finished() const { return m_finished; }
    const QJsonObject& report() const { return m_report; }
    int exitStatus() const { return m_exitStatus; }
    const QString& scratch() const { return m_scratch; }
    DockStore& store() const { return *m_store; }
    QWidget* panel() const { return m_panel; }

private:
    void seed();
    void updateSurface();
    void measure();
    void runLook(const QString& name, DockAppearance appearance, DockMaterial material);
    void wait(double seconds);
    void beginPhase(const QString& name);
    void endPhase();
    void transition(bool enter, double observe);
    void endTransition();
    void setMusicMode(bool on);
    bool panelOnActiveDesktop() const;
    QJsonObject buildReport(const std::optional<QString>& failure) const;

    QString m_output;
    NativeStressEnvironment m_environment;
    QString m_scratch;
    std::unique_ptr<LocalLyrics> m_localLyrics; // outlives the store's lyrics service
    std::unique_ptr<DockStore> m_store;
    NativeDockDisplaySampler m_sampler;
    QPointer<QWidget> m_panel;
    QPointer<DockHostingView> m_host;
    QPointer<DockSurfaceView> m_surface;
    std::unique_ptr<DockVisibilityController> m_visibility;
    NativeStressTask m_task;
    QTimer m_watchdog;
    QList<QMetaObject::Connection> m_subscriptions;
    QJsonArray m_rows;
    QJsonArray m_transitionRows;
    bool m_finished = false;
    QString m_phase = QStringLiteral("setup");
    NativeDockResourceSnapshot m_phaseStart;
    std::optional<double> m_transitionStart;
    bool m_transitionTarget = false;
    std::optional<double> m_firstDisplayDelay;
    std::optional<NativeDockMusicTiming> m_musicTiming;
    std::unique_ptr<NativeDockStressContention> m_contention;
    QJsonArray m_pressureReports;
    int m_lyricFrames = 0;
    QSet<qsizetype> m_lyricIndices;
    std::optional<double> m_firstLyricElapsed;
    std::optional<double> m_lastLyricElapsed;
    QJsonObject m_report;
    int m_exitStatus = 1;
};

} // namespace pierlane
