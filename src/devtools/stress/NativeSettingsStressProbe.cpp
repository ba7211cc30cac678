/*
 * Drives a settings window through a scripted run of page changes, timing each completed one and
 * sampling resources around the idle and busy stretches. applicationDidFinishLaunching builds the
 * window on a preview store and queues measure, which for each request calls select and then
 * mounted, and mounted repeats pause and poll until the page is laid out in an exposed window.
 * Broken expectations are thrown as NativeStressTask::Failure from pause, poll and mounted. Normal
 * completion and an unavailable fixture both reach finish, which tears the fixture down before it
 * builds the report. The steps share the page host in m_container, the work deadline and a flag
 * that stays false once a data reader was seen active.
 */
#include "devtools/stress/NativeSettingsStressProbe.h"
#include "widgets/AreaWidgetServices.h"

#include "agents/AgentActivityService.h"
#include "devtools/stress/NativeNotchResponseMetrics.h"
#include "dock/services/DockUtilityServices.h"
#include "agents/TokenUsageService.h"
#include "notch/NotchToolWindow.h"
#include "platform/UserDefaults.h"
#include "dock/services/DockLiveServices.h"
#include "settings/EditorView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QUuid>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double requestLimitSeconds = 5;

} // namespace

// The utility, agent and live services each receive a reference to the store, so the store has to
// be constructed before them and outlive them. The random part of the suite name gives each probe
// its own settings file.
NativeSettingsStressProbe::NativeSettingsStressProbe(QString output, NativeStressEnvironment environment,
                                                     QObject* parent)
    : NativeStressRun(std::move(output), QStringLiteral("Settings stress"), watchdogSeconds, deadlineExceeded, parent)
    , m_environment(std::move(environment))
    , m_suiteName(QStringLiteral("PierLane.SettingsStress.")
                  + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
    , m_store(std::make_unique<DockStore>(true, std::nullopt, m_environment.store))
    , m_utilities(std::make_unique<DockUtilityServices>(*m_store, m_environment.utilities))
    , m_agents(std::make_unique<DockAgentServices>(*m_store, m_environment.agents))
    , m_live(std::make_unique<DockLiveServices>(*m_store))
{
    // Only the path is formed here. applicationDidFinishLaunching refuses to run if something
    // already exists at it.
    m_suiteFile = QDir::tempPath() + QLatin1Char('/') + m_suiteName + QStringLiteral(".ini");
}

// Covers a probe destroyed before finish as well as after it, since deleting a null window and
// resetting empty pointers do nothing. The window and the detached page host go before m_defaults
// because the settings view was handed a reference to those defaults, and the file is removed once
// its owner is gone.
NativeSettingsStressProbe::~NativeSettingsStressProbe()
{
    delete m_window;
    m_detachedContainer.reset();
    m_defaults.reset();
    QFile::remove(m_suiteFile);
}

// Any surface other than notch yields "Dock". The words end up in the samples, the latency keys
// and the failure messages.
QString NativeSettingsStressProbe::surfaceWord(SettingsSurface surface)
{
    return surface == SettingsSurface::notch ? QStringLiteral("Notch") : QStringLiteral("Dock");
}

// The separator depends on the use: a slash in the failure message of mounted, a dot in the
// latency keys of poll. The surface is part of the label because the connections page is requested
// on both surfaces and would otherwise share one key.
QString NativeSettingsStressProbe::routeLabel(const SettingsPageRoute& route, QChar separator)
{
    return surfaceWord(route.surface) + separator + rawValue(route.page);
}

// Sets the time limits first, so that they cover the setup too, then prepares settings, store and
// window, and leaves the measuring to a queued call.
void NativeSettingsStressProbe::applicationDidFinishLaunching()
{
    // The work deadline and the watchdog.
    m_deadline = nativeUptime() + workSeconds * timeScale;
    armWatchdog();
    // A screen and a suite of the probe's own.
    QScreen* target = screen ? screen() : nullptr;
    std::unique_ptr<UserDefaults> suite;
    // A missing screen, factory or page set, or a file already at the path, leaves the suite null,
    // and so does a factory that returns nothing. All of these end the run as unavailable before a
    // window is created.
    if (target && m_environment.makeSuite && m_environment.settingsPages && !QFile::exists(m_suiteFile))
        suite = m_environment.makeSuite(m_suiteFile);
    if (!suite) {
        finish(unavailable);
        return;
    }
    // The standard configuration without shortcuts.
    m_defaults = std::move(suite);
    m_store->setConfiguration(DockConfiguration::standard());
    DockConfiguration configuration = m_store->configuration();
    configuration.shortcuts.clear();
    m_store->setConfiguration(configuration);
    // Read back from the store instead of kept from the local copy, so that anything the store
    // adjusts while setting it belongs to the baseline. finish compares the store's configuration
    // with this value.
    m_originalConfiguration = m_store->configuration();
    // The first request counts from before the window exists.
    const double initialRequest = nativeUptime();
    // The window with the settings view, which takes no pointer input.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                            | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint
                                            | Qt::CustomizeWindowHint);
    // Closing must not delete the window: finish closes it first and schedules its deletion
    // itself.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Pointer movement or clicks over the window cannot change pages or add hover work during the
    // run. Key events are unaffected, which sendSidebarShortcut relies on.
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    window->setWindowTitle(QStringLiteral("Synthetic settings stress"));
    window->setScreen(target);
    window->setMinimumSize(720, 560);
    // The size matches the larger of the two that measure alternates between, so the cold pass and
    // the odd rounds run at the same requested size.
    window->setGeometry(QRect(target->geometry().topLeft() + QPoint(100, 100), QSize(1060, 720)));
    WidgetServices services = withUtilityServices(*m_utilities, withSessionServices(*m_store));
    services = withAgentServices(*m_agents, services);
    services = withLiveServices(*m_live, services);
    NotchToolWindow::install(new EditorView(*m_store, m_navigation, true, *m_defaults, *m_environment.settingsPages,
                                            nullptr, services),
                             window, m_store->appearance());
    m_window = window;
    // Shown and active.
    window->show();
    window->raise();
    window->activateWindow();
    // The measurement, on a later turn of the loop.
    m_taskRunning = true;
    const QPointer<NativeSettingsStressProbe> self(this);
    QTimer::singleShot(0, this, [self, initialRequest] {
        if (self)
            self->measure(initialRequest);
    });
}

