#pragma once

#include "music/PlayingItem.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

class NowPlayingService;

// Finds and follows timed lyrics for the track that is playing.
class LyricsService : public QObject {
    Q_OBJECT

public:
    // `directory` is the local lyrics folder; empty when there is none.
    explicit LyricsService(const QString& directory = QString(), QObject* parent = nullptr);

    const QString& directory() const { return m_directory; }

    // Starts a new generation and clears the lyrics state.
    void clear();
    // Follows the service's items (repeats suppressed); does nothing while
    // already following one.
    void observePlayback(NowPlayingService* nowPlaying);
    // Drops the playback subscription so that the next observe subscribes again.
    void stopObservingPlayback();
    bool playback() const { return static_cast<bool>(m_playback); }

    // The last track handed over by the playback subscription.
    const std::optional<PlayingItem>& track() const { return m_track; }
    int trackChanges() const { return m_trackChanges; }
    int clearCount() const { return m_clearCount; }

private:
    void follow(const std::optional<PlayingItem>& item);

    QString m_directory;
    QMetaObject::Connection m_playback;
    std::optional<PlayingItem> m_track;
    int m_trackChanges = 0;
    int m_clearCount = 0;
};

} // namespace pierlane
