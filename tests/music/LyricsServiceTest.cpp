/*
 * Drives LyricsService from a playing item through its key, local store, cache, lookup and retry,
 * with the clock, the wait and the fetch replaced by callbacks the tests control. LyricsLookupDesk
 * supplies those options and queues lookups and waits until a test answers them, so a late answer
 * or an expired entry needs no real delay. LyricsMemoryStore plays the local store in memory. The
 * service keeps callbacks into the desk and a pointer to the store, so tests declare both before
 * the service and they outlive it. The last test does without the desk and runs the built-in
 * lookup on canned HTTP replies.
 */
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"

#include "support/TestEnvironment.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <thread>
#include <vector>

using namespace pierlane;

namespace {

// Leaves the album unset, which gives a key with an empty album. Two calls with the same title and
// defaults therefore give the same key, whatever their playing flag.
PlayingItem lyricsTrack(const QString& title, bool playing = true, const QString& artist = QStringLiteral("Artist"),
                        std::optional<double> duration = 200.0)
{
    PlayingItem item;
    item.title = title;
    item.artist = artist;
    item.playing = playing;
    item.duration = duration;
    return item;
}

// The words are the only part that varies, so tests tell answers apart by them; source and URL are
// the same in all of them.
LyricsLookupResult syncedAnswer(const QString& words)
{
    return LyricsLookupResult{LyricsState::synced({LyricsLine{0, 1.0, words}}), QStringLiteral("LRCLIB"),
                              QUrl(QStringLiteral("https://lrclib.example/1"))};
}

// Lookups the test answers by hand, in any order.
struct LyricsLookupDesk {
    struct Pending {
        LyricsQuery query;
        // An empty optional reports a failed lookup; an "unavailable" result is a real answer that
        // found nothing.
        std::function<void(std::optional<LyricsLookupResult>)> done;
    };
    std::vector<Pending> pending;
    // Entries stay here after they are called, so tests address them by index and count them to
    // see how many waits were started. Calling one with true means the wait elapsed, with false
    // that it could not run.
    std::vector<std::function<void(bool)>> retries;
    // Moves only when a test sets it, so cache ages are exact to the second.
    QDateTime clock = QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00Z"), Qt::ISODate);

    // Without a cache limit the service's default limit stays in place.
    LyricsService::Options options(LyricsLocalStore* local = nullptr, std::optional<int> cacheLimit = std::nullopt)
    {
        LyricsService::Options options;
        if (cacheLimit)
            options.cacheLimit = *cacheLimit;
        // Reads the clock at each call, so a test can move time after the service has been built.
        // The captured pointer ties the options to this desk object, which must not be moved or
        // destroyed while a service uses them.
        options.now = [this] { return clock; };
        options.local = local;
        options.retryDelay = [this](QObject*, std::function<void(bool)> done) { retries.push_back(std::move(done)); };
        // Ignores the transport and the job, so nothing reaches the network and a replaced lookup
        // can still deliver its answer. The tests for late answers depend on that.
        options.fetch = [this](const LyricsQuery& query, const LyricsTransport&, std::shared_ptr<const LyricsJob>,
                               std::function<void(std::optional<LyricsLookupResult>)> done) {
            pending.push_back({query, std::move(done)});
        };
        return options;
    }

    // Answers the oldest open lookup.
    void answer(std::optional<LyricsLookupResult> result)
    {
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_FALSE(pending.empty());
        // Takes the entry out of the queue before calling it. The callback may start another
        // lookup, and the push into the vector could move or reallocate the element still in use.
        Pending first = std::move(pending.front());
        pending.erase(pending.begin());
        first.done(std::move(result));
    }
};

// Keeps results per key and counts loads. Tests write to the members directly to seed lyrics or to
// make import and removal fail.
class LyricsMemoryStore : public LyricsLocalStore {
public:
    QHash<LyricsQuery, LyricsLookupResult> stored;
    // While this is not empty, import and removal return it as their error and leave the stored
    // entries alone; loading is not affected.
    QString refusal;
    // Counts misses as well as hits, so an unchanged count proves the service never asked the
    // store.
    int loads = 0;

