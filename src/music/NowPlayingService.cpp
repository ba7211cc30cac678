/*
 * Turns the media helper's output stream into the published item, cover, palette and status, and
 * schedules a new start when the stream ends. Chunks become lines and lines become observations;
 * receiveCandidate either bridges a gap with the earlier track or hands the observation to
 * processCandidate, and what the music rules let through reaches publishCandidate, which also
 * settles the transport command under way. Covers are decoded on a worker thread and return
 * through the event loop. Stream ends and stops replace m_generation before they drop the run,
 * because late results are recognised by the token they started with.
 */
#include "music/NowPlayingService.h"

#include "music/ArtworkLoader.h"
#include "music/BrowserMusicVerifier.h"
#include "music/MediaHelper.h"
#include "music/MusicSourcePolicy.h"

#include <QBuffer>
#include <QUrl>

#include <algorithm>

namespace pierlane {

NowPlayingService::NowPlayingService(QObject* parent)
    : NowPlayingService(HelperLocator(), &NowPlayingProcessStream::launch, parent)
{
}

NowPlayingService::NowPlayingService(HelperLocator locator, NowPlayingStreamLauncher launcher, QObject* parent)
    : QObject(parent)
    , m_locator(std::move(locator))
    , m_launcher(std::move(launcher))
{
    // One stream end arms one restart; ended() arms the timer again for the next.
    m_reconnect.setSingleShot(true);
    m_artworkPool.setMaxThreadCount(1);
    m_verifyBrowser = BrowserMusicVerifier::verifyThrough(nullptr);
    // A check and a snapshot read may overlap, and a check of a source that
    // has gone by may still be finishing.
    m_browserPool.setMaxThreadCount(3);
}

void NowPlayingService::setWindowTitles(std::shared_ptr<ClientWindowTitles> titles)
{
    // Copied before the move below empties the parameter. The command preflight builds its default
    // browser check from m_windowTitles, so both checks read the same titles.
    m_windowTitles = titles;
    m_verifyBrowser = BrowserMusicVerifier::verifyThrough(std::move(titles));
}

NowPlayingService::~NowPlayingService()
{
    // Pending decodes, checks and reads report to this object: let them
    // finish first (a cover still downloading gives up at once).
    cancelArtworkFetch();
    // Waiting here is enough even for reports already queued: Qt discards calls posted to an
    // object once that object is destroyed. The cancel flag has to be set first, or this wait
    // could last as long as a download.
    m_artworkPool.waitForDone();
    m_browserPool.waitForDone();
    m_run.reset();
}

void NowPlayingService::setItem(const std::optional<PlayingItem>& item)
{
    // Repeated observations of an unchanged item emit nothing. publishCandidate still tests its
    // command expectations after such a call, so a confirmation does not depend on this signal.
    if (item == m_item)
        return;
    m_item = item;
    emit itemChanged(m_item);
}

void NowPlayingService::setPalette(const std::optional<AlbumPalette>& palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    emit paletteChanged();
}

void NowPlayingService::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void NowPlayingService::setArtwork(const QImage& artwork)
{
    if (artwork.isNull() && m_artwork.isNull())
        return;
    // Compares the pictures themselves, so the same cover decoded anew causes no repaint.
    if (artwork == m_artwork)
        return;
    m_artwork = artwork;
    emit artworkChanged();
}

void NowPlayingService::setCommandPending(bool pending)
{
    if (pending == m_commandPending)
        return;
    m_commandPending = pending;
    emit commandPendingChanged();
}

// MARK: - Stream run

void NowPlayingService::start()
{
    // Set before the helper is looked up: isRunning() answers true even when the start fails
    // below, while isStreaming() tells whether a run exists.
    m_started = true;
    if (m_run)
        return;
    // A direct start takes the place of a scheduled one.
    m_reconnect.stop();
    const QString helper = m_locator ? m_locator() : QString();
    if (helper.isEmpty()) {
        setStatus(helperUnavailableText());
        return;
    }
    std::unique_ptr<NowPlayingStreamRun> run
        = m_launcher ? m_launcher(helper, MediaHelper::arguments(MediaHelper::streamWords())) : nullptr;
    if (!run) {
        setStatus(unableToConnectText());
        return;
    }
    ++m_startCount;
    m_shutDown = false;
    // The token is taken over, not renewed. A metadata read begun by ended() during the reconnect
    // wait therefore still counts once the new run is up.
    const QUuid token = m_generation;
    // A new run begins with empty framing and state; otherwise half a line left by the previous
    // run would be joined to the first bytes of this one.
    m_framing = MediaStreamFraming();
    m_streamState = MediaStreamState();
    if (std::shared_ptr<ChildProcess> process = run->process())
        m_streamLifetime.adopt(std::move(process));
    // Each connection carries the token of this run: whatever an older run
    // still delivers (queued chunks, its end) is dropped on arrival.
    connect(run.get(), &NowPlayingStreamRun::output, this,
            [this, token](const QByteArray& chunk) { receiveChunk(chunk, token); });
    connect(run.get(), &NowPlayingStreamRun::ended, this, [this, token] { ended(token); });
    // Stored before it is started, so that an end reported from inside start() finds a run to
    // drop.
    m_run = std::move(run);
    m_run->start();
    startBrowserWatchdog(token);
}

void NowPlayingService::dropRun()
{
    if (!m_run)
        return;
    // Disconnecting comes first because the object lives on until the event loop deletes it and
    // could still emit until then.
    m_run->disconnect(this);
    // A run may be dropped from inside its own signal: delete it later.
    m_run.release()->deleteLater();
}

void NowPlayingService::receiveChunk(const QByteArray& chunk, const QUuid& token)
{
    if (token != m_generation)
        return;
    // A chunk need not match a line: the framing keeps the unfinished rest, and one chunk may
    // complete several lines.
    const QList<QByteArray> lines = m_framing.append(chunk);
    for (const QByteArray& line : lines) {
        // A line may have ended the run (a stop from an observer).
        if (token != m_generation)
            return;
        const MediaObservation observation = m_streamState.receiveObservation(line, now());
        // An unreadable line is skipped and not taken as "nothing playing", which would clear the
        // display.
        if (!observation.readable)
            continue;
        receiveCandidate(observation.item, token);
    }
}

void NowPlayingService::ended(const QUuid& token)
{
    if (token != m_generation)
        return;
    connectionEnded();
    // Read after connectionEnded(), which has just replaced the generation. With the old token the
    // restart would be refused by its own check.
    const QUuid next = m_generation;
    // Removes the connection made for the previous stream end; without this, each reconnect would
    // add one more handler to the timer.
    m_reconnect.disconnect(this);
    connect(&m_reconnect, &QTimer::timeout, this, [this, next] {
        if (next != m_generation)
            return;
        start();
    });
    m_reconnect.start(m_reconnectDelay);
    // The helper's one-shot read may still fill in a bridged gap meanwhile.
    recoverMetadata(next);
}

void NowPlayingService::connectionEnded()
{
    // Renewed before anything is torn down, so results arriving later no longer match, and the
    // empty observation sent below carries a valid token.
    m_generation = QUuid::createUuid();
    dropRun();
    m_streamLifetime.cancel(false);
    cancelBrowserSnapshots();
    cancelMetadataRecovery();
    invalidateBrowserLease();
    clearBrowserTransition();
    cancelTask(m_recoveryExpiry);
    m_recoveringMetadata = false;
    cancelTask(m_browserCheck);
    m_browserIdentity.clear();
    m_browserAccepted = false;
    cancelTask(m_browserRetry);
    // Makes a decode that is already queued stale, even if its worker finished before seeing the
    // cancel flag.
    ++m_artworkRevision;
    cancelArtworkFetch();
    m_latestCandidate.reset();
    // Forgotten together with the dropped decode. If the key stayed, publishArtwork would take the
    // same cover as already handled and never decode it again.
    m_lastArtwork.reset();
    finishCommand(std::nullopt);
    // The lost connection is treated like an observation without an item, so the continuity
    // decides whether the track is bridged or cleared. The message below appears only if no item
    // is left; during a bridge the reconnecting text stays.
    receiveCandidate(std::nullopt, m_generation);
    if (!m_item)
        setStatus(connectionEndedText());
}

void NowPlayingService::stop(bool retainDisplay)
{
    ++m_stopCount;
    m_started = false;
    m_generation = QUuid::createUuid();
    cancelBrowserSnapshots();
    cancelMetadataRecovery();
    invalidateBrowserLease();
    clearBrowserTransition();
    m_reconnect.stop();
    cancelTask(m_recoveryExpiry);
    m_recoveringMetadata = false;
    // With retainDisplay the continuity keeps its memory, which the empty observation at the end
    // of this method relies on to bridge the track.
    if (!retainDisplay)
        m_continuity = MediaMetadataContinuity();
    cancelTask(m_browserCheck);
    m_browserIdentity.clear();
    m_browserAccepted = false;
    cancelTask(m_browserRetry);
    m_latestCandidate.reset();
    ++m_artworkRevision;
    cancelArtworkFetch();
    abandonCommand();
    dropRun();
    m_streamLifetime.cancel(false);
    m_lastArtwork.reset();
    if (!retainDisplay) {
        // Uses the setters directly instead of publishCandidate, which would also write a status.
        setItem(std::nullopt);
        setArtwork(QImage());
        setPalette(std::nullopt);
        return;
    }
    receiveCandidate(std::nullopt, m_generation);
    // If the line above began a bridge, it also began a helper read, which a stopped service must
    // not continue. The expiry timer is left running, so the retained track is still cleared at
    // its deadline.
    cancelMetadataRecovery();
}

void NowPlayingService::finishShutdown()
{
    m_generation = QUuid::createUuid();
    m_reconnect.stop();
    dropRun();
    m_streamLifetime.cancel(true);
    cancelArtworkFetch();
    // Unlike finishCommand this leaves the pending flag and the status as they are, so no observer
    // is signalled while quitting.
    shutDownCommands();
    m_started = false;
    m_shutDown = true;
}

// MARK: - Intake and publication

void NowPlayingService::receiveCandidate(const std::optional<PlayingItem>& candidate, const QUuid& token)
{
    if (token != m_generation)
        return;
    m_observationRevision = QUuid::createUuid();
    m_lastObservation = candidate;
    scheduleBrowserDiscovery(candidate, token);
    const MediaMetadataContinuity::Update update = m_continuity.receive(candidate, m_item, now());
    if (update.kind == MediaMetadataContinuity::Update::Kind::current) {
        // A bridge sets the pending flag without any command behind it. finishCommand lifts it
        // here; otherwise the transport controls would stay blocked after the track is back.
        if (m_recoveringMetadata)
            finishCommand(std::nullopt);
        if (m_metadataRecovery)
            cancelMetadataRecovery();
        cancelTask(m_recoveryExpiry);
        m_recoveringMetadata = false;
        // A leased browser source that briefly reports nothing while still
        // playing keeps its lease.
        const bool preserveBrowserLease = !update.item && candidate && candidate->playing != false
            && hasBrowserLease(*candidate) && (!candidate->playbackRate || *candidate->playbackRate != 0);
        processCandidate(update.item, token, preserveBrowserLease, false);
        return;
    }
    // A title-less gap: the previous track stays, frozen, for a while.
    if (!m_browserTransitionDeadline)
        m_browserTransitionDeadline = m_continuity.deadline;
    cancelTask(m_browserCheck);
    cancelTask(m_browserRetry);
    m_browserRetryAfter = QDateTime();
    m_latestCandidate.reset();
    // Ends a real command before the bridge raises the pending flag for itself. It also clears the
    // expected state and position, so the frozen item cannot confirm an old command.
    finishCommand(std::nullopt);
    m_recoveringMetadata = true;
    publishCandidate(update.item, false, token);
    // Must follow publishCandidate, which may end a pending state when the item changes and, with
    // nothing pending, writes its own status. The flag makes command() and seekTo() refuse during
    // the gap.
    setCommandPending(true);
    setStatus(reconnectingText());
    recoverMetadata(token);
    // Started once per gap: further title-less observations find the task in place and do not push
    // the end back.
    if (!m_recoveryExpiry && m_continuity.deadline)
        startRecoveryExpiry(token);
}

void NowPlayingService::startRecoveryExpiry(const QUuid& token)
{
    const Task task = newTask();
    m_recoveryExpiry = task;
    // The deadline is a clock time, the wait a span in seconds: 1500 ms ahead gives 1.5, and a
    // deadline 200 ms in the past gives 0 instead of a negative wait.
    const double wait = std::max<qint64>(0, now().msecsTo(*m_continuity.deadline)) / 1000.0;
    after(wait, [this, task, token] {
        if (*task || token != m_generation)
            return;
        m_recoveryExpiry.reset();
        m_recoveringMetadata = false;
        cancelMetadataRecovery();
        // Starts the continuity afresh, so the expired track is not carried into later
        // observations.
        m_continuity = MediaMetadataContinuity();
        processCandidate(std::nullopt, token, false, false);
    });
}

// Builds the key that decides whether a candidate is a new track for the browser check. Position,
// duration and playing state are left out, so progress reports do not restart the check. No item
// gives six empty entries, which still differs from the empty list left by
// m_browserIdentity.clear(); the first candidate after a stop or stream end therefore counts as a
// change.
NowPlayingService::Identity NowPlayingService::identityOf(const std::optional<PlayingItem>& item)
{
    if (!item)
        return Identity(6, std::nullopt);
    return Identity{
        item->bundleIdentifier,
        item->parentApplicationBundleIdentifier,
        item->title,
        item->artist,
        item->album,
        item->processIdentifier ? std::optional<QString>(QString::number(*item->processIdentifier)) : std::nullopt,
    };
}

// Accepts, holds or excludes one candidate. Music applications pass at once;
// a player inside a browser passes once a check of the browser confirms the
// track or while a lease from an earlier confirmation covers its source.
void NowPlayingService::processCandidate(const std::optional<PlayingItem>& candidate, const QUuid& token,
                                         bool preserveBrowserLease, bool recheckBrowser)
{
    // A lease covers one browser source only. It goes before the checks below could accept a
    // different source on its strength.
    if (candidate && m_verifiedBrowser && !MusicSourcePolicy::sameBrowserSource(*m_verifiedBrowser, *candidate))
        invalidateBrowserLease();
    // Catches a change of track that the identity misses, such as two recordings with equal title,
    // artist and album. Compared before m_latestCandidate is overwritten.
    const bool conflict = candidate && m_latestCandidate
        && MusicSourcePolicy::conflictingItemIdentifiers(*candidate, *m_latestCandidate);
    m_latestCandidate = candidate;

    const Identity identity = identityOf(candidate);
    if (identity != m_browserIdentity || conflict) {
        cancelTask(m_browserCheck);
        cancelTask(m_browserRetry);
        cancelTask(m_browserRefresh);
        m_browserIdentity = identity;
        m_browserAccepted = false;
        m_browserRetryAfter = QDateTime();
        m_browserRetryAttempt = 0;
        // The track the command was meant for is gone. A skip can also end here, when the new
        // track shows up before its helper run has finished.
        if (m_commandPending)
            finishCommand(std::nullopt);
        // When the item on display comes from the same browser source it is not cleared here;
        // showBrowserCandidate decides whether it is held while the new track is checked.
        if (candidate && !MusicSourcePolicy::accepts(*candidate, false)
            && !(m_item && MusicSourcePolicy::sameBrowserSource(*m_item, *candidate))) {
            // Another source's track is not shown until it is known to be music.
            clearBrowserTransition();
            publishCandidate(std::nullopt, false, token);
        }
    }
    if (!candidate) {
        if (!preserveBrowserLease)
            invalidateBrowserLease();
        clearBrowserTransition();
        publishCandidate(std::nullopt, false, token);
        return;
    }
    showBrowserCandidate(*candidate, token, recheckBrowser);
}

// Sorts a candidate in a fixed order: what the policy accepts outright is published, what cannot
// be music is excluded, and the rest is a browser source that needs proof. Such a source is
// published at once under a lease or an earlier acceptance, otherwise the display is held. A lease
// alone does not spare it the check: it is shown while a new check runs, because only
// m_browserAccepted takes the early return further down.
void NowPlayingService::showBrowserCandidate(const PlayingItem& candidate, const QUuid& token, bool recheckBrowser)
{
    const bool lease = hasBrowserLease(candidate);
    const std::optional<QString> browser = MusicSourcePolicy::browser(candidate);
    if (MusicSourcePolicy::accepts(candidate, false)) {
        if (browser) {
            // A music web player's address vouches for the source by itself.
            if (m_browserCheck) {
                // The running check had raised the pending flag for an unproven source. Its answer
                // is no longer needed, so the flag is lifted here.
                if (!lease && !m_browserAccepted && m_commandPending)
                    finishCommand(std::nullopt);
                cancelTask(m_browserCheck);
            }
            m_browserAccepted = true;
            renewBrowserLease(candidate, token);
        }
        clearBrowserTransition();
        publishCandidate(candidate, false, token);
        return;
    }
    // Tested before the lease counts, so an advertisement in a leased tab is excluded as well and
    // costs the source its lease.
    if (!browser || candidate.isAdvertisement == true || MusicSourcePolicy::hasNonMusicURL(candidate)) {
        excludeCandidate(token);
        return;
    }
    // A browser source not proven yet.
    const bool trusted = lease || m_browserAccepted;
    if (trusted) {
        clearBrowserTransition();
        publishCandidate(candidate, false, token);
    } else {
        holdBrowserTransition(candidate, token);
        if (m_browserTransitionExpiry)
            setCommandPending(true);
    }
    // An accepted track needs no further check now, only a refresh later on. One is scheduled
    // unless a refresh, a retry or a check is already under way.
    if (m_browserAccepted && !recheckBrowser) {
        if (m_browserRefresh || m_browserRetry)
            return;
        if (!m_browserCheck)
            scheduleBrowserRefresh(token);
        return;
    }
    if (m_browserCheck)
        return;
    // Every observation passes through here, so without this time limit a source that failed its
    // check would be checked again at each progress report.
    if (m_browserRetryAfter.isValid() && now() < m_browserRetryAfter)
        return;
    if (!trusted) {
        // finishCommand clears the flag and writes a status, so both are set again afterwards.
        // From here the pending flag stands for the check, not for a command.
        if (m_commandPending)
            finishCommand(std::nullopt);
        setCommandPending(true);
        setStatus(QString());
    }
    startBrowserCheck(candidate, token, trusted);
}

void NowPlayingService::excludeCandidate(const QUuid& token)
{
    invalidateBrowserLease();
    clearBrowserTransition();
    cancelTask(m_browserCheck);
    cancelTask(m_browserRetry);
    m_browserAccepted = false;
    m_browserRetryAfter = QDateTime();
    // The excluded flag makes the status say that other audio is ignored instead of asking for
    // music.
    publishCandidate(std::nullopt, true, token);
}

void NowPlayingService::publishCandidate(const std::optional<PlayingItem>& candidate, bool excluded,
                                         const QUuid& token)
{
    if (token != m_generation)
        return;
    const auto bundleOf = [](const std::optional<PlayingItem>& i) {
        return i ? i->bundleIdentifier : std::optional<QString>();
    };
    const auto titleOf = [](const std::optional<PlayingItem>& i) { return i ? i->title : std::optional<QString>(); };
    // A changed source or track ends a pending command.
    if (m_commandPending) {
        // Both comparisons need the item still on display, so they stand before setItem.
        if (bundleOf(candidate) != bundleOf(m_item))
            finishCommand(std::nullopt);
        else if (titleOf(candidate) != titleOf(m_item))
            finishCommand(std::nullopt);
    }
    setItem(candidate);
    // The expectation is set only once the preflight has matched, so a state seen earlier does not
    // confirm the command. An unknown playing state equals neither true nor false and confirms
    // nothing.
    if (m_expectedPlaying && candidate && candidate->playing == m_expectedPlaying)
        finishCommand(std::nullopt);
    // Playback moves on while the seek travels, so a near position is enough: for a target of 90
    // s, a report of 92.5 s confirms it and one of 93 s does not.
    if (m_expectedSeek && candidate && candidate->elapsedTime
        && std::abs(*candidate->elapsedTime - *m_expectedSeek) < seekConfirmationDistance)
        finishCommand(std::nullopt);
    if (!candidate && m_commandPending)
        finishCommand(std::nullopt);
    // While a command is pending its own text stays; finishCommand writes the next one.
    if (!m_commandPending)
        setStatus(excluded ? musicOnlyText() : (m_item ? connectedText() : playMusicText()));
    publishArtwork(candidate, token);
}

void NowPlayingService::cancelArtworkFetch()
{
    // The worker holds its own reference to the flag, so it can still read it after this object
    // lets go of its share.
    if (m_artworkCancel)
        m_artworkCancel->store(true);
    m_artworkCancel.reset();
}

void NowPlayingService::publishArtwork(const std::optional<PlayingItem>& candidate, const QUuid& token)
{
    // A file's bytes come inside the item; a web address is fetched here,
    // when the program handed in its network access.
    std::optional<QString> source;
    bool fromWeb = false;
    // Bytes inside the item win over a web address, which spares a download when both are given.
    if (candidate && candidate->artworkData) {
        source = *candidate->artworkData;
    } else if (candidate && candidate->artworkURL && m_artworkFetch) {
        source = QStringLiteral("url:") + *candidate->artworkURL;
        fromWeb = true;
    }
    if (!source) {
        ++m_artworkRevision;
        cancelArtworkFetch();
        m_lastArtwork.reset();
        setArtwork(QImage());
        setPalette(std::nullopt);
        return;
    }
    const QString key = *source;
    // The key is remembered before the result is known, so progress reports neither restart a
    // running decode nor retry a failed one while the source stays the same.
    if (m_lastArtwork == key)
        return;
    // The cover on display is not cleared here; it stays until artworkDecoded replaces it, so a
    // track change shows no empty frame in between.
    const quint64 revision = ++m_artworkRevision;
    cancelArtworkFetch();
    m_lastArtwork = key;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_artworkCancel = cancelled;
    const QString address = fromWeb ? *candidate->artworkURL : QString();
    // Address and fetch function are copied for the worker, which must not read members that the
    // main thread may change.
    const ArtworkFetch fetch = fromWeb ? m_artworkFetch : ArtworkFetch();
    // The pool is drained before this object goes, so the queued report
    // always finds it.
    m_artworkPool.start([this, key, address, fetch, cancelled, token, revision] {
        std::optional<Thumbnail> result = fetch ? webThumbnail(address, fetch, cancelled) : thumbnail(key);
        if (cancelled->load())
            return;
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result), key, token, revision] {
                artworkDecoded(result, key, token, revision);
            },
            Qt::QueuedConnection);
    });
}