// Asks the page host about every surface and page pair instead of keeping a list of visited
// routes, so pages the host has dropped are left out. Without a host the result is empty.
std::vector<SettingsPageRoute> NativeSettingsStressProbe::cachedRoutes() const
{
    std::vector<SettingsPageRoute> routes;
    if (!m_container)
        return routes;
    for (SettingsSurface surface : allCases<SettingsSurface>()) {
        for (SettingsPage page : settingsPages(surface)) {
            const SettingsPageRoute route{surface, page};
            if (m_container->hostingView(route))
                routes.push_back(route);
        }
    }
    return routes;
}

// Tells whether the host holds no view for the route yet. It has to be asked before select,
// because the selection can create the view and make a first visit look like a repeated one. With
// no host found, every route counts as cold.
bool NativeSettingsStressProbe::cold(const SettingsPageRoute& route) const
{
    if (!m_containerFound || !m_container)
        return true;
    const std::vector<SettingsPageRoute> cached = cachedRoutes();
    return std::find(cached.begin(), cached.end(), route) == cached.end();
}

// The surface is selected first because surfaceFor is given the navigation's current surface. For
// the connections page, which is requested on both surfaces, the old surface would otherwise be
// passed along with the new page.
void NativeSettingsStressProbe::select(const SettingsPageRoute& route)
{
    m_navigation.selectSurface(route.surface);
    m_navigation.select(route.page, surfaceFor(route.page, m_navigation.selection().surface));
}

