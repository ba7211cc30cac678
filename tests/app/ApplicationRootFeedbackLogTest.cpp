// The application root owns the diagnostic log a feedback report attaches:
// the dock's motion trace it hands down writes into that log, writers on any
// thread reach it, and no other application shares it.

#include "app/ApplicationRoot.h"
#include "app/support/TestApplication.h"
#include "dock/apps/DockMotionTrace.h"
#include "support/FeedbackDiagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

QStringList messages(const FeedbackLogBuffer& log)
{
    QStringList result;
    for (const FeedbackLogEvent& event : log.recent(DockMotionTrace::uptime()))
        result.append(event.message);
    return result;
}

TEST(ApplicationRootFeedbackLogTest, TheRootsTraceWritesIntoTheRootsLog)
{
    TestApplication application;
    application.root().motionTrace().record(QStringLiteral("notch withdraw"));
    application.root().motionTrace().record(QStringLiteral("dock backing request 3"));
    EXPECT_EQ(messages(application.root().feedbackLog()),
              (QStringList{QStringLiteral("notch withdraw"),
                           QStringLiteral("dock backing request [details omitted]")}));
}

TEST(ApplicationRootFeedbackLogTest, EachApplicationKeepsItsOwnLog)
{
    TestApplication first;
    TestApplication second;
    first.root().motionTrace().record(QStringLiteral("dock exposure recovery"));
    EXPECT_EQ(messages(first.root().feedbackLog()), QStringList{QStringLiteral("dock exposure recovery")});
    EXPECT_TRUE(messages(second.root().feedbackLog()).isEmpty());
}

TEST(ApplicationRootFeedbackLogTest, WritersOnOtherThreadsReachTheLogTheTraceWrites)
{
    // Threads that write at the same moment all land in the one log the
    // root's trace writes and the main thread reads. Uptimes far from the
    // trace's own stamps.
    TestApplication application;
    FeedbackLogBuffer& log = application.root().feedbackLog();
    const double base = 7.5e6;
    constexpr int writers = 6;
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([&log, t, base] { log.record(QStringLiteral("launch begin"), base + t); });
    application.root().motionTrace().record(QStringLiteral("workspace changed"));
    for (std::thread& thread : threads)
        thread.join();

    QList<double> uptimes;
    for (const FeedbackLogEvent& event : log.recent(base + writers)) {
        if (event.uptime >= base && event.message == QStringLiteral("launch begin"))
            uptimes.append(event.uptime);
    }
    std::sort(uptimes.begin(), uptimes.end());
    QList<double> expected;
    for (int t = 0; t < writers; ++t)
        expected.append(base + t);
    EXPECT_EQ(uptimes, expected);
    EXPECT_TRUE(messages(log).contains(QStringLiteral("workspace changed")));
}

} // namespace
