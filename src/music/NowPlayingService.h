#pragma once

#include "music/AlbumPalette.h"
#include "music/ArtworkLoader.h"
#include "music/BrowserMusicCheck.h"
#include "music/MediaHelperRun.h"
#include "music/MediaMetadataContinuity.h"
#include "music/MediaProcessLifetime.h"
#include "music/MediaStream.h"
#include "music/NowPlayingStream.h"
#include "music/PlayingItem.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class ClientWindowTitles;
class Workspace;

// Follows the system's current media item through the media helper's
// stream, lets only music through, and publishes the item, its cover, the
// album palette and a one-line status. Lives on the main thread; the pipe
// is read and covers are decoded off it, and every result that comes back
// carries the generation it was started for, so the work of a stopped or
// ended run is dropped.
class NowPlayingService : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<PlayingItem> item READ item NOTIFY itemChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QImage artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(bool commandPending READ commandPending NOTIFY commandPendingChanged)

public:
    // The media command numbers the transport controls send.
    enum Command : int {
        play = 0,
        pause = 1,
        toggle = 2,
        nextTrack = 4,
        previousTrack = 5,
    };

    // Where the helper executable is; empty when there is none.
    using HelperLocator = std::function<QString()>;

    // Status texts.
    static QString nothingPlayingText() { return QStringLiteral("Nothing playing"); }
    static QString helperUnavailableText() { return QStringLiteral("Media helper unavailable"); }
    static QString unableToConnectText() { return QStringLiteral("Unable to connect to Now Playing"); }
    static QString playMusicText() { return QStringLiteral("Play music to begin"); }
    static QString connectedText() { return QStringLiteral("Connected to music"); }
    static QString musicOnlyText() { return QStringLiteral("Music sources only · other audio ignored"); }
    static QString reconnectingText() { return QStringLiteral("Reconnecting to music…"); }
    static QString connectionEndedText() { return QStringLiteral("Media connection ended · reconnecting…"); }

    // Without a locator no helper is found: a program that is not this one
    // (a test binary) never starts itself.
    explicit NowPlayingService(QObject* parent = nullptr);
    NowPlayingService(HelperLocator locator, NowPlayingStreamLauncher launcher, QObject* parent = nullptr);
    ~NowPlayingService() override;

    // Wait between the end of a stream and the next start (1 second).
    void setReconnectDelay(std::chrono::milliseconds delay) { m_reconnectDelay = delay; }
    // The clock that dates intake (bridged gaps); the system clock unless set.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    const std::optional<PlayingItem>& item() const { return m_item; }
    // Publishes the current item (what the helper's stream delivers).
    void setItem(const std::optional<PlayingItem>& item);
    // The two colours of the current artwork; none without artwork.
    const std::optional<AlbumPalette>& palette() const { return m_palette; }
    void setPalette(const std::optional<AlbumPalette>& palette);
    // One line on the helper stream's state, for the details panel.
    QString status() const { return m_status; }
    void setStatus(const QString& status);

    // The current track's artwork; a null image when there is none.
    const QImage& artwork() const { return m_artwork; }
    void setArtwork(const QImage& artwork);

    // True from a transport command until its confirmation or time-out, and
    // while a title-less gap is bridged.
    bool commandPending() const { return m_commandPending; }
    void setCommandPending(bool pending);

    // Launches the helper's stream unless it already runs.
    void start();
    // Ends the run and all pending work; without retainDisplay the item,
    // artwork and palette are cleared at once (the status stays).
    void stop(bool retainDisplay);
    // Quit path: kills the helper processes at once; publishes nothing.
    void finishShutdown();

    // Base64 text of an image file to PNG bytes of at most 192 pixels a
    // side, with the palette of that thumbnail; none when the text is not
    // strict Base64, not a picture or one beyond the size limits.
    struct Thumbnail {
        QByteArray png;
        std::optional<AlbumPalette> palette;
    };
    static std::optional<Thumbnail> thumbnail(const QString& artworkData);

    // How covers named by an https address are fetched, off the main
    // thread; without it, covers given only as a web address are not shown.
    void setArtworkFetch(ArtworkFetch fetch) { m_artworkFetch = std::move(fetch); }
    // The thumbnail of the cover at an https `address` through `fetch`;
    // none for another scheme, a failed fetch or bytes that are no picture.
    static std::optional<Thumbnail> webThumbnail(const QString& address, const ArtworkFetch& fetch,
                                                 const std::shared_ptr<std::atomic<bool>>& cancelled);

    // Started and not stopped since (the helper may still be missing or
    // between runs).
    bool isRunning() const { return m_started; }
    // A stream run is live.
    bool isStreaming() const { return m_run != nullptr; }
    bool isShutDown() const { return m_shutDown; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }
    // Token of the current run; replaced at each stop and stream end.
    const QUuid& generation() const { return m_generation; }
    // One observation of the stream run `token` names: ignored unless it is
    // the current generation; otherwise taken through the metadata
    // continuity and the acceptance rules like an item the stream reported,
    // its cover decoded when it changed.
    void receiveCandidate(const std::optional<PlayingItem>& candidate, const QUuid& token);
    // A restart is scheduled after a stream end.
    bool reconnectScheduled() const { return m_reconnect.isActive(); }

    // ---- Browser sources: tab check, lease, watchdog, snapshot reads ----
    // A player inside a web browser is shown only once a check of the
    // browser confirms the track; a confirmed source then stays accepted for
    // `browserLeaseDuration` seconds. One-shot reads of the player's state
    // fill in what the stream leaves out (a browser's missing title, a gap).

    static QString browserPermissionText() { return QStringLiteral("Connect browser access in Permissions"); }

    // Answers one snapshot read on the main thread, at once or later.
    using SnapshotReply = std::function<void(const std::optional<PlayingItem>& snapshot)>;
    // Reads the player's state once, outside the stream.
    using MetadataReader = std::function<void(SnapshotReply reply)>;
    // Calls `fire` on the main thread once `seconds` have passed on the
    // monotonic clock. A wait is never cancelled: whatever it resumes checks
    // that it is still wanted.
    using Wait = std::function<void(double seconds, std::function<void()> fire)>;

    // How long a confirmed browser source stays accepted (60 s).
    void setBrowserLeaseDuration(double seconds) { m_browserLeaseDuration = seconds; }
    double browserLeaseDuration() const { return m_browserLeaseDuration; }
    // Longest wait between two checks of an unconfirmed browser source (5 s).
    void setBrowserRecheckInterval(double seconds) { m_browserRecheckInterval = seconds; }
    double browserRecheckInterval() const { return m_browserRecheckInterval; }
    // The browser check; it blocks and runs on a worker thread. Unless set,
    // BrowserMusicVerifier's over the window titles below.
    void setVerifyBrowser(BrowserMusicVerify verify) { m_verifyBrowser = std::move(verify); }
    // The session's window titles the browser checks read (the X display's,
    // handed in by the shell); none: they cannot be read and a browser
    // source stays unconfirmed. Replaces the browser check with
    // BrowserMusicVerifier's over these titles.
    void setWindowTitles(std::shared_ptr<ClientWindowTitles> titles);
    // The snapshot reader; unless set, a one-shot run of the media helper.
    void setRefreshMetadata(MetadataReader reader) { m_refreshMetadata = std::move(reader); }
    // Where the running and frontmost applications come from (the browser
    // watchdog); none: no browser is ever seen running.
    void setWorkspace(Workspace* workspace);
    // The service's timed waits; unless set, single-shot timers.
    void setWait(Wait wait) { m_wait = std::move(wait); }

    // The browser item whose source holds the lease, and until when.
    const std::optional<PlayingItem>& verifiedBrowser() const { return m_verifiedBrowser; }
    const QDateTime& verifiedUntil() const { return m_verifiedUntil; }
    // A browser check is running.
    bool browserCheckRunning() const { return m_browserCheck != nullptr; }
    // The display is held over a change of browser track.
    bool browserTransitionHeld() const { return m_browserTransitionExpiry != nullptr; }
    // A title-less gap is being bridged.
    bool recoveringMetadata() const { return m_recoveringMetadata; }
    // ---- end of browser sources ----