// Runs the whole script inside measureWith. The order matters: the cold pass has to precede the
// repeated one, and the unmount has to precede the last idle span. A false result returns without
// calling finish from here.
void NativeSettingsStressProbe::measure(double initialRequest)
{
    const bool completed = measureWith([this, initialRequest] {
        const QString cold = QStringLiteral("coldAllPages");
        const QString repeated = QStringLiteral("repeated");
        // The page the navigation shows from the start.
        mounted({SettingsSurface::dock, SettingsPage::widgets}, initialRequest, cold, true);
        // Idle.
        const NativeDockResourceSnapshot a;
        // The idle span begins after the first page is mounted, so building the window does not
        // count towards it.
        pause(2000);
        recordResources(QStringLiteral("idleBefore"), a);
        // Every page once.
        const NativeDockResourceSnapshot b;
        for (SettingsSurface surface : {SettingsSurface::dock, SettingsSurface::notch}) {
            for (SettingsPage page : settingsPages(surface)) {
                const SettingsPageRoute route{surface, page};
                // This page was mounted as the very first request. Selecting it again here would
                // record a second sample in the cold phase for a page that is already built.
                if (route == SettingsPageRoute{SettingsSurface::dock, SettingsPage::widgets})
                    continue;
                // Taken before the request time, so that walking the host's cache does not add to
                // the measured latency.
                const bool wasCold = this->cold(route);
                const double requested = nativeUptime();
                select(route);
                mounted(route, requested, cold, wasCold);
                pause(80);
            }
        }
        // The figures of the cold pass.
        recordResources(cold, b);
        // Twelve cycles of eight requests, a shortcut before each.
        const NativeDockResourceSnapshot c;
        // Neighbouring entries differ, and the last differs from the first, so the previous page
        // never already satisfies the next request. Dock and notch connections follow each other
        // to cover one page changing surface.
        const SettingsPageRoute cycle[] = {
            {SettingsSurface::dock, SettingsPage::layout},       {SettingsSurface::dock, SettingsPage::behavior},
            {SettingsSurface::dock, SettingsPage::layout},       {SettingsSurface::dock, SettingsPage::behavior},
            {SettingsSurface::notch, SettingsPage::notchLayout}, {SettingsSurface::notch, SettingsPage::connections},
            {SettingsSurface::dock, SettingsPage::connections},  {SettingsSurface::notch, SettingsPage::companion},
        };
        for (int round = 0; round < 12; ++round) {
            // Sent before the round's first request time is taken, so its handling is outside the
            // latencies but inside the resource span of the repeated phase.
            sendSidebarShortcut();
            for (int i = 0; i < 8; ++i) {
                const SettingsPageRoute& route = cycle[i];
                const bool wasCold = this->cold(route);
                const double requested = nativeUptime();
                // Only the first request of a round resizes, after its time was taken, so that
                // sample covers a page change together with a resize. Even rounds go to 760 by 620
                // and odd rounds back to 1060 by 720.
                if (i == 0 && m_window) {
                    const QSize size = round % 2 == 0 ? QSize(760, 620) : QSize(1060, 720);
                    m_window->resize(size);
                }
                select(route);
                mounted(route, requested, repeated, wasCold);
                pause(80);
            }
        }
        // The page host stopped and unmounted.
        recordResources(repeated, c);
        // The repeated span is closed just before this and the next snapshot is taken just after,
        // so the teardown work falls into neither.
        unmount();
        const NativeDockResourceSnapshot d;
        pause(2000);
        // Still empty two seconds later.
        m_cleanupVerified = stopCheck();
        recordResources(QStringLiteral("idleAfterUnmount"), d);
    });
    if (!completed)
        return;
    // The run ends: failed when the page host did not stop.
    finish(m_cleanupVerified ? std::nullopt : std::optional<QString>(notStopped));
}

