/*
 * Runs the production notch surface in a window of its own through a timed schedule of openings,
 * reversals and playback changes, and reports how promptly the animator responds. measure() walks
 * the phases; request() starts each timed transition, and the animator's callbacks and the
 * sampler's ticks fill the one timing in flight, m_timing. endTransition() files that timing under
 * its direction, and endPhase() turns the filed responses, frame metrics and resource use into a
 * report row. Phases therefore open and close in pairs, with a transition closed before its phase.
 * finish() is the common exit for success, failure and the deadline.
 */
#include "devtools/stress/NativeNotchStressProbe.h"
#include "widgets/AreaWidgetServices.h"

#include "devtools/stress/NativeNotchPreviewSeed.h"
#include "devtools/stress/NativeToolsPreviewConfigure.h"
#include "foundation/ProjectVersion.h"
#include "music/NowPlayingService.h"
#include "notch/NotchFrameAnimator.h"
#include "notch/NotchHostingView.h"
#include "notch/NotchPresentation.h"
#include "notch/NotchSurface.h"
#include "platform/SystemAppearance.h"
#include "clipboard/ClipboardManagerService.h"
#include "recorder/capture/RecorderServices.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <thread>

namespace pierlane {

// Members are initialised in the order of their declaration, not of this list: the environment has
// to precede the store, and the store has to precede the agent and recorder services that take a
// reference to it or its defaults.
NativeNotchStressProbe::NativeNotchStressProbe(QString output, NativeStressEnvironment environment, QObject* parent)
    : NativeStressRun(std::move(output), QStringLiteral("Notch stress"), watchdogSeconds, deadlineExceeded, parent)
    , m_environment(std::move(environment))
    , m_store(std::make_unique<DockStore>(true, std::nullopt, [this] {
        // The store asks the music services what plays.
        DockStoreEnvironment store = m_environment.store;
        // Asked at each query, not captured once, because the music services are built from the
        // store and so come after it. Without them the answer is a default playback.
        store.musicPlayback = [this] { return m_music ? m_music->playback() : DockMusicPlayback(); };
        return store;
    }()))
    , m_agents(std::make_unique<DockAgentServices>(*m_store, m_environment.agents))
    , m_recorder(std::make_unique<RecorderServices>(*m_store->defaults()))
    , m_clipboard(std::make_unique<ClipboardManagerService>())
    , m_presentation(std::make_unique<NotchPresentation>())
    , m_animator(std::make_unique<NotchFrameAnimator>())
{
    m_music = std::make_unique<DockMusicServices>(*m_store, DockMusicServices::Environment{});
}

// The window goes before the members are destroyed, because the surface inside it was given
// references to the store, recorder, clipboard and presentation. The animator is silenced first,
// so that it can't report activity during the teardown.
NativeNotchStressProbe::~NativeNotchStressProbe()
{
    m_animator->cancel();
    m_animator->activityChanged = nullptr;
    delete m_window;
}

void NativeNotchStressProbe::applicationDidFinishLaunching()
{
    // The deadline.
    armWatchdog();
    // The screen.
    QScreen* target = screen ? screen() : nullptr;
    // No window or sampler exists yet on this path, so finish() has to cope with a run that
    // measured nothing.
    if (!target) {
        finish(noDisplay);
        return;
    }
    // No outside recorder is looked for here.
    m_screenStudioAtStart = NativeStressFacts::screenStudioRunning();
    // The notch at rest on the synthetic screen.
    NativeToolsPreview::configure(*m_presentation, false);
    // The panel: a floating tool window that takes no focus, whose
    // pointer actions change nothing.
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                            | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setWindowTitle(QStringLiteral("PierLane · Notch Stress Probe"));
    window->setObjectName(QStringLiteral("PierLane.notchStress"));
    window->setScreen(target);
    // The offset is taken from the chosen screen's own corner, so on a second screen that starts
    // at x = 1920 the window lies at x = 2040.
    window->setGeometry(QRect(target->geometry().topLeft() + QPoint(120, 120), QSize(500, 270)));
    auto* surface = new NotchSurface(*m_store, *m_recorder, *m_clipboard, *m_presentation, *m_environment.notchPreferences,
                                     *m_environment.privacy, [] {}, nullptr, [] {});
    WidgetServices services = withSessionServices(*m_store);
    // The surface shows the same now-playing service that the preview track is later applied to;
    // with another one the playback phases would change nothing on screen. It is set before the
    // agent services are added, since that call builds on the set passed in.
    services.nowPlaying = m_music->nowPlaying();
    services = withAgentServices(*m_agents, services);
    surface->setServices(services);
    auto* host = new NotchHostingView(surface, window);
    host->setGeometry(window->rect());
    m_window = window;
    // The presentation follows the animator's activity.
    const QPointer<NativeNotchStressProbe> self(this);
    // The guarded pointer turns a callback that arrives after the probe's destruction into a
    // no-op.
    m_animator->activityChanged = [self](bool active) {
        if (self)
            self->m_presentation->setIsAnimating(active);
    };
    // In front, whatever is active.
    window->show();
    window->raise();
    // The sampler follows the transition in flight.
    m_sampler.didTick = [self] {
        // Uses the same uptime clock as the animator callbacks, so that ticks and geometry changes
        // can be compared. Between transitions there is no timing and the tick reaches only the
        // sampler's own metrics.
        if (self && self->m_timing)
            self->m_timing->display(nativeUptime());
    };
    m_sampler.start(window->screen() ? window->screen() : target);
    // The measurement, on a later turn of the loop.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->measure();
    });
}