    std::optional<LyricsLookupResult> load(const LyricsQuery& query) override
    {
        ++loads;
        const auto found = stored.constFind(query);
        // The explicit optional type is needed because the two branches of the conditional would
        // otherwise have no common type.
        return found == stored.constEnd() ? std::nullopt : std::optional<LyricsLookupResult>(*found);
    }
    Imported importFile(const QString& path, const LyricsQuery& query) override
    {
        if (!refusal.isEmpty())
            return {std::nullopt, refusal};
        // Opens no file: the path itself becomes the single lyrics line, so a test can see which
        // import is being shown.
        LyricsLookupResult result{LyricsState::plain({path}), QStringLiteral("Local file"), std::nullopt};
        stored.insert(query, result);
        return {result, QString()};
    }
    std::optional<QString> remove(const LyricsQuery& query) override
    {
        if (!refusal.isEmpty())
            return refusal;
        // Removing a key that is not stored also succeeds, since QHash::remove simply finds
        // nothing.
        stored.remove(query);
        return std::nullopt;
    }
};

} // namespace

// A key needs a title and an artist that still have text after trimming. Durations that are zero,
// negative or infinite do not spoil the key; they only leave its duration empty.
TEST(LyricsServiceTest, KeyFromTheItem)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::optional<PlayingItem> item;
        std::optional<LyricsQuery> expected;
    };
    // Newline, tab and spaces at either end must all go, and 215.5 must become 216, while 215.49
    // in a later case becomes 215.
    PlayingItem spaced = lyricsTrack(QStringLiteral("  Song\n"), true, QStringLiteral("\tArtist "), 215.5);
    spaced.album = QStringLiteral(" Album ");
    PlayingItem noArtist = lyricsTrack(QStringLiteral("Song"));
    noArtist.artist.reset();
    const std::vector<Case> cases = {
        {"no item", std::nullopt, std::nullopt},
        {"trimmed, rounded half away from zero", spaced,
         LyricsQuery{QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("Album"), 216.0}},
        {"rounded down", lyricsTrack(QStringLiteral("Song"), true, QStringLiteral("Artist"), 215.49),
         LyricsQuery{QStringLiteral("Song"), QStringLiteral("Artist"), QString(), 215.0}},
        {"zero duration", lyricsTrack(QStringLiteral("Song"), true, QStringLiteral("Artist"), 0.0),
         LyricsQuery{QStringLiteral("Song"), QStringLiteral("Artist"), QString(), std::nullopt}},
        {"negative duration", lyricsTrack(QStringLiteral("Song"), true, QStringLiteral("Artist"), -3.0),
         LyricsQuery{QStringLiteral("Song"), QStringLiteral("Artist"), QString(), std::nullopt}},
        {"infinite duration", lyricsTrack(QStringLiteral("Song"), true, QStringLiteral("Artist"), inf),
         LyricsQuery{QStringLiteral("Song"), QStringLiteral("Artist"), QString(), std::nullopt}},
        {"no artist", noArtist, std::nullopt},
        {"white-space artist", lyricsTrack(QStringLiteral("Song"), true, QStringLiteral(" \n ")), std::nullopt},
        {"white-space title", lyricsTrack(QStringLiteral("  ")), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optionals, so an expected "no key" matches only an empty result, not a
        // key with empty fields.
        EXPECT_EQ(LyricsQuery::from(c.item), c.expected);
    }
}

