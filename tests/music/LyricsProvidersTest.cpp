/*
 * Checks the lookup that turns a track into lyrics by asking several services in order, from
 * reading and matching their records up to real HTTP traffic. Most lookups run against
 * ProviderDesk, whose transport answers from a table before the call returns, so a whole lookup
 * finishes inside one function call and its requests can be compared as a list of paths. One test
 * holds the replies back to cancel in between, and another queues the matching work to run it on
 * other threads. The last two use a loopback server and have to wait for their callbacks.
 */
#include "music/LyricsNetwork.h"
#include "music/LyricsProviders.h"

#include "support/TestEnvironment.h"
#include "platform/linux/QtHttpTransport.h"
#include "widgets/personal/LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <thread>
#include <vector>

using namespace pierlane;
using LyricsProviders::Hit;

namespace {

// The values are positional: the LRCLIB base, a base and a home page for Textyl and for the
// plain-lyrics service, then the name reported as that service's source. The .test domain is
// reserved, so these hosts cannot belong to a real service.
const LyricsProviders::Settings kProviderSettings{
    QUrl(QStringLiteral("https://lrclib.test")),       QUrl(QStringLiteral("https://textyl.test")),
    QUrl(QStringLiteral("https://home.textyl.test")),  QUrl(QStringLiteral("https://plain.test")),
    QUrl(QStringLiteral("https://home.plain.test")),   QStringLiteral("Plain Lyrics"),
};

// Takes the duration right after the title, unlike LyricsQuery, which has it last. Without a
// duration the length checks have nothing to compare and let records through.
LyricsQuery providerQuery(const QString& title, std::optional<double> duration = std::nullopt,
                          const QString& artist = QStringLiteral("Artist"), const QString& album = QString())
{
    return LyricsQuery{title, artist, album, duration};
}

// The artist equals the default of providerQuery, so a hit matches on that point unless a test
// changes it. Album and instrumental flag stay unset.
Hit providerHit(const QString& title, std::optional<double> duration, std::optional<QString> synced,
                std::optional<QString> plain = std::nullopt)
{
    Hit hit;
    hit.trackName = title;
    hit.artistName = QStringLiteral("Artist");
    hit.duration = duration;
    hit.syncedLyrics = synced;
    hit.plainLyrics = plain;
    return hit;
}

// Unset fields are left out and not written as null or empty text, so a decoded record has the
// same gaps as the hit it came from.
QJsonObject hitJson(const Hit& hit)
{
    QJsonObject object;
    if (hit.trackName)
        object.insert(QStringLiteral("trackName"), *hit.trackName);
    if (hit.artistName)
        object.insert(QStringLiteral("artistName"), *hit.artistName);
    if (hit.albumName)
        object.insert(QStringLiteral("albumName"), *hit.albumName);
    if (hit.duration)
        object.insert(QStringLiteral("duration"), *hit.duration);
    if (hit.instrumental)
        object.insert(QStringLiteral("instrumental"), *hit.instrumental);
    if (hit.syncedLyrics)
        object.insert(QStringLiteral("syncedLyrics"), *hit.syncedLyrics);
    if (hit.plainLyrics)
        object.insert(QStringLiteral("plainLyrics"), *hit.plainLyrics);
    return object;
}

// The search endpoint answers with an array. The get endpoint answers with one bare object, so
// tests for it use hitJson directly.
QByteArray hitsBody(const QList<Hit>& hits)
{
    QJsonArray array;
    for (const Hit& hit : hits)
        array.append(hitJson(hit));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// The services as the test sets them: an answer per endpoint path (the
// plain-lyrics service under "/v1/"), every request recorded in order.
struct ProviderDesk {
    // There are three outcomes to tell apart: a reply, an entry without a reply for a request that
    // failed, and no entry at all, which is answered with 404 and means only that the service has
    // no such track.
    std::map<QString, std::optional<LyricsTransportReply>> answers; // by path prefix; none: the request fails
    QList<HttpRequest> requests;
    // Replies held back while defer is set. Each already carries the answer chosen when its
    // request was made, so later changes to the table do not affect it.
    std::vector<std::function<void()>> deferred;
    bool defer = false;

    // Takes the status first because it is what tests vary most, while the reply itself begins
    // with the body.
    static LyricsTransportReply reply(int status, const QByteArray& body = {}) { return {body, status, QUrl()}; }

    // The returned function points back to this desk, so the desk must outlive every lookup that
    // uses it.
    LyricsTransport transport()
    {
        return [this](const HttpRequest& request, std::function<void(std::optional<LyricsTransportReply>)> done) {
            // Recorded before it is answered, because the reply may send the next request from
            // within the callback. Recording afterwards would list nested requests in reverse.
            requests.append(request);
            std::optional<LyricsTransportReply> answer = reply(404);
            const QString path = request.url.path();
            // There is no early exit, so the last matching prefix wins. The map is sorted, which
            // puts a longer prefix after a shorter one it extends, and the more specific answer
            // takes effect.
            for (const auto& [prefix, value] : answers) {
                if (path.startsWith(prefix))
                    answer = value;
            }
            if (defer)
                deferred.push_back([done, answer] { done(answer); });
            else
                done(answer);
        };
    }

    // Host and query are dropped. The services are told apart by path alone, which works because
    // their paths differ.
    QStringList paths() const
    {
        QStringList result;
        for (const HttpRequest& request : requests)
            result.append(request.url.path());
        return result;
    }

    // Runs a whole lookup and returns what its callback received. The callback writes to local
    // variables here, so it has to come before this function returns, as it does when the desk
    // answers at once.
    std::optional<LyricsLookupResult> fetch(const LyricsQuery& query, std::shared_ptr<LyricsJob> job = nullptr)
    {
        std::optional<LyricsLookupResult> result;
        // Kept apart from the result, because an empty answer and a callback that never came would
        // otherwise look the same.
        bool called = false;
        LyricsProviders::fetch(query, transport(), job ? job : std::make_shared<LyricsJob>(),
                               [&](std::optional<LyricsLookupResult> answer) {
                                   called = true;
                                   result = std::move(answer);
                               },
                               kProviderSettings);
        EXPECT_TRUE(called || defer);
        return result;
    }
};

} // namespace

// Timed text is preferred and plain text is the fallback. No state at all means neither held any
// words, which lets the lookup move on to the next service.
TEST(LyricsProvidersTest, TextBecomesAState)
{
    struct Case {
        const char* name;
        std::optional<QString> lrc;
        std::optional<QString> plain;
        std::optional<double> duration;
        std::optional<LyricsState> expected;
    };
    const LyricsState timed = LyricsState::synced({LyricsLine{0, 1, QStringLiteral("One")}, LyricsLine{1, 10, QStringLiteral("Two")}});
    const QString lrc = QStringLiteral("[00:01]One\n[00:10]Two");
    // A timed line may start exactly at the end, as 10 of 10 seconds, but one starting later shows
    // that the text belongs to another recording: with 9 seconds the plain lines are used. Stamps
    // without words do not count as lyrics. Carriage returns, line feeds and the Unicode
    // separators U+2028 and U+0085 all end a plain line.
    const std::vector<Case> cases = {
        {"timed without a duration", lrc, std::nullopt, std::nullopt, timed},
        {"timed within the duration", lrc, std::nullopt, 10.0, timed},
        {"a line after the end falls back to plain", lrc, QStringLiteral("a\r\nb"), 9.0,
         LyricsState::plain({QStringLiteral("a"), QStringLiteral("b")})},
        {"timed without words", QStringLiteral("[00:01]\n[00:02]  "), std::nullopt, std::nullopt, std::nullopt},
        {"plain lines trimmed, empty dropped", std::nullopt, QStringLiteral("  one \n\n \u2028two\rthree\u0085"), std::nullopt,
         LyricsState::plain({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})},
        {"blank plain", std::nullopt, QStringLiteral(" \n \n"), std::nullopt, std::nullopt},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LyricsProviders::content(c.lrc, c.plain, c.duration), c.expected);
    }
}

