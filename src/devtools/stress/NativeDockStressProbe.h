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
#include "devtools/stress/NativeStressRun.h"
#include "dock/services/DockMusicServices.h"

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
class DockUtilityServices;
class DockLiveServices;
class DockSurfaceView;
class DockVisibilityController;
class LocalLyrics;

class NativeDockStressProbe : public NativeStressRun {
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



    void applicationDidFinishLaunching() override;
    // Also removes the scratch folder.
    void finish(const std::optional<QString>& error) override;

    const QString& scratch() const { return m_scratch; }
    DockStore& store() const { return *m_store; }
    QWidget* panel() const { return m_panel; }

private:
    void seed();
    // Stops hearing the dock's music overlay and lyric strip.
    void stopObservingViews();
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

    NativeStressEnvironment m_environment;
    QString m_scratch;
    std::unique_ptr<LocalLyrics> m_localLyrics; // outlives the music services' lyrics service
    // How the lyric lookups reach the network: never (every request fails as
    // an offline one would).
    LyricsTransport m_lyricsTransport;
    // What plays and its lyrics; they outlive the store, which asks them what
    // plays.
    std::unique_ptr<DockMusicServices> m_music;
    std::unique_ptr<DockStore> m_store;
    // The utility faces' and the trash's services over the store.
    std::unique_ptr<DockUtilityServices> m_utilities;
    // The faces' live and personal-timer services over the store.
    std::unique_ptr<DockLiveServices> m_live;
    NativeDockDisplaySampler m_sampler;
    QPointer<QWidget> m_panel;
    QPointer<DockHostingView> m_host;
    QPointer<DockSurfaceView> m_surface;
    std::unique_ptr<DockVisibilityController> m_visibility;
    QList<QMetaObject::Connection> m_subscriptions;
    // The music transition's and the lyric strip's evaluations, heard while
    // the run measures.
    QList<QMetaObject::Connection> m_viewObservers;
    QJsonArray m_rows;
    QJsonArray m_transitionRows;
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
};

} // namespace pierlane