// Waits for one requested page and returns only once poll has stored its sample; otherwise it
// throws, which ends the script at that request.
void NativeSettingsStressProbe::mounted(const SettingsPageRoute& route, double requested, const QString& phase,
                                        bool wasCold)
{
    // The earlier of the two limits applies. At scale 1, a request made 3 seconds before the work
    // deadline gets 3 seconds, not 5.
    const double limit = std::min(requested + requestLimitSeconds * timeScale, m_deadline);
    // Counted before the wait, while the sample is added at the end of poll, so a request that
    // fails leaves the report with one more request than completed samples.
    m_requests += 1;
    m_waitingForExposure = false;
    // The first poll always follows a 1 ms pause.
    while (limit > nativeUptime()) {
        // The pause also checks the work deadline and the data readers, so either can end the wait
        // with its own failure before the page is looked at again.
        pause(1);
        if (poll(route, requested, limit, phase, wasCold))
            return;
    }
    // The flag holds the result of the last exposure check in this request. It separates a page
    // that was laid out in a window not yet exposed from one that did not mount.
    if (m_waitingForExposure)
        throw NativeStressTask::Failure(notExposed);
    throw NativeStressTask::Failure(QStringLiteral("Route did not mount within 5 seconds: ")
                                    + routeLabel(route, QLatin1Char('/')));
}

// Makes one attempt to confirm the page. False means not ready yet and leads to another attempt, a
// Failure means waiting longer cannot help, and true means the sample was stored.
bool NativeSettingsStressProbe::poll(const SettingsPageRoute& route, double requested, double limit,
                                     const QString& phase, bool wasCold)
{
    QWidget* content = m_window ? m_window->findChild<EditorView*>() : nullptr;
    if (!m_window || !content)
        throw NativeStressTask::Failure(contentDisappeared);
    // Laying the content out: pending layout requests run now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    SettingsPageContainer* container = m_window->findChild<SettingsPageContainer*>();
    if (!container)
        return false;
    // Set before cachedRoutes is called, since that reads m_container.
    m_container = container;
    m_containerFound = true;
    const std::vector<SettingsPageRoute> cached = cachedRoutes();
    m_maximumCacheSize = std::max(m_maximumCacheSize, int(cached.size()));
    const std::set<SettingsPageRoute> active = container->activeRoutes();
    // Checked on each attempt and not only for the final state, so a moment with two active pages
    // or an overfull cache fails the run even if it would pass by the next poll.
    if (active.size() > 1 || cached.size() > size_t(cacheLimit))
        throw NativeStressTask::Failure(tooManyPages);
    if (active != std::set<SettingsPageRoute>{route})
        return false;
    // The page views attached to the host: the hosting views shown in it.
    QList<QWidget*> attached;
    // Only direct children that are not hidden count, so a cached page that stays parented to the
    // host but hidden is not taken for a second attached one.
    for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden() && child->objectName() == QLatin1String("SettingsHostingView"))
            attached.append(child);
    }
    if (attached.size() != 1)
        return false;
    QWidget* page = attached.first();
    if (page->window() != m_window.data())
        return false;
    if (page->width() <= 0 || page->height() <= 0)
        return false;
    if (QLayout* layout = page->layout())
        layout->activate();
    // Activating the layout can itself take long. A page that gets through it only after the limit
    // is a failure, not a slow sample.
    if (nativeUptime() >= limit)
        throw NativeStressTask::Failure(layoutTooLate);
    // Taken before the repaint, so the layout figure leaves painting out while the display figure
    // includes it. With a request at 10.000 s, this point at 10.012 s and the display reading at
    // 10.020 s, the sample holds 12 ms and 20 ms. If the window is not exposed yet, the next
    // attempt takes a new time, so the wait for exposure is part of the latency.
    const double mountedAt = nativeUptime();
    // The window's display pass. The window manager maps a new window a
    // little after it was shown: until then the page waits for it, and only
    // a window still not exposed at the request's limit fails the run.
    m_window->repaint();
    m_waitingForExposure = !m_window->windowHandle() || !m_window->windowHandle()->isExposed();
    if (m_waitingForExposure)
        return false;
    checkReaders();
    if (!m_readersStayedInactive)
        throw NativeStressTask::Failure(readersActive);
    const double latency = (mountedAt - requested) * 1000.0;
    // Each latency is filed twice, under its phase and under its route. The route's distribution
    // therefore mixes the cold visit with the repeated ones.
    m_latencies[phase].push_back(latency);
    m_latencies[routeLabel(route, QLatin1Char('.'))].push_back(latency);
    QJsonObject sample;
    sample.insert(QStringLiteral("phase"), phase);
    sample.insert(QStringLiteral("surface"), surfaceWord(route.surface));
    sample.insert(QStringLiteral("page"), rawValue(route.page));
    sample.insert(QStringLiteral("cold"), wasCold);
    sample.insert(QStringLiteral("requestToMountedLayoutMS"), latency);
    sample.insert(QStringLiteral("requestToDisplayIfNeededMS"), (nativeUptime() - requested) * 1000.0);
    sample.insert(QStringLiteral("cachedRoutes"), int(cached.size()));
    // Constant because the checks above have already returned or thrown for any other active set.
    // The exposure value below is fixed for the same reason.
    sample.insert(QStringLiteral("activeRouteCorrect"), true);
    sample.insert(QStringLiteral("attachedPages"), int(attached.size()));
    sample.insert(QStringLiteral("windowExposed"), true);
    const QWidget* shown = m_window->findChild<EditorView*>();
    const QSize bounds = shown ? shown->size() : m_window->size();
    sample.insert(QStringLiteral("width"), bounds.width());
    sample.insert(QStringLiteral("height"), bounds.height());
    m_samples.append(sample);
    return true;
}

