#include "music/NowPlayingService.h"

#include "music/ArtworkLoader.h"
#include "music/MediaHelper.h"
#include "music/MusicSourcePolicy.h"

#include <QBuffer>

#include <algorithm>

namespace pierlane {

namespace {

NowPlayingService::HelperLocator& nowPlayingDefaultLocator()
{
    static NowPlayingService::HelperLocator locator;
    return locator;
}

} // namespace

void NowPlayingService::setDefaultHelperLocator(HelperLocator locator)
{
    nowPlayingDefaultLocator() = std::move(locator);
}

NowPlayingService::NowPlayingService(QObject* parent)
    : NowPlayingService(nowPlayingDefaultLocator(), &NowPlayingProcessStream::launch, parent)
{
}

NowPlayingService::NowPlayingService(HelperLocator locator, NowPlayingStreamLauncher launcher, QObject* parent)
    : QObject(parent)
    , m_locator(std::move(locator))
    , m_launcher(std::move(launcher))
{
    m_reconnect.setSingleShot(true);
    m_recoveryExpiry.setSingleShot(true);
    m_artworkPool.setMaxThreadCount(1);
}

NowPlayingService::~NowPlayingService()
{
    // Pending decodes report to this object: let them finish first.
    m_artworkPool.waitForDone();
    m_run.reset();
}

void NowPlayingService::setItem(const std::optional<PlayingItem>& item)
{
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
    m_started = true;
    if (m_run)
        return;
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
    const QUuid token = m_generation;
    m_framing = MediaStreamFraming();
    m_streamState = MediaStreamState();
    if (std::shared_ptr<ChildProcess> process = run->process())
        m_streamLifetime.adopt(std::move(process));
    // Each connection carries the token of this run: whatever an older run
    // still delivers (queued chunks, its end) is dropped on arrival.
    connect(run.get(), &NowPlayingStreamRun::output, this,
            [this, token](const QByteArray& chunk) { receiveChunk(chunk, token); });
    connect(run.get(), &NowPlayingStreamRun::ended, this, [this, token] { ended(token); });
    m_run = std::move(run);
}

void NowPlayingService::dropRun()
{
    if (!m_run)
        return;
    m_run->disconnect(this);
    // A run may be dropped from inside its own signal: delete it later.
    m_run.release()->deleteLater();
}

void NowPlayingService::receiveChunk(const QByteArray& chunk, const QUuid& token)
{
    if (token != m_generation)
        return;
    const QList<QByteArray> lines = m_framing.append(chunk);
    for (const QByteArray& line : lines) {
        // A line may have ended the run (a stop from an observer).
        if (token != m_generation)
            return;
        const MediaObservation observation = m_streamState.receiveObservation(line, now());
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
    const QUuid next = m_generation;
    m_reconnect.disconnect(this);
    connect(&m_reconnect, &QTimer::timeout, this, [this, next] {
        if (next != m_generation)
            return;
        start();
    });
    m_reconnect.start(m_reconnectDelay);
}

void NowPlayingService::connectionEnded()
{
    m_generation = QUuid::createUuid();
    dropRun();
    m_streamLifetime.cancel(false);
    m_recoveryExpiry.stop();
    m_recoveringMetadata = false;
    ++m_artworkRevision;
    m_lastArtwork.reset();
    finishCommand(std::nullopt);
    receiveCandidate(std::nullopt, m_generation);
    if (!m_item)
        setStatus(connectionEndedText());
}

void NowPlayingService::stop(bool retainDisplay)
{
    ++m_stopCount;
    m_started = false;
    m_generation = QUuid::createUuid();
    m_reconnect.stop();
    m_recoveryExpiry.stop();
    m_recoveringMetadata = false;
    if (!retainDisplay)
        m_continuity = MediaMetadataContinuity();
    ++m_artworkRevision;
    abandonCommand();
    dropRun();
    m_streamLifetime.cancel(false);
    m_lastArtwork.reset();
    if (!retainDisplay) {
        setItem(std::nullopt);
        setArtwork(QImage());
        setPalette(std::nullopt);
        return;
    }
    receiveCandidate(std::nullopt, m_generation);
}

void NowPlayingService::finishShutdown()
{
    m_generation = QUuid::createUuid();
    m_reconnect.stop();
    dropRun();
    m_streamLifetime.cancel(true);
    shutDownCommands();
    m_started = false;
    m_shutDown = true;
}

// MARK: - Intake and publication

void NowPlayingService::receiveCandidate(const std::optional<PlayingItem>& candidate, const QUuid& token)
{
    if (token != m_generation)
        return;
    m_lastObservation = candidate;
    const QDateTime at = now();
    const MediaMetadataContinuity::Update update = m_continuity.receive(candidate, m_item, at);
    if (update.kind == MediaMetadataContinuity::Update::Kind::current) {
        if (m_recoveringMetadata)
            finishCommand(std::nullopt);
        m_recoveryExpiry.stop();
        m_recoveringMetadata = false;
        processCandidate(update.item, token);
        return;
    }
    // A title-less gap: the previous track stays, frozen, for a while.
    finishCommand(std::nullopt);
    m_recoveringMetadata = true;
    publishCandidate(update.item, false, token);
    setCommandPending(true);
    setStatus(reconnectingText());
    if (!m_recoveryExpiry.isActive() && m_continuity.deadline) {
        m_recoveryExpiry.disconnect(this);
        connect(&m_recoveryExpiry, &QTimer::timeout, this, [this, token] {
            if (token != m_generation)
                return;
            endRecovery();
        });
        m_recoveryExpiry.start(std::max<qint64>(0, at.msecsTo(*m_continuity.deadline)));
    }
}

void NowPlayingService::endRecovery()
{
    m_recoveringMetadata = false;
    m_continuity = MediaMetadataContinuity();
    processCandidate(std::nullopt, m_generation);
}

void NowPlayingService::processCandidate(const std::optional<PlayingItem>& candidate, const QUuid& token)
{
    if (!candidate) {
        publishCandidate(std::nullopt, false, token);
        return;
    }
    // Only a source the policy calls music on its own is shown. A browser
    // source would need its tabs checked first; until that check exists it
    // is treated like any other non-music source.
    if (MusicSourcePolicy::accepts(*candidate, false)) {
        publishCandidate(candidate, false, token);
        return;
    }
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
        if (bundleOf(candidate) != bundleOf(m_item))
            finishCommand(std::nullopt);
        else if (titleOf(candidate) != titleOf(m_item))
            finishCommand(std::nullopt);
    }
    setItem(candidate);
    if (m_expectedPlaying && candidate && candidate->playing == m_expectedPlaying)
        finishCommand(std::nullopt);
    if (m_expectedSeek && candidate && candidate->elapsedTime
        && std::abs(*candidate->elapsedTime - *m_expectedSeek) < seekConfirmationDistance)
        finishCommand(std::nullopt);
    if (!candidate && m_commandPending)
        finishCommand(std::nullopt);
    if (!m_commandPending)
        setStatus(excluded ? musicOnlyText() : (m_item ? connectedText() : playMusicText()));
    publishArtwork(candidate, token);
}

void NowPlayingService::publishArtwork(const std::optional<PlayingItem>& candidate, const QUuid& token)
{
    if (!candidate || !candidate->artworkData) {
        ++m_artworkRevision;
        m_lastArtwork.reset();
        setArtwork(QImage());
        setPalette(std::nullopt);
        return;
    }
    const QString data = *candidate->artworkData;
    if (m_lastArtwork == data)
        return;
    const quint64 revision = ++m_artworkRevision;
    m_lastArtwork = data;
    // The pool is drained before this object goes, so the queued report
    // always finds it.
    m_artworkPool.start([this, data, token, revision] {
        std::optional<Thumbnail> result = thumbnail(data);
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result), data, token, revision] {
                artworkDecoded(result, data, token, revision);
            },
            Qt::QueuedConnection);
    });
}

