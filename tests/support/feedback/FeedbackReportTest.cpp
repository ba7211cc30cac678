/*
 * Checks the text of a diagnostic report and the asynchronous request that delivers it. The first
 * tests hand events and a made-up uptime straight to the report builder and mostly compare the
 * whole text, header included, so a wording change in the header shows up in many of them. The
 * later tests put events into a log buffer, ask for a report through readers with fixed values and
 * wait for the callback. An event's age is the report's uptime minus the uptime stored with the
 * event, so the numbers in both halves have to be read together.
 */
#include "foundation/TaskCancellation.h"
#include "support/FeedbackDiagnostics.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// Compared character for character. The App and System values are the ones passed by reportOf and
// returned by fixedReaders, so a change to one of these three places needs the other two.
const QString header = QStringLiteral("PierLane diagnostic attachment\n"
                                      "App: 1.2.0\n"
                                      "System: 6.1.0\n"
                                      "Recent app events (last 15 minutes; newest 120 maximum)\n"
                                      "Dynamic event details are omitted. No account, clipboard, screen, "
                                      "conversation or license data.\n"
                                      "\n");
// Stands where the event lines would be when none is listed, whether the log was empty or its
// events were all left out.
const QString noEvents = QStringLiteral("No recent app diagnostic events available.\n");

// With the default uptime of 1000 an event at 990 is 10 s old. If no report was made, the
// expectation fails but the test goes on with an empty report instead of reading an empty
// optional.
FeedbackDiagnosticReport reportOf(const QList<FeedbackLogEvent>& events, double uptime = 1000)
{
    const FeedbackReportOutcome outcome =
        FeedbackDiagnostics::makeReport(events, uptime, QStringLiteral("1.2.0"), QStringLiteral("6.1.0"));
    EXPECT_TRUE(outcome.report.has_value());
    return outcome.report.value_or(FeedbackDiagnosticReport{});
}

TEST(FeedbackReportTest, AnEmptyLogGivesTheHeaderAndTheNoEventsLine)
{
    EXPECT_EQ(reportOf({}), (FeedbackDiagnosticReport{header + noEvents, 0}));
}

