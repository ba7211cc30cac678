#pragma once

#include "music/LRCParser.h"
#include "music/LyricsValues.h"
#include "music/PlayingItem.h"
#include "platform/HttpTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class NowPlayingService;
class SerialWorker;

// What a lyrics request brought back: the body and the answer's status.
struct LyricsTransportReply {
    QByteArray body;
    int statusCode = 0;
    QUrl url;
};

// How lookups reach the network: performs the request and calls `done` once,
// on the caller's thread, with the reply or with none when the request failed.
using LyricsTransport =
    std::function<void(const HttpRequest& request, std::function<void(std::optional<LyricsTransportReply>)> done)>;

// The mark of one asynchronous lookup or wait: set when the service no longer
// wants its result; the work stops at its next check and drops its answer.
struct LyricsJob {
    bool cancelled = false;
};

// The lyrics services asked in turn for a key: calls `done` once, on the
// caller's thread, with their result or with none when the lookup failed
// (a cancelled lookup may end without calling it).
using LyricsFetch = std::function<void(const LyricsQuery& query, const LyricsTransport& transport,
                                       std::shared_ptr<const LyricsJob> job,
                                       std::function<void(std::optional<LyricsLookupResult>)> done)>;

// Where a lookup's text work runs (decoding the services' answers, matching
// their records against the key, transliterating): `work` off the caller's
// thread, then `then` back on the caller's thread. When the owner of the
// worker goes away first, `then` is not called.
using LyricsMatching = std::function<void(std::function<void()> work, std::function<void()> then)>;

// The pause before the one retry: calls `done(true)` when it has passed, or
// `done(false)` when the wait could not run.
using LyricsRetryDelay = std::function<void(QObject* context, std::function<void(bool)> done)>;

// Lyrics the user imported, per track.
class LyricsLocalStore {
public:
    virtual ~LyricsLocalStore() = default;
    virtual std::optional<LyricsLookupResult> load(const LyricsQuery& query) = 0;
    // The stored result, or the message for the user when the file is refused.
    struct Imported {
        std::optional<LyricsLookupResult> result;
        QString error;
    };
    virtual Imported importFile(const QString& path, const LyricsQuery& query) = 0;
    // The message for the user when the removal failed; none on success.
    virtual std::optional<QString> remove(const LyricsQuery& query) = 0;
};

// The one source of lyrics for the track that is playing: a lookup key from
// the playing item, a small memory cache, imported lyrics first, then the
// lyrics services with one delayed retry.
class LyricsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(pierlane::LyricsState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString source READ sourceText NOTIFY sourceChanged)
    Q_PROPERTY(QUrl sourceURL READ sourceUrlValue NOTIFY sourceURLChanged)

