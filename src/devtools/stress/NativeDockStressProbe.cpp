/*
 * Puts the production dock in a panel of its own and drives it through a fixed script of idle,
 * lyric, transition and load phases, measuring each one. The constructor builds the store and
 * services; launching then seeds a synthetic track, builds the panel and connects the observers
 * before measure() runs the script for two looks. Timer ticks, phase evaluations and lyric
 * evaluations arrive through callbacks that write into shared per-phase and per-transition
 * members. beginPhase() and transition() reset those members, and endPhase() and endTransition()
 * turn them into report rows. finish() stops the sources first, then builds the report, and only
 * then takes the panel and scratch folder away.
 */
#include "devtools/stress/NativeDockStressProbe.h"
#include "widgets/AreaWidgetServices.h"

#include "devtools/stress/NativeNotchPreviewSeed.h"
#include "dock/model/DockComposition.h"
#include "dock/model/DockThemeObserver.h"
#include "dock/services/DockUtilityServices.h"
#include "dock/view/DockHostingView.h"
#include "dock/view/DockMusicOverlay.h"
#include "dock/view/DockSurfaceView.h"
#include "dock/view/DockTheme.h"
#include "dock/services/DockLiveServices.h"
#include "dock/view/DockView.h"
#include "dock/view/InlineLyricsView.h"
#include "dock/visibility/DockBehaviorPreferences.h"
#include "dock/visibility/DockVisibilityController.h"
#include "dock/visibility/DockVisibilityEnvironment.h"
#include "foundation/AtomicFile.h"
#include "music/LocalLyrics.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "platform/DesktopState.h"
#include "platform/DockWindowRole.h"
#include "platform/SystemAppearance.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QUuid>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace pierlane {

