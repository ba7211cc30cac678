/*
 * Checks the one-line JSON report and the exit status of a GitHub connection attempt made through
 * the gh command. A fake gh script in a temporary folder takes the real one's place through the
 * search path, and the defaults and cache file are temporary too. The write callback stands in for
 * the output, so a test can collect the line or pretend that printing failed.
 */
#include "widgets/personal/ConnectorDiagnostics.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"
#include "widgets/personal/GitHubReplies.h"
#include "widgets/utility/FakeProgram.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

TEST(ConnectorDiagnosticsTest, statusLineIsSortedCompactAndEscapesSlashes)
{
    QTemporaryDir dir;
    MemoryUserDefaults defaults;
    GitHubService::Environment env;
    env.defaults = &defaults;
    env.cacheFile = dir.path() + QStringLiteral("/cache.json");
    GitHubService service(false, env);
    // The text holds a slash, a character outside ASCII and quotes. The report must escape the
    // slash and the quotes but keep the middle dot as its two UTF-8 bytes, C2 B7.
    service.setStatus(QStringLiteral("a/b \u00B7 \"q\""));
    EXPECT_EQ(ConnectorDiagnostics::statusLine(service, false),
              QByteArray("{\"account\":\"\",\"connected\":false,\"contributions\":0,\"days\":0,"
                         "\"status\":\"a\\/b \xC2\xB7 \\\"q\\\"\"}\n"));
}

TEST(ConnectorDiagnosticsTest, deadlineEndsAHangingAttemptWithAFailure)
{
    QTemporaryDir dir;
    QTemporaryDir ghDir;
    const QString pidFile = ghDir.path() + QStringLiteral("/pid");
    // With exec the sleep takes over the shell's process, so the pid written to the file is that
    // of the program that hangs.
    writeFakeProgram(ghDir.path(), QStringLiteral("gh"), QStringLiteral("echo $$ > '%1'\nexec sleep 30").arg(pidFile));
    MemoryUserDefaults defaults;
    ConnectorDiagnostics::Options options;
    options.environment.defaults = &defaults;
    options.environment.cacheFile = dir.path() + QStringLiteral("/cache.json");
    options.environment.cli.searchPath = {ghDir.path()};
    options.deadlineMs = 300;
    QByteArray printed;
    // Returning true means the line was printed, so the status of 1 below can only come from the
    // failed attempt.
    options.write = [&](const QByteArray& line) {
        printed += line;
        return true;
    };
    EXPECT_EQ(ConnectorDiagnostics::connectGitHubCLI(options), 1);
    EXPECT_TRUE(printed.startsWith("{\"account\":\"\",\"connected\":false,"));
    const QString pid = readText(pidFile).trimmed();
    // With an empty pid the path below would be /proc/ itself, which exists all the time.
    ASSERT_FALSE(pid.isEmpty());
    // The entry in /proc goes away only once the process has ended and been reaped, so a child
    // left as a zombie fails here too.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/") + pid); }));
}

TEST(ConnectorDiagnosticsTest, exitStatusFollowsThisAttemptAndThePrintedLine)
{
    // Success needs both halves: gh must exit with 0 and the line must be printed. A good reply
    // with exit status 1 is still a failed attempt.
    const struct {
        const char* name;
        int ghExit;
        bool writes;
        int status;
    } cases[] = {
        {"connectedAndPrinted", 0, true, 0},
        {"connectedButNotPrinted", 0, false, 1},
        {"failedAttempt", 1, true, 1},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        QTemporaryDir ghDir;
        const QString reply = ghDir.path() + QStringLiteral("/reply.json");
        QFile file(reply);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gitHubViewerReply("octo", gitHubCalendarJson(3)));
        file.close();
        writeFakeProgram(ghDir.path(), QStringLiteral("gh"), QStringLiteral("cat '%1'\nexit %2").arg(reply).arg(c.ghExit));
        MemoryUserDefaults defaults;
        ConnectorDiagnostics::Options options;
        options.environment.defaults = &defaults;
        // The PierLane folder isn't made here, so saving the cache has to create it.
        options.environment.cacheFile = dir.path() + QStringLiteral("/PierLane/github-activity.json");
        options.environment.cli.searchPath = {ghDir.path()};
        options.write = [&](const QByteArray&) { return c.writes; };
        // When only the printing fails the status is 1, yet the cache is still written, because
        // the connection itself worked.
        EXPECT_EQ(ConnectorDiagnostics::connectGitHubCLI(options), c.status) << c.name;
        // The cache is on disk when the call returns, exactly for a success.
        EXPECT_EQ(QFileInfo::exists(*options.environment.cacheFile), c.ghExit == 0) << c.name;
    }
}

} // namespace