// Sleeps for the scaled time and, while a phase is open, records how late it woke. At a scale of
// 1, a pause of 1250 begun at 10.000 s is due at 11.250 s; waking at 11.256 s records 6 ms. At a
// scale of 0.1 the same pause lasts 125 ms. An early wake counts as zero.
void NativeNotchStressProbe::pause(double milliseconds)
{
    const double start = nativeUptime();
    m_task.sleep(milliseconds / 1000.0 * timeScale);
    if (m_phase)
        m_wakeDelays.push_back(std::max(0.0, nativeUptime() - (start + milliseconds * timeScale / 1000.0)) * 1000.0);
}

// The pauses add up to 45.85 s at a scale of 1: 3 s at the start, 16.35 s for each of the two
// conditions, 3 s of resting playback, 5.15 s of starts and stops and 2 s of idling. Waiting for
// load workers comes on top, so a longer schedule has to be weighed against the watchdog's
// deadline.
void NativeNotchStressProbe::measure()
{
    const bool completed = measureWith([this] {
        // Settling time before the first phase; with no phase open its wake delay is not recorded.
        pause(1000);
        beginPhase(QStringLiteral("idleBefore"));
        pause(2000);
        endPhase();
        runCondition(QStringLiteral("uncontended"));
        runCondition(QStringLiteral("contention"));
        // Playback seeded without animation: the resting notch with side
        // activity.
        NativeNotchPreviewSeed::apply(*m_music->nowPlaying(), true);
        // Set directly instead of through request(), so no response is recorded. The size has to
        // be set too, because the next transition takes its starting size from the presentation.
        m_presentation->setShowsActivity(true);
        m_presentation->setCompactWidth(playbackSize.width());
        m_presentation->setSize(playbackSize);
        pause(1000);
        beginPhase(QStringLiteral("compactPlayback"));
        pause(2000);
        endPhase();
        beginPhase(QStringLiteral("playbackStartStop"));
        for (int i = 0; i < 7; ++i) {
            // Playback is already on, so the first step is a stop. Even steps stop and odd ones
            // start, giving four stops and three starts and ending at rest; the last step gets
            // 1250 ms to settle before the idle phase.
            setPlayback(i % 2 == 1);
            pause(i == 6 ? 1250 : 650);
        }
        endPhase();
        beginPhase(QStringLiteral("idleAfterPlayback"));
        pause(2000);
        endPhase();
    });
    if (!completed)
        return;
    // Response failures are raised only after the whole schedule has run, so the report still
    // holds the rows of all phases.
    if (m_responseFailures != 0)
        finish(QStringLiteral("%1 missing or invalid transition completions").arg(m_responseFailures));
    else
        finish(std::nullopt);
}

