/*
 * Exercises the in-memory feedback log, from its text filter up to use by several threads. A
 * message enters through record, which applies size and time guards as well as the vocabulary that
 * sanitize exposes, and it comes back through recent, which filters by age against a clock value
 * passed in by the caller. Uptimes are plain numbers picked by the tests, so nothing here waits
 * for real time to pass. Buffers are local to a test or to one loop pass, so no case sees
 * another's events.
 */
#include "support/FeedbackDiagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace pierlane;

namespace {

// Fixed phrases must match whole and in exact case, so a trailing space or a capital L is refused.
// Prefixes include their separator and accept whatever follows, even nothing: "windowserver
// event=" is stored, while "dock backing request" lacks the final space and is refused. The text
// after a prefix is replaced by a constant marker, so details such as a window name do not reach
// the stored message.
TEST(FeedbackLogBufferTest, SanitizeKeepsOnlyTheAllowedVocabulary)
{
    struct Case {
        QString message;
        // An empty optional means the message is refused, which differs from storing an empty
        // string.
        std::optional<QString> stored;
    };
    const std::vector<Case> cases{
        {QStringLiteral("launch begin"), QStringLiteral("launch begin")},
        {QStringLiteral("launch begin "), std::nullopt},
        {QStringLiteral("Launch begin"), std::nullopt},
        {QStringLiteral("space duplicate ignored; preserving slide and dwell"),
         QStringLiteral("space duplicate ignored; preserving slide and dwell")},
        {QStringLiteral("windowserver event=42 name=Finder x=1"), QStringLiteral("windowserver event [details omitted]")},
        {QStringLiteral("windowserver event="), QStringLiteral("windowserver event [details omitted]")},
        {QStringLiteral("dock backing request"), std::nullopt},
        {QStringLiteral("dock backing request 3"), QStringLiteral("dock backing request [details omitted]")},
        {QStringLiteral("dock return check=visible"), QStringLiteral("dock return check [details omitted]")},
        {QStringLiteral("slide hidden=true"), QStringLiteral("slide hidden [details omitted]")},
        {QStringLiteral("dock verified fullscreen return 1"),
         QStringLiteral("dock verified fullscreen return [details omitted]")},
        {QStringLiteral("state fullscreen=false"), QStringLiteral("state fullscreen [details omitted]")},
        {QStringLiteral("mission event=open"), QStringLiteral("mission event [details omitted]")},
        {QStringLiteral("dock backing recovered 2"), QStringLiteral("dock backing recovered [details omitted]")},
        {QStringLiteral("notch compositor suspended=true"),
         QStringLiteral("notch compositor suspended [details omitted]")},
        {QStringLiteral("notch canvas resize 300x40"), QStringLiteral("notch canvas resize [details omitted]")},
        {QStringLiteral("notch order front level=25"), QStringLiteral("notch order front [details omitted]")},
        {QStringLiteral("icon mouseDown clickCount=2"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(FeedbackLogBuffer::sanitize(c.message), c.stored);
    }
}

TEST(FeedbackLogBufferTest, RecordGuardsSizeAndTimeBeforeSanitising)
{
    const QString prefix = QStringLiteral("windowserver event=");
    // Multi-byte characters: the limit counts UTF-8 bytes, not characters.
    QString fits = prefix;
    // The prefix takes 19 bytes. Adding 502 two-byte characters gives 1023, where another pair
    // would overshoot, so the next loop adds a single one-byte x to land on 1024. That is only 522
    // characters, so a limit counted in characters would let the longer string through.
    while (fits.toUtf8().size() + 2 <= FeedbackLogBuffer::maximumBytes)
        fits += QChar(0x00E9); // two bytes each
    while (fits.toUtf8().size() < FeedbackLogBuffer::maximumBytes)
        fits += QLatin1Char('x');
    ASSERT_EQ(fits.toUtf8().size(), 1024);
    // Still begins with an allowed prefix, so size is the only reason to refuse it. The limit
    // applies to the raw message, not to the short text that would be stored.
    const QString tooLong = fits + QLatin1Char('x');

    struct Case {
        const char* name;
        QString message;
        double uptime;
        bool stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases{
        {"1024 bytes", fits, 10, true},
        {"1025 bytes", tooLong, 10, false},
        {"positive infinity", QStringLiteral("launch begin"), infinity, false},
        {"negative infinity", QStringLiteral("launch begin"), -infinity, false},
        {"not a number", QStringLiteral("launch begin"), nan, false},
        {"not allowed", QStringLiteral("dock slid"), 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedbackLogBuffer buffer;
        buffer.record(c.message, c.uptime);
        // The finite cases are recorded at uptime 10 and read at 10, so their age is zero and the
        // age window cannot hide them.
        EXPECT_EQ(buffer.recent(10).size(), c.stored ? 1 : 0);
    }
}

TEST(FeedbackLogBufferTest, KeepsTheNewest120InArrivalOrder)
{
    FeedbackLogBuffer buffer;
    // Records 121 events with uptimes 100 to 220. With the one added below that makes 122, so the
    // two oldest arrivals, 100 and 101, are pushed out and 102 becomes the first.
    for (int i = 0; i <= 120; ++i)
        buffer.record(QStringLiteral("dock backing request %1").arg(i), 100 + i);
    // Arrival order, not time order.
    buffer.record(QStringLiteral("launch begin"), 50);
    // Read at 500, the window reaches back past uptime 50, so only the capacity of 120 limits the
    // result.
    const QList<FeedbackLogEvent> events = buffer.recent(500);
    ASSERT_EQ(events.size(), 120);
    EXPECT_EQ(events.constFirst().uptime, 102);
    // The event with the lowest uptime stays last. Sorting by time, or evicting the smallest
    // uptime, would break this.
    EXPECT_EQ(events.constLast(), (FeedbackLogEvent{50, QStringLiteral("launch begin")}));
}

TEST(FeedbackLogBufferTest, RecentHandsOutTheLastFifteenMinutes)
{
    FeedbackLogBuffer buffer;
    EXPECT_TRUE(buffer.recent(1000).isEmpty());
    const double now = 2000;
    // With now at 2000 the window runs from 1100 to 2000, both ends included: 1099.999 is just too
    // old and 1100 is kept.
    buffer.record(QStringLiteral("launch begin"), now - 900.001);
    buffer.record(QStringLiteral("launch shell mounted"), now - 900);
    buffer.record(QStringLiteral("workspace changed"), now);
    // An event later than the given clock value is left out rather than treated as brand new.
    buffer.record(QStringLiteral("notch withdraw"), now + 0.5);
    QStringList messages;
    for (const FeedbackLogEvent& event : buffer.recent(now))
        messages << event.message;
    EXPECT_EQ(messages, (QStringList{QStringLiteral("launch shell mounted"), QStringLiteral("workspace changed")}));
    EXPECT_TRUE(buffer.recent(std::nan("")).isEmpty());
}

// Four threads write 500 events each, 2000 in all, so the buffer overflows many times while it is
// also being read.
TEST(FeedbackLogBufferTest, ConcurrentRecordsKeepTheBoundAndWholeEvents)
{
    FeedbackLogBuffer buffer;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The buffer is shared by reference, but t is copied because the loop changes it while the
        // threads run.
        threads.emplace_back([&buffer, t] {
            for (int i = 0; i < 500; ++i) {
                buffer.record(t % 2 ? QStringLiteral("slide hidden=%1").arg(i) : QStringLiteral("workspace changed"),
                              1000 + i);
                // Reads mixed in with the writes make copying out compete with appending and
                // evicting.
                if (i % 50 == 0)
                    buffer.recent(1500);
            }
        });
    }
    // Joining comes before the final read so that the count is stable, and a joinable thread must
    // not be destroyed.
    for (std::thread& thread : threads)
        thread.join();
    const QList<FeedbackLogEvent> events = buffer.recent(1500);
    EXPECT_EQ(events.size(), 120);
    for (const FeedbackLogEvent& event : events) {
        EXPECT_TRUE(event.message == QStringLiteral("workspace changed")
                    || event.message == QStringLiteral("slide hidden [details omitted]"))
            << event.message.toStdString();
    }
}

} // namespace
