#pragma once

// The cache of agent session avatars, one for every agent view of the
// application: it answers a key (AgentBotIdentity::key) with PNG bytes or with
// nothing, loads through a loader when it has one, remembers a picture for a
// day and a failure for a minute, keeps at most `capacity` entries and runs
// at most four loads at once. The application's cache has no loader, so
// every avatar there is the drawn bot.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class AgentBotAvatarCache {
public:
    static constexpr int defaultCapacity = 32;
    static constexpr qint64 pictureLifetimeSeconds = 86'400;
    static constexpr qint64 failureLifetimeSeconds = 60;
    // A load starts only while fewer run.
    static constexpr int maximumLoads = 4;
    static constexpr qsizetype minimumPictureBytes = 33;
    static constexpr qsizetype maximumPictureBytes = 262'144;
    static constexpr quint32 maximumPictureSide = 256;

    // What one load came back with: bytes, nothing, or a failure.
    struct Load {
        std::optional<QByteArray> data{};
        bool failed = false;

        static Load picture(QByteArray bytes) { return {std::move(bytes), false}; }
        static Load nothing() { return {}; }
        static Load failure() { return {std::nullopt, true}; }
    };
    // Called once, from any thread, while the cache exists.
    using LoadDone = std::function<void(Load)>;
    using Loader = std::function<void(const QString& key, LoadDone done)>;
    using Clock = std::function<QDateTime()>;
    using Answer = std::function<void(const std::optional<QByteArray>& picture)>;

    // `now` defaults to the system clock; without a loader nothing is ever
    // loaded.
    explicit AgentBotAvatarCache(int capacity = defaultCapacity, Clock now = {}, Loader loader = {});
    ~AgentBotAvatarCache();
    AgentBotAvatarCache(const AgentBotAvatarCache&) = delete;
    AgentBotAvatarCache& operator=(const AgentBotAvatarCache&) = delete;

    int capacity() const { return m_capacity; }

    // Looks `key` up and calls `answer` with the picture or nothing: at once
    // when the cache can tell, otherwise on the cache's thread once the load
    // ends. While a load runs other calls are answered; a second call for
    // the same key, or any call while four loads run, gets nothing at once.
    // A `caller` that is gone by the time the load ends cancels the call: it
    // is not answered, nothing is stored, and its load slot is freed.
    void avatar(const QString& key, QObject* caller, Answer answer);

    // Whether `key` can name an avatar: exactly 64 hexadecimal digits
    // (full-width forms included).
    static bool isKey(const QString& key);
    // Whether bytes are an acceptable avatar: 33 bytes to 256 KiB, the PNG
    // signature, an IHDR chunk first with both sides from 1 to 256, and no
    // animation control chunk ("acTL") anywhere. Nothing is decoded.
    static bool isPNG(const QByteArray& data);

    // What the cache holds, for the views' tests: the keys stored, oldest
    // store first, and the keys whose load runs.
    QStringList storedKeys() const { return m_order; }
    QSet<QString> loading() const { return m_inFlight; }

private:
    struct Entry {
        std::optional<QByteArray> data;
        QDateTime expires;
    };

    void finish(const QString& key, bool hadCaller, const QPointer<QObject>& caller, const Answer& answer,
                const Load& load);
    void store(const QString& key, std::optional<QByteArray> data);

    int m_capacity;
    Clock m_now;
    Loader m_loader;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    QSet<QString> m_inFlight;
    // Where finished loads come back to: the cache's own thread.
    std::unique_ptr<QObject> m_home;
};

} // namespace pierlane
