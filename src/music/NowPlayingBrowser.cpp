// The now-playing service's handling of players inside web browsers: the
// check of the browser that confirms a track, its paced retries, the lease
// that keeps a confirmed source accepted, and the hold that keeps the last
// track on screen while the next one of the same browser is checked.
#include "music/NowPlayingService.h"

#include "music/MusicSourcePolicy.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Waits before the first three repeats of a check that gave no acceptance,
// each capped by the recheck interval.
constexpr double nowPlayingBrowserRetryDelays[] = {0.25, 0.75, 1.5};
// How long the last track of a browser stays while its next one is checked.
constexpr qint64 nowPlayingTransitionMilliseconds = 3000;

} // namespace

void NowPlayingService::cancelTask(Task& task)
{
    if (task)
        *task = true;
    task.reset();
}

void NowPlayingService::after(double seconds, std::function<void()> fire)
{
    seconds = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    if (m_wait) {
        m_wait(seconds, std::move(fire));
        return;
    }
    QTimer::singleShot(std::chrono::milliseconds(qint64(std::llround(seconds * 1000))), Qt::PreciseTimer, this,
                       std::move(fire));
}

// MARK: - The check

void NowPlayingService::startBrowserCheck(const PlayingItem& candidate, const QUuid& token, bool trusted)
{
    const Task task = newTask();
    m_browserCheck = task;
    const Identity identity = m_browserIdentity;
    const BrowserMusicVerify verify = m_verifyBrowser;
    // The check blocks for seconds: it runs on the pool, and its answer
    // comes back with the generation and identity it was asked for. The
    // pool is drained before this object goes, so the report finds it.
    m_browserPool.start([this, verify, candidate, token, identity, trusted, task] {
        const BrowserMusicCheck result = verify ? verify(candidate) : BrowserMusicCheck::rejected;
        QMetaObject::invokeMethod(
            this,
            [this, result, candidate, token, identity, trusted, task] {
                browserCheckFinished(result, candidate, token, identity, trusted, task);
            },
            Qt::QueuedConnection);
    });
}

void NowPlayingService::browserCheckFinished(BrowserMusicCheck result, const PlayingItem& candidate,
                                             const QUuid& token, const Identity& identity, bool trusted,
                                             const Task& task)
{
    if (*task || token != m_generation || m_browserIdentity != identity)
        return;
    m_browserCheck.reset();
    if (!trusted)
        setCommandPending(false);
    switch (result) {
    case BrowserMusicCheck::accepted:
        // The answer is about the track it was asked for: a newer track of
        // the source is not vouched for by it.
        if (!m_latestCandidate || !MusicSourcePolicy::sameBrowserTrack(candidate, *m_latestCandidate))
            return;
        m_browserAccepted = true;
        break;
    case BrowserMusicCheck::pending:
        break;
    case BrowserMusicCheck::rejected:
    case BrowserMusicCheck::permissionRequired:
        m_browserAccepted = false;
        break;
    }

    double delay = m_browserRecheckInterval;
    if ((result == BrowserMusicCheck::pending || result == BrowserMusicCheck::rejected)
        && m_browserRetryAttempt >= 0 && m_browserRetryAttempt <= 2)
        delay = std::min(delay, nowPlayingBrowserRetryDelays[m_browserRetryAttempt]);
    ++m_browserRetryAttempt;
    m_browserRetryAfter = now().addMSecs(qint64(std::llround(std::max(0.0, delay) * 1000)));

    if (result == BrowserMusicCheck::accepted) {
        const PlayingItem latest = *m_latestCandidate;
        renewBrowserLease(latest, token);
        clearBrowserTransition();
        publishCandidate(latest, false, token);
        return;
    }
    const auto showExclusion = [this, token, result] {
        clearBrowserTransition();
        publishCandidate(std::nullopt, true, token);
        if (result == BrowserMusicCheck::permissionRequired)
            setStatus(browserPermissionText());
        else if (result == BrowserMusicCheck::pending)
            setStatus(QString());
        else
            setStatus(musicOnlyText());
    };
    if (result == BrowserMusicCheck::pending) {
        if (m_browserAccepted || hasBrowserLease(candidate)) {
            publishCandidate(m_latestCandidate, false, token);
        } else if (!m_browserTransitionExpiry) {
            showExclusion();
        } else {
            setCommandPending(true);
            setStatus(QString());
        }
    } else {
        invalidateBrowserLease();
        showExclusion();
    }
    scheduleBrowserRetry(delay, token, identity);
}

