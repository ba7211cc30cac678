// Transport commands of the now-playing service: play, pause, skip and seek
// travel as one short run of the media helper each, after a preflight read
// that the player still plays the track on screen, and count as done only
// when the stream shows the change, the helper reports that nothing more
// will show, or the confirmation time runs out.

#include "music/NowPlayingService.h"

#include "music/BrowserMusicVerifier.h"
#include "music/MediaCommandPreflight.h"
#include "music/MediaHelper.h"
#include "platform/ChildProcess.h"
#include "platform/UtilityProcess.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// The preflight reads run one after another, so their reports come back in
// the order the commands were asked; a read whose command has ended is cut
// short with its run (stop, quit) or lasts at most its time limit.
constexpr int commandReadThreads = 1;

} // namespace

NowPlayingService::CommandReads::CommandReads()
    : lifetime(std::make_shared<UtilityProcessLifetime>())
    , read(MediaHelperRun::reader(lifetime))
{
    pool.setMaxThreadCount(commandReadThreads);
}

NowPlayingService::CommandReads::~CommandReads()
{
    // The reads report to the service: end their helpers and let them
    // return before the service goes.
    lifetime->cancelAll(true);
    pool.waitForDone();
}

void NowPlayingService::setCommandRuns(MediaHelperRun::Reader read, MediaCommandLauncher launch)
{
    m_commandReads.read = read ? std::move(read) : MediaHelperRun::reader(m_commandReads.lifetime);
    m_commandLauncher = std::move(launch);
}

void NowPlayingService::setCommandScheduler(CommandScheduler scheduler)
{
    m_commandScheduler = std::move(scheduler);
}

void NowPlayingService::setPreflightBrowserCheck(BrowserMusicVerify check)
{
    m_preflightBrowserCheck = std::move(check);
}

// MARK: - Requests

void NowPlayingService::command(int command)
{
    if (!m_item || m_commandPending || m_recoveringMetadata || browserTransitionHeld())
        return;
    if (command == toggle)
        command = m_item->playing == true ? pause : play;
    m_requestedCommands.append(command);
    emit commandRequested(command);
    QString status = changingTrackText();
    std::optional<bool> playing;
    if (command == play) {
        status = resumingText();
        playing = true;
    } else if (command == pause) {
        status = pausingText();
        playing = false;
    }
    perform(MediaHelper::sendWords(command), status, playing, std::nullopt);
}

void NowPlayingService::seekTo(double fraction)
{
    if (m_commandPending || m_recoveringMetadata || browserTransitionHeld())
        return;
    if (!m_item || !m_item->duration)
        return;
    const std::optional<qint64> position = seekPosition(fraction, *m_item->duration);
    if (!position)
        return;
    perform(MediaHelper::seekWords(*position), seekingText(), std::nullopt, double(*position) / 1'000'000.0);
}

void NowPlayingService::seekToLyric(double time)
{
    if (!m_item || !m_item->duration)
        return;
    if (const std::optional<double> fraction = lyricSeekFraction(time, *m_item->duration))
        seekTo(*fraction);
}

std::optional<double> NowPlayingService::lyricSeekFraction(double time, double duration)
{
    if (!std::isfinite(time) || time < 0 || !std::isfinite(duration) || duration <= 0 || time >= duration)
        return std::nullopt;
    return time / duration;
}

std::optional<qint64> NowPlayingService::seekPosition(double fraction, double duration)
{
    if (!std::isfinite(fraction) || !std::isfinite(duration) || duration <= 0 || duration >= seekDurationLimit)
        return std::nullopt;
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    // Below 10^15 microseconds: exact enough in a double, and llround
    // rounds halves away from zero.
    return qint64(std::llround(duration * clamped * 1'000'000.0));
}

// MARK: - Preflight and send

