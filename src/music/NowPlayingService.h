#pragma once

#include "music/AlbumPalette.h"
#include "music/PlayingItem.h"

#include <QObject>

#include <optional>

namespace pierlane {

// Follows the system's current media item through the media helper and
// sends it playback commands.
class NowPlayingService : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<PlayingItem> item READ item NOTIFY itemChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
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

private:
    std::optional<PlayingItem> m_item;
    std::optional<AlbumPalette> m_palette;
    QString m_status = QStringLiteral("Nothing playing");
    bool m_running = false;
    bool m_shutDown = false;
    int m_startCount = 0;
    int m_stopCount = 0;
};

} // namespace pierlane