// A record must agree with the query on title, artist and length, and on album, version, language
// and film where these apply. One disagreement is enough to refuse it.
TEST(LyricsProvidersTest, RecordsMatchTheTrack)
{
    struct Case {
        const char* name;
        Hit hit;
        LyricsQuery query;
        bool expected;
    };
    // Works on its own copy of the hit, so the table can build variants inline.
    auto withAlbum = [](Hit hit, std::optional<QString> album) {
        hit.albumName = album;
        return hit;
    };
    // Matches only if the tag is cleaned from the title and the artist is cut at the comma and
    // compared without case.
    Hit guest = providerHit(QStringLiteral("Song [Official Audio]"), 200, std::nullopt);
    guest.artistName = QStringLiteral("artist, Guest");
    // The builder fills in an artist, so it has to be removed again to get a record without one.
    Hit noArtist = providerHit(QStringLiteral("Song"), 200, std::nullopt);
    noArtist.artistName.reset();
    // The length allowance grows with the track and its edge is included. At 200 s it is 4 s: 196
    // and 204 pass, 195.9 does not. At 60 s a difference of 2 passes and 2.1 fails, and at 400 s a
    // difference of 5 passes and 6 fails. If the query has a length, a record without one is
    // refused, since it cannot be checked. An album in the query must be matched as well, and a
    // missing one is a mismatch.
    const std::vector<Case> cases = {
        {"200 s accepts 196", providerHit(QStringLiteral("Song"), 196, std::nullopt), providerQuery(QStringLiteral("Song"), 200), true},
        {"200 s accepts 204", providerHit(QStringLiteral("Song"), 204, std::nullopt), providerQuery(QStringLiteral("Song"), 200), true},
        {"200 s refuses 195.9", providerHit(QStringLiteral("Song"), 195.9, std::nullopt), providerQuery(QStringLiteral("Song"), 200), false},
        {"60 s accepts 58", providerHit(QStringLiteral("Song"), 58, std::nullopt), providerQuery(QStringLiteral("Song"), 60), true},
        {"60 s refuses 62.1", providerHit(QStringLiteral("Song"), 62.1, std::nullopt), providerQuery(QStringLiteral("Song"), 60), false},
        {"400 s accepts 405", providerHit(QStringLiteral("Song"), 405, std::nullopt), providerQuery(QStringLiteral("Song"), 400), true},
        {"400 s refuses 394", providerHit(QStringLiteral("Song"), 394, std::nullopt), providerQuery(QStringLiteral("Song"), 400), false},
        {"no record length for a timed key", providerHit(QStringLiteral("Song"), std::nullopt, std::nullopt),
         providerQuery(QStringLiteral("Song"), 200), false},
        {"any length without a key length", providerHit(QStringLiteral("Song"), 999, std::nullopt), providerQuery(QStringLiteral("Song")), true},
        {"clean title and primary artist", guest, providerQuery(QStringLiteral("Song"), 200), true},
        {"other title", providerHit(QStringLiteral("Other"), 200, std::nullopt), providerQuery(QStringLiteral("Song"), 200), false},
        {"no artist", noArtist, providerQuery(QStringLiteral("Song"), 200), false},
        {"album must match a key album", withAlbum(providerHit(QStringLiteral("Song"), 200, std::nullopt), QStringLiteral("Other")),
         providerQuery(QStringLiteral("Song"), 200, QStringLiteral("Artist"), QStringLiteral("Album")), false},
        {"missing album for a key album", providerHit(QStringLiteral("Song"), 200, std::nullopt),
         providerQuery(QStringLiteral("Song"), 200, QStringLiteral("Artist"), QStringLiteral("Album")), false},
        {"live album for a plain title", withAlbum(providerHit(QStringLiteral("Song"), 200, std::nullopt), QStringLiteral("Live in Town")),
         providerQuery(QStringLiteral("Song"), 200), false},
        {"live album for a live title", withAlbum(providerHit(QStringLiteral("Song (Live)"), 200, std::nullopt), QStringLiteral("Live in Town")),
         providerQuery(QStringLiteral("Song (Live)"), 200), true},
        {"language word the key lacks", providerHit(QStringLiteral("Song (Tamil)"), 200, std::nullopt), providerQuery(QStringLiteral("Song"), 200), false},
        {"another film", providerHit(QStringLiteral("Song (From Other Film)"), 200, std::nullopt),
         providerQuery(QStringLiteral("Song (From Some Film)"), 200), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LyricsProviders::matches(c.hit, c.query), c.expected);
    }
}