signals:
    void itemChanged(const std::optional<PlayingItem>& item);
    void paletteChanged();
    void statusChanged();
    void artworkChanged();
    void commandPendingChanged();

private:
    void receiveChunk(const QByteArray& chunk, const QUuid& token);
    void ended(const QUuid& token);
    void connectionEnded();
    void processCandidate(const std::optional<PlayingItem>& candidate, const QUuid& token, bool preserveBrowserLease,
                          bool recheckBrowser);
    void publishCandidate(const std::optional<PlayingItem>& candidate, bool excluded, const QUuid& token);
    void publishArtwork(const std::optional<PlayingItem>& candidate, const QUuid& token);
    void artworkDecoded(const std::optional<Thumbnail>& result, const QString& artworkData, const QUuid& token,
                        quint64 revision);
    // Tells a running cover fetch that its answer is no longer wanted.
    void cancelArtworkFetch();
    static std::optional<Thumbnail> thumbnailOfBytes(const QByteArray& bytes);
    void dropRun();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

    HelperLocator m_locator;
    NowPlayingStreamLauncher m_launcher;
    std::function<QDateTime()> m_clock;
    std::chrono::milliseconds m_reconnectDelay{1000};

    std::optional<PlayingItem> m_item;
    std::optional<AlbumPalette> m_palette;
    QString m_status = nothingPlayingText();
    QImage m_artwork;
    bool m_commandPending = false;
    bool m_shutDown = false;
    bool m_started = false;
    int m_startCount = 0;
    int m_stopCount = 0;

    // The running stream and what its reader keeps.
    std::unique_ptr<NowPlayingStreamRun> m_run;
    MediaProcessLifetime m_streamLifetime;
    MediaProcessLifetime m_commandLifetime;
    MediaStreamFraming m_framing;
    MediaStreamState m_streamState;
    QTimer m_reconnect;
    QUuid m_generation = QUuid::createUuid();
    // What the cover on display was made from: the Base64 text, or the
    // web address behind a marker no Base64 text can hold.
    std::optional<QString> m_lastArtwork;
    ArtworkFetch m_artworkFetch;
    std::shared_ptr<std::atomic<bool>> m_artworkCancel;
    quint64 m_artworkRevision = 0;
    std::optional<bool> m_expectedPlaying;
    std::optional<double> m_expectedSeek;
    std::optional<PlayingItem> m_lastObservation;
    MediaMetadataContinuity m_continuity;
    bool m_recoveringMetadata = false;

    // ---- Browser sources (state) ----
    // A running piece of asynchronous work: the flag is its cancellation.
    // A field holds its task while it may be cancelled; none when idle.
    using Task = std::shared_ptr<bool>;
    using Identity = QList<std::optional<QString>>;
    static Task newTask() { return std::make_shared<bool>(false); }
    static void cancelTask(Task& task);
    void after(double seconds, std::function<void()> fire);

    void showBrowserCandidate(const PlayingItem& candidate, const QUuid& token, bool recheckBrowser);
    void excludeCandidate(const QUuid& token);
    void startBrowserCheck(const PlayingItem& candidate, const QUuid& token, bool trusted);
    void browserCheckFinished(BrowserMusicCheck result, const PlayingItem& candidate, const QUuid& token,
                              const Identity& identity, bool trusted, const Task& task);
    void scheduleBrowserRetry(double delay, const QUuid& token, const Identity& identity);
    bool hasBrowserLease(const PlayingItem& item) const;
    void renewBrowserLease(const PlayingItem& item, const QUuid& token);
    void invalidateBrowserLease();
    void scheduleBrowserRefresh(const QUuid& token);
    void holdBrowserTransition(const PlayingItem& item, const QUuid& token);
    void clearBrowserTransition();
    void startBrowserWatchdog(const QUuid& token);
    void watchdogTick(const Task& task, const QUuid& token, int ticks);
    // Takes up a resting watchdog once a browser runs again.
    void resumeWatchdog();
    bool browserRunning() const;
    bool browserInFront() const;
    void scheduleBrowserDiscovery(const std::optional<PlayingItem>& item, const QUuid& token);
    void discoveryRead(const Task& task, const QUuid& token, int step);
    MetadataReader snapshotReader();
    void refreshBrowserSnapshot(const QUuid& token, std::function<void()> done);
    void cancelBrowserSnapshots();
    void recoverMetadata(const QUuid& token);
    void recoveryRead(const Task& task, const QUuid& token, const QDateTime& deadline, const MetadataReader& reader,
                      const QUuid& revision, int step);
    void cancelMetadataRecovery();
    void startRecoveryExpiry(const QUuid& token);
    static Identity identityOf(const std::optional<PlayingItem>& item);

    double m_browserLeaseDuration = 60;
    double m_browserRecheckInterval = 5;
    BrowserMusicVerify m_verifyBrowser;
    std::shared_ptr<ClientWindowTitles> m_windowTitles;
    MetadataReader m_refreshMetadata;
    QPointer<Workspace> m_workspace;
    Wait m_wait;

    Task m_browserCheck;
    Task m_browserRetry;
    Task m_browserRefresh;
    Task m_leaseExpiry;
    Task m_browserTransitionExpiry;
    Task m_browserSnapshot;
    Task m_browserDiscovery;
    Task m_browserWatchdog;
    // While no browser runs the watchdog rests instead of looking every 3
    // seconds (a look would find nothing to read): its task, token and look
    // count wait here for an application launch.
    struct RestingWatchdog {
        Task task;
        QUuid token;
        int ticks = 0;
    };
    std::optional<RestingWatchdog> m_restingWatchdog;
    QMetaObject::Connection m_workspaceLaunches;
    Task m_metadataRecovery;
    Task m_recoveryExpiry;
    std::optional<PlayingItem> m_latestCandidate;
    Identity m_browserIdentity;
    bool m_browserAccepted = false;
    std::optional<PlayingItem> m_verifiedBrowser;
    QDateTime m_verifiedUntil;
    QDateTime m_browserRetryAfter;
    int m_browserRetryAttempt = 0;
    std::optional<QDateTime> m_browserTransitionDeadline;
    std::optional<QList<std::optional<QString>>> m_discoveryIdentity;
    QUuid m_observationRevision = QUuid::createUuid();
    QUuid m_recoveryRevision = QUuid::createUuid();
    // Browser checks and snapshot reads block; they run here. Drained
    // before the service goes, like the covers' pool.
    QThreadPool m_browserPool;
    // ---- end of browser sources (state) ----

    // Covers are decoded here; destroyed first, so no decode outlives the
    // service it reports to.
    QThreadPool m_artworkPool;

    // MARK: Transport commands (NowPlayingCommands.cpp)