namespace {

// Snaps to device pixels while staying in logical units: 100.3 at scale 2 becomes 201 / 2 = 100.5.
double roundToPixels(double value, double scale)
{
    // std::round rounds halves away from zero.
    return std::round(value * scale) / scale;
}

QString lyricFixture()
{
    QStringList lines;
    for (int i = 0; i < NativeDockStressProbe::syntheticLyricLines; ++i) {
        // Line i starts at 2 × i seconds: i = 45 gives minute 45 / 30 = 1 and second 90 % 60 = 30,
        // so [01:30.00].
        const QString tag = QStringLiteral("[%1:%2.00]")
                                .arg(i / 30, 2, 10, QLatin1Char('0'))
                                .arg((2 * i) % 60, 2, 10, QLatin1Char('0'));
        lines.append(tag + QStringLiteral("Synthetic line %1 · the dock moves with the music").arg(i + 1));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

NativeDockStressProbe::NativeDockStressProbe(QString output, NativeStressEnvironment environment, QObject* parent)
    : NativeStressRun(std::move(output), QStringLiteral("Dock stress"), watchdogSeconds, deadlineExceeded, parent)
    , m_environment(std::move(environment))
    , m_scratch(QDir::tempPath() + QStringLiteral("/PierLane-DockStress-")
                + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    // The lyric lookups never reach the network: every request fails as an
    // offline one would.
    m_lyricsTransport = [](const HttpRequest&, std::function<void(std::optional<LyricsTransportReply>)> done) {
        done(std::nullopt);
    };
    // The store asks the music services what plays.
    m_environment.store.musicPlayback = [this] { return m_music ? m_music->playback() : DockMusicPlayback(); };
    // The playback callback above is copied in here while m_music is still null, hence its check;
    // until the music services exist it answers with an empty playback.
    m_store = std::make_unique<DockStore>(true, std::nullopt, m_environment.store);
    m_utilities = std::make_unique<DockUtilityServices>(*m_store, m_environment.utilities);
    m_live = std::make_unique<DockLiveServices>(*m_store);
    DockMusicServices::Environment music;
    music.lyricsTransport = m_lyricsTransport;
    m_music = std::make_unique<DockMusicServices>(*m_store, std::move(music));
}

NativeDockStressProbe::~NativeDockStressProbe()
{
    // The order matters: the controller was built on a reference to the panel, so it goes first.
    // The panel follows here, while the store and services its views refer to still exist. On a
    // run that ended before a panel was made, deleting null does nothing.
    stopObservingViews();
    m_visibility.reset();
    delete m_panel;
}

void NativeDockStressProbe::applicationDidFinishLaunching()
{
    // The deadline.
    armWatchdog();
    // The screen.
    QScreen* target = screen ? screen() : nullptr;
    if (!target) {
        finish(noDisplay);
        return;
    }
    // The store, the track and the lyrics.
    if (!measureWith([this] { seed(); }))
        return;
    // The panel's frame, resting on the screen's bottom edge (top-left
    // coordinates here: its top is the bottom edge minus its height).
    const QRectF screenFrame = target->geometry();
    const DockConfiguration& configuration = m_store->configuration();
    // A 1920-wide screen leaves 1888 for the dock, 16 on each side once centred; below 132 the
    // floor of 100 takes over.
    const double available = std::max(screenFrame.width() - 32, 100.0);
    const DockComposition composition =
        DockComposition::resolve(configuration, 0, available, m_store->layoutContext(), false);
    const double width = std::min(std::max(composition.width, 1.0), available);
    const double height = std::max(configuration.height, 1.0);
    const double dpr = target->devicePixelRatio();
    // A ratio that is zero, negative or not finite would spoil the divisions in roundToPixels(),
    // so it counts as 1.
    const double scale = std::isfinite(dpr) && dpr > 0 ? dpr : 1;
    // QRectF's bottom is y plus height, without the off-by-one of QRect: on a screen 1080 high
    // starting at 0, a dock of 85 gets its top at 995.
    const QRectF frame(roundToPixels(screenFrame.center().x() - width / 2, scale),
                       roundToPixels(screenFrame.bottom() - height, scale), roundToPixels(width, scale),
                       roundToPixels(height, scale));

    // The panel: a tool window of its own that takes no focus.
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setWindowTitle(QStringLiteral("PierLane · Dock Stress Probe"));
    panel->setObjectName(QStringLiteral("PierLane.dockStress"));
    panel->setScreen(target);
    panel->setGeometry(frame.toRect());
    m_panel = panel;

    // The production dock inside its surface.
    WidgetServices faces = withUtilityServices(*m_utilities, withSessionServices(*m_store));
    faces = withMusicServices(*m_music, faces);
    faces = withLiveServices(*m_live, faces);
    auto* view = new DockView(*m_store, m_store->runningApps(), m_store->theme(), m_music->nowPlaying(), available,
                              true, nullptr, std::nullopt, std::nullopt, nullptr, faces);
    m_host = new DockHostingView(view);
    m_surface = new DockSurfaceView(*m_environment.notifications, m_host, m_environment.compositing);
    view->setPanelSurface(m_surface);
    // Must come after m_surface is set, since updateSurface() returns without one, and before
    // mount(), so the surface already has its look when it enters the panel.
    updateSurface();
    m_surface->mount(*panel);

    // The visibility controller, told that every display is on desktop 4.
    DockVisibilityEnvironment visibility;
    visibility.desktop = m_environment.desktop;
    visibility.pointer = m_environment.pointer;
    visibility.keyboard = m_environment.keyboard;
    visibility.observesSystemEvents = false;
    // Desktop 4 here has to agree with spaceID 4 in the window-state answer below. With no
    // fullscreen window and no overlap in that answer, these readings stay constant whatever other
    // windows do during the run.
    visibility.currentSpace = [](QScreen*) { return std::optional<DesktopSpace>(DesktopSpace{4, false}); };
    visibility.windowState = [](const WindowStateRequest&, std::function<void(WindowStateSnapshot)> done) {
        WindowStateSnapshot snapshot;
        snapshot.fullscreen = false;
        snapshot.overlap = false;
        snapshot.spaceID = 4;
        snapshot.spaceVerified = true;
        done(snapshot);
    };
    visibility.completeWithStandardReaders();
    m_visibility = std::make_unique<DockVisibilityController>(*panel, *m_store,
                                                              DockBehaviorPreferences(*m_environment.defaults),
                                                              std::move(visibility), [](QScreen*) {});
    m_visibility->layout(target, frame, false, false);

    // Music mode restyles the surface.
    const QPointer<NativeDockStressProbe> self(this);
    // Queued, so the restyling runs on a later turn of the event loop, after the store's own mode
    // change has returned.
    m_subscriptions.append(connect(m_store.get(), &DockStore::musicModeChanged, this, [self] {
        if (self)
            self->updateSurface();
    }, Qt::QueuedConnection));
    // The first display callback after a transition request.
    m_sampler.didTick = [self] {
        // Only the first tick after a request counts, because transition() empties the delay and
        // this fills it once. A request at 10.000 s and a tick at 10.012 s give 12 ms.
        if (self && self->m_transitionStart && !self->m_firstDisplayDelay)
            self->m_firstDisplayDelay = (nativeUptime() - *self->m_transitionStart) * 1000.0;
    };
    // The production music transition's evaluations.
    DockMusicOverlay* overlay = view->musicOverlay();
    // Outside a transition m_musicTiming is empty, so evaluations between transitions are dropped.
    m_viewObservers.append(connect(overlay, &DockMusicOverlay::phaseEvaluated, this, [self](double phase) {
        if (self && self->m_musicTiming)
            self->m_musicTiming->observe(phase, nativeUptime());
    }));
    // The lyric timeline's evaluations while the music plays on screen.
    m_viewObservers.append(connect(overlay->lyricsView(), &InlineLyricsView::lyricFrameEvaluated, this,
                                   [self](double elapsed, qsizetype index) {
        // Evaluations made while the music player is off or the dock is hidden would inflate the
        // phase's lyric counts.
        if (!self || !self->m_store->musicModePlaying() || !self->m_store->dockVisible())
            return;
        self->m_lyricFrames += 1;
        // The set may also take -1, the value for no line being sung; endPhase() leaves it out of
        // the count.
        self->m_lyricIndices.insert(index);
        if (!self->m_firstLyricElapsed)
            self->m_firstLyricElapsed = elapsed;
        self->m_lastLyricElapsed = elapsed;
    }));
    // The sampler.
    m_sampler.start(target);
    // The measurement, on a later turn of the loop.
    QTimer::singleShot(0, this, [self] {
        // measure() goes through the whole script in one call, waits included, so it is started
        // only after launching has returned.
        if (self)
            self->measure();
    });
}

void NativeDockStressProbe::stopObservingViews()
{
    // Both finish() and the destructor come here; the emptied list makes the second call do
    // nothing. std::as_const keeps the loop from detaching the Qt container.
    for (const QMetaObject::Connection& connection : std::as_const(m_viewObservers))
        disconnect(connection);
    m_viewObservers.clear();
}

// A step that fails throws, so later steps can rely on earlier ones: the folder before the
// fixture, the accepted track before its lyric query, and the import before the service that reads
// from it.
void NativeDockStressProbe::seed()
{
    // The scratch folder.
    if (!QDir().mkpath(m_scratch))
        throw NativeStressTask::Failure(QStringLiteral("The folder “%1” could not be created.").arg(m_scratch));
    // The immersive preset at 85 points.
    m_store->setConfiguration(DockConfiguration::immersive());
    // Reads back what the store kept of the preset, so that only the height is changed.
    DockConfiguration configuration = m_store->configuration();
    configuration.height = 85;
    m_store->setConfiguration(configuration);
    // No token usage in music mode.
    m_store->setMusicModeTokenUsage(false);
    // The synthetic track.
    NowPlayingService& nowPlaying = *m_music->nowPlaying();
    NativeNotchPreviewSeed::apply(nowPlaying, true);
    // It must be accepted and have a lyric key.
    const std::optional<PlayingItem> item = nowPlaying.item();
    // Built from the item the service now holds, not from the seed, so a track that was turned
    // down shows up as a missing item.
    const std::optional<LyricsQuery> query = LyricsQuery::from(item);
    if (!item || !query)
        throw NativeStressTask::Failure(playbackRejected);
    // The timed lyrics, one line every 2 seconds.
    const QString fixture = m_scratch + QStringLiteral("/fixture.lrc");
    if (const FileStatus written = AtomicFile::write(fixture, lyricFixture().toUtf8()); !written)
        throw NativeStressTask::Failure(written.error);
    // Imported into a local store in the scratch folder.
    m_localLyrics = std::make_unique<LocalLyrics>(m_scratch + QStringLiteral("/lyrics"));
    const LyricsLocalStore::Imported imported = m_localLyrics->importFile(fixture, *query);
    if (!imported.result)
        throw NativeStressTask::Failure(imported.error);
    // The lyrics come from there, and never from the network.
    LyricsService::Options options;
    options.cacheLimit = 32;
    // A plain pointer: m_localLyrics has to live as long as the lyrics service that uses it.
    options.local = m_localLyrics.get();
    options.transport = m_lyricsTransport;
    m_music->replaceLyrics(std::make_unique<LyricsService>(std::move(options), m_localLyrics->directory()));
    // The track starts now, at its beginning.
    PlayingItem candidate = *item;
    candidate.elapsedTime = 0;
    // This format drops fractions of a second, so the stamp can lie up to a second before the real
    // moment.
    candidate.timestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    candidate.playbackRate = 1;
    nowPlaying.receiveCandidate(candidate, nowPlaying.generation());
    // Its lyrics.
    m_music->lyrics()->load(candidate, false);
}

void NativeDockStressProbe::updateSurface()
{
    DockConfiguration configuration = m_store->configuration();
    // The shared presentation is applied to a local copy; the store's configuration stays as it
    // was.
    if (const std::optional<SharedDockPresentation>& shared = m_store->sharedPresentation())
        configuration = shared->applying(configuration);
    if (!m_surface)
        return;
    // Without a theme observer the system counts as light.
    const bool dark = m_store->theme() && m_store->theme()->systemIsDark();
    const DockTheme theme(configuration.appearance, dark);
    m_surface->update(theme.surfaceConfiguration(configuration), false, m_store->musicModeVisible());
}

void NativeDockStressProbe::wait(double seconds)
{
    // Scales the script's pauses: at a timeScale of 0.1, wait(2) sleeps 0.2 s. The workers' run
    // time and the pause that polls for their end do not go through here.
    m_task.sleep(seconds * timeScale);
}

void NativeDockStressProbe::setMusicMode(bool on)
{
    m_store->setMusicMode(on);
    m_store->syncServices();
}

void NativeDockStressProbe::measure()
{
    const bool completed = measureWith([this] {
        wait(1.5);
        runLook(QStringLiteral("solid"), DockAppearance::dark, DockMaterial::solid);
        // The liquid glass of newer systems is not drawn here: the second
        // look is the frosted one.
        runLook(QStringLiteral("frosted"), DockAppearance::light, DockMaterial::frosted);
    });
    // Having no error at this point is not yet a pass, as finish() still checks the rows for
    // coverage.
    if (completed)
        finish(std::nullopt);
}

// Runs the complete script for one look and adds seven phase rows, 8 + 12 + 6 = 26 transition rows
// and one load report. Music mode is off at the start and at the end, so the next look begins from
// the same state.
void NativeDockStressProbe::runLook(const QString& name, DockAppearance appearance, DockMaterial material)
{
    // The look.
    DockConfiguration configuration = m_store->configuration();
    configuration.appearance = appearance;
    m_store->setConfiguration(configuration);
    // Read back between the two changes, so the material is set on top of whatever the store made
    // of the new appearance.
    configuration = m_store->configuration();
    configuration.material = material;
    m_store->setConfiguration(configuration);
    setMusicMode(false);
    updateSurface();
    wait(1);
    // Idle.
    beginPhase(name + QStringLiteral(".idle"));
    wait(2);
    endPhase();
    // Entry and exit at a normal pace.
    beginPhase(name + QStringLiteral(".entryExit"));
    // Even rounds enter and odd ones exit. Music mode was off, so the first round is a real
    // change, and the eighth leaves it off again.
    for (int i = 0; i < 8; ++i)
        transition(i % 2 == 0, 0.65);
    endPhase();
    // Music mode on.
    setMusicMode(true);
    wait(0.5);
    // The lyric timeline.
    beginPhase(name + QStringLiteral(".timedLyrics"));
    // The fixture starts a line every 2 seconds, so 6 seconds leave room for three line changes at
    // normal time scale.
    wait(6);
    endPhase();
    // Rapid reversals, from exit, ending with enter.
    beginPhase(name + QStringLiteral(".rapidReversals"));
    // The parity is the reverse of the entry and exit loop because music mode is already on: round
    // 0 exits and round 11 enters, which leaves it on.
    for (int i = 0; i < 12; ++i)
        transition(i % 2 == 1, 0.14);
    endPhase();
    // Synthetic load.
    m_contention = std::make_unique<NativeDockStressContention>(10);
    // At normal time scale the loaded part takes 0.5 + 3 + 6 × 0.65 = 7.4 seconds, inside the 10
    // seconds the workers may run. Longer phases here would need a longer run time, or their end
    // would be measured without load.
    m_contention->start();
    setMusicMode(true);
    wait(0.5);
    // Lyrics under load.
    beginPhase(name + QStringLiteral(".contentionLyrics"));
    wait(3);
    endPhase();
    // Entry and exit under load, from exit.
    beginPhase(name + QStringLiteral(".contentionEntryExit"));
    for (int i = 0; i < 6; ++i)
        transition(i % 2 == 1, 0.65);
    endPhase();
    // The load ends.
    m_contention->stop();
    // A worker still has to end its pass and sum its buffer after stop(). This gives them about 50
    // × 10 ms = 0.5 s, after which the report may show fewer completed workers than started ones.
    for (int round = 0; round < 50 && !m_contention->finished(); ++round)
        m_task.sleep(0.01);
    m_pressureReports.append(m_contention->report());
    // Destroying the load joins any worker still running. The null pointer also makes endPhase()
    // mark the following idle phase as free of synthetic load.
    m_contention.reset();
    setMusicMode(false);
    wait(0.5);
    // Idle again.
    beginPhase(name + QStringLiteral(".idleAfter"));
    wait(2);
    endPhase();
}

void NativeDockStressProbe::transition(bool enter, double observe)
{
    // One reading serves as the zero point for both the display delay and the music timing. All of
    // the state is set before the mode changes, so a callback raised during that change is already
    // counted for this transition.
    const double now = nativeUptime();
    m_transitionStart = now;
    m_transitionTarget = enter;
    m_firstDisplayDelay.reset();
    m_musicTiming = NativeDockMusicTiming(now, enter ? 1 : 0);
    setMusicMode(enter);
    wait(observe);
    endTransition();
}

void NativeDockStressProbe::beginPhase(const QString& name)
{
    m_phase = name;
    // A fresh value has no previous tick, so the first tick of a phase only sets the starting
    // point and a gap across the phase boundary is not counted.
    m_sampler.metrics = NativeDockFrameMetrics();
    m_phaseStart = NativeDockResourceSnapshot();
    m_lyricFrames = 0;
    m_lyricIndices.clear();
    m_firstLyricElapsed.reset();
    m_lastLyricElapsed.reset();
}

bool NativeDockStressProbe::panelOnActiveDesktop() const
{
    if (!m_panel || !m_panel->windowHandle())
        return false;
    // Without a window manager there are no desktops to be away on.
    const std::optional<quint64> current =
        m_environment.desktop ? m_environment.desktop->currentDesktop() : std::nullopt;
    // An unknown desktop or a missing window role is taken as being on the active one, while a
    // window whose own desktop cannot be read is not.
    if (!current || !m_environment.windowRole)
        return true;
    const std::optional<quint32> desktop = m_environment.windowRole->desktop(*m_panel->windowHandle());
    if (!desktop)
        return false;
    return *desktop == DockWindowRole::everyDesktopNumber || quint64(*desktop) == *current;
}

void NativeDockStressProbe::endPhase()
{
    // Taken before the row is built, so the cost of building it stays out of the measured span.
    const NativeDockResourceSnapshot end;
    QJsonObject row = m_sampler.metrics.report();
    addResourceSpan(row, m_phaseStart, end);
    row.insert(QStringLiteral("phase"), m_phase);
    row.insert(QStringLiteral("residentMB"), optionalNumber(end.residentMB));
    row.insert(QStringLiteral("peakResidentMB"), end.peakResidentMB);
    const bool ordered = m_panel && m_panel->isVisible();
    row.insert(QStringLiteral("dockOrdered"), ordered);
    row.insert(QStringLiteral("dockOnActiveSpace"), ordered && panelOnActiveDesktop());
    // Asked separately from visibility: a widget can be shown while its window is not exposed. The
    // coverage check needs this to be true for the active phases.
    row.insert(QStringLiteral("dockExposed"),
               bool(m_panel && m_panel->windowHandle() && m_panel->windowHandle()->isExposed()));
    row.insert(QStringLiteral("contentLive"), m_store->dockVisible());
    row.insert(QStringLiteral("lyricTimelineEvaluations"), m_lyricFrames);
    // The set already holds an index once, so this only leaves out negative ones: {-1, 4, 5}
    // counts 2.
    int distinct = 0;
    for (qsizetype index : m_lyricIndices)
        distinct += index >= 0 ? 1 : 0;
    row.insert(QStringLiteral("distinctActiveLyricLines"), distinct);
    // With no lyric evaluation in the phase both values fall back to 0 and so does the advance;
    // from 12.5 to 18.4 it is 5.9 seconds.
    row.insert(QStringLiteral("lyricElapsedAdvance"), m_lastLyricElapsed.value_or(0) - m_firstLyricElapsed.value_or(0));
    // The load runs on threads of this process, so its processor time is part of the figures in
    // the row, and the flags below say so.
    const bool loaded = m_contention != nullptr;
    row.insert(QStringLiteral("syntheticContention"), loaded);
    row.insert(QStringLiteral("processCPUIncludesSyntheticWorkers"), loaded);
    row.insert(QStringLiteral("thermalState"), NativeStressFacts::thermalState(m_environment.thermal));
    m_rows.append(row);
}

void NativeDockStressProbe::endTransition()
{
    if (!m_transitionStart)
        return;
    QJsonObject row = m_musicTiming ? m_musicTiming->report() : QJsonObject();
    row.insert(QStringLiteral("phase"), m_phase);
    row.insert(QStringLiteral("direction"), m_transitionTarget ? QStringLiteral("enter") : QStringLiteral("exit"));
    row.insert(QStringLiteral("observedForMS"), (nativeUptime() - *m_transitionStart) * 1000.0);
    row.insert(QStringLiteral("firstDisplayCallbackMS"),
               optionalNumber(m_firstDisplayDelay));
    // Tells whether the store's mode matches the request, whereas the timing fields above come
    // from what the drawing evaluated.
    row.insert(QStringLiteral("modelReachedTarget"), m_store->musicModePlaying() == m_transitionTarget);
    m_transitionRows.append(row);
    // Emptying both members closes the transition for the tick and phase callbacks, which check
    // them before recording.
    m_transitionStart.reset();
    m_musicTiming.reset();
}

QJsonObject NativeDockStressProbe::buildReport(const std::optional<QString>& failure) const
{
    QJsonObject report;
    report.insert(QStringLiteral("fixture"),
                  QStringLiteral("production DockView / DockHostingView / DockSurfaceView / DockVisibilityController"));
    addOutcome(report, failure);
    report.insert(QStringLiteral("captureStarted"), false);
    report.insert(QStringLiteral("syntheticTimedLyricLines"), syntheticLyricLines);
    report.insert(QStringLiteral("requestedDisplayRate"), NativeDockDisplaySampler::requestedRate);
    report.insert(QStringLiteral("configuredMusicTransitionSeconds"), musicTransitionSeconds);
    report.insert(QStringLiteral("missedDisplayOpportunitiesDefinition"),
                  QStringLiteral("Main-thread display-timer gaps (precise timer callbacks at the refresh interval, "
                                 "not vsync); not captured or compositor-presented frames"));
    report.insert(QStringLiteral("musicCompletionDefinition"),
                  QStringLiteral("Production MusicPlayerTransition intermediate then endpoint evaluation; not pixel "
                                 "presentation"));
    report.insert(QStringLiteral("samples"), m_rows);
    report.insert(QStringLiteral("musicTransitions"), m_transitionRows);
    report.insert(QStringLiteral("contention"), m_pressureReports);
    // The surface is missing when the run ends before the panel is built, for example without a
    // screen.
    report.insert(QStringLiteral("backingRecoveryCount"), m_surface ? m_surface->backingRecoveryCount() : 0);
    report.insert(QStringLiteral("screenStudioRunning"), NativeStressFacts::screenStudioRunning());
    report.insert(QStringLiteral("lowPowerMode"), NativeStressFacts::lowPowerMode(m_environment.power));
    report.insert(QStringLiteral("reduceMotion"), m_store->appearance().reduceMotion());
    report.insert(QStringLiteral("operatingSystem"), m_environment.operatingSystem);
    return report;
}

// May be reached at any stage, even before a panel, controller or load exists, hence the null
// checks. The store and the music services come from the constructor and are used without one.
void NativeDockStressProbe::finish(const std::optional<QString>& error)
{
    // Once: the task and the watchdog.
    if (!beginFinishing())
        return;
    // The sampler and the views' observers.
    m_sampler.stop();
    // Disconnected before the services are cleared, so evaluations set off by the shutdown cannot
    // reach the recorded figures.
    stopObservingViews();
    // The load's workers end at their next pass.
    if (m_contention)
        m_contention->stop();
    // The visibility controller and the subscriptions.
    if (m_visibility)
        m_visibility->stop();
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    m_subscriptions.clear();
    // The services.
    if (m_music->hasLyrics()) {
        // Detached from playback before clearing, and before the player service itself is stopped
        // below.
        m_music->lyrics()->stopObservingPlayback();
        m_music->lyrics()->clear();
    }
    m_music->nowPlaying()->stop(false);
    m_store->stopServices();
    // The failure text, the report and its line.
    const std::optional<QString> failure = error ? error : NativeDockProbeCoverage::failure(m_rows);
    // Built while the panel and surface still exist, because the report reads the surface's
    // recovery count.
    endRun(buildReport(failure));
    // The panel.
    if (m_panel) {
        m_panel->hide();
        m_panel->close();
    }
    // The scratch folder; a failed removal is ignored. The event loop
    // ends once this returns.
    QDir(m_scratch).removeRecursively();
}

} // namespace pierlane
