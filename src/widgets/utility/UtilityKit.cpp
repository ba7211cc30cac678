/*
 * Runs the life of the utility widgets' shared model: it turns on and off, paces readings, follows
 * the network link and empties caches and trash. Turning on creates a tick timer and a delayed
 * one-shot that asks for the first readings; turning off deletes both and raises an activation
 * number, by which timer and network callbacks set up earlier are known as stale. Slow work goes
 * to workers, whose results return through a QPointer check. A preview kit holds fixed samples and
 * skips activation, network watching and deletion. stop() goes further than turning off and also
 * cancels work in progress.
 */
#include "widgets/utility/UtilityKit.h"

#include "foundation/SerialWorker.h"
#include "platform/ChildProcess.h"
#include "platform/FileCleanup.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/utility/UtilityBackgroundSnapshot.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QSysInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace pierlane {

UtilityKit::UtilityKit(bool preview, UserDefaults* defaults, QObject* parent)
    : UtilityKit(preview, defaults, std::make_shared<UtilityProcessLifetime>(), parent)
{
}

UtilityKit::UtilityKit(bool preview, UserDefaults* defaults, std::shared_ptr<UtilityProcessLifetime> captures,
                       QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_defaults(defaults ? defaults : new MemoryUserDefaults(this))
    , m_cleanup(std::make_unique<SerialWorker>())
    , m_commands(std::make_unique<UtilityProcessWorker>(2))
    , m_snapshots(std::make_unique<UtilitySnapshotWorker>(2))
    , m_captures(captures ? std::move(captures) : std::make_shared<UtilityProcessLifetime>())
{
    urlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_systemControls = std::make_shared<UnavailableSystemControls>();
    m_trashTimer = new QTimer(this);
    m_trashTimer->setInterval(trashPollIntervalMs);
    m_trashTimer->setTimerType(Qt::PreciseTimer);
    connect(m_trashTimer, &QTimer::timeout, this, &UtilityKit::refreshTrash);
    // A one-shot delay between a change of the trash and its reading. While a "trash" command
    // waits or runs it starts itself again, and once polling is off it lapses without a reading.
    m_trashChange = new QTimer(this);
    m_trashChange->setSingleShot(true);
    m_trashChange->setInterval(trashChangeDelayMs);
    connect(m_trashChange, &QTimer::timeout, this, [this] {
        if (!m_trashPolling)
            return;
        // A reading under way may have listed the folder before the change:
        // read again once it is done.
        if (m_commands->isWaiting(QStringLiteral("trash")) || m_commands->isRunning(QStringLiteral("trash"))) {
            m_trashChange->start();
            return;
        }
        refreshTrash();
    });
    m_cleanup->begin();
    // Runs for both kinds of kit and ahead of the samples, so the sample texts below stand
    // whatever was loaded.
    loadFaceState();
    if (!m_preview)
        return;
    // Assigned directly, not through setText(): during construction there is no listener to
    // notify.
    m_latestClip = QStringLiteral("Meeting notes");
    m_cleanedLink = QStringLiteral("https://example.com/article");
    m_wordStatus = QStringLiteral("12 words");
    m_base64Status = QStringLiteral("Ready");
    m_hashStatus = QStringLiteral("Ready");
    m_lastPass = QStringLiteral("amber-cloud-river");
    m_slugStatus = QStringLiteral("Ready");
    m_joinStatus = QStringLiteral("Ready");
    m_cacheStatus = QStringLiteral("Ready");
    m_wrapStatus = QStringLiteral("Ready");
    m_extractStatus = QStringLiteral("2 links");
    m_markdownStatus = QStringLiteral("Quoted");
    m_lineStatus = QStringLiteral("12 lines");
    m_titleStatus = QStringLiteral("Ready");
    m_sentenceStatus = QStringLiteral("Ready");
    m_invertStatus = QStringLiteral("Ready");
    m_networkPath = networkSummary(NetworkLink::wifi);
    m_networkReady = true;
    m_volume = 0.42;
    applySamples();
}

UtilityKit::~UtilityKit()
{
    // The path watch's callback holds a bare `this`, so the watch has to go before the kit does.
    stopNetworkWatch();
    // Commands first: their children are killed and nothing is delivered.
    m_commands.reset();
    // No hold outlives the kit.
    releaseStayAwakeHold();
    endCaffeinate();
}

void UtilityKit::setLifecycleIntervals(int tickMs, int startupMs)
{
    // A zero interval would make the tick fire on each pass of the event loop, hence at least 1
    // ms; the start-up delay may be 0. Timers that already exist keep their intervals, since
    // setActive() copies these values when it creates them.
    m_tickIntervalMs = std::max(1, tickMs);
    m_startupDelayMs = std::max(0, startupMs);
}

// A non-null m_tick marks the kit as on, whether or not the timer is running, so a second call
// with true does nothing. A call with false goes through the whole lower part even when the kit is
// already off.
void UtilityKit::setActive(bool active)
{
    if (m_preview)
        return;
    if (active) {
        if (m_tick)
            return;
        // Undoes the lasting cancel of stop(), before the timers below can lead to new captures.
        m_captures->reopen();
        // Both directions raise the number: if turning on gives n, turning off gives n+1 and the
        // next turn on n+2. A callback that carries n is then refused by the comparison in
        // runTick(), runStartup() or receiveNetworkPath().
        const quint64 activation = ++m_activation;
        m_active = true;
        QPointer<UtilityKit> self(this);
        // A coarse timer lets the system fold the tick into other wake-ups.
        m_tick = new QTimer(this);
        m_tick->setTimerType(Qt::CoarseTimer);
        m_tick->setInterval(m_tickIntervalMs);
        connect(m_tick, &QTimer::timeout, this, [self, activation] {
            if (self)
                self->runTick(activation);
        });
        // The new tick is not started yet; the gate starts it only if something wants it.
        applyTickGate();
        applyTrashGate();
        // The first readouts wait, so turning the kit on adds no work to
        // that moment (the dock appearing, the launch).
        m_startup = new QTimer(this);
        m_startup->setSingleShot(true);
        m_startup->setTimerType(Qt::CoarseTimer);
        m_startup->setInterval(m_startupDelayMs);
        connect(m_startup, &QTimer::timeout, this, [self, activation] {
            if (self)
                self->runStartup(activation);
        });
        m_startup->start();
        emit activated();
        return;
    }
    if (clipboardSuspend)
        clipboardSuspend();
    // Read before the flag is cleared, since the choice about the snapshots below depends on it.
    const bool wasActive = m_active;
    ++m_activation;
    m_active = false;
    delete m_startup;
    m_startup = nullptr;
    delete m_tick;
    m_tick = nullptr;
    stopNetworkWatch();
    // Waiting readouts are dropped and results in flight ignored; minimum
    // intervals start afresh at the next activation. A kit that was not on
    // keeps them: faces shown before the first activation (the launch) have
    // asked for readings that are still wanted.
    if (wasActive)
        m_snapshots->invalidate();
    applyTrashGate();
    // A time in the past, so the first eligible tick after the next activation reads the radios
    // without waiting out the old period.
    m_nextRadioRefresh = 0;
}

void UtilityKit::setClipboardPolling(bool wanted)
{
    if (wanted == m_clipboardPolling)
        return;
    m_clipboardPolling = wanted;
    applyTickGate();
}

bool UtilityKit::ticking() const
{
    // False for a kit that is on but whose tick the gate has stopped.
    return m_tick && m_tick->isActive();
}

// Runs the tick only while it has work. Clipboard polling needs it even when the dock is off
// screen; radios need it only once requested and while the dock is visible. Code that changes one
// of these conditions has to call this afterwards.
void UtilityKit::applyTickGate()
{
    if (!m_tick)
        return;
    const bool wanted = m_clipboardPolling || (m_radiosRequested && m_surfaceVisible);
    // Leaving a running timer alone matters: start() would begin its interval again, and frequent
    // calls could keep putting off the tick.
    if (wanted == m_tick->isActive())
        return;
    if (wanted)
        m_tick->start();
    else
        m_tick->stop();
}

void UtilityKit::runTick(quint64 activation)
{
    if (!m_tick || activation != m_activation)
        return;
    // The clipboard history has no timer of its own: it polls on this tick.
    if (clipboardPoll)
        clipboardPoll();
    // Once a radio face has asked, the radios are read again every 30
    // seconds while the dock is on screen.
    const double uptime = UtilitySnapshotWorker::uptimeSeconds();
    // The tick may come far more often than the radios are read: after a reading at 100 s, ticks
    // before 130 s leave them alone. The clock goes on during sleep, so a long sleep makes the
    // next tick read them.
    if (m_surfaceVisible && m_radiosRequested && uptime >= m_nextRadioRefresh) {
        m_nextRadioRefresh = uptime + radioRefreshSeconds;
        refreshRadios();
    }
}

void UtilityKit::runStartup(quint64 activation)
{
    if (!m_tick || activation != m_activation)
        return;
    // Deleted later because this runs inside the timer's own timeout signal. The null pointer also
    // tells watchNetworkPath() that start-up is over and a watch may begin at once.
    if (m_startup) {
        m_startup->deleteLater();
        m_startup = nullptr;
    }
    // Picks up a wish made before this moment, which watchNetworkPath() could only note.
    if (m_networkWanted)
        startNetworkWatch();
    refreshPower();
    refreshLocalIP();
    refreshVolume();
    requestHiddenFilesReading();
    QPointer<UtilityKit> self(this);
    // The names are read on a pool thread by a capture that holds nothing of the kit. Turning the
    // kit off in the meantime starts a new snapshot generation, which drops the result.
    m_snapshots->request(
        UtilitySnapshotWorker::Key::identity, 0,
        [] { return std::pair(QSysInfo::machineHostName(), shortUserName()); },
        [self](std::pair<QString, QString> identity) {
            if (!self)
                return;
            self->setText(self->m_hostName, identity.first);
            self->setText(self->m_userName, identity.second);
        });
}

QString UtilityKit::networkSummary(NetworkLink link)
{
    switch (link) {
    case NetworkLink::offline:
        return QStringLiteral("Offline");
    case NetworkLink::unknown:
        // No network information on this system at all.
        return QStringLiteral("Unavailable");
    case NetworkLink::needsConnection:
        return QStringLiteral("Needs a connection");
    // The hyphen is U+2011, which does not allow a line break, so this text does not equal one
    // typed with a plain "-".
    case NetworkLink::wifi:
        return QStringLiteral("Wi\u2011Fi \u00B7 ready");
    case NetworkLink::ethernet:
        return QStringLiteral("Ethernet \u00B7 ready");
    case NetworkLink::cellular:
        return QStringLiteral("Cellular \u00B7 ready");
    // Leaves the switch for the general "Online" below, the text for a working link of unnamed
    // kind.
    case NetworkLink::other:
        break;
    }
    return QStringLiteral("Online");
}

void UtilityKit::receiveNetworkPath(quint64 activation, NetworkLink link)
{
    if (!m_tick || activation != m_activation)
        return;
    // Readiness and text are compared separately but share one signal. Going from Wi-Fi to
    // Ethernet keeps the link ready and changes the text, so networkChanged is emitted once; a
    // repeated report of the same link emits nothing.
    const bool ready = link == NetworkLink::wifi || link == NetworkLink::ethernet || link == NetworkLink::cellular
        || link == NetworkLink::other;
    const QString text = networkSummary(link);
    bool changed = false;
    if (ready != m_networkReady) {
        m_networkReady = ready;
        changed = true;
    }
    if (text != m_networkPath) {
        m_networkPath = text;
        changed = true;
    }
    if (changed)
        emit networkChanged();
}

void UtilityKit::watchNetworkPath()
{
    if (m_preview)
        return;
    // Stays set when the watch stops, so runStartup() starts it again at the next activation.
    m_networkWanted = true;
    // Before the start-up work the watch waits for it, so turning the kit
    // on still adds no work to that moment.
    if (m_tick && !m_startup)
        startNetworkWatch();
}

void UtilityKit::startNetworkWatch()
{
    if (m_networkWatch)
        return;
    // Set before the watch is created, so that a second call cannot create another one.
    m_networkWatch = true;
    // The hook replaces the system watch altogether. It gets the activation number that
    // receiveNetworkPath() will ask for, and m_pathWatch stays null.
    if (networkWatchStart) {
        networkWatchStart(m_activation);
        return;
    }
    // The system's network information (NetworkManager here), when there is
    // one; without it the link cannot be known: the face says so rather than
    // "Checking link" for ever. Each update carries the activation it was
    // set up under.
    const quint64 activation = m_activation;
    if (networkPaths)
        m_pathWatch = networkPaths->watch([this, activation] { readNetworkPath(activation); });
    // Covers both a missing source and a source that gives no watch.
    if (!m_pathWatch) {
        receiveNetworkPath(m_activation, NetworkLink::unknown);
        return;
    }
    // Reads the present state at once, so the face need not wait for the first change.
    readNetworkPath(activation);
}

void UtilityKit::readNetworkPath(quint64 activation)
{
    // Covers a callback that arrives while watch() has not yet returned, when m_pathWatch is still
    // null, and one that arrives during or after the stop.
    if (!m_pathWatch || !m_networkWatch)
        return;
    const NetworkPath path = m_pathWatch->current();
    NetworkLink link = NetworkLink::other;
    switch (path.reachability) {
    // An unknown reachability from an existing watch shows as offline; NetworkLink::unknown is
    // kept for a system without a watch.
    case NetworkReachability::unknown:
    case NetworkReachability::disconnected:
        link = NetworkLink::offline;
        break;
    case NetworkReachability::local:
    case NetworkReachability::site:
        link = NetworkLink::needsConnection;
        break;
    case NetworkReachability::online:
        switch (path.medium) {
        case NetworkMedium::wifi:
            link = NetworkLink::wifi;
            break;
        case NetworkMedium::ethernet:
            link = NetworkLink::ethernet;
            break;
        case NetworkMedium::cellular:
            link = NetworkLink::cellular;
            break;
        // Online through another medium keeps the initial `other`, which shows as "Online".
        default:
            break;
        }
        break;
    }
    receiveNetworkPath(activation, link);
}

void UtilityKit::stopNetworkWatch()
{
    if (!m_networkWatch)
        return;
    // Cleared before the watch is destroyed, so a callback during its destruction finds the flag
    // down and returns.
    m_networkWatch = false;
    m_pathWatch.reset();
}

void UtilityKit::stop()
{
    // Turning off comes first: it ends the timers and makes results in flight stale, so the
    // cancelling below works on a kit that asks for nothing new. Turning off by itself lets
    // running captures finish.
    setActive(false);
    ++m_stopCount;
    // Snapshot captures in flight die now, and later ones start nothing
    // until the kit is turned on again.
    m_captures->cancelAll(true);
    m_commands->cancelAll();
    endCaffeinate();
    setText(m_caffeinateStatus, QStringLiteral("15-minute hold"));
    setStayAwake(false);
}

void UtilityKit::setSurfaceVisible(bool visible)
{
    if (visible == m_surfaceVisible)
        return;
    m_surfaceVisible = visible;
    // The flag is already new here, but the gates follow after the signal, so a directly connected
    // slot may still find the old tick state.
    emit surfaceVisibleChanged();
    applyTickGate();
    applyTrashGate();
}

// The common way to change a shown text: `field` is one of the kit's own members, and it holds the
// new value before the signal goes out. Equal text sends no signal, which spares the faces
// needless updates.
void UtilityKit::setText(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    emit textsChanged();
}

void UtilityKit::setLinkInput(const QString& text)
{
    setText(m_linkInput, text);
}

// --- Clean-up -----------------------------------------------------------------

QString UtilityKit::cacheStatusText(const CleanupOutcome& outcome)
{
    // The folder's state decides first; the counts matter only for a folder that was read.
    switch (outcome.folder) {
    case CleanupOutcome::Folder::missing:
    case CleanupOutcome::Folder::refused:
        return QStringLiteral("No cache folder");
    case CleanupOutcome::Folder::unreadable:
        return QStringLiteral("Could not read caches");
    case CleanupOutcome::Folder::ok:
        break;
    }
    // Tested before the empty case, or a run with 0 removed and 2 failed would claim "Already
    // empty".
    if (outcome.failed > 0)
        return QStringLiteral("Cleared %1 · %2 failed").arg(outcome.removed).arg(outcome.failed);
    if (outcome.removed == 0)
        return QStringLiteral("Already empty");
    return QStringLiteral("Cleared %1").arg(outcome.removed);
}

QString UtilityKit::trashStatusText(const CleanupOutcome& outcome)
{
    // The outcome is merged from several folders, so an unreadable one can come with counts from
    // others. With 2 removed and none failed the text mentions unreadable locations; with 1 failed
    // as well, the failure count takes precedence.
    const bool partly = outcome.folder == CleanupOutcome::Folder::refused || outcome.folder == CleanupOutcome::Folder::unreadable;
    if (partly && outcome.removed == 0 && outcome.failed == 0)
        return QStringLiteral("Could not read Trash");
    if (outcome.failed > 0)
        return QStringLiteral("Emptied %1 · %2 failed").arg(outcome.removed).arg(outcome.failed);
    if (partly)
        return QStringLiteral("Emptied %1 · some locations unreadable").arg(outcome.removed);
    if (outcome.removed == 0)
        return QStringLiteral("Trash empty");
    return QStringLiteral("Emptied %1").arg(outcome.removed);
}

void UtilityKit::emptyUserCaches()
{
    // A preview kit stands in for the real one in pictures; it deletes nothing.
    if (m_preview || m_cachesRunning)
        return;
    // Stays set until the outcome arrives, so repeated taps do not queue a second run.
    m_cachesRunning = true;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString home = QDir::homePath();
    const QStringList keep = keptCacheEntries(folder, QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    QPointer<UtilityKit> self(this);
    // The work holds copies of the paths and no pointer to the kit; the second function, which
    // does touch the kit, checks that it still exists.
    m_cleanup->submit(
        [folder, home, keep] { return fileCleanup::emptyCacheFolder(folder, home, keep); },
        [self](CleanupOutcome outcome) {
            if (!self)
                return;
            self->m_cachesRunning = false;
            self->setText(self->m_cacheStatus, cacheStatusText(outcome));
        });
}

void UtilityKit::emptyTrash()
{
    if (m_preview || m_trashRunning)
        return;
    m_trashRunning = true;
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QPointer<UtilityKit> self(this);
    // The reader and emptier are copied into the work, so replacing these hooks later does not
    // affect a run already submitted.
    m_cleanup->submit(
        [dataHome, reader = trashFoldersReader, emptier = trashFolderEmptier] {
            CleanupOutcome total;
            // The starting value for the merge: with no folders to empty, the counts stay 0 and
            // the status reads "Trash empty".
            total.folder = CleanupOutcome::Folder::missing;
            for (const QString& folder : reader(dataHome + QStringLiteral("/Trash")))
                total.merge(emptier(folder));
            return total;
        },
        [self](CleanupOutcome outcome) {
            if (!self)
                return;
            self->m_trashRunning = false;
            const bool failed = outcome.failed > 0 || outcome.folder == CleanupOutcome::Folder::refused
                || outcome.folder == CleanupOutcome::Folder::unreadable;
            // Signalled on its own because the flag can change while the status text stays the
            // same, in which case setText() would send nothing.
            if (failed != self->m_trashEmptyFailed) {
                self->m_trashEmptyFailed = failed;
                emit self->textsChanged();
            }
            self->setText(self->m_trashStatus, trashStatusText(outcome));
            // The count is read again once the emptying is done.
            self->refreshTrash();
        });
}

} // namespace pierlane
