/*
 * Drives the avatar cache with a clock moved by hand and a loader that only records its calls, so
 * a test decides when a load ends and how much time has passed. Harness::ask() makes a request,
 * end() finishes the oldest pending load and runs the event loop, and load() joins the two. A
 * request without an immediate answer is the sign that a load was started. The tests need a
 * QCoreApplication on the thread that runs them, since answers are delivered through its events.
 */
#include "agents/AgentBotAvatarCache.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QThread>
#include <QtEndian>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace pierlane;

namespace {

using Load = AgentBotAvatarCache::Load;

// A PNG signature and IHDR chunk of the given sides (33 bytes), then `tail`.
QByteArray pngHeader(quint32 width, quint32 height, const QByteArray& tail = {})
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    const auto append32 = [&](quint32 value) {
        char be[4];
        qToBigEndian(value, be);
        bytes.append(be, 4);
    };
    // The length field counts the chunk's data only: 4 bytes of width, 4 of height and the 5
    // below.
    append32(13);
    bytes.append("IHDR");
    append32(width);
    append32(height);
    // The explicit length keeps the three zero bytes, at which a plain C string would end.
    bytes.append("\x08\x06\x00\x00\x00", 5);
    append32(0); // checksum, never examined
    return bytes + tail;
}

// A real encoder's output, to set beside the hand-built headers. QImage starts with uninitialised
// pixels, hence the fill, and the buffer has to be open for writing before save() can use it.
QByteArray encodedPng(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(40, 160, 220));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives a well-formed key that differs for each small n: keyOf(32) is 62 zeros followed by 20, the
// hexadecimal form of 32.
QString keyOf(int n)
{
    return QString::number(n, 16).rightJustified(64, QLatin1Char('0'));
}

// A fixed moment, so that ages are exact to the second and do not depend on how long a test runs.
const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);

// A loader whose loads end when the test says, and a clock the test moves.
struct Harness {
    // The clock and loader callbacks capture this, so a Harness has to stay where it was built: a
    // copy's cache would still read the first one's clock and fill its lists.
    explicit Harness(int capacity = AgentBotAvatarCache::defaultCapacity)
        : cache(capacity, [this] { return now; },
                [this](const QString& key, AgentBotAvatarCache::LoadDone done) {
                    calls.append(key);
                    pending.push_back({key, std::move(done)});
                })
    {
    }

    // Asks for `key` and returns what came back at once: absent when the
    // answer is still to come.
    std::optional<std::optional<QByteArray>> ask(const QString& key, QObject* caller = nullptr)
    {
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a picture. The pair is shared because the callback may run long after this function has
        // returned; lastAnswer lets load() see that later write.
        auto got = std::make_shared<std::optional<std::optional<QByteArray>>>();
        cache.avatar(key, caller, [got](const std::optional<QByteArray>& picture) { *got = picture; });
        lastAnswer = got;
        return *got;
    }
    // Ends the oldest pending load with `load` and lets the answer arrive.
    void end(const Load& load)
    {
        // There must be a pending load. It leaves the list before it is finished, so a load begun
        // by its answer joins the end of an orderly queue.
        auto [key, done] = std::move(pending.front());
        pending.erase(pending.begin());
        done(load);
        // The answer may still be waiting as an event; handling it here lets the caller check the
        // outcome straight away.
        QCoreApplication::processEvents();
    }
    // Asks for `key`, ends its load with `load` and returns the answer.
    std::optional<QByteArray> load(const QString& key, const Load& result)
    {
        const auto immediate = ask(key);
        EXPECT_FALSE(immediate.has_value()) << "answered without a load";
        // A pointer of its own, since the next ask() replaces lastAnswer.
        std::shared_ptr<std::optional<std::optional<QByteArray>>> got = lastAnswer;
        end(result);
        EXPECT_TRUE(got->has_value()) << "no answer after the load";
        // This folds "never answered" and "answered with nothing" into one value; the expectation
        // above is what tells them apart.
        return got->value_or(std::nullopt);
    }

    QDateTime now = start;
    QStringList calls;
    std::vector<std::pair<QString, AgentBotAvatarCache::LoadDone>> pending;
    std::shared_ptr<std::optional<std::optional<QByteArray>>> lastAnswer;
    // Declared last, so the clock and the lists its callbacks use are built before it and
    // destroyed after it.
    AgentBotAvatarCache cache;
};

} // namespace

