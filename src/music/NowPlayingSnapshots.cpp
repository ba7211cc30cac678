// One-shot reads of the player's state for the now-playing service, fed back
// as if the stream had delivered them: the watchdog that re-reads while a
// browser runs, the short discovery after a browser update without title or
// artist, and the recovery of a bridged title-less gap. Reads are rationed:
// one at a time, never during a recovery, and none without a helper.
#include "music/NowPlayingService.h"

#include "music/MediaHelper.h"
#include "music/MusicSourcePolicy.h"
#include "platform/Workspace.h"


#include <algorithm>
#include <chrono>

namespace pierlane {

namespace {

// Waits before the three reads of a discovery or a recovery.
constexpr double nowPlayingSnapshotWaits[] = {0.15, 0.35, 0.75};
// Between two looks of the watchdog.
constexpr double nowPlayingWatchdogInterval = 3.0;
// While a dedicated player plays and no browser is in front, only every
// this many looks reads.
constexpr int nowPlayingWatchdogQuietTicks = 4;

bool nowPlayingIsBrowserIdentity(const QString& identifier)
{
    return MusicSourcePolicy::browserNames().contains(identifier)
        || MusicSourcePolicy::firefoxIdentities().contains(identifier);
}

bool nowPlayingHasText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

bool nowPlayingStillPlaying(const PlayingItem& item)
{
    return item.playing != false && (!item.playbackRate || *item.playbackRate != 0);
}

} // namespace

// MARK: - Watchdog

void NowPlayingService::setWorkspace(Workspace* workspace)
{
    disconnect(m_workspaceLaunches);
    m_workspace = workspace;
    if (workspace)
        m_workspaceLaunches = connect(workspace, &Workspace::didLaunchApplication, this, [this] { resumeWatchdog(); });
}

void NowPlayingService::resumeWatchdog()
{
    if (!m_restingWatchdog)
        return;
    const RestingWatchdog resting = *m_restingWatchdog;
    if (*resting.task || resting.token != m_generation || !m_run) {
        m_restingWatchdog.reset();
        return;
    }
    if (!browserRunning())
        return;
    m_restingWatchdog.reset();
    watchdogTick(resting.task, resting.token, resting.ticks);
}

void NowPlayingService::startBrowserWatchdog(const QUuid& token)
{
    cancelTask(m_browserWatchdog);
    m_restingWatchdog.reset();
    const Task task = newTask();
    m_browserWatchdog = task;
    watchdogTick(task, token, 0);
}

void NowPlayingService::watchdogTick(const Task& task, const QUuid& token, int ticks)
{
    after(nowPlayingWatchdogInterval, [this, task, token, ticks] {
        if (*task || token != m_generation || !m_run)
            return;
        const int tick = ticks + 1;
        bool due = true;
        if (m_lastObservation && !MusicSourcePolicy::browser(*m_lastObservation) && m_lastObservation->playing == true
            && tick % nowPlayingWatchdogQuietTicks != 0)
            due = browserInFront();
        if (!browserRunning()) {
            // Nothing to look at until a browser launches: no timer runs.
            m_restingWatchdog = RestingWatchdog {task, token, tick};
            return;
        }
        if (!due) {
            watchdogTick(task, token, tick);
            return;
        }
        refreshBrowserSnapshot(token, [this, task, token, tick] {
            if (*task)
                return;
            watchdogTick(task, token, tick);
        });
    });
}

bool NowPlayingService::browserRunning() const
{
    if (!m_workspace)
        return false;
    const QList<WorkspaceApplicationPointer> running = m_workspace->runningApplications();
    return std::any_of(running.begin(), running.end(), [](const WorkspaceApplicationPointer& application) {
        const std::optional<QString> identifier = application ? application->bundleIdentifier() : std::nullopt;
        return identifier && nowPlayingIsBrowserIdentity(*identifier);
    });
}

bool NowPlayingService::browserInFront() const
{
    const WorkspaceApplicationPointer front = m_workspace ? m_workspace->frontmostApplication() : nullptr;
    const std::optional<QString> identifier = front ? front->bundleIdentifier() : std::nullopt;
    return identifier && nowPlayingIsBrowserIdentity(*identifier);
}

// MARK: - Discovery

void NowPlayingService::scheduleBrowserDiscovery(const std::optional<PlayingItem>& item, const QUuid& token)
{
    const bool wanted = item && MusicSourcePolicy::browser(*item) && nowPlayingStillPlaying(*item)
        && (!item->hasTitle() || !nowPlayingHasText(item->artist));
    if (!wanted) {
        cancelTask(m_browserDiscovery);
        m_discoveryIdentity.reset();
        return;
    }
    const Identity identity{
        item->bundleIdentifier,
        item->parentApplicationBundleIdentifier,
        item->processIdentifier ? std::optional<QString>(QString::number(*item->processIdentifier)) : std::nullopt,
        item->title,
        item->contentItemIdentifier,
    };
    if (m_discoveryIdentity == identity)
        return;
    m_discoveryIdentity = identity;
    cancelTask(m_browserDiscovery);
    const Task task = newTask();
    m_browserDiscovery = task;
    discoveryRead(task, token, 0);
}

void NowPlayingService::discoveryRead(const Task& task, const QUuid& token, int step)
{
    if (step >= int(std::size(nowPlayingSnapshotWaits)))
        return;
    after(nowPlayingSnapshotWaits[step], [this, task, token, step] {
        if (*task || token != m_generation)
            return;
        refreshBrowserSnapshot(token, [this, task, token, step] { discoveryRead(task, token, step + 1); });
    });
}

// MARK: - Snapshot reads

NowPlayingService::MetadataReader NowPlayingService::snapshotReader()
{
    if (m_refreshMetadata)
        return m_refreshMetadata;
    // No helper in use: no reads.
    if (!m_run && !m_reconnect.isActive())
        return {};
    const QString helper = m_locator ? m_locator() : QString();
    if (helper.isEmpty())
        return {};
    return [this, helper, read = m_commandReads.read](SnapshotReply reply) {
        // The read blocks up to its time-out: it runs on the pool, which is
        // drained before this object goes.
        m_browserPool.start([this, helper, read, reply = std::move(reply)] {
            const std::optional<PlayingItem> snapshot = MediaRemoteSnapshot::read(helper, read);
            QMetaObject::invokeMethod(
                this, [reply, snapshot] { reply(snapshot); }, Qt::QueuedConnection);
        });
    };
}

void NowPlayingService::refreshBrowserSnapshot(const QUuid& token, std::function<void()> done)
{
    if (m_browserSnapshot || m_recoveringMetadata) {
        done();
        return;
    }
    const MetadataReader reader = snapshotReader();
    if (!reader) {
        done();
        return;
    }
    const QUuid revision = m_observationRevision;
    const std::optional<PlayingItem> previous = m_lastObservation;
    const Task task = newTask();
    m_browserSnapshot = task;
    reader([this, task, token, revision, previous, done](const std::optional<PlayingItem>& read) {
        const auto finish = [this, task, token, &done] {
            if (token == m_generation && m_browserSnapshot == task)
                m_browserSnapshot.reset();
            done();
        };
        // A newer observation of the stream wins over the read.
        if (*task || token != m_generation || m_observationRevision != revision || !read
            || !MusicSourcePolicy::acceptsBrowserSnapshot(*read, previous)) {
            finish();
            return;
        }
        PlayingItem snapshot = *read;
        // The one-shot read brings no artwork: the same track keeps the
        // cover on display.
        if (!snapshot.artworkData && !snapshot.artworkURL && m_item && m_item->title == snapshot.title
            && MusicSourcePolicy::canBridgeMetadataGap(*m_item, snapshot)) {
            snapshot.artworkData = m_item->artworkData;
            snapshot.artworkURL = m_item->artworkURL;
        }
        if (snapshot != m_lastObservation)
            receiveCandidate(snapshot, token);
        finish();
    });
}

void NowPlayingService::cancelBrowserSnapshots()
{
    cancelTask(m_browserSnapshot);
    cancelTask(m_browserDiscovery);
    cancelTask(m_browserWatchdog);
    m_restingWatchdog.reset();
    m_discoveryIdentity.reset();
    m_observationRevision = QUuid::createUuid();
    m_lastObservation.reset();
}

// MARK: - Metadata recovery

void NowPlayingService::recoverMetadata(const QUuid& token)
{
    if (m_metadataRecovery || !m_continuity.deadline)
        return;
    const QDateTime deadline = *m_continuity.deadline;
    const MetadataReader reader = snapshotReader();
    if (!reader)
        return;
    const Task task = newTask();
    m_metadataRecovery = task;
    recoveryRead(task, token, deadline, reader, m_recoveryRevision, 0);
}

void NowPlayingService::recoveryRead(const Task& task, const QUuid& token, const QDateTime& deadline,
                                     const MetadataReader& reader, const QUuid& revision, int step)
{
    if (step >= int(std::size(nowPlayingSnapshotWaits)))
        return;
    after(nowPlayingSnapshotWaits[step], [this, task, token, deadline, reader, revision, step] {
        if (*task || !(now() < deadline))
            return;
        reader([this, task, token, deadline, reader, revision, step](const std::optional<PlayingItem>& read) {
            if (*task || token != m_generation || m_recoveryRevision != revision || !m_recoveringMetadata
                || !(now() < deadline))
                return;
            if (!read) {
                recoveryRead(task, token, deadline, reader, revision, step + 1);
                return;
            }
            PlayingItem snapshot = *read;
            if (snapshot.hasTitle()) {
                if (!snapshot.artworkData && !snapshot.artworkURL && m_item && m_item->title && snapshot.title
                    && *m_item->title == *snapshot.title
                    && MusicSourcePolicy::canBridgeMetadataGap(*m_item, snapshot)) {
                    snapshot.artworkData = m_item->artworkData;
                    snapshot.artworkURL = m_item->artworkURL;
                }
                receiveCandidate(snapshot, token);
                return;
            }
            // Still title-less: wait for a better read while it may be the
            // same track; another track's update is handed on at once.
            if (nowPlayingStillPlaying(snapshot) && (!m_item || MusicSourcePolicy::canBridgeMetadataGap(*m_item, snapshot))) {
                recoveryRead(task, token, deadline, reader, revision, step + 1);
                return;
            }
            receiveCandidate(snapshot, token);
        });
    });
}

void NowPlayingService::cancelMetadataRecovery()
{
    m_recoveryRevision = QUuid::createUuid();
    cancelTask(m_metadataRecovery);
}

} // namespace pierlane
