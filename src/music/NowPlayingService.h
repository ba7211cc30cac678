#pragma once

#include "music/AlbumPalette.h"
#include "music/PlayingItem.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <optional>

namespace pierlane {

// Follows the system's current media item through the media helper and
// sends it playback commands.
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

    explicit NowPlayingService(QObject* parent = nullptr);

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

    // True from a transport command until its confirmation or time-out.
    bool commandPending() const { return m_commandPending; }
    void setCommandPending(bool pending);

    // Asks the player to play, pause, toggle or change track. Nothing
    // happens without an item or while a command is pending; a toggle is
    // resolved against the item's playing state. Until the media helper
    // exists the resolved request is only recorded: nothing is sent, and
    // neither the item nor the status pretends that it was.
    void command(int command);
    // The resolved commands accepted so far, oldest first.
    const QList<int>& requestedCommands() const { return m_requestedCommands; }

    // Launches the media helper unless it already runs.
    void start();
    // Stops the helper; without retainDisplay the published item is cleared.
    void stop(bool retainDisplay);
    // Ends the helper processes at once; used at quit.
    void finishShutdown();

    bool isRunning() const { return m_running; }
    bool isShutDown() const { return m_shutDown; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }

signals:
    void itemChanged(const std::optional<PlayingItem>& item);
    void paletteChanged();
    void statusChanged();
    void artworkChanged();
    void commandPendingChanged();
    // A command was accepted (the resolved number).
    void commandRequested(int command);

private:
    std::optional<PlayingItem> m_item;
    std::optional<AlbumPalette> m_palette;
    QString m_status = QStringLiteral("Nothing playing");
    QImage m_artwork;
    bool m_commandPending = false;
    QList<int> m_requestedCommands;
    bool m_running = false;
    bool m_shutDown = false;
    int m_startCount = 0;
    int m_stopCount = 0;
};

} // namespace pierlane
