#pragma once

// The "--stress-notch" mode: the production notch views (NotchSurface in a
// NotchHostingView, sized by a NotchFrameAnimator) in a panel of their own
// over a preview store in the harness's synthetic preview state. It opens
// and closes the notch at a normal pace and in rapid reversals, without and
// then with synthetic load, then starts and stops synthetic playback, and
// measures display callbacks, processor time, memory, animator updates, the
// lateness of its own sleeps and the response of every request. It writes
// the "notch-stress-v2" report and ends the event loop with the run's exit
// status.

#include "devtools/stress/NativeDockDisplaySampler.h"
#include "devtools/stress/NativeDockResourceSnapshot.h"
#include "devtools/stress/NativeDockStressContention.h"
#include "devtools/stress/NativeNotchResponseMetrics.h"
#include "devtools/stress/NativeStressEnvironment.h"
#include "devtools/stress/NativeStressRun.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScreen;
class QWidget;

namespace pierlane {

class NotchFrameAnimator;
class NotchPresentation;
class RecorderServices;
class ClipboardManagerService;

class NativeNotchStressProbe : public NativeStressRun {
    Q_OBJECT

public:
    static constexpr double watchdogSeconds = 65;
    static inline const QString revision = QStringLiteral("notch-stress-v2");
    static inline const QString noDisplay = QStringLiteral("No display is available");
    static inline const QString deadlineExceeded = QStringLiteral("65-second fixture deadline exceeded");
    static inline const QString contentionDidNotStop =
        QStringLiteral("Contention workers did not stop within one second");
    static inline const QString notSettled = QStringLiteral("Fixture did not settle before cleanup");
    // The open and the resting sizes on the fixture's synthetic screen, and
    // the resting size with side activity.
    static inline const QSizeF openSize{434, 230};
    static inline const QSizeF restingSize{200, 32};
    static inline const QSizeF playbackSize{272, 32};

    NativeNotchStressProbe(QString output, NativeStressEnvironment environment, QObject* parent = nullptr);
    ~NativeNotchStressProbe() override;



    void applicationDidFinishLaunching() override;
    void finish(const std::optional<QString>& error) override;


private:
    void measure();
    void runCondition(const QString& condition);
    void pause(double milliseconds);
    void beginPhase(const QString& name);
    void endPhase();
    void setExpanded(bool expanded);
    void setPlayback(bool playing);
    void request(QSizeF target, const QString& direction, const std::function<void()>& prepare);
    void endTransition(bool interrupted);
    void startContention();
    void stopContention();
    QJsonObject buildReport(const std::optional<QString>& failure, bool stoppedBefore, bool unmountedBefore,
                            bool workersFinished) const;

    NativeStressEnvironment m_environment;
    std::unique_ptr<DockStore> m_store;
    // The agents' services over the probe's store.
    std::unique_ptr<DockAgentServices> m_agents;
    std::unique_ptr<RecorderServices> m_recorder;
    // The clipboard tab's history: an inert one (off, nothing saved).
    std::unique_ptr<ClipboardManagerService> m_clipboard;
    std::unique_ptr<NotchPresentation> m_presentation;
    std::unique_ptr<NotchFrameAnimator> m_animator;
    NativeDockDisplaySampler m_sampler;
    QPointer<QWidget> m_window;
    int m_frames = 0;
    QJsonArray m_measurements;
    QJsonArray m_pressureReports;
    std::unique_ptr<NativeDockStressContention> m_contention;
    std::optional<QString> m_phase;
    NativeDockResourceSnapshot m_phaseStart;
    int m_initialFrames = 0;
    std::vector<double> m_wakeDelays;
    QMap<QString, NativeNotchResponseMetrics> m_responses;
    std::optional<NativeNotchTransitionTiming> m_timing;
    QString m_direction;
    int m_generation = 0;
    int m_responseFailures = 0;
    bool m_screenStudioAtStart = false;
};

} // namespace pierlane