// Showing a track as instrumental hides the search for words, so three signs must agree: the
// record's flag, a whole word such as "Instrumental" or "Karaoke" in the title, and no lyrics in
// the record.
TEST(LyricsProvidersTest, InstrumentalOnlyForAMarkedTitleWithoutWords)
{
    struct Case {
        const char* title;
        std::optional<bool> instrumental;
        std::optional<QString> plain;
        bool expected;
    };
    // Case does not matter, and plain text of only blanks counts as no words. "Instrumentals" is a
    // different word, and an unset flag is not taken as a yes.
    const std::vector<Case> cases = {
        {"Song (Instrumental)", true, std::nullopt, true},
        {"Song - KARAOKE Version", true, QStringLiteral("  \n"), true},
        {"Song (Instrumentals)", true, std::nullopt, false},
        {"Song", true, std::nullopt, false},
        {"Song (Instrumental)", std::nullopt, std::nullopt, false},
        {"Song (Instrumental)", true, QStringLiteral("la la"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Record and query get the same title and no length, so a refusal cannot come from a
        // mismatch between them.
        Hit hit = providerHit(QString::fromUtf8(c.title), std::nullopt, std::nullopt, c.plain);
        hit.instrumental = c.instrumental;
        EXPECT_EQ(LyricsProviders::confirmsInstrumental(hit, providerQuery(QString::fromUtf8(c.title))), c.expected);
    }
}

TEST(LyricsProvidersTest, DecodingIsStrictAboutTypes)
{
    // These checks ask only whether decoding succeeded. Null is read as a missing field, and so it
    // is accepted where a wrong type is not.
    EXPECT_TRUE(LyricsProviders::decodeHits(R"([{"trackName":"T","duration":null,"instrumental":false}])"));
    // One field of the wrong type rejects the entire list and not just its record.
    EXPECT_FALSE(LyricsProviders::decodeHits(R"([{"trackName":5}])"));
    EXPECT_FALSE(LyricsProviders::decodeHits(R"({"trackName":"T"})"));
    EXPECT_FALSE(LyricsProviders::decodeHits("[1]"));
    EXPECT_FALSE(LyricsProviders::decodeHit(R"({"duration":"200"})"));
    // An empty object is a valid record with nothing set. It is refused later, when matching finds
    // no artist.
    EXPECT_TRUE(LyricsProviders::decodeHit("{}"));
}

TEST(LyricsProvidersTest, PathSegmentsAndDurations)
{
    struct Case {
        QString text;
        QString encoded;
    };
    // A slash must be encoded, or "Alpha/Beta" would become two segments. Segments of one or two
    // dots have a special meaning in a path and are encoded, while three dots are an ordinary
    // name. Characters a path allows, such as & and brackets, stay as they are, and é becomes its
    // two UTF-8 bytes, %C3%A9.
    const std::vector<Case> cases = {
        {QStringLiteral("Alpha/Beta"), QStringLiteral("Alpha%2FBeta")},
        {QStringLiteral("X.Y.Z."), QStringLiteral("X.Y.Z.")},
        {QStringLiteral("."), QStringLiteral("%2E")},
        {QStringLiteral(".."), QStringLiteral("%2E%2E")},
        {QStringLiteral("..."), QStringLiteral("...")},
        {QStringLiteral("a b?#%"), QStringLiteral("a%20b%3F%23%25")},
        {QStringLiteral("Beyoncé & Co's (1)"), QStringLiteral("Beyonc%C3%A9%20&%20Co's%20(1)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LyricsProviders::pathSegment(c.text), c.encoded) << c.text.toStdString();
    // A whole number keeps one decimal, and other values use their shortest exact form, so 0.1
    // does not turn into a long row of digits.
    EXPECT_EQ(LyricsProviders::durationText(215), QStringLiteral("215.0"));
    EXPECT_EQ(LyricsProviders::durationText(215.5), QStringLiteral("215.5"));
    EXPECT_EQ(LyricsProviders::durationText(0.1), QStringLiteral("0.1"));
}

TEST(LyricsProvidersTest, NearerCandidateFirstThenTimedOneWins)
{
    ProviderDesk desk;
    // Both records lie within the 4 s allowed at 200 s. The plain one is nearer, 1 s off against 3
    // s, yet the timed one must win: distance only orders the candidates, and timed lyrics beat
    // plain ones.
    desk.answers[QStringLiteral("/api/search")] = ProviderDesk::reply(
        200, hitsBody({providerHit(QStringLiteral("Song"), 203, QStringLiteral("[00:01]Timed words")),
                       providerHit(QStringLiteral("Song"), 201, std::nullopt, QStringLiteral("Plain words"))}));
    const auto result = desk.fetch(providerQuery(QStringLiteral("Song"), 200));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->state, LyricsState::synced({LyricsLine{0, 1, QStringLiteral("Timed words")}}));
    EXPECT_EQ(result->source, std::optional<QString>(QStringLiteral("LRCLIB")));
    // The reported address is the service's base and not that of the request.
    EXPECT_EQ(result->url, std::optional<QUrl>(kProviderSettings.lrclibBase));
    // The timed answer came before the get endpoint was asked: it is not asked at all.
    EXPECT_EQ(desk.paths(), (QStringList{QStringLiteral("/api/search")}));

    const HttpRequest& search = desk.requests[0];
    // The whole header list is compared, so an additional header would fail here too.
    EXPECT_EQ(search.headers, (HttpHeaders{{"User-Agent", "PierLane (macOS dock; contact: pierlane)"}}));
    // The duration is not sent with a search. Records of the wrong length therefore do come back
    // and have to be sorted out by matching.
    EXPECT_EQ(search.url.query(QUrl::FullyEncoded), QStringLiteral("track_name=Song&artist_name=Artist"));
    EXPECT_EQ(search.method, QByteArray("GET"));
    EXPECT_TRUE(search.body.isEmpty());
    EXPECT_EQ(search.idleTimeoutMs, 8000);
    // A service that moves its lookup elsewhere (no less safely) is followed.
    EXPECT_TRUE(search.followsSaferRedirects);
}

TEST(LyricsProvidersTest, GetAsksWithTheExactTrack)
{
    ProviderDesk desk;
    Hit hit = providerHit(QStringLiteral("My Song"), 215, std::nullopt, QStringLiteral("Words"));
    hit.albumName = QStringLiteral("The Album");
    // Only the get endpoint has an entry, so the search before it is answered with 404 and the
    // lookup has to go on.
    desk.answers[QStringLiteral("/api/get")] = ProviderDesk::reply(200, QJsonDocument(hitJson(hit)).toJson());
    const auto result = desk.fetch(providerQuery(QStringLiteral("My Song"), 215, QStringLiteral("Artist"), QStringLiteral("The Album")));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->state, LyricsState::plain({QStringLiteral("Words")}));
    // Stops the test before the second request is read if only one was sent.
    ASSERT_GE(desk.requests.size(), 2);
    // Spaces must be %20 and not a plus sign, and the duration goes out in the fixed form with a
    // decimal, "215.0".
    EXPECT_EQ(desk.requests[1].url.query(QUrl::FullyEncoded),
              QStringLiteral("track_name=My%20Song&artist_name=Artist&album_name=The%20Album&duration=215.0"));
    // Plain LRCLIB lyrics are kept when Textyl has none; the plain-lyrics service is not asked.
    EXPECT_FALSE(desk.paths().contains(QStringLiteral("/v1/Artist/My%20Song")));
    // Textyl is still asked with plain words already in hand, because it could supply timed ones.
    EXPECT_EQ(desk.paths().last(), QStringLiteral("/api/lyrics"));
}

// Services are asked in a fixed order until one settles the matter. An error along the way is
// remembered: a later service can still succeed, but if none does the result is a failure and not
// "unavailable", which would claim that no lyrics exist.
TEST(LyricsProvidersTest, LookupOrderAndOutcomes)
{
    // Out of order on purpose. The cues must be sorted by time, and the two at 20 s must keep the
    // order they were sent in, so "second" stays before "third". The text is trimmed, and the line
    // numbers follow the sorted order.
    const QByteArray textylCues = R"([{"seconds":20,"lyrics":" second "},{"seconds":5,"lyrics":"first"},{"seconds":20,"lyrics":"third"}])";
    const LyricsState textylState = LyricsState::synced({LyricsLine{0, 5, QStringLiteral("first")},
                                                         LyricsLine{1, 20, QStringLiteral("second")},
                                                         LyricsLine{2, 20, QStringLiteral("third")}});
    struct Case {
        const char* name;
        LyricsQuery query;
        // Paths that are not listed get a 404, so a row names only the services that do something
        // else.
        std::map<QString, std::optional<LyricsTransportReply>> answers;
        LyricsState expected;
        std::optional<QString> source;
        // The complete list in order. It shows both that the lookup went on where it should and
        // that it stopped once it had an answer.
        QStringList paths;
    };
    const QString search = QStringLiteral("/api/search");
    const QString get = QStringLiteral("/api/get");
    const QString textyl = QStringLiteral("/api/lyrics");
    // One cue that is late or lacks its time discards the whole Textyl reply. The cap rows are an
    // empty JSON array padded with spaces: two brackets and 1,999,998 spaces make exactly
    // 2,000,000 bytes, which is still read as a valid search without hits. One more space goes
    // over the cap and counts as a failure. A title with a language word is not taken past LRCLIB,
    // since the other replies carry no title to compare.
    const std::vector<Case> cases = {
        {"nothing anywhere", providerQuery(QStringLiteral("Song")), {}, LyricsState::unavailable(), std::nullopt,
         {search, get, textyl, QStringLiteral("/v1/Artist/Song")}},
        {"textyl sorts its cues", providerQuery(QStringLiteral("Song"), 30.0), {{textyl, ProviderDesk::reply(200, textylCues)}},
         textylState, QStringLiteral("Textyl"), {search, get, textyl}},
        {"a cue after the end refuses textyl", providerQuery(QStringLiteral("Song"), 10.0), {{textyl, ProviderDesk::reply(200, textylCues)}},
         LyricsState::unavailable(), std::nullopt, {search, get, textyl, QStringLiteral("/v1/Artist/Song")}},
        {"a cue without seconds refuses textyl", providerQuery(QStringLiteral("Song")),
         {{textyl, ProviderDesk::reply(200, R"([{"seconds":1,"lyrics":"a"},{"lyrics":"b"}])")}}, LyricsState::unavailable(),
         std::nullopt, {search, get, textyl, QStringLiteral("/v1/Artist/Song")}},
        {"search error is a failure", providerQuery(QStringLiteral("Song")), {{search, ProviderDesk::reply(500)}},
         LyricsState::failed(), std::nullopt, {search, get, textyl, QStringLiteral("/v1/Artist/Song")}},
        {"search error, textyl answers", providerQuery(QStringLiteral("Song")),
         {{search, ProviderDesk::reply(500)}, {textyl, ProviderDesk::reply(200, textylCues)}}, textylState,
         QStringLiteral("Textyl"), {search, get, textyl}},
        {"plain-lyrics service answers", providerQuery(QStringLiteral("Song")),
         {{QStringLiteral("/v1/"), ProviderDesk::reply(200, R"({"lyrics":"one\r\ntwo"})")}},
         LyricsState::plain({QStringLiteral("one"), QStringLiteral("two")}), QStringLiteral("Plain Lyrics"),
         {search, get, textyl, QStringLiteral("/v1/Artist/Song")}},
        {"plain-lyrics request fails", providerQuery(QStringLiteral("Song")), {{QStringLiteral("/v1/"), std::nullopt}},
         LyricsState::failed(), std::nullopt, {search, get, textyl, QStringLiteral("/v1/Artist/Song")}},
        {"language word: LRCLIB only", providerQuery(QStringLiteral("Song (Telugu)")), {{textyl, ProviderDesk::reply(200, textylCues)}},
         LyricsState::unavailable(), std::nullopt, {search, get}},
        {"body of the cap is read", providerQuery(QStringLiteral("Song")),
         {{search, ProviderDesk::reply(200, "[" + QByteArray(2'000'000 - 2, ' ') + "]")}},
         LyricsState::unavailable(), std::nullopt, {search, get, textyl, QStringLiteral("/v1/Artist/Song")}},
        {"body over the cap fails", providerQuery(QStringLiteral("Song")),
         {{search, ProviderDesk::reply(200, "[" + QByteArray(2'000'000 - 1, ' ') + "]")}},
         LyricsState::failed(), std::nullopt, {search, get, textyl, QStringLiteral("/v1/Artist/Song")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new desk for each row, as its list of requests would otherwise grow from row to row.
        ProviderDesk desk;
        desk.answers = c.answers;
        const auto result = desk.fetch(c.query);
        // Finding nothing is still a result with a state of its own, so an empty one ends the test
        // before it is read.
        ASSERT_TRUE(result);
        EXPECT_EQ(result->state, c.expected);
        EXPECT_EQ(result->source, c.source);
        EXPECT_EQ(desk.paths(), c.paths);
    }
}

TEST(LyricsProvidersTest, EveryAnswerIsMatchedOffTheCallersThread)
{
    // The matching as a worker would run it: each piece of work is queued,
    // run on a thread of its own, and its continuation back on this one.
    struct Queue {
        // Each entry is the work for the other thread and the continuation for this one, in the
        // order they were handed over.
        std::vector<std::pair<std::function<void()>, std::function<void()>>> pieces;
        std::vector<std::thread::id> threads;
    };
    const QByteArray timedSearch = hitsBody({providerHit(QStringLiteral("Song"), 200, QStringLiteral("[00:01]Timed words"))});
    Hit plainHit = providerHit(QStringLiteral("Song"), 200, std::nullopt, QStringLiteral("Plain words"));
    struct Case {
        const char* name;
        std::map<QString, std::optional<LyricsTransportReply>> answers;
        LyricsState expected;
        std::optional<QString> source;
    };
    // Each row lets a different service give the deciding answer, so the matching of every kind of
    // reply is forced through the queue. The last one checks that an unreadable body is also found
    // out there and ends as a failure.
    const std::vector<Case> cases = {
        {"timed search answer", {{QStringLiteral("/api/search"), ProviderDesk::reply(200, timedSearch)}},
         LyricsState::synced({LyricsLine{0, 1, QStringLiteral("Timed words")}}), QStringLiteral("LRCLIB")},
        {"plain get answer", {{QStringLiteral("/api/get"), ProviderDesk::reply(200, QJsonDocument(hitJson(plainHit)).toJson())}},
         LyricsState::plain({QStringLiteral("Plain words")}), QStringLiteral("LRCLIB")},
        {"textyl cues", {{QStringLiteral("/api/lyrics"), ProviderDesk::reply(200, R"([{"seconds":5,"lyrics":"cue"}])")}},
         LyricsState::synced({LyricsLine{0, 5, QStringLiteral("cue")}}), QStringLiteral("Textyl")},
        {"plain-lyrics service", {{QStringLiteral("/v1/"), ProviderDesk::reply(200, R"({"lyrics":"one"})")}},
         LyricsState::plain({QStringLiteral("one")}), QStringLiteral("Plain Lyrics")},
        {"unreadable search answer", {{QStringLiteral("/api/search"), ProviderDesk::reply(200, "not json")}},
         LyricsState::failed(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderDesk desk;
        desk.answers = c.answers;
        Queue queue;
        // Only stores the work and runs nothing, so the lookup stands still until the loop below
        // takes the next piece.
        const LyricsMatching matching = [&queue](std::function<void()> work, std::function<void()> then) {
            queue.pieces.emplace_back(std::move(work), std::move(then));
        };
        std::optional<LyricsLookupResult> result;
        bool called = false;
        // Calls the lookup directly, since the desk's own fetch passes no matching function and
        // expects the answer before it returns.
        LyricsProviders::fetch(providerQuery(QStringLiteral("Song"), 200), desk.transport(), std::make_shared<LyricsJob>(),
                               [&](std::optional<LyricsLookupResult> answer) {
                                   called = true;
                                   result = std::move(answer);
                               },
                               kProviderSettings, matching);
        // Even the searches to send come from the key's text: nothing is
        // asked before the worker has run.
        EXPECT_TRUE(desk.requests.isEmpty());
        EXPECT_FALSE(called);
        // A continuation usually sends the next request, which the desk answers at once, and that
        // queues more work. The loop therefore runs until the queue stays empty.
        while (!queue.pieces.empty()) {
            EXPECT_FALSE(called) << "a result before its matching ran";
            // Moved out before the erase, which destroys the entry. Taking the entry off first
            // also leaves the queue free for what the continuation adds.
            auto [work, then] = std::move(queue.pieces.front());
            queue.pieces.erase(queue.pieces.begin());
            std::thread worker([&queue, work = std::move(work)] {
                work();
                queue.threads.push_back(std::this_thread::get_id());
            });
            // The worker must have ended before the continuation runs. This makes its results
            // visible here and means that the two threads never touch the queue together.
            worker.join();
            then();
        }
        ASSERT_TRUE(called);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->state, c.expected);
        EXPECT_EQ(result->source, c.source);
        // Without this, the loop over the threads would pass even if no work had been handed over.
        EXPECT_FALSE(queue.threads.empty());
        for (const std::thread::id id : queue.threads)
            EXPECT_NE(id, std::this_thread::get_id());
    }
}

// The plain-lyrics service takes artist and title as parts of its path, so a name must not be able
// to change which path is asked.
TEST(LyricsProvidersTest, PlainLyricsPathKeepsItsSegments)
{
    struct Case {
        const char* name;
        LyricsQuery query;
        std::optional<QByteArray> path; // none: the service is not asked
    };
    // The artist is cut at the comma before encoding, so "Alpha/Beta, Guest" becomes the single
    // segment "Alpha%2FBeta". For a title or artist of only one or two dots the service is skipped
    // altogether, and the lookup ends as unavailable.
    const std::vector<Case> cases = {
        {"slash encoded, dots kept", providerQuery(QStringLiteral("X.Y.Z."), std::nullopt, QStringLiteral("Alpha/Beta, Guest")),
         QByteArray("/v1/Alpha%2FBeta/X.Y.Z.")},
        {"a title of two dots never climbs", providerQuery(QStringLiteral(".."), std::nullopt, QStringLiteral("Artist")), std::nullopt},
        {"an artist of one dot never stays", providerQuery(QStringLiteral("Song"), std::nullopt, QStringLiteral(".")), std::nullopt},
        {"three dots are a name", providerQuery(QStringLiteral("..."), std::nullopt, QStringLiteral("Artist")), QByteArray("/v1/Artist/...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProviderDesk desk;
        const auto result = desk.fetch(c.query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->state, LyricsState::unavailable());
        QList<QByteArray> plainPaths;
        for (const HttpRequest& request : desk.requests) {
            // Reads the path in its encoded form. The decoded one would show %2F as a plain slash
            // and hide the difference being tested.
            const QByteArray path = request.url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveQuery);
            if (path.startsWith("/v1/"))
                plainPaths.append(path);
        }
        // Comparing whole lists also catches a second request to the service.
        EXPECT_EQ(plainPaths, c.path ? QList<QByteArray>{*c.path} : QList<QByteArray>{});
    }
}

// After a cancellation the lookup must stay silent: no result, not even an empty one, and no
// further requests.
TEST(LyricsProvidersTest, CancelledLookupGivesNothing)
{
    ProviderDesk desk;
    desk.defer = true;
    auto job = std::make_shared<LyricsJob>();
    bool called = false;
    // The callback has to be able to come later than this call, so the test holds the flag itself
    // and does not use the desk's fetch.
    LyricsProviders::fetch(providerQuery(QStringLiteral("Song")), desk.transport(), job,
                           [&](std::optional<LyricsLookupResult>) { called = true; }, kProviderSettings);
    // With the replies held back, neither request can have waited for the other. When the search
    // is answered with timed lyrics at once, the get request is never sent.
    ASSERT_EQ(desk.requests.size(), 2); // search and get at once
    // Set while both replies are outstanding, so each of them arrives at a lookup that is already
    // cancelled.
    job->cancelled = true;
    // The size is read again on each pass, so a request made by one of these replies would be
    // answered as well.
    for (size_t i = 0; i < desk.deferred.size(); ++i)
        desk.deferred[i]();
    EXPECT_FALSE(called);
    EXPECT_EQ(desk.requests.size(), 2) << "no request after the cancellation";
}

TEST(LyricsProvidersTest, NetworkSessionOverLoopback)
{
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    QObject owner;
    // Small enough to test a body exactly at the limit and one byte over it without sending much
    // data.
    const qsizetype cap = 1000;
    const LyricsTransport transport =
        LyricsNetwork::transport(std::make_shared<QtHttpTransport>(), &owner, 2000, cap);

    struct Case {
        const char* name;
        QByteArray answer;
        std::optional<int> status; // none: the request fails
        QByteArray body;
    };
    // An HTTP error still comes through as a reply with its status, so the lookup can tell 404
    // from 500. Only a body over the cap counts as a failed request here. The first answer sets a
    // cookie, which the later requests would send back if cookies were kept.
    const std::vector<Case> cases = {
        {"ok", testsupport::LoopbackHttpServer::answer(200, "[]", "Set-Cookie: id=1\r\n"), 200, "[]"},
        {"not found", testsupport::LoopbackHttpServer::answer(404, "{}"), 404, "{}"},
        {"server error keeps its status", testsupport::LoopbackHttpServer::answer(500, ""), 500, ""},
        {"body at the cap", testsupport::LoopbackHttpServer::answer(200, QByteArray(cap, 'x')), 200, QByteArray(cap, 'x')},
        {"body over the cap", testsupport::LoopbackHttpServer::answer(200, QByteArray(cap + 1, 'x')), std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(c.answer);
        HttpRequest request;
        request.url = server.url(QStringLiteral("/api/get?x=1"));
        request.headers = {{"User-Agent", "PierLane (macOS dock; contact: pierlane)"}};
        bool done = false;
        std::optional<LyricsTransportReply> reply;
        // The answer arrives later through the event loop. The locals it writes to stay alive
        // because the wait below does not go on until it has come.
        transport(request, [&](std::optional<LyricsTransportReply> answer) {
            done = true;
            reply = std::move(answer);
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
        // Stops the test on a mismatch, so the expected status below is read only if there is one.
        ASSERT_EQ(reply.has_value(), c.status.has_value());
        if (reply) {
            EXPECT_EQ(reply->statusCode, *c.status);
            EXPECT_EQ(reply->body, c.body);
        }
    }
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().last().headers.value("user-agent"), QByteArray("PierLane (macOS dock; contact: pierlane)"));
    // The rows after the first are the ones that matter, since the cookie had been offered by
    // then.
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.headers.contains("cookie")) << "cookies are neither kept nor sent";
}

// A server that never answers shows two things at once: a request ends by itself when its time is
// up, and no more than two to the same host run together.
TEST(LyricsProvidersTest, NetworkSessionGivesUpAndLimitsEachHost)
{
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.listening());
    server.setAnswer({}); // hold every connection without an answer
    QObject owner;
    // A limit of 300 ms keeps the test short, yet leaves time to see the first two requests
    // waiting.
    const LyricsTransport transport = LyricsNetwork::transport(std::make_shared<QtHttpTransport>(), &owner, 300, 1000);
    int finished = 0;
    int failures = 0;
    for (int i = 0; i < 3; ++i) {
        transport(HttpRequest::get(server.url(QStringLiteral("/api/search"))), [&](std::optional<LyricsTransportReply> reply) {
            ++finished;
            // An empty reply is how the transport reports giving up, so it is counted as a
            // failure.
            failures += reply ? 0 : 1;
        });
    }
    // Waits for at least two and then checks for exactly two. A transport without a limit for each
    // host would send the third along with them.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests().size() >= 2; }));
    EXPECT_EQ(server.requests().size(), 2) << "the third request waits for a free connection";
    // The third request gets its turn only after an earlier one has given up, and then it has to
    // run out of time itself, hence the longer wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished == 3; }, 10000));
    EXPECT_EQ(failures, 3);
    // The waiting request was really sent in the end and not failed while still in the queue.
    EXPECT_EQ(server.requests().size(), 3);
}