// Runs three phases under one name prefix and leaves the notch closed, which the next condition
// and the playback phases rely on. NativeNotchProbeCoverage recognises the first two by their
// suffixes, so renaming them here would drop them from its check.
void NativeNotchStressProbe::runCondition(const QString& condition)
{
    const bool loaded = condition == QLatin1String("contention");
    // Opening and closing at a normal pace, each held 1250 ms.
    beginPhase(condition + QStringLiteral(".normalOpenClose"));
    // The load starts after the phase's opening snapshot, so its start-up cost falls within the
    // measured span.
    if (loaded)
        startContention();
    setExpanded(true);
    pause(1250);
    for (int i = 0; i < 5; ++i) {
        // Closes the transition as not interrupted before the next request can mark it so: one
        // that hasn't completed in its 1250 ms hold is thus a timeout and a failure. The loop
        // closes on even steps and opens on odd ones, ending closed after three openings and three
        // closings.
        endTransition(false);
        setExpanded(i % 2 == 1);
        pause(1250);
    }
    endTransition(false);
    endPhase();
    // Stopped only after endPhase(), which reads m_contention to mark the row as loaded.
    if (loaded)
        stopContention();
    // Forty reversals 140 ms apart, then the settle time.
    beginPhase(condition + QStringLiteral(".rapidReversals"));
    if (loaded)
        startContention();
    bool open = true;
    setExpanded(open);
    pause(140);
    // With the opening above this makes 40 requests, 20 each way. The odd number of flips turns
    // the initial open into a final close, which then has 140 ms plus the settle time to complete.
    for (int i = 0; i < 39; ++i) {
        open = !open;
        setExpanded(open);
        pause(140);
    }
    pause(1250);
    endPhase();
    if (loaded)
        stopContention();
    beginPhase(condition + QStringLiteral(".idleAfter"));
    pause(2000);
    endPhase();
}

void NativeNotchStressProbe::startContention()
{
    // Ten seconds outlasts the loaded phases, whose pauses total 7.5 s and 6.85 s at a scale of 1.
    // If the schedule grows past it, the row's contentionFinishedBeforePhaseEnd shows that the
    // load ran out early. The report repeats this limit as a literal.
    m_contention = std::make_unique<NativeDockStressContention>(10);
    m_contention->start();
}

// Polls for up to about one second, unscaled and without recording wake delays, since it sleeps on
// the task directly. On failure m_contention stays set, so finish() can still add its report; on
// success it is cleared after its report is stored, which prevents a second entry.
void NativeNotchStressProbe::stopContention()
{
    if (!m_contention)
        return;
    m_contention->stop();
    for (int poll = 0; poll < 100 && !m_contention->finished(); ++poll)
        m_task.sleep(0.01);
    if (!m_contention->finished())
        throw NativeStressTask::Failure(contentionDidNotStop);
    m_pressureReports.append(m_contention->report());
    m_contention.reset();
}

// Clears what the previous phase collected. The frame counter runs on through the whole run, so
// its value is kept here and the row gets the difference.
void NativeNotchStressProbe::beginPhase(const QString& name)
{
    m_phase = name;
    m_sampler.metrics = NativeDockFrameMetrics();
    m_phaseStart = NativeDockResourceSnapshot();
    m_initialFrames = m_frames;
    m_wakeDelays.clear();
    m_responses.clear();
}