void NowPlayingService::perform(const QStringList& words, const QString& status, std::optional<bool> playing,
                                std::optional<double> seek)
{
    const QString program = m_locator ? m_locator() : QString();
    if (program.isEmpty() || !m_item) {
        m_expectedPlaying.reset();
        m_expectedSeek.reset();
        return;
    }
    setCommandPending(true);
    setStatus(status);
    const QUuid generation = m_generation;
    m_commandRevision = QUuid::createUuid();
    const QUuid revision = m_commandRevision;
    const PlayingItem expected = *m_item;
    const MediaHelperRun::Reader read = m_commandReads.read;
    const BrowserMusicVerify check
        = m_preflightBrowserCheck ? m_preflightBrowserCheck
                                  : BrowserMusicVerify([titles = m_windowTitles](const PlayingItem& item) {
                                        return BrowserMusicVerifier::check(item, titles.get());
                                    });
    // The pool is drained before the service goes, so the report always
    // finds it; a report for a stopped run or a finished command is dropped
    // by its tokens.
    m_commandReads.pool.start([this, expected, program, read, check, generation, revision, words, playing, seek] {
        const bool matched = MediaCommandPreflight::matches(expected, program, read, check);
        QMetaObject::invokeMethod(
            this,
            [this, matched, expected, program, generation, revision, words, playing, seek] {
                preflightDone(matched, expected, program, generation, revision, words, playing, seek);
            },
            Qt::QueuedConnection);
    });
}

void NowPlayingService::preflightDone(bool matched, const PlayingItem& expected, const QString& program,
                                      const QUuid& generation, const QUuid& revision, const QStringList& words,
                                      std::optional<bool> playing, std::optional<double> seek)
{
    if (generation != m_generation || revision != m_commandRevision || !m_commandPending || m_recoveringMetadata)
        return;
    if (!matched) {
        finishCommand(sourceChangedText());
        return;
    }
    // The stream may have moved on while the helper was asked.
    if (!m_item || !MediaCommandPreflight::sameTrack(*m_item, expected)) {
        finishCommand(sourceChangedText());
        return;
    }
    m_expectedPlaying = playing;
    m_expectedSeek = seek;
    send(words, program);
}

void NowPlayingService::send(const QStringList& words, const QString& program)
{
    std::unique_ptr<MediaCommandRun> run
        = m_commandLauncher ? m_commandLauncher(program, MediaHelper::arguments(words)) : nullptr;
    if (!run) {
        finishCommand(commandFailedText());
        return;
    }
    const MediaCommandRun* handle = run.get();
    connect(run.get(), &MediaCommandRun::finished, this,
            [this, handle](int status) { commandRunFinished(handle, status); });
    m_commandRun = std::move(run);
    if (std::shared_ptr<ChildProcess> process = m_commandRun->process())
        m_commandLifetime.adopt(std::move(process));

    // Every finish renews the revision, which retires this wait.
    const QUuid revision = m_commandRevision;
    const auto expire = [this, revision] {
        if (revision != m_commandRevision || !m_commandPending)
            return;
        m_commandLifetime.cancel(false);
        finishCommand(commandUnconfirmedText());
    };
    if (m_commandScheduler)
        m_commandScheduler(commandConfirmationWindow, expire);
    else
        QTimer::singleShot(commandConfirmationWindow, Qt::PreciseTimer, this, expire);
}

void NowPlayingService::commandRunFinished(const MediaCommandRun* run, int status)
{
    // Only the run of the command under way counts; an older one's end was
    // already handled by the finish that dropped it.
    if (!run || m_commandRun.get() != run)
        return;
    if (std::shared_ptr<ChildProcess> process = m_commandRun->process())
        m_commandLifetime.released(process.get());
    dropCommandRun();
    if (status != 0) {
        finishCommand(commandRefusedText());
        return;
    }
    // A skip has nothing the stream could confirm: the helper's word is it.
    if (!m_expectedPlaying && !m_expectedSeek)
        finishCommand(std::nullopt);
}

// MARK: - Ending a command

void NowPlayingService::finishCommand(const std::optional<QString>& error)
{
    m_commandRevision = QUuid::createUuid();
    m_commandLifetime.cancel(false);
    dropCommandRun();
    setCommandPending(false);
    m_expectedPlaying.reset();
    m_expectedSeek.reset();
    setStatus(error ? *error : (m_item ? connectedText() : playMusicText()));
}

void NowPlayingService::abandonCommand()
{
    m_commandRevision = QUuid::createUuid();
    m_commandLifetime.cancel(false);
    dropCommandRun();
    setCommandPending(false);
    m_expectedPlaying.reset();
    m_expectedSeek.reset();
}

void NowPlayingService::shutDownCommands()
{
    m_commandRevision = QUuid::createUuid();
    m_commandLifetime.cancel(true);
    dropCommandRun();
    m_commandReads.lifetime->cancelAll(false);
}

void NowPlayingService::dropCommandRun()
{
    if (!m_commandRun)
        return;
    m_commandRun->disconnect(this);
    // A run may be dropped from inside its own signal: delete it later.
    m_commandRun.release()->deleteLater();
}

} // namespace pierlane