public:
    using Query = LyricsQuery;
    using State = LyricsState;
    using Line = LyricsLine;

    static constexpr int defaultCacheLimit = 32;
    static constexpr qint64 cacheByteLimit = 4'000'000;
    static constexpr int unavailableLifetimeSeconds = 300;
    static constexpr int lyricsLifetimeSeconds = 21'600;
    static constexpr int retryDelayMs = 1500;

    struct Options {
        int cacheLimit = defaultCacheLimit;
        std::function<QDateTime()> now;         // the system clock when unset
        LyricsLocalStore* local = nullptr;      // not owned; none keeps no imported lyrics
        LyricsRetryDelay retryDelay;            // 1.5 s on a monotonic timer when unset
        // The network is handed in by the shell (LyricsNetwork::transport());
        // without one every request fails, so lookups end as failed.
        LyricsTransport transport;
        // The lyrics services in turn when unset, their answers matched on a
        // worker thread of the service's own.
        LyricsFetch fetch;
    };

    // `directory` is the local lyrics folder; empty when there is none.
    explicit LyricsService(const QString& directory = QString(), QObject* parent = nullptr);
    LyricsService(Options options, const QString& directory = QString(), QObject* parent = nullptr);
    ~LyricsService() override;

    const QString& directory() const { return m_directory; }

    const State& state() const { return m_state; }
    const std::optional<QString>& source() const { return m_source; }
    const std::optional<QUrl>& sourceURL() const { return m_sourceURL; }
    QString sourceText() const { return m_source.value_or(QString()); }
    QUrl sourceUrlValue() const { return m_sourceURL.value_or(QUrl()); }
    const std::optional<Query>& currentKey() const { return m_currentKey; }
    const QUuid& generation() const { return m_generation; }
    bool lookupRunning() const { return static_cast<bool>(m_task); }
    bool retryPending() const { return static_cast<bool>(m_retryTask); }
    // The keys of the cache, least recently used first.
    const QList<Query>& recency() const { return m_recency; }
    // The estimated weight of the cached results.
    qint64 cachedBytes() const;

    static QList<Line> parseLRC(const QString& text) { return pierlane::parseLRC(text); }

    // Shows lyrics for the item: from the cache, the imported lyrics or the
    // lyrics services; `force` skips the cache.
    void load(const std::optional<PlayingItem>& item, bool force = false);
    // Forgets the current key and shows nothing; the cache stays.
    void clear();
    // Follows the service's items (a change of key or playing flag); does
    // nothing while already following one.
    void observePlayback(NowPlayingService* nowPlaying);
    // Drops the playback subscription so that the next observe subscribes again.
    void stopObservingPlayback();
    bool playback() const { return static_cast<bool>(m_playback); }
    // Hands one value of the playback stream to the service, as the
    // subscription does.
    void receivePlayback(const std::optional<PlayingItem>& item);

    // Stores an imported lyrics file for the key; the message for the user
    // when the store refuses it.
    std::optional<QString> importFile(const QString& path, const Query& query);
    // Deletes the imported lyrics of the item's track and looks again; the
    // message for the user when the removal failed.
    std::optional<QString> removeLocal(const std::optional<PlayingItem>& item);

    // The last track handed over by the playback subscription.
    const std::optional<PlayingItem>& track() const { return m_track; }
    int trackChanges() const { return m_trackChanges; }
    int clearCount() const { return m_clearCount; }

signals:
    void stateChanged(const pierlane::LyricsState& state);
    void sourceChanged();
    void sourceURLChanged();

private:
    using Job = LyricsJob;
    struct Cached {
        LyricsLookupResult result;
        QDateTime expires;
    };
    // What the playback stream last let through: the key and the playing flag.
    struct PlaybackMark {
        std::optional<Query> key;
        std::optional<bool> playing;
        friend bool operator==(const PlaybackMark&, const PlaybackMark&) = default;
    };

    QDateTime now() const;
    void touch(const Query& key);
    void forget(const Query& key);
    void publish(const LyricsLookupResult& result);
    void cancelJobs();
    void beginLookup(const Query& key, const QUuid& token, bool canRetry);
    void finishLookup(const Query& key, const QUuid& token, bool canRetry, std::optional<LyricsLookupResult> answer);
    void scheduleRetry(const Query& key, const QUuid& token);

    Options m_options;
    QString m_directory;
    // Where the default lookups match the services' answers, off the main
    // thread; none while a fetch was handed in.
    SerialWorker* m_matching = nullptr;

    State m_state = State::idle();
    std::optional<QString> m_source;
    std::optional<QUrl> m_sourceURL;
    std::optional<Query> m_currentKey;
    QHash<Query, Cached> m_cache;
    QList<Query> m_recency;
    std::shared_ptr<Job> m_task;
    std::shared_ptr<Job> m_retryTask;
    QMetaObject::Connection m_playback;
    std::optional<PlaybackMark> m_lastPlayback;
    QUuid m_generation = QUuid::createUuid();

    std::optional<PlayingItem> m_track;
    int m_trackChanges = 0;
    int m_clearCount = 0;
};

} // namespace pierlane