public:
    // Status texts of commands.
    static QString resumingText() { return QStringLiteral("Resuming…"); }
    static QString pausingText() { return QStringLiteral("Pausing…"); }
    static QString changingTrackText() { return QStringLiteral("Changing track…"); }
    static QString seekingText() { return QStringLiteral("Seeking…"); }
    static QString sourceChangedText()
    {
        return QStringLiteral("The music source changed. Reconnect before trying again.");
    }
    static QString commandFailedText() { return QStringLiteral("Playback command failed"); }
    static QString commandRefusedText() { return QStringLiteral("Player did not accept the command"); }
    static QString commandUnconfirmedText()
    {
        return QStringLiteral("Player did not confirm the change. Try its own controls.");
    }

    // How long a sent command waits for the stream to show its effect.
    static constexpr std::chrono::milliseconds commandConfirmationWindow{3000};
    // A reported position closer than this (seconds) to a seek's target
    // confirms it.
    static constexpr double seekConfirmationDistance = 3.0;
    // Tracks this long (seconds) or longer are not seeked.
    static constexpr double seekDurationLimit = 1'000'000'000;

    // Runs `action` on this thread after `delay` (a monotonic wait).
    using CommandScheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> action)>;

    // The helper runs of commands: the blocking preflight read (run off the
    // main thread) and the launch of a "send"/"seek" run. The program's own
    // bounded runs unless set.
    void setCommandRuns(MediaHelperRun::Reader read, MediaCommandLauncher launch);
    // The wait of the confirmation time-out; a single-shot timer unless set.
    void setCommandScheduler(CommandScheduler scheduler);
    // The tab check the preflight asks about a browser source;
    // BrowserMusicVerifier::check unless set.
    void setPreflightBrowserCheck(BrowserMusicVerify check);

    // Asks the player to play (0), pause (1), toggle (2, resolved against the
    // item's playing state), skip (4, 5) or anything else the helper knows.
    // Ignored without an item, while a command, a bridged gap or a held
    // browser change is pending. Otherwise the status says what happens, a
    // preflight read checks that the player still plays the same track, the
    // helper sends the command and the stream must confirm it in time.
    void command(int command);
    // Moves the track to `fraction` (clamped to 0…1) of its duration; ignored
    // while pending, without an item or a duration.
    void seekTo(double fraction);
    // Moves the track to `time` seconds (a lyric line's start); ignored when
    // the time is outside the track.
    void seekToLyric(double time);
    // `time` as a fraction of `duration`; none unless both are finite, time
    // is at least 0, duration above 0 and time before the end.
    static std::optional<double> lyricSeekFraction(double time, double duration);
    // The position in whole microseconds for `fraction` (clamped to 0…1) of
    // `duration`, rounded half away from zero; none for a fraction or
    // duration that is not finite, a duration not above 0 or one of
    // seekDurationLimit seconds or more.
    static std::optional<qint64> seekPosition(double fraction, double duration);

    // The resolved command numbers taken so far (past the refusals), oldest
    // first; whether they reached the player shows in `status`.
    const QList<int>& requestedCommands() const { return m_requestedCommands; }
    // Renewed whenever a command starts or finishes.
    const QUuid& commandRevision() const { return m_commandRevision; }
    // What the stream must show to confirm the command under way.
    const std::optional<bool>& expectedPlaying() const { return m_expectedPlaying; }
    const std::optional<double>& expectedSeek() const { return m_expectedSeek; }
    // A command's helper run is live.
    bool commandRunning() const { return m_commandRun != nullptr; }
    // The bounded one-shot "get" read this service's helper runs go through
    // (cut short when the service quits or goes), for snapshot reads too.
    const MediaHelperRun::Reader& helperReader() const { return m_commandReads.read; }