// The JSON form must survive a round trip. A missing or null duration is read as unknown, but a
// missing album or a duration of the wrong type rejects the whole object.
TEST(LyricsServiceTest, KeyJsonAndEquality)
{
    const LyricsQuery timed{QStringLiteral("Song"), QStringLiteral("Artist"), QString(), 216.0};
    // QJsonObject writes its keys in sorted order, which makes the exact byte comparison stable.
    // The null album string comes out as "" and 216.0 as 216.
    EXPECT_EQ(QJsonDocument(timed.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"album":"","artist":"Artist","duration":216,"title":"Song"})"));
    const LyricsQuery untimed{QStringLiteral("Song"), QStringLiteral("Artist"), QStringLiteral("A"), std::nullopt};
    EXPECT_FALSE(untimed.toJson().contains(QStringLiteral("duration")));
    EXPECT_EQ(LyricsQuery::fromJson(timed.toJson()), timed);
    EXPECT_EQ(LyricsQuery::fromJson(untimed.toJson()), untimed);
    EXPECT_EQ(LyricsQuery::fromJson(QJsonDocument::fromJson(R"({"title":"T","artist":"A","album":"","duration":null})").object()),
              (LyricsQuery{QStringLiteral("T"), QStringLiteral("A"), QString(), std::nullopt}));
    EXPECT_EQ(LyricsQuery::fromJson(QJsonDocument::fromJson(R"({"title":"T","artist":"A"})").object()), std::nullopt);
    EXPECT_EQ(LyricsQuery::fromJson(QJsonDocument::fromJson(R"({"title":"T","artist":"A","album":"","duration":"9"})").object()),
              std::nullopt);

    // Composed and decomposed accents are the same key, with the same hash.
    const LyricsQuery composed{QStringLiteral("Caf\u00e9"), QStringLiteral("A"), QString(), std::nullopt};
    // A plain "e" followed by the combining accent U+0301, against the single character U+00E9
    // above. QString's own comparison works on code units and would call them different.
    const LyricsQuery decomposed{QStringLiteral("Cafe\u0301"), QStringLiteral("A"), QString(), std::nullopt};
    EXPECT_EQ(composed, decomposed);
    // QHash needs equal keys to have equal hashes; otherwise a lookup with the other spelling
    // could miss a stored entry.
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    // The duration is part of the key: an unknown one does not match a known one.
    EXPECT_FALSE(composed == (LyricsQuery{QStringLiteral("Caf\u00e9"), QStringLiteral("A"), QString(), 1.0}));
}

