#pragma once

#include "music/AlbumPalette.h"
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
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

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

    // Services created afterwards locate the helper with `locator` unless
    // given one. Until the application installs one, no helper is found:
    // a program that is not this one (a test binary) never starts itself.
    static void setDefaultHelperLocator(HelperLocator locator);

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

    // Asks the player to play, pause, toggle or change track. Nothing
    // happens without an item or while a command is pending; a toggle is
    // resolved against the item's playing state. Until commands reach the
    // helper the resolved request is only recorded: nothing is sent, and
    // neither the item nor the status pretends that it was.
    void command(int command);
    // The resolved commands accepted so far, oldest first.
    const QList<int>& requestedCommands() const { return m_requestedCommands; }

    // ---- Seeking (stand-in until seeks reach the helper) ----
    // Asks the player to move to `fraction` (0…1) of the item. Seeks do not
    // reach the player yet: the request is dropped, and neither the item nor
    // the status pretends that it moved.
    void seekTo(double fraction) { Q_UNUSED(fraction); }
    // ---- end of seeking stand-in ----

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
    // A restart is scheduled after a stream end.
    bool reconnectScheduled() const { return m_reconnect.isActive(); }

signals:
    void itemChanged(const std::optional<PlayingItem>& item);
    void paletteChanged();
    void statusChanged();
    void artworkChanged();
    void commandPendingChanged();
    // A command was accepted (the resolved number).
    void commandRequested(int command);

private:
    void receiveChunk(const QByteArray& chunk, const QUuid& token);
    void ended(const QUuid& token);
    void connectionEnded();
    void receiveCandidate(const std::optional<PlayingItem>& candidate, const QUuid& token);
    void processCandidate(const std::optional<PlayingItem>& candidate, const QUuid& token);
    void publishCandidate(const std::optional<PlayingItem>& candidate, bool excluded, const QUuid& token);
    void publishArtwork(const std::optional<PlayingItem>& candidate, const QUuid& token);
    void artworkDecoded(const std::optional<Thumbnail>& result, const QString& artworkData, const QUuid& token,
                        quint64 revision);
    void finishCommand(const std::optional<QString>& error);
    void endRecovery();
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
    QList<int> m_requestedCommands;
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
    std::optional<QString> m_lastArtwork;
    quint64 m_artworkRevision = 0;
    std::optional<bool> m_expectedPlaying;
    std::optional<double> m_expectedSeek;
    std::optional<PlayingItem> m_lastObservation;
    MediaMetadataContinuity m_continuity;
    QTimer m_recoveryExpiry;
    bool m_recoveringMetadata = false;

    // Covers are decoded here; destroyed first, so no decode outlives the
    // service it reports to.
    QThreadPool m_artworkPool;
};

} // namespace pierlane
