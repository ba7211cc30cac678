#pragma once

// The media helper's inner working: follows the MPRIS players on the bus it
// is handed. Of several players, the one that most recently started playing
// counts.

#include "music/PlayingItem.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

#include <optional>

namespace pierlane {

class MediaPlayerBus;

class MediaHelperMpris : public QObject {
    Q_OBJECT

public:
    struct Options {
        bool includeArtwork = true;
        bool allowMissingTitle = false;
        int debounceMs = 80;
    };

    // The transport command numbers and the MPRIS methods they call.
    static std::optional<QString> commandMethod(int command);
    // The printed form of an item: its present fields, under their names.
    static QJsonObject toJson(const PlayingItem& item);

    // `bus` outlives the helper.
    MediaHelperMpris(MediaPlayerBus& bus, const Options& options, QObject* parent = nullptr);

    // Reads every player on the bus now.
    void refreshAll();
    // The bus name of the player that counts; empty without players.
    QString chosenPlayer() const;
    // That player's item; none without a player or, unless missing titles
    // are allowed, when it has no title.
    std::optional<PlayingItem> currentItem();

    // Follows the bus and prints a line whenever the item changes.
    void startStream();
    // Whether the chosen player's position is re-read every second: only
    // while it plays (players come and go through the bus's name changes,
    // which wake the helper on their own).
    bool isPolling() const { return m_poll.isActive(); }

    // Calls the method of `command` on the chosen player.
    bool send(int command);
    // Moves the chosen player to `microseconds`.
    bool seek(qint64 microseconds);

private:
    void onPlayerChanged(const QString& owner);
    void onSeeked(const QString& owner);
    void onNameOwnerChanged(const QString& name, const QString& newOwner);

    struct Player {
        QString owner;
        QVariantMap properties;
        QVariantMap metadata;
        QString desktopEntry;
        std::optional<qint64> processIdentifier;
        QDateTime readAt;
        quint64 startedPlaying = 0; // order of the latest start; 0: never seen playing
    };

    void refresh(const QString& busName);
    void refreshOwner(const QString& owner, bool positionOnly);
    void readPosition(const QString& busName);
    void scheduleEmit();
    void emitLine();
    void poll();
    void syncPoll();
    std::optional<QString> artworkFor(const QString& url);
    static bool printLine(const QByteArray& line);

    MediaPlayerBus& m_bus;
    Options m_options;
    QMap<QString, Player> m_players;
    quint64 m_order = 0;
    QTimer m_debounce;
    QTimer m_poll;
    bool m_printedAnything = false;
    std::optional<PlayingItem> m_printed;
    QString m_artworkUrl;
    std::optional<QString> m_artworkData;
};

} // namespace pierlane