void NativeNotchStressProbe::endPhase()
{
    // finish() calls this whether or not a phase is open; without one, no row is added.
    if (!m_phase)
        return;
    // Files the transition in flight before the responses are written to the row. One that is
    // still unfinished counts as timed out here, not as interrupted.
    endTransition(false);
    // Taken before the row is built, so that the work of reporting stays outside the measured
    // span.
    const NativeDockResourceSnapshot end;
    QJsonObject row = m_sampler.metrics.report();
    addResourceSpan(row, m_phaseStart, end);
    row.insert(QStringLiteral("phase"), *m_phase);
    row.insert(QStringLiteral("residentBeforeMB"), optionalNumber(m_phaseStart.residentMB));
    row.insert(QStringLiteral("residentAfterMB"), optionalNumber(end.residentMB));
    // Null unless both readings exist, so a failed reading can't pass for zero growth.
    row.insert(QStringLiteral("residentDeltaMB"),
               m_phaseStart.residentMB && end.residentMB
                   ? QJsonValue(*end.residentMB - *m_phaseStart.residentMB)
                   : QJsonValue());
    row.insert(QStringLiteral("peakResidentMB"), end.peakResidentMB);
    row.insert(QStringLiteral("animatorUpdateCallbacks"), m_frames - m_initialFrames);
    row.insert(QStringLiteral("mainActorWakeDelay"), NativeNotchResponseMetrics::distribution(m_wakeDelays));
    QJsonObject responses;
    for (auto it = m_responses.cbegin(); it != m_responses.cend(); ++it)
        responses.insert(it.key(), it.value().report());
    row.insert(QStringLiteral("responses"), responses);
    const bool loaded = m_contention != nullptr;
    row.insert(QStringLiteral("syntheticContention"), loaded);
    row.insert(QStringLiteral("processCPUIncludesSyntheticWorkers"), loaded);
    row.insert(QStringLiteral("contentionFinishedBeforePhaseEnd"), loaded && m_contention->finished());
    row.insert(QStringLiteral("animatorStopped"), !m_animator->isAnimating());
    row.insert(QStringLiteral("contentUnmounted"), !m_presentation->contentVisible());
    // Read once, at the phase's end; an active phase that ends with the window hidden or covered
    // makes the coverage check fail the run.
    row.insert(QStringLiteral("windowExposed"),
               bool(m_window && m_window->windowHandle() && m_window->windowHandle()->isExposed()));
    row.insert(QStringLiteral("thermalState"), NativeStressFacts::thermalState(m_environment.thermal));
    row.insert(QStringLiteral("lowPowerMode"), NativeStressFacts::lowPowerMode(m_environment.power));
    m_measurements.append(row);
    // Closes the phase, so that pauses up to the next beginPhase() leave no wake delays.
    m_phase.reset();
}

void NativeNotchStressProbe::setExpanded(bool expanded)
{
    request(expanded ? openSize : restingSize, expanded ? QStringLiteral("open") : QStringLiteral("close"),
            [this, expanded] {
                m_presentation->setExpanded(expanded);
                // Set for closing as well, so the content is present throughout the movement; the
                // completion callback decides whether it stays.
                m_presentation->setContentVisible(true);
            });
}

// Leaves the expanded flag alone. As the conditions end closed, the completion of a playback
// transition leaves the content unmounted.
void NativeNotchStressProbe::setPlayback(bool playing)
{
    const QSizeF target = playing ? playbackSize : restingSize;
    request(target, playing ? QStringLiteral("playbackStart") : QStringLiteral("playbackStop"),
            [this, playing, target] {
                NativeNotchPreviewSeed::apply(*m_music->nowPlaying(), playing);
                m_presentation->setShowsActivity(playing);
                // The compact width jumps to its final value at once, while the size moves there
                // through the animator.
                m_presentation->setCompactWidth(target.width());
            });
}

// Replaces the transition in flight with a new one towards `target`. `prepare` changes the
// presentation's state and runs after the clock has started, so its cost is part of the measured
// response.
void NativeNotchStressProbe::request(QSizeF target, const QString& direction, const std::function<void()>& prepare)
{
    // Must come before m_direction changes, or the old timing would be filed under the new
    // direction.
    endTransition(true);
    // The size at this moment, possibly midway: a close requested when an opening has reached half
    // its way starts from there, and its progress is measured from there.
    const QSizeF from = m_presentation->size();
    m_generation += 1;
    const int tag = m_generation;
    m_direction = direction;
    m_timing = NativeNotchTransitionTiming(nativeUptime(), from, target);
    prepare();
    const QPointer<NativeNotchStressProbe> self(this);
    // Callbacks belong to the request whose tag they carry. After a reversal raises the generation
    // from 7 to 8, a late frame of request 7 is dropped instead of moving the notch or completing
    // the new timing.
    auto current = [self, tag] { return self && tag == self->m_generation && !self->finished(); };
    m_animator->animate(
        QRectF(QPointF(0, 0), from), QRectF(QPointF(0, 0), target), false,
        m_window && m_window->screen() ? m_window->screen() : nullptr, 1.0,
        [self, current](const QRectF& rect) {
            if (!current())
                return;
            self->m_frames += 1;
            if (self->m_timing)
                self->m_timing->observe(rect.size(), nativeUptime());
            self->m_presentation->setSize(rect.size());
        },
        [self, current] {
            if (!current())
                return;
            const double now = nativeUptime();
            // The same time checks as in observe(), and the first completion stands.
            if (self->m_timing && std::isfinite(now) && now >= self->m_timing->started && !self->m_timing->completed)
                self->m_timing->completed = now;
            // Content stays mounted while the notch closes and unmounts when
            // the close completes.
            self->m_presentation->setContentVisible(self->m_presentation->expanded());
        });
}