// Sleeps for the scaled time, so 80 becomes 0.08 s at scale 1, and then checks the run's limits.
// Reaching the deadline exactly already counts as exceeding it.
void NativeSettingsStressProbe::pause(int milliseconds)
{
    m_task.sleep(milliseconds / 1000.0 * timeScale);
    if (!(m_deadline > nativeUptime()))
        throw NativeStressTask::Failure(workDeadlineExceeded);
    checkReaders();
    if (!m_readersStayedInactive)
        throw NativeStressTask::Failure(readersActive);
}

// Latches: after one active reading the flag stays false, so a reader that starts and stops again
// still fails the run if a check caught it.
void NativeSettingsStressProbe::checkReaders()
{
    if (!m_readersStayedInactive)
        return;
    const bool tokens = m_agents->tokenUsage()->isActive();
    const bool agents = m_agents->agentActivity()->isActive();
    if (tokens || agents)
        m_readersStayedInactive = false;
}

// The closing snapshot is taken on entry, so the span ends at the call and the caller has to
// create the opening one where the span should begin. The peak comes from the closing snapshot
// alone.
void NativeSettingsStressProbe::recordResources(const QString& phase, const NativeDockResourceSnapshot& before)
{
    const NativeDockResourceSnapshot after;
    QJsonObject row;
    addResourceSpan(row, before, after);
    row.insert(QStringLiteral("phase"), phase);
    row.insert(QStringLiteral("residentBeforeMB"), optionalNumber(before.residentMB));
    row.insert(QStringLiteral("residentAfterMB"), optionalNumber(after.residentMB));
    row.insert(QStringLiteral("peakResidentMB"), after.peakResidentMB);
    m_resources.append(row);
}

void NativeSettingsStressProbe::sendSidebarShortcut()
{
    if (!m_window)
        return;
    // Ctrl+Alt+S, which the settings view takes to show or hide its sidebar,
    // handed to the window's shortcut handling only (not posted to the
    // event queue).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, QStringLiteral("s"));
    // An ignored key event travels from the focused widget up through its parents, so starting
    // there lets the settings view see it. Without a focused widget it goes to the window itself.
    QWidget* receiver = m_window->focusWidget() ? m_window->focusWidget() : m_window.data();
    // An unhandled shortcut is only left out of the count; it does not fail the run.
    if (QCoreApplication::sendEvent(receiver, &press) && press.isAccepted())
        m_sidebarShortcutsHandled += 1;
}