signals:
    // A command was taken (the resolved number), before its preflight.
    void commandRequested(int command);

private:
    void perform(const QStringList& words, const QString& status, std::optional<bool> playing,
                 std::optional<double> seek);
    void preflightDone(bool matched, const PlayingItem& expected, const QString& program, const QUuid& generation,
                       const QUuid& revision, const QStringList& words, std::optional<bool> playing,
                       std::optional<double> seek);
    void send(const QStringList& words, const QString& program);
    void commandRunFinished(const MediaCommandRun* run, int status);
    void finishCommand(const std::optional<QString>& error);
    // Stop: ends a command without a message and leaves the status alone.
    void abandonCommand();
    // Quit: kills the command's helper and every preflight read at once.
    void shutDownCommands();
    void dropCommandRun();

    QList<int> m_requestedCommands;
    QUuid m_commandRevision = QUuid::createUuid();
    std::unique_ptr<MediaCommandRun> m_commandRun;
    MediaCommandLauncher m_commandLauncher = &MediaCommandProcess::launch;
    CommandScheduler m_commandScheduler;
    BrowserMusicVerify m_preflightBrowserCheck;
    // The preflight reads run here, one at a time, and are cancelled through
    // the registry when the service quits or goes; declared last, so it is
    // drained first.
    struct CommandReads {
        CommandReads();
        ~CommandReads();
        std::shared_ptr<UtilityProcessLifetime> lifetime;
        MediaHelperRun::Reader read;
        QThreadPool pool;
    };
    CommandReads m_commandReads;
};

} // namespace pierlane