// Files the timing in flight under its direction and clears it, so a second call is harmless. A
// completion more than 0.5 points off the target is a failure, and so is a missing completion
// unless a newer request cut it short. An opening reversed after 140 ms therefore counts as
// interrupted but not as a failure.
void NativeNotchStressProbe::endTransition(bool interrupted)
{
    if (!m_timing)
        return;
    m_responses[m_direction].record(*m_timing, interrupted);
    const bool completedOffTarget = m_timing->completed
        && !(sizeDistance(m_timing->latest, m_timing->target) <= NativeNotchResponseMetrics::targetTolerance);
    if (completedOffTarget || (!m_timing->completed && !interrupted))
        m_responseFailures += 1;
    m_timing.reset();
}

// Takes the state from before the cleanup as arguments, because finish() has already cancelled the
// animator by the time the report is built.
QJsonObject NativeNotchStressProbe::buildReport(const std::optional<QString>& failure, bool stoppedBefore,
                                                bool unmountedBefore, bool workersFinished) const
{
    QJsonObject schedule;
    // These literals repeat the schedule in measure() and runCondition() and must be changed with
    // it: 6 is the first opening plus five steps, 40 the first opening plus 39 flips. Times are
    // given unscaled.
    schedule.insert(QStringLiteral("normalTransitionsPerCondition"), 6);
    schedule.insert(QStringLiteral("normalHoldMS"), 1250);
    schedule.insert(QStringLiteral("reversalsPerCondition"), 40);
    schedule.insert(QStringLiteral("reversalSpacingMS"), 140);
    schedule.insert(QStringLiteral("settleMS"), 1250);
    schedule.insert(QStringLiteral("idleMS"), 2000);
    schedule.insert(QStringLiteral("contentionMaximumSecondsPerPhase"), 10);
    schedule.insert(QStringLiteral("playbackTransitions"), 7);

    const QString version = projectVersion();
    QJsonObject report;
    report.insert(QStringLiteral("harnessRevision"), revision);
    report.insert(QStringLiteral("fixture"),
                  QStringLiteral("NotchSurface / NotchHostingView / NotchFrameAnimator; synthetic preview store"));
    addOutcome(report, failure);
    report.insert(QStringLiteral("captureStarted"), false);
    report.insert(QStringLiteral("screenStudioRunning"), NativeStressFacts::screenStudioRunning());
    report.insert(QStringLiteral("screenStudioRunningAtStart"), m_screenStudioAtStart);
    report.insert(QStringLiteral("screenStudioDefinition"),
                  QStringLiteral("Process presence only; recording state is not observed"));
    report.insert(QStringLiteral("requestedDisplayRate"), NativeDockDisplaySampler::requestedRate);
    report.insert(QStringLiteral("idleIncludesDisplaySampler"), true);
    report.insert(QStringLiteral("deadlineSeconds"), int(watchdogSeconds));
    report.insert(QStringLiteral("schedule"), schedule);
    report.insert(QStringLiteral("displayMetricDefinition"),
                  QStringLiteral("Main-thread display-timer gaps (precise timer callbacks at the refresh interval, "
                                 "not vsync), not captured or compositor-presented frames"));
    report.insert(QStringLiteral("responseDefinition"),
                  QStringLiteral("Changed animator geometry, target-directed progress, and animator completion "
                                 "callback"));
    report.insert(QStringLiteral("firstDisplayAfterChangeDefinition"),
                  QStringLiteral("First sampler tick after changed geometry; not pixel presentation"));
    report.insert(QStringLiteral("wakeDelayDefinition"),
                  QStringLiteral("Late resumption of scheduled fixture sleeps on MainActor, not a separate poller"));
    report.insert(QStringLiteral("responsePercentileDefinition"),
                  QStringLiteral("Nearest rank; missing samples are null, interrupted requests never imply "
                                 "completion"));
    report.insert(QStringLiteral("samples"), m_measurements);
    report.insert(QStringLiteral("contention"), m_pressureReports);
    report.insert(QStringLiteral("responseFailures"), m_responseFailures);
    report.insert(QStringLiteral("animatorStoppedBeforeCleanup"), stoppedBefore);
    report.insert(QStringLiteral("contentUnmountedBeforeCleanup"), unmountedBefore);
    // Read after the cancel, unlike animatorStoppedBeforeCleanup above.
    report.insert(QStringLiteral("animatorStopped"), !m_animator->isAnimating());
    report.insert(QStringLiteral("contentionWorkersFinished"), workersFinished);
    // The size at the end of the run; it is the resting size only if the last close completed.
    report.insert(QStringLiteral("compactHeight"), m_presentation->size().height());
    report.insert(QStringLiteral("compactWidth"), m_presentation->size().width());
    report.insert(QStringLiteral("appVersion"), version.isEmpty() ? QJsonValue() : QJsonValue(version));
    // Builds carry no build number here.
    report.insert(QStringLiteral("appBuild"), QJsonValue());
    report.insert(QStringLiteral("operatingSystem"), m_environment.operatingSystem);
    // The standard library may return 0 when the count is unknown; the report then says 1.
    report.insert(QStringLiteral("activeProcessorCount"), int(std::max(1u, std::thread::hardware_concurrency())));
    report.insert(QStringLiteral("thermalState"), NativeStressFacts::thermalState(m_environment.thermal));
    report.insert(QStringLiteral("systemReduceMotion"), m_store->appearance().reduceMotion());
    report.insert(QStringLiteral("animatorReduceMotion"), false);
    return report;
}