// Can run twice, from measure and again from finish. On the second call the host has no parent any
// more, so it is not adopted again, and there is no settings view left to delete.
void NativeSettingsStressProbe::unmount()
{
    if (m_container) {
        m_container->stopPresentation();
        // The probe keeps the page host to look at it after the window's
        // content is gone.
        if (m_container->parent()) {
            // Has to happen before the settings view is deleted, because a host still parented
            // inside it would be destroyed along with it and stopCheck would have nothing to
            // inspect. From here m_detachedContainer owns it.
            m_container->setParent(nullptr);
            m_detachedContainer.reset(m_container.data());
        }
    }
    if (m_window)
        delete m_window->findChild<EditorView*>();
}

// True only if a host was found and still exists, has no active route, has no hosting view among
// its direct children and returns none for any route. Unlike poll, it counts hidden views too,
// since a hidden leftover is still a leftover.
bool NativeSettingsStressProbe::stopCheck() const
{
    if (!m_containerFound || !m_container)
        return false;
    bool noViews = true;
    for (QWidget* child : m_container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->objectName() == QLatin1String("SettingsHostingView"))
            noViews = false;
    }
    return m_container->activeRoutes().empty() && noViews && cachedRoutes().empty();
}

// Reads state that finish has already settled, so it has to be called after the cleanup. The two
// flags passed in were taken earlier, before the services stopped.
QJsonObject NativeSettingsStressProbe::buildReport(const std::optional<QString>& failure, bool stopClean,
                                                   bool configurationUnchanged) const
{
    QJsonObject latency;
    for (auto it = m_latencies.cbegin(); it != m_latencies.cend(); ++it)
        latency.insert(it.key(), NativeNotchResponseMetrics::distribution(it.value()));
    const bool tokensAfter = m_agents->tokenUsage()->isActive();
    const bool agentsAfter = m_agents->agentActivity()->isActive();
    QJsonObject report;
    report.insert(QStringLiteral("harnessRevision"), revision);
    addOutcome(report, failure);
    report.insert(QStringLiteral("deadlineSeconds"), int(watchdogSeconds));
    report.insert(QStringLiteral("fixture"), QStringLiteral("Visible EditorView / SettingsNavigation / "
                                                            "SettingsPageContainer; DockStore(preview: true)"));
    report.insert(QStringLiteral("isolation"),
                  QStringLiteral("Fresh UserDefaults suite passed through EditorView and defaultAppStorage; "
                                 "navigation/resize only"));
    report.insert(QStringLiteral("limitations"),
                  QStringLiteral("Preview-service fixture, not all states/accounts; not an OS security sandbox "
                                 "unless supplied externally"));
    report.insert(QStringLiteral("preferenceReadCaveat"),
                  QStringLiteral("Some preview singletons still read ordinary standard preferences; external "
                                 "isolated HOME/defaults required for strict read isolation"));
    report.insert(QStringLiteral("latencyDefinition"),
                  QStringLiteral("Request through actual queued scheduler to matching sole mounted route and "
                                 "positive-size layout; not compositor presentation"));
    report.insert(QStringLiteral("displayDefinition"),
                  QStringLiteral("Visible window displayIfNeeded; no prewarm, bitmap cache, AX traversal or "
                                 "display-link sampler"));
    report.insert(QStringLiteral("samplingDefinition"),
                  QStringLiteral("1ms cooperative mount polling includes scheduler wake delay; nearest-rank "
                                 "percentiles; failed requests have no latency sample"));
    report.insert(QStringLiteral("deadlineDefinition"),
                  QStringLiteral("55s cooperative work deadline; 58s main-queue watchdog; external timeout needed "
                                 "if native UI blocks the main thread"));
    report.insert(QStringLiteral("requests"), m_requests);
    report.insert(QStringLiteral("completedRequests"), m_samples.size());
    report.insert(QStringLiteral("samples"), m_samples);
    report.insert(QStringLiteral("latency"), latency);
    report.insert(QStringLiteral("resources"), m_resources);
    report.insert(QStringLiteral("maximumCacheSize"), m_maximumCacheSize);
    report.insert(QStringLiteral("cacheLimit"), cacheLimit);
    report.insert(QStringLiteral("readersStayedInactive"), m_readersStayedInactive);
    report.insert(QStringLiteral("readersInactiveAfterCleanup"), !tokensAfter && !agentsAfter);
    report.insert(QStringLiteral("configurationUnchanged"), configurationUnchanged);
    report.insert(QStringLiteral("stopPresentationClean"), stopClean);
    // Set only after the two-second wait that follows the unmount in measure. In a run that ended
    // earlier it stays false, even when the check in finish succeeded.
    report.insert(QStringLiteral("stayedStoppedFor2Seconds"), m_cleanupVerified);
    report.insert(QStringLiteral("sidebarShortcutHandledCount"), m_sidebarShortcutsHandled);
    report.insert(QStringLiteral("sidebarCoverage"),
                  QStringLiteral("Optional in-process Ctrl+Alt+S; handled shortcut does not prove visual sidebar "
                                 "state"));
    report.insert(QStringLiteral("timersAndTasksCancelled"), !m_taskRunning && !watchdogArmed());
    report.insert(QStringLiteral("windowClosed"), m_window.isNull());
    report.insert(QStringLiteral("operatingSystem"), m_environment.operatingSystem);
    report.insert(QStringLiteral("thermalState"), NativeStressFacts::thermalState(m_environment.thermal));
    report.insert(QStringLiteral("lowPowerMode"), NativeStressFacts::lowPowerMode(m_environment.power));
    return report;
}