void NowPlayingService::artworkDecoded(const std::optional<Thumbnail>& result, const QString& artworkData,
                                       const QUuid& token, quint64 revision)
{
    // The worker's cancel test can pass just before the main thread moves on, so the result is
    // checked again here: the token rejects an ended run, the revision a cover that has been
    // replaced.
    if (token != m_generation || revision != m_artworkRevision || m_lastArtwork != artworkData)
        return;
    QImage image;
    if (result)
        image.loadFromData(result->png, "PNG");
    // A failed decode leaves the image null, which clears the previous track's cover, and its
    // palette goes with it.
    setArtwork(image);
    setPalette(result && !image.isNull() ? result->palette : std::nullopt);
}

std::optional<NowPlayingService::Thumbnail> NowPlayingService::thumbnail(const QString& artworkData)
{
    // Strict decoding refuses damaged text as a whole instead of skipping bad characters and
    // handing on altered bytes.
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(artworkData.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    // Only Latin-1 survives toLatin1 unchanged; anything else is not Base64.
    for (const QChar c : artworkData) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    return thumbnailOfBytes(decoded.decoded);
}

std::optional<NowPlayingService::Thumbnail> NowPlayingService::webThumbnail(
    const QString& address, const ArtworkFetch& fetch, const std::shared_ptr<std::atomic<bool>>& cancelled)
{
    if (!fetch)
        return std::nullopt;
    // Only https comes from a player: plain http could be read or changed
    // on the way, and any other scheme is no web address.
    const QUrl url(address, QUrl::StrictMode);
    // An address without a host is refused too, before the fetch function is called.
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    const ArtworkLimits limits;
    const ArtworkLoader::Bytes bytes = fetch(url, limits, cancelled);
    if (bytes.failure != ArtworkFailure::none || bytes.data.isEmpty())
        return std::nullopt;
    return thumbnailOfBytes(bytes.data);
}

std::optional<NowPlayingService::Thumbnail> NowPlayingService::thumbnailOfBytes(const QByteArray& bytes)
{
    ArtworkLimits limits;
    // Checked before decoding, so oversized input costs no decoding work; exactly maxBytes is
    // still accepted. Embedded and fetched covers both pass through here.
    if (bytes.size() > limits.maxBytes)
        return std::nullopt;
    ArtworkResult decodedImage;
    ArtworkLoader::decode(bytes, limits, decodedImage);
    if (decodedImage.failure != ArtworkFailure::none || decodedImage.thumbnail.isNull())
        return std::nullopt;
    Thumbnail result;
    // The buffer writes straight into result.png, so saving the image fills the result.
    QBuffer buffer(&result.png);
    buffer.open(QIODevice::WriteOnly);
    if (!decodedImage.thumbnail.save(&buffer, "PNG"))
        return std::nullopt;
    result.palette = decodedImage.palette;
    return result;
}

} // namespace pierlane