// Order matters: the open phase is closed while sampler and load still exist, the settled state is
// read before the cancel changes it, and the report is built after the last failure is known.
void NativeNotchStressProbe::finish(const std::optional<QString>& error)
{
    // Once: the task and the watchdog.
    if (!beginFinishing())
        return;
    // The phase open now, with what it has.
    endPhase();
    // Whether the fixture had settled.
    const bool stoppedBefore = !m_animator->isAnimating();
    const bool unmountedBefore = !m_presentation->contentVisible();
    // The sampler and the animator.
    m_sampler.stop();
    m_animator->cancel();
    m_animator->activityChanged = nullptr;
    // The load.
    bool workersFinished = true;
    if (m_contention) {
        // There is no waiting here, unlike in stopContention(): workers that haven't ended by the
        // check are reported as unfinished. After a complete schedule m_contention is already
        // empty and this block is skipped.
        m_contention->stop();
        m_pressureReports.append(m_contention->report());
        workersFinished = m_contention->finished();
    }
    // The final error.
    std::optional<QString> failure = error;
    // The error passed in wins, then an unsettled fixture, then missing coverage, so a deadline
    // message isn't replaced by one of its consequences.
    if (!failure && (!stoppedBefore || !unmountedBefore || !workersFinished))
        failure = notSettled;
    if (!failure)
        failure = NativeNotchProbeCoverage::failure(m_measurements);
    // The services.
    m_music->nowPlaying()->stop(false);
    m_store->stopServices();
    // The report and its line.
    endRun(buildReport(failure, stoppedBefore, unmountedBefore, workersFinished));
    // The window; the event loop ends once this returns.
    if (m_window) {
        // Only hidden and closed here; the destructor deletes it.
        m_window->hide();
        m_window->close();
    }
}

} // namespace pierlane