void NowPlayingService::artworkDecoded(const std::optional<Thumbnail>& result, const QString& artworkData,
                                       const QUuid& token, quint64 revision)
{
    if (token != m_generation || revision != m_artworkRevision || m_lastArtwork != artworkData)
        return;
    QImage image;
    if (result)
        image.loadFromData(result->png, "PNG");
    setArtwork(image);
    setPalette(result && !image.isNull() ? result->palette : std::nullopt);
}

std::optional<NowPlayingService::Thumbnail> NowPlayingService::thumbnail(const QString& artworkData)
{
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(artworkData.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    // Only Latin-1 survives toLatin1 unchanged; anything else is not Base64.
    for (const QChar c : artworkData) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    ArtworkLimits limits;
    if (decoded.decoded.size() > limits.maxBytes)
        return std::nullopt;
    ArtworkResult decodedImage;
    ArtworkLoader::decode(decoded.decoded, limits, decodedImage);
    if (decodedImage.failure != ArtworkFailure::none || decodedImage.thumbnail.isNull())
        return std::nullopt;
    Thumbnail result;
    QBuffer buffer(&result.png);
    buffer.open(QIODevice::WriteOnly);
    if (!decodedImage.thumbnail.save(&buffer, "PNG"))
        return std::nullopt;
    result.palette = decodedImage.palette;
    return result;
}

} // namespace pierlane