void NowPlayingService::scheduleBrowserRetry(double delay, const QUuid& token, const Identity& identity)
{
    cancelTask(m_browserRetry);
    const Task task = newTask();
    m_browserRetry = task;
    after(delay, [this, task, token, identity] {
        if (*task || token != m_generation)
            return;
        refreshBrowserSnapshot(token, [this, task, token, identity] {
            if (*task || token != m_generation || m_browserIdentity != identity || !m_latestCandidate)
                return;
            m_browserRetry.reset();
            const PlayingItem latest = *m_latestCandidate;
            processCandidate(latest, token, false, true);
        });
    });
}

// MARK: - The lease

bool NowPlayingService::hasBrowserLease(const PlayingItem& item) const
{
    return m_verifiedUntil.isValid() && now() < m_verifiedUntil && item.isAdvertisement != true
        && !MusicSourcePolicy::hasNonMusicURL(item) && m_verifiedBrowser
        && MusicSourcePolicy::sameBrowserSource(*m_verifiedBrowser, item);
}

void NowPlayingService::invalidateBrowserLease()
{
    m_verifiedBrowser.reset();
    m_verifiedUntil = QDateTime();
    cancelTask(m_leaseExpiry);
    cancelTask(m_browserRefresh);
}

void NowPlayingService::renewBrowserLease(const PlayingItem& item, const QUuid& token)
{
    m_verifiedBrowser = item;
    m_verifiedUntil = now().addMSecs(qint64(std::llround(m_browserLeaseDuration * 1000)));
    cancelTask(m_leaseExpiry);
    cancelTask(m_browserRetry);
    scheduleBrowserRefresh(token);
    const Task task = newTask();
    m_leaseExpiry = task;
    after(m_browserLeaseDuration, [this, task, token] {
        if (*task || token != m_generation)
            return;
        invalidateBrowserLease();
        clearBrowserTransition();
        if (!m_latestCandidate)
            return;
        const PlayingItem latest = *m_latestCandidate;
        if (MusicSourcePolicy::browser(latest) && !MusicSourcePolicy::accepts(latest, false)) {
            // The source must prove itself again; what was never confirmed
            // leaves the display at once.
            if (!m_browserAccepted)
                publishCandidate(std::nullopt, false, token);
            m_browserRetryAfter = QDateTime();
            processCandidate(latest, token, false, true);
        }
    });
}

void NowPlayingService::scheduleBrowserRefresh(const QUuid& token)
{
    cancelTask(m_browserRefresh);
    const Task task = newTask();
    m_browserRefresh = task;
    after(m_browserLeaseDuration * 0.75, [this, task, token] {
        if (*task || token != m_generation)
            return;
        m_browserRefresh.reset();
        refreshBrowserSnapshot(token, [this, task, token] {
            if (*task || token != m_generation || !m_latestCandidate)
                return;
            m_browserRetryAfter = QDateTime();
            const PlayingItem latest = *m_latestCandidate;
            processCandidate(latest, token, false, true);
        });
    });
}

// MARK: - The transition hold

void NowPlayingService::holdBrowserTransition(const PlayingItem& item, const QUuid& token)
{
    if (!m_item)
        return;
    const PlayingItem current = *m_item;
    if (!MusicSourcePolicy::sameBrowserSource(current, item))
        return;
    const QDateTime at = now();
    // Repeated holds of one transition share the first deadline.
    const QDateTime deadline = m_browserTransitionDeadline.value_or(at.addMSecs(nowPlayingTransitionMilliseconds));
    m_browserTransitionDeadline = deadline;
    if (at >= deadline) {
        publishCandidate(std::nullopt, false, token);
        return;
    }
    PlayingItem held = current;
    if (current.duration && *current.duration > 0)
        held.elapsedTime = *current.duration * current.progress(at);
    held.playing = item.playing == false ? std::optional<bool>(false) : std::nullopt;
    held.timestamp.reset();
    held.playbackRate.reset();
    publishCandidate(held, false, token);
    if (m_browserTransitionExpiry)
        return;
    const Task task = newTask();
    m_browserTransitionExpiry = task;
    after(std::max<qint64>(0, at.msecsTo(deadline)) / 1000.0, [this, task, token] {
        if (*task || token != m_generation)
            return;
        m_browserTransitionExpiry.reset();
        publishCandidate(std::nullopt, false, token);
    });
}

void NowPlayingService::clearBrowserTransition()
{
    cancelTask(m_browserTransitionExpiry);
    m_browserTransitionDeadline.reset();
}

} // namespace pierlane