TEST(FeedbackReportTest, EventsAreListedByAgeWithinFifteenMinutes)
{
    struct Case {
        const char* name;
        double eventUptime;
        QString message;
        QString line; // empty: not listed
    };
    const QString begin = QStringLiteral("launch begin");
    // The limit of 900 s is inclusive: 1000 - 100 = 900 is listed, an age of 900.05 is not. Events
    // from the future and ages that are not finite are left out, not shown as odd numbers. A text
    // already in its cut form passes unchanged, so cutting twice does no harm, but the ending
    // alone does not admit a text: its beginning must be a known one as well.
    const std::vector<Case> cases{
        {"one decimal", 1000 - 12.34, begin, QStringLiteral("-12.3s launch begin\n")},
        {"now", 1000, begin, QStringLiteral("-0.0s launch begin\n")},
        {"exactly 900 s", 100, begin, QStringLiteral("-900.0s launch begin\n")},
        {"older than 900 s", 1000 - 900.05, begin, QString()},
        {"in the future", 1000.5, begin, QString()},
        {"not finite", std::numeric_limits<double>::quiet_NaN(), begin, QString()},
        {"infinite", -std::numeric_limits<double>::infinity(), begin, QString()},
        {"stored form", 990, QStringLiteral("windowserver event [details omitted]"),
         QStringLiteral("-10.0s windowserver event [details omitted]\n")},
        {"stored form of a prefix ending in a blank", 990, QStringLiteral("dock backing request [details omitted]"),
         QStringLiteral("-10.0s dock backing request [details omitted]\n")},
        {"raw details are cut", 990, QStringLiteral("windowserver event=42 name=Secret"),
         QStringLiteral("-10.0s windowserver event [details omitted]\n")},
        {"unknown text with the ending", 990, QStringLiteral("clipboard copied [details omitted]"), QString()},
        {"unknown text", 990, QStringLiteral("user typed hunter2"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FeedbackDiagnosticReport report = reportOf({{c.eventUptime, c.message}});
        // An empty expected line stands for an event that is left out; the report then equals that
        // of an empty log, with a count of 0.
        if (c.line.isEmpty())
            EXPECT_EQ(report, (FeedbackDiagnosticReport{header + noEvents, 0}));
        else
            EXPECT_EQ(report, (FeedbackDiagnosticReport{header + c.line, 1}));
    }
}

TEST(FeedbackReportTest, OnlyTheLastHundredAndTwentyEventsAreConsidered)
{
    // The log holds 30 + 119 + 1 = 150 events, and the last 120 are the 119 unlisted ones and the
    // final one. The window is therefore taken before the texts are filtered; filtering first
    // would list 31 events.
    QList<FeedbackLogEvent> events;
    for (int i = 0; i < 30; ++i)
        events.append({990, QStringLiteral("launch begin")});
    // The later 120 are skipped all but one, yet the first 30 never appear.
    for (int i = 0; i < 119; ++i)
        events.append({990, QStringLiteral("not allowed")});
    events.append({995, QStringLiteral("notch withdraw")});
    EXPECT_EQ(reportOf(events), (FeedbackDiagnosticReport{header + QStringLiteral("-5.0s notch withdraw\n"), 1}));
}

TEST(FeedbackReportTest, AFullLogOfTheLongestTextsStaysWithinTheSizeCap)
{
    // The allow-list keeps every line short: 120 of the longest stored text
    // with the oldest age form all fit, so no line is ever cut by the cap.
    const QString text = QStringLiteral("space duplicate ignored; preserving slide and dwell");
    // An uptime of 100 gives the greatest age still listed, 900.0 s. Each line is 8 characters of
    // age, 51 of text and a line break, 60 bytes in all, so 120 lines take 7200 bytes and the
    // header adds only a few hundred.
    QList<FeedbackLogEvent> events;
    for (int i = 0; i < 120; ++i)
        events.append({100, text});
    const FeedbackDiagnosticReport report = reportOf(events);
    EXPECT_EQ(report.eventCount, 120);
    EXPECT_LE(report.text.toUtf8().size(), 24576);
    EXPECT_TRUE(report.text.endsWith(QStringLiteral("-900.0s ") + text + QLatin1Char('\n')));
}

TEST(FeedbackReportTest, VersionsAreCleanedToAllowedCharactersAndCut)
{
    struct Case {
        QString raw;
        QString cleaned;
    };
    // Characters that are not allowed are dropped without a replacement, and the rest is not
    // trimmed: the third row loses its semicolon, slash and line break but keeps its last blank.
    // Sixty digits are cut to 48. A version with nothing allowed in it leaves the label with an
    // empty value.
    const std::vector<Case> cases{
        {QStringLiteral("1.2.3 (build 45) beta-2"), QStringLiteral("1.2.3 (build 45) beta-2")},
        {QStringLiteral("1.2\u00e9\u4e2d3"), QStringLiteral("1.23")},
        {QStringLiteral("1;rm -rf /\n"), QStringLiteral("1rm -rf ")},
        {QString(60, QLatin1Char('7')), QString(48, QLatin1Char('7'))},
        {QStringLiteral("\u00e9\u00e9"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        const FeedbackReportOutcome outcome = FeedbackDiagnostics::makeReport({}, 0, c.raw, c.raw);
        ASSERT_TRUE(outcome.report);
        // The fixed positions 1 and 2 also prove that a line break in a version adds no line, as
        // it would push the System line down.
        const QStringList lines = outcome.report->text.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.at(1), QStringLiteral("App: ") + c.cleaned);
        EXPECT_EQ(lines.at(2), QStringLiteral("System: ") + c.cleaned);
    }
}

TEST(FeedbackReportTest, TheDeadlineAndCancellationEndTheReportWithoutAPartialText)
{
    QList<FeedbackLogEvent> events;
    for (int i = 0; i < 100; ++i)
        events.append({990, QStringLiteral("launch begin")});
    // A clock that passes 2 s after 60 events were looked at.
    int reads = 0;
    // The first 61 readings return 0.0 and later ones 2.0. An elapsed time of exactly 2 s already
    // counts as too late, and the lines gathered until then are given up with the report.
    const auto slowClock = [&reads] { return reads++ < 61 ? 0.0 : 2.0; };
    const FeedbackReportOutcome late = FeedbackDiagnostics::makeReport(events, 1000, QStringLiteral("1"),
                                                                       QStringLiteral("1"), nullptr, slowClock);
    EXPECT_EQ(late.error, FeedbackDiagnosticError::timedOut);
    EXPECT_FALSE(late.report);

    // Just under the deadline every event is listed.
    const FeedbackReportOutcome inTime = FeedbackDiagnostics::makeReport(
        events, 1000, QStringLiteral("1"), QStringLiteral("1"), nullptr, [&reads] { return reads++ ? 1.999 : 0.0; });
    ASSERT_TRUE(inTime.report);
    EXPECT_EQ(inTime.report->eventCount, 100);

    // Cancelled before the call, so the builder meets the request at its first check and answers
    // with a cancelled outcome, not with an error or a text.
    TaskCancellation cancelled;
    cancelled.cancel();
    EXPECT_TRUE(FeedbackDiagnostics::makeReport(events, 1000, {}, {}, &cancelled).cancelled());
    // Without events to consider neither check runs.
    EXPECT_TRUE(FeedbackDiagnostics::makeReport({}, 1000, {}, {}, &cancelled).report);
}

TEST(FeedbackReportTest, SystemVersionIsThreeNumbers)
{
    // The value comes from the running system, so only its form can be checked: 6.1.0 matches,
    // while 6.1 or 6.1.0-generic would not. The version found is printed on failure.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(FeedbackDiagnostics::systemVersion())
                    .hasMatch())
        << FeedbackDiagnostics::systemVersion().toStdString();
}

// Replaces the clock and both version sources, so ages are exact: with an uptime of 500 an event
// recorded at 480 is 20.0 s old. The time limit keeps its default unless a test sets it.
FeedbackDiagnostics::Readers fixedReaders()
{
    FeedbackDiagnostics::Readers readers;
    readers.uptime = [] { return 500.0; };
    readers.version = [] { return QStringLiteral("1.2.0"); };
    readers.os = [] { return QStringLiteral("6.1.0"); };
    return readers;
}

TEST(FeedbackReportTest, GenerateReadsTheLogOnTheWorkerAndAnswersOnTheMainThread)
{
    FeedbackLogBuffer log;
    log.record(QStringLiteral("launch begin"), 480);
    log.record(QStringLiteral("notch order front level=3"), 490);
    FeedbackDiagnostics diagnostics(log, fixedReaders());
    // Written by the callback and read by the waiting loop without a lock, which works only
    // because the callback runs on the thread that waits.
    std::optional<FeedbackReportOutcome> outcome;
    diagnostics.generate([&](FeedbackReportOutcome o) { outcome = std::move(o); });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->report);
    EXPECT_EQ(*outcome->report,
              (FeedbackDiagnosticReport{
                  header + QStringLiteral("-20.0s launch begin\n-10.0s notch order front [details omitted]\n"), 2}));
}

TEST(FeedbackReportTest, GenerateAnswersUnknownForAMissingVersion)
{
    FeedbackLogBuffer log;
    FeedbackDiagnostics::Readers readers = fixedReaders();
    // An empty version is shown as the word unknown. The line breaks around the searched text make
    // sure it is the whole line.
    readers.version = [] { return QString(); };
    FeedbackDiagnostics diagnostics(log, readers);
    std::optional<FeedbackReportOutcome> outcome;
    diagnostics.generate([&](FeedbackReportOutcome o) { outcome = std::move(o); });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(outcome->report);
    EXPECT_TRUE(outcome->report->text.contains(QStringLiteral("\nApp: unknown\n")));
}

TEST(FeedbackReportTest, GenerateTimesOutWhenTheBuilderIsStuck)
{
    FeedbackLogBuffer log;
    // Atomic because the reader polls it on the worker while the test sets it. It is declared
    // before the diagnostics object and so outlives it, as the reader holds a reference to it.
    std::atomic<bool> release{false};
    FeedbackDiagnostics::Readers readers = fixedReaders();
    readers.os = [&release] {
        while (!release)
            QThread::msleep(5);
        return QStringLiteral("6.1.0");
    };
    // Short enough to pass while the reader is still blocked, so the answer must come from the
    // time limit and not from the builder.
    readers.limit = std::chrono::milliseconds(100);
    FeedbackDiagnostics diagnostics(log, readers);
    int calls = 0;
    std::optional<FeedbackReportOutcome> outcome;
    diagnostics.generate([&](FeedbackReportOutcome o) {
        ++calls;
        outcome = std::move(o);
    });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->error, FeedbackDiagnosticError::timedOut);
    // Lets the blocked reader return, so the builder can finish after its time limit. Events are
    // then handled for 50 ms; a second answer in that time would raise the count to 2.
    release = true;
    pierlane::testsupport::spinFor(50);
    EXPECT_EQ(calls, 1); // the late report is not delivered
}

TEST(FeedbackReportTest, ACancelledRequestAnswersNothing)
{
    FeedbackLogBuffer log;
    FeedbackDiagnostics diagnostics(log, fixedReaders());
    bool called = false;
    // Cancelled on the calling thread before any events are handled, so the callback has had no
    // chance to run. A cancelled request stays silent: the callback does not even get a cancelled
    // outcome.
    diagnostics.generate([&](FeedbackReportOutcome) { called = true; })->cancel();
    pierlane::testsupport::spinFor(100);
    EXPECT_FALSE(called);
}

} // namespace