TEST(AgentBotAvatarCache, AcceptsOnlySmallStillPngHeaders)
{
    QByteArray badSignature = pngHeader(16, 16);
    badSignature[1] = 'p';
    QByteArray badChunk = pngHeader(16, 16);
    badChunk[15] = 'X';
    // A length of 8, the type acTL and 8 data bytes, as the chunk would stand in a file. Again the
    // explicit 4 preserves the leading zero bytes.
    QByteArray acTLInside = pngHeader(16, 16, QByteArray("\0\0\0\x08", 4) + "acTL" + QByteArray(8, '\0'));
    struct Case {
        const char* label;
        QByteArray data;
        bool accepted;
    };
    // Both limits are inclusive: sides from 1 to 256, and 33 to 262,144 bytes in all. A header
    // with 262,111 zero bytes behind it reaches exactly 262,144 and passes; one more fails. The
    // width 0x80000010 would look like 16 if its top bit were lost. The bare acTL at the very end
    // shows that the marker counts even without a complete chunk around it.
    const std::vector<Case> cases{
        {"a bare 33-byte header", pngHeader(1, 1), true},
        {"32 bytes", pngHeader(1, 1).chopped(1), false},
        {"nothing", QByteArray(), false},
        {"256 by 256", pngHeader(256, 256), true},
        {"width 0", pngHeader(0, 16), false},
        {"width 257", pngHeader(257, 16), false},
        {"height 0", pngHeader(16, 0), false},
        {"height 257", pngHeader(16, 257), false},
        {"a width with the top bit set", pngHeader(0x80000010u, 16), false},
        {"a signature byte changed", badSignature, false},
        {"another first chunk", badChunk, false},
        {"an animation control chunk", acTLInside, false},
        {"acTL as the last four bytes", pngHeader(16, 16, "acTL"), false},
        {"exactly 256 KiB", pngHeader(16, 16, QByteArray(262'144 - 33, '\0')), true},
        {"one byte over 256 KiB", pngHeader(16, 16, QByteArray(262'145 - 33, '\0')), false},
        {"an encoded 16 by 16 picture", encodedPng(16, 16), true},
        {"an encoded 300 by 10 picture", encodedPng(300, 10), false},
        {"text", QByteArray(64, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AgentBotAvatarCache::isPNG(c.data), c.accepted);
    }
}

TEST(AgentBotAvatarCache, LoadsOnlyWellFormedKeys)
{
    struct Case {
        const char* label;
        QString key;
        bool loads;
    };
    const QString good = QStringLiteral("4f917718324bf490c3e171cb771525dc4c9678ef598a9c6f7438e0e062c3ecaf");
    QString oneBad = good;
    oneBad[10] = QLatin1Char('g');
    // Each replacement is a single UTF-16 unit, so the key is still 64 long and only the kind of
    // digit is put to the test.
    QString fullWidth = good;
    fullWidth[0] = QChar(0xFF14); // full-width 4
    fullWidth[1] = QChar(0xFF46); // full-width f
    fullWidth[2] = QChar(0xFF21); // full-width A
    QString fullWidthBad = good;
    fullWidthBad[0] = QChar(0xFF47); // full-width g
    // The key with a space also keeps its length, 32 + 1 + 31 = 64, so it can only fail for the
    // character itself.
    const std::vector<Case> cases{
        {"64 lower-case digits", good, true},
        {"upper case", good.toUpper(), true},
        {"full-width digits", fullWidth, true},
        {"63 characters", good.chopped(1), false},
        {"65 characters", good + QLatin1Char('a'), false},
        {"one letter past f", oneBad, false},
        {"a full-width letter past f", fullWidthBad, false},
        {"a space inside", good.left(32) + QLatin1Char(' ') + good.mid(33), false},
        {"empty", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        const auto immediate = h.ask(c.key);
        // The loader receives the key exactly as it was asked for, with neither case nor width
        // normalised.
        EXPECT_EQ(h.calls, c.loads ? QStringList{c.key} : QStringList{});
        // A bad key is answered with nothing at once.
        if (!c.loads) {
            ASSERT_TRUE(immediate.has_value());
            EXPECT_FALSE(immediate->has_value());
        }
        EXPECT_EQ(AgentBotAvatarCache::isKey(c.key), c.loads);
    }
}

TEST(AgentBotAvatarCache, WithoutALoaderAnswersNothingAndStaysEmpty)
{
    AgentBotAvatarCache cache;
    EXPECT_EQ(cache.capacity(), 32);
    for (int i = 0; i < 5; ++i) {
        std::optional<std::optional<QByteArray>> got;
        // Capturing by reference works only because the answer is due before avatar() returns; got
        // is gone after this pass of the loop.
        cache.avatar(keyOf(i), nullptr, [&](const std::optional<QByteArray>& picture) { got = picture; });
        ASSERT_TRUE(got.has_value());
        EXPECT_FALSE(got->has_value());
    }
    // Without a loader the "nothing" is not remembered, unlike a loader's own "nothing", which
    // takes up an entry for a minute.
    EXPECT_TRUE(cache.storedKeys().isEmpty());
    EXPECT_TRUE(cache.loading().isEmpty());
}

TEST(AgentBotAvatarCache, RemembersPicturesForADayAndFailuresForAMinute)
{
    const QByteArray picture = encodedPng(16, 16);
    struct Case {
        const char* label;
        Load load;
        std::optional<QByteArray> answer;
        qint64 stillRemembered; // seconds after the load
        qint64 loadedAgain;
    };
    // A picture that isPNG refuses is treated like a failed load: the caller gets nothing and the
    // key is tried again after 60 seconds. Only an accepted picture lasts the full day of 86,400
    // seconds.
    const std::vector<Case> cases{
        {"a picture", Load::picture(picture), picture, 86'399, 86'400},
        {"nothing", Load::nothing(), std::nullopt, 59, 60},
        {"a failure", Load::failure(), std::nullopt, 59, 60},
        {"32 bytes", Load::picture(pngHeader(1, 1).chopped(1)), std::nullopt, 59, 60},
        {"width 0", Load::picture(pngHeader(0, 8)), std::nullopt, 59, 60},
        {"width 257", Load::picture(pngHeader(257, 8)), std::nullopt, 59, 60},
        {"animated", Load::picture(pngHeader(8, 8, "acTL")), std::nullopt, 59, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        const QString key = keyOf(1);
        EXPECT_EQ(h.load(key, c.load), c.answer);
        // Failures are stored as well, so they count towards the capacity.
        EXPECT_EQ(h.cache.storedKeys(), QStringList{key});
        EXPECT_TRUE(h.cache.loading().isEmpty());

        // With a load at 12:00:00, a failure still answers from memory at 12:00:59 and is loaded
        // again at 12:01:00.
        h.now = start.addSecs(c.stillRemembered);
        const auto remembered = h.ask(key);
        ASSERT_TRUE(remembered.has_value());
        EXPECT_EQ(*remembered, c.answer);
        EXPECT_EQ(h.calls.size(), 1) << "asked the loader again too soon";

        // Expiry is "later than now": at the very second the entry is out.
        h.now = start.addSecs(c.loadedAgain);
        EXPECT_FALSE(h.ask(key).has_value());
        EXPECT_EQ(h.calls.size(), 2);
    }
}

TEST(AgentBotAvatarCache, EvictsTheKeyStoredLongestAgoEvenIfJustRead)
{
    const QByteArray picture = encodedPng(8, 8);
    Harness h(32);
    for (int i = 0; i < 32; ++i)
        h.load(keyOf(i), Load::picture(picture));
    EXPECT_EQ(h.cache.storedKeys().size(), 32);
    // Read a moment ago: reading does not move it.
    EXPECT_EQ(h.ask(keyOf(0)), std::optional<std::optional<QByteArray>>(picture));
    // The 33rd key goes over the capacity of 32, so exactly one entry has to leave.
    h.load(keyOf(32), Load::picture(picture));
    const QStringList stored = h.cache.storedKeys();
    EXPECT_EQ(stored.size(), 32);
    EXPECT_FALSE(stored.contains(keyOf(0)));
    // storedKeys() lists the entry stored longest ago first, which is also the next one to be
    // evicted.
    EXPECT_EQ(stored.first(), keyOf(1));
    EXPECT_EQ(stored.last(), keyOf(32));
    // Evicted: asking again loads.
    const int calls = int(h.calls.size());
    EXPECT_FALSE(h.ask(keyOf(0)).has_value());
    EXPECT_EQ(h.calls.size(), calls + 1);
}

TEST(AgentBotAvatarCache, StoringAKeyAgainMovesItToTheEnd)
{
    Harness h(3);
    for (int i = 0; i < 3; ++i)
        h.load(keyOf(i), Load::failure());
    // One second past the failures' minute; any earlier than 60 seconds, key 0 would be answered
    // from memory and never stored anew.
    h.now = start.addSecs(61);
    h.load(keyOf(0), Load::failure());
    // Storing key 0 again turns 0, 1, 2 into 1, 2, 0, and key 3 then pushes out key 1. Keys 1 and
    // 2 have expired too but are still listed: expiry alone does not remove an entry.
    EXPECT_EQ(h.cache.storedKeys(), (QStringList{keyOf(1), keyOf(2), keyOf(0)}));
    h.load(keyOf(3), Load::failure());
    EXPECT_EQ(h.cache.storedKeys(), (QStringList{keyOf(2), keyOf(0), keyOf(3)}));
}

TEST(AgentBotAvatarCache, RunsAtMostFourLoadsAndOneLoadPerKey)
{
    Harness h;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(h.ask(keyOf(i)).has_value()) << i;
    EXPECT_EQ(h.cache.loading().size(), 4);

    // A fifth key and a second ask for a loading key get nothing at once.
    struct Case {
        const char* label;
        QString key;
    };
    for (const Case& c : std::vector<Case>{{"a fifth key", keyOf(4)}, {"a key being loaded", keyOf(2)}}) {
        SCOPED_TRACE(c.label);
        const auto immediate = h.ask(c.key);
        ASSERT_TRUE(immediate.has_value());
        EXPECT_FALSE(immediate->has_value());
    }
    EXPECT_EQ(h.calls.size(), 4);

    // One ends: the fifth may load now.
    h.end(Load::nothing());
    // Three loads, not four: the refused fifth key was not queued, so its caller has to ask again.
    EXPECT_EQ(h.cache.loading().size(), 3);
    // No immediate answer means a load began, so the earlier refusal was not remembered as a
    // "nothing" either.
    EXPECT_FALSE(h.ask(keyOf(4)).has_value());
    EXPECT_EQ(h.calls.size(), 5);
}

TEST(AgentBotAvatarCache, ACallerGoneBeforeTheLoadEndsLeavesNothingBehind)
{
    for (const Load& load : {Load::picture(encodedPng(8, 8)), Load::failure()}) {
        Harness h;
        auto caller = std::make_unique<QObject>();
        bool answered = false;
        h.cache.avatar(keyOf(7), caller.get(), [&](const std::optional<QByteArray>&) { answered = true; });
        EXPECT_EQ(h.cache.loading(), QSet<QString>{keyOf(7)});
        // The caller goes while the load is still running. Even a valid picture is then neither
        // delivered nor stored.
        caller.reset();
        h.end(load);
        EXPECT_FALSE(answered);
        EXPECT_TRUE(h.cache.storedKeys().isEmpty());
        EXPECT_TRUE(h.cache.loading().isEmpty());
        // The slot is free: the key loads again.
        EXPECT_FALSE(h.ask(keyOf(7)).has_value());
        EXPECT_EQ(h.calls.size(), 2);
    }
}

TEST(AgentBotAvatarCache, ALoadEndingOnAnotherThreadIsAnsweredOnTheCachesThread)
{
    Harness h;
    const QByteArray picture = encodedPng(8, 8);
    std::optional<std::optional<QByteArray>> got;
    bool onOwnThread = false;
    h.cache.avatar(keyOf(3), nullptr, [&](const std::optional<QByteArray>& answer) {
        got = answer;
        onOwnThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    });
    // Taken out on this thread so that the worker never touches the harness's list. The entry left
    // behind holds a moved-from callback, so end() must not be used on it.
    auto done = std::move(h.pending.front().second);
    std::thread worker([&] {
        done(Load::picture(picture));
        // A second answer of the same load is not heard.
        done(Load::failure());
    });
    // After the join both answers have been given, and got can be read without a race. Still being
    // empty, it shows that delivery waits for this thread's event loop.
    worker.join();
    EXPECT_FALSE(got.has_value()) << "answered on the loader's thread";
    QCoreApplication::processEvents();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, std::optional<QByteArray>(picture));
    EXPECT_TRUE(onOwnThread);
    // 120 seconds lies beyond a failure's minute and within a picture's day. Had the second answer
    // replaced the first, this request would start a load and not return the picture.
    h.now = start.addSecs(120);
    EXPECT_EQ(h.ask(keyOf(3)), std::optional<std::optional<QByteArray>>(picture)) << "the failure replaced it";
}