// Cleans up in a fixed order, then writes the report. It also works when setup stopped early:
// there is no window or host then, and the caller's error is the one reported.
void NativeSettingsStressProbe::finish(const std::optional<QString>& error)
{
    // Once: the task and the watchdog.
    if (!beginFinishing())
        return;
    // Cleared before the report is built, which uses it to state whether tasks are still running.
    m_taskRunning = false;
    // Whether a data reader started while the pages showed.
    checkReaders();
    // The page host stopped and the window emptied.
    unmount();
    // Whether the page host stopped, and whether the configuration came through unchanged.
    const bool stopClean = stopCheck();
    // Compared before the services stop, so the result reflects the run and not the shutdown. A
    // run that never stored a baseline gives false.
    const bool configurationUnchanged =
        m_originalConfiguration.has_value() && *m_originalConfiguration == m_store->configuration();
    // The store's services end.
    m_store->stopServices();
    // The window.
    if (m_window) {
        m_window->hide();
        m_window->close();
        // Deletion is left to the event loop, and the pointer is cleared right after, so the
        // report already sees no window.
        m_window->deleteLater();
        m_window.clear();
    }
    // The suite.
    m_defaults.reset();
    // The settings view that was given these defaults is already gone through unmount, so they can
    // be released and their file removed.
    QFile::remove(m_suiteFile);
    // The final error.
    std::optional<QString> failure = error;
    // An error passed in takes precedence and is never replaced. Only a run without one is tested
    // against the final conditions, and a single unmet condition is enough to turn it into a
    // failure.
    if (!failure && (!stopClean || !m_cleanupVerified || !configurationUnchanged || !m_readersStayedInactive))
        failure = invariantFailed;
    // The report and its line.
    endRun(buildReport(failure, stopClean, configurationUnchanged));
    // The event loop ends once this returns.
    m_container.clear();
}

} // namespace pierlane