// Each case loads a song, answers it, then loads it again one second before expiry and exactly at
// expiry. For synced lyrics that means a hit at 21,599 seconds and a new lookup at 21,600.
TEST(LyricsServiceTest, CacheLifetimesFollowTheAnswer)
{
    struct Case {
        const char* name;
        LyricsLookupResult answer;
        std::optional<int> lifetime; // none: never cached
    };
    const std::vector<Case> cases = {
        // Lyrics of any kind live six hours; "unavailable" five minutes.
        {"synced", syncedAnswer(QStringLiteral("la")), 21'600},
        {"plain", {LyricsState::plain({QStringLiteral("la")}), QStringLiteral("Textyl"), std::nullopt}, 21'600},
        {"instrumental", {LyricsState::instrumental(), QStringLiteral("LRCLIB"), std::nullopt}, 21'600},
        {"unavailable", {LyricsState::unavailable(), std::nullopt, std::nullopt}, 300},
        {"failed", {LyricsState::failed(), std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LyricsLookupDesk desk;
        LyricsService service(desk.options());
        const PlayingItem song = lyricsTrack(QStringLiteral("Song"));
        const QDateTime start = desk.clock;
        service.load(song);
        EXPECT_EQ(service.state(), LyricsState::loading());
        desk.answer(c.answer);
        EXPECT_EQ(service.state(), c.answer.state);
        EXPECT_EQ(service.source(), c.answer.source);
        EXPECT_EQ(service.sourceURL(), c.answer.url);
        EXPECT_FALSE(service.lookupRunning());
        // A failure leaves no entry, while "unavailable" is cached even though a retry is still to
        // come.
        EXPECT_EQ(service.recency().size(), c.lifetime ? 1 : 0);

        // Clearing resets what is shown and ends a pending retry but keeps the cache, which the
        // next load relies on. In the failed case it is also needed because an unforced load of a
        // failed key that awaits its retry starts no lookup.
        service.clear();
        EXPECT_EQ(service.state(), LyricsState::idle());
        EXPECT_FALSE(service.retryPending());
        if (c.lifetime) {
            desk.clock = start.addSecs(*c.lifetime - 1);
            service.load(song);
            EXPECT_TRUE(desk.pending.empty()) << "a fresh entry answers without a lookup";
            EXPECT_EQ(service.state(), c.answer.state);
            service.clear();
            desk.clock = start.addSecs(*c.lifetime); // expiring now counts as expired
        }
        service.load(song);
        EXPECT_EQ(desk.pending.size(), 1u);
        EXPECT_EQ(service.state(), LyricsState::loading());
    }
}

// Runs once with a failed first lookup and once with an "unavailable" one; both must schedule
// exactly one retry.
TEST(LyricsServiceTest, OneRetryAfterNothingOrFailure)
{
    for (const std::optional<LyricsLookupResult>& first :
         {std::optional<LyricsLookupResult>(), std::optional<LyricsLookupResult>({LyricsState::unavailable(), {}, {}})}) {
        SCOPED_TRACE(first ? "unavailable" : "failed");
        LyricsLookupDesk desk;
        LyricsService service(desk.options());
        service.load(lyricsTrack(QStringLiteral("Song")));
        desk.answer(first);
        EXPECT_EQ(service.state(), first ? LyricsState::unavailable() : LyricsState::failed());
        ASSERT_EQ(desk.retries.size(), 1u);
        EXPECT_TRUE(service.retryPending());

        // In the "unavailable" round the first answer is already cached and the clock has not
        // moved, yet a lookup starts: the retry goes past the cache.
        desk.retries[0](true);
        EXPECT_EQ(service.state(), LyricsState::loading());
        EXPECT_FALSE(service.retryPending());
        ASSERT_EQ(desk.pending.size(), 1u);
        desk.answer(LyricsLookupResult{LyricsState::unavailable(), {}, {}});
        EXPECT_EQ(service.state(), LyricsState::unavailable());
        EXPECT_EQ(desk.retries.size(), 1u) << "the retry's answer is final";
        EXPECT_EQ(service.recency().size(), 1) << "the retry's unavailable answer is cached";
    }
}

// A wait that ends after the track has changed must not start a lookup for the old track, and a
// wait that reports false leaves the failure on show.
TEST(LyricsServiceTest, RetryEndsWithTheTrackOrACancelledWait)
{
    LyricsLookupDesk desk;
    LyricsService service(desk.options());
    service.load(lyricsTrack(QStringLiteral("One")));
    desk.answer(std::nullopt);
    ASSERT_EQ(desk.retries.size(), 1u);
    service.load(lyricsTrack(QStringLiteral("Two")));
    desk.retries[0](true); // another track is current now
    // The one open lookup is the one for "Two"; a retry for "One" would have made it two.
    EXPECT_EQ(desk.pending.size(), 1u);
    EXPECT_EQ(desk.pending[0].query.title, QStringLiteral("Two"));

    desk.answer(std::nullopt);
    ASSERT_EQ(desk.retries.size(), 2u);
    desk.retries[1](false); // the wait could not run
    EXPECT_TRUE(desk.pending.empty());
    EXPECT_EQ(service.state(), LyricsState::failed());
}

// Loading "Two" replaces the lookup for "One", but the desk still holds both callbacks. It answers
// the oldest first, so the stale answer arrives while "Two" is loading.
TEST(LyricsServiceTest, LateAnswersOfReplacedLookupsAreDropped)
{
    LyricsLookupDesk desk;
    LyricsMemoryStore local;
    LyricsService service(desk.options(&local));
    const PlayingItem one = lyricsTrack(QStringLiteral("One"));
    service.load(one);
    service.load(lyricsTrack(QStringLiteral("Two")));
    ASSERT_EQ(desk.pending.size(), 2u);
    desk.answer(syncedAnswer(QStringLiteral("late")));
    EXPECT_EQ(service.state(), LyricsState::loading());
    EXPECT_TRUE(service.recency().isEmpty()) << "a dropped answer is not cached either";
    desk.answer(syncedAnswer(QStringLiteral("two")));
    EXPECT_EQ(service.state(), syncedAnswer(QStringLiteral("two")).state);

    // A clear drops the running lookup's answer too.
    service.load(lyricsTrack(QStringLiteral("Three")));
    service.clear();
    desk.answer(syncedAnswer(QStringLiteral("three")));
    EXPECT_EQ(service.state(), LyricsState::idle());
    EXPECT_FALSE(service.source());
}

// What a repeated load does depends on the state of the current key: running, failed, finished or
// imported. The steps build on each other, so their order matters.
TEST(LyricsServiceTest, ReloadingTheCurrentKey)
{
    LyricsLookupDesk desk;
    LyricsMemoryStore local;
    LyricsService service(desk.options(&local));
    const PlayingItem song = lyricsTrack(QStringLiteral("Song"));

    service.load(song);
    // The generation identifies the current load; if it stays the same, the second call did not
    // restart anything.
    const QUuid running = service.generation();
    service.load(song, true);
    EXPECT_EQ(desk.pending.size(), 1u) << "a running lookup is left alone, even when forced";
    EXPECT_EQ(service.generation(), running);

    desk.answer(std::nullopt); // failed, retry pending
    // Without force, a failed key that awaits its retry is left alone, so no second lookup
    // competes with the retry.
    service.load(song);
    EXPECT_TRUE(desk.pending.empty());
    desk.retries.clear();
    service.load(song, true);
    EXPECT_EQ(desk.pending.size(), 1u) << "a forced load reloads a failed key";
    EXPECT_FALSE(service.retryPending());
    desk.answer(syncedAnswer(QStringLiteral("la")));

    // Unforced with a finished answer: new generation, answered by the cache.
    const QUuid before = service.generation();
    service.load(song);
    EXPECT_NE(service.generation(), before);
    EXPECT_TRUE(desk.pending.empty());
    // Forced skips the cache.
    service.load(song, true);
    EXPECT_EQ(desk.pending.size(), 1u);
    desk.answer(syncedAnswer(QStringLiteral("again")));

    // Imported lyrics are not reloaded without force and are not cached.
    const LyricsQuery key = *LyricsQuery::from(song);
    local.stored.insert(key, LyricsLookupResult{LyricsState::plain({QStringLiteral("mine")}), QStringLiteral("Local file"), {}});
    // Even a forced load asks the local store, and its answer wins: no lookup has to be answered
    // before the source changes.
    service.load(song, true);
    EXPECT_EQ(service.source(), std::optional<QString>(QStringLiteral("Local file")));
    const int loads = local.loads;
    service.load(song);
    EXPECT_EQ(local.loads, loads);
}

// The recency list runs from the least to the most recently used key, and a hit moves its key to
// the end.
TEST(LyricsServiceTest, CacheEvictsTheLeastRecentlyUsed)
{
    LyricsLookupDesk desk;
    LyricsService service(desk.options());
    auto title = [](int i) { return QStringLiteral("Song %1").arg(i); };
    // The default cache holds 32 entries.
    for (int i = 0; i < 32; ++i) {
        service.load(lyricsTrack(title(i)));
        // Answered before the next load, since a load for another key would drop a lookup still
        // open.
        desk.answer(syncedAnswer(title(i)));
    }
    ASSERT_EQ(service.recency().size(), 32);
    service.load(lyricsTrack(title(0))); // a hit makes it the most recent
    EXPECT_TRUE(desk.pending.empty());
    EXPECT_EQ(service.recency().last().title, title(0));

    service.load(lyricsTrack(title(99)));
    desk.answer(syncedAnswer(title(99)));
    EXPECT_EQ(service.recency().size(), 32);
    // After the hit the order is 1, 2, ... 31, 0. Adding 99 makes 33 entries, so 1 is evicted and
    // 2 becomes the oldest.
    EXPECT_EQ(service.recency().first().title, title(2));
    service.load(lyricsTrack(title(1)));
    EXPECT_EQ(desk.pending.size(), 1u) << "the evicted key needs a lookup";
}

// The cache is also bounded by the size of its lyrics, and an entry that is too heavy by itself
// does not stay.
TEST(LyricsServiceTest, WeightLimitEvictsEvenTheNewEntry)
{
    LyricsLookupDesk desk;
    LyricsService service(desk.options());
    service.load(lyricsTrack(QStringLiteral("Small")));
    desk.answer(LyricsLookupResult{LyricsState::plain({QStringLiteral("ab"), QStringLiteral("\u00e9")}), {}, {}});
    // Each line weighs its UTF-8 length plus 32. "ab" is two bytes and the single accented letter
    // is also two, so the total is 68.
    EXPECT_EQ(service.cachedBytes(), (2 + 32) + (2 + 32));

    service.load(lyricsTrack(QStringLiteral("Heavy")));
    const LyricsLookupResult heavy{LyricsState::synced({LyricsLine{0, 0, QString(4'000'000, u'x')}}), {}, {}};
    desk.answer(heavy);
    EXPECT_EQ(service.state(), heavy.state) << "published even when too heavy to keep";
    // "Small" is gone as well: eviction starts with the oldest entry and goes on until the heavy
    // one has left too.
    EXPECT_TRUE(service.recency().isEmpty());
    EXPECT_EQ(service.cachedBytes(), 0);
}

// Signals are sent for a change of value, not for each load, so a view bound to these properties
// is not refreshed for nothing.
TEST(LyricsServiceTest, PublishesOnlyRealChanges)
{
    LyricsLookupDesk desk;
    LyricsService service(desk.options());
    QSignalSpy states(&service, &LyricsService::stateChanged);
    QSignalSpy sources(&service, &LyricsService::sourceChanged);
    service.load(lyricsTrack(QStringLiteral("One")));
    desk.answer(syncedAnswer(QStringLiteral("same")));
    service.load(lyricsTrack(QStringLiteral("Two")));
    EXPECT_EQ(states.count(), 3); // loading, synced, loading
    desk.answer(syncedAnswer(QStringLiteral("same")));
    EXPECT_EQ(states.count(), 4);
    EXPECT_EQ(sources.count(), 3); // LRCLIB, none while loading, LRCLIB
    EXPECT_EQ(service.property("source").toString(), QStringLiteral("LRCLIB"));
    EXPECT_EQ(service.property("state").value<LyricsState>(), syncedAnswer(QStringLiteral("same")).state);

    // The same track again from the cache: nothing changes.
    service.load(lyricsTrack(QStringLiteral("Two")));
    // A cache hit goes straight to the answer without passing through loading, so the equal state
    // sends no signal.
    EXPECT_EQ(states.count(), 4);
}

// Feeds a sequence of playback items, each step starting from the state the last one left. A
// paused item keeps lyrics already shown for the same track but starts none for another.
TEST(LyricsServiceTest, PlaybackStreamDecidesWhatToShow)
{
    LyricsLookupDesk desk;
    LyricsService service(desk.options());
    PlayingItem song = lyricsTrack(QStringLiteral("Song"));
    service.receivePlayback(song);
    ASSERT_EQ(desk.pending.size(), 1u);
    desk.answer(syncedAnswer(QStringLiteral("la")));

    song.elapsedTime = 42; // elapsed time alone changes nothing
    service.receivePlayback(song);
    // Updates for the same key are not counted as track changes, so playback progress does not
    // trigger loads.
    EXPECT_EQ(service.trackChanges(), 1);

    service.receivePlayback(lyricsTrack(QStringLiteral("Song"), false)); // paused: lyrics stay
    EXPECT_EQ(service.state().kind(), LyricsState::Case::synced);
    service.receivePlayback(lyricsTrack(QStringLiteral("Other"), false)); // paused other track
    EXPECT_EQ(service.state(), LyricsState::idle());
    EXPECT_FALSE(service.currentKey());

    service.receivePlayback(lyricsTrack(QStringLiteral("Song")));
    EXPECT_EQ(service.state().kind(), LyricsState::Case::synced) << "cache hit";
    PlayingItem withAlbum = lyricsTrack(QStringLiteral("Song"));
    withAlbum.album = QStringLiteral("Album"); // a later album makes a new key
    service.receivePlayback(withAlbum);
    EXPECT_EQ(service.state(), LyricsState::loading());
    // This is the lookup for the key with the album; the cached entry without one does not answer
    // it.
    EXPECT_EQ(desk.pending.size(), 1u);

    // An item without a usable key clears the display even while it is playing.
    service.receivePlayback(lyricsTrack(QStringLiteral("Song"), true, QStringLiteral("  ")));
    EXPECT_EQ(service.state(), LyricsState::idle());
    service.receivePlayback(std::nullopt);
    EXPECT_EQ(service.state(), LyricsState::idle());
}

// A second call to observe is ignored rather than moving the subscription, so the first service
// stays the one being followed.
TEST(LyricsServiceTest, ObservingTwiceKeepsTheFirstSubscription)
{
    LyricsLookupDesk desk;
    LyricsService service(desk.options());
    NowPlayingService first;
    NowPlayingService second;
    service.observePlayback(&first);
    service.observePlayback(&second);
    second.setItem(lyricsTrack(QStringLiteral("Ignored")));
    EXPECT_TRUE(desk.pending.empty());
    first.setItem(lyricsTrack(QStringLiteral("Followed")));
    ASSERT_EQ(desk.pending.size(), 1u);
    EXPECT_EQ(desk.pending[0].query.title, QStringLiteral("Followed"));

    service.stopObservingPlayback();
    first.setItem(lyricsTrack(QStringLiteral("After")));
    // The open lookup for "Followed" is still there; the count shows that "After" added none.
    EXPECT_EQ(desk.pending.size(), 1u);
}

// Import and removal must keep three things in step: the local store, the cache entry and what is
// shown for the current track.
TEST(LyricsServiceTest, ImportAndRemoval)
{
    LyricsLookupDesk desk;
    LyricsMemoryStore local;
    LyricsService service(desk.options(&local));
    const PlayingItem current = lyricsTrack(QStringLiteral("Current"));
    const PlayingItem other = lyricsTrack(QStringLiteral("Other"));
    const LyricsQuery otherKey = *LyricsQuery::from(other);

    service.load(other);
    desk.answer(syncedAnswer(QStringLiteral("other")));
    service.load(current);
    ASSERT_EQ(desk.pending.size(), 1u);

    // Another track's import only drops its cache entry.
    QSignalSpy states(&service, &LyricsService::stateChanged);
    EXPECT_EQ(service.importFile(QStringLiteral("/imported/other.lrc"), otherKey), std::nullopt);
    EXPECT_EQ(states.count(), 0);
    // If the entry stayed, a later load could show the old network lyrics instead of the imported
    // ones.
    EXPECT_FALSE(service.recency().contains(otherKey));

    // The current track's import shows at once and drops the running lookup.
    EXPECT_EQ(service.importFile(QStringLiteral("/imported/current.lrc"), *LyricsQuery::from(current)), std::nullopt);
    EXPECT_EQ(service.state(), LyricsState::plain({QStringLiteral("/imported/current.lrc")}));
    // Answers the lookup that was open before the import; the imported lyrics must survive it.
    desk.answer(syncedAnswer(QStringLiteral("late")));
    EXPECT_EQ(service.source(), std::optional<QString>(QStringLiteral("Local file")));

    // A refused import changes nothing and reports the store's message.
    local.refusal = QStringLiteral("Refused.");
    EXPECT_EQ(service.importFile(QStringLiteral("/imported/x.lrc"), otherKey), std::optional<QString>(QStringLiteral("Refused.")));
    EXPECT_EQ(service.removeLocal(current), std::optional<QString>(QStringLiteral("Refused.")));
    EXPECT_EQ(service.source(), std::optional<QString>(QStringLiteral("Local file")));
    local.refusal.clear();

    // Removal looks again on the network even with a fresh cache entry.
    const PlayingItem third = lyricsTrack(QStringLiteral("Third"));
    const LyricsQuery thirdKey = *LyricsQuery::from(third);
    service.load(third);
    desk.answer(syncedAnswer(QStringLiteral("third")));
    ASSERT_TRUE(service.recency().contains(thirdKey));
    // Put into the store directly, so the cache still holds the network answer for the same key
    // when the removal runs.
    local.stored.insert(thirdKey, LyricsLookupResult{LyricsState::instrumental(), QStringLiteral("Local file"), {}});
    EXPECT_EQ(service.removeLocal(third), std::nullopt);
    EXPECT_FALSE(local.stored.contains(thirdKey));
    EXPECT_EQ(service.state(), LyricsState::loading());
    ASSERT_EQ(desk.pending.size(), 1u);
    EXPECT_EQ(desk.pending[0].query, thirdKey);
}

// Uses the built-in lookup with a transport that replies at once, to check which work leaves the
// service's thread and which stays on it.
TEST(LyricsServiceTest, DefaultLookupMatchesOnAWorkerAndAsksTheNetworkFromItsOwnThread)
{
    const QByteArray timed = R"([{"trackName":"Song","artistName":"Artist","duration":200,"syncedLyrics":"[00:01]Words"}])";
    std::vector<std::thread::id> askedFrom;
    LyricsService::Options options;
    // Never calls back, so a lookup that failed could not be rescued by a retry and the test would
    // show it.
    options.retryDelay = [](QObject*, std::function<void(bool)>) {};
    // Captures locals by reference; they are declared before the service, so they are still alive
    // when it is destroyed.
    options.transport = [&](const HttpRequest& request, std::function<void(std::optional<LyricsTransportReply>)> done) {
        askedFrom.push_back(std::this_thread::get_id());
        // Other paths get a 404, so the lookup has to get as far as the search request. The record
        // there matches the title, artist and 200-second duration that lyricsTrack sets.
        if (request.url.path() == QLatin1String("/api/search"))
            done(LyricsTransportReply{timed, 200, request.url});
        else
            done(LyricsTransportReply{{}, 404, request.url});
    };
    LyricsService service(std::move(options));
    service.load(lyricsTrack(QStringLiteral("Song")));
    // The answers come at once, but matching them is the worker's: the
    // service still shows the lookup as running when load returns.
    EXPECT_EQ(service.state(), LyricsState::loading());
    // The result comes back from the worker later, so the test has to wait for it instead of
    // reading the state directly.
    ASSERT_TRUE(testsupport::waitUntil([&] { return service.state().kind() == LyricsState::Case::synced; }));
    // The tag [00:01] becomes a line with index 0 that starts at 1.0 seconds.
    EXPECT_EQ(service.state(), LyricsState::synced({LyricsLine{0, 1.0, QStringLiteral("Words")}}));
    EXPECT_EQ(service.source(), std::optional<QString>(QStringLiteral("LRCLIB")));
    // Without this check the loop below would pass even if the transport had never been called.
    ASSERT_FALSE(askedFrom.empty());
    for (const std::thread::id id : askedFrom)
        EXPECT_EQ(id, std::this_thread::get_id());
}
