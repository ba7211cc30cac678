/*
 * Tests the fetch of an account through the gh command, using shell scripts named gh in temporary
 * folders that the search path points to. Each script prints a prepared reply, records how it was
 * called or hangs, and the result that comes back is compared field by field. A failure is told in
 * one of three ways: a GitHub error, a command failure or the JSON reader's own message. The last
 * two tests watch the process itself, which must be gone after a deadline or a cancel.
 */
#include "widgets/personal/GitHubCLI.h"

#include "support/TestEnvironment.h"
#include "widgets/personal/GitHubReplies.h"
#include "widgets/utility/FakeProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Writes `reply` where a fake gh can print it with cat.
QString writeGhReplyFile(const QString& folder, const QByteArray& reply)
{
    const QString path = folder + QStringLiteral("/reply.json");
    QFile file(path);
    // EXPECT and not ASSERT, since an ASSERT needs a function that returns void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reply);
    // The file closes as it goes out of scope, so the reply is fully written before a script can
    // print it.
    return path;
}

// Turns the callback into a return value by running the event loop until the result arrives. If
// nothing comes within 15 seconds the test fails, and a made-up failure is returned so that
// callers still have a result to look at.
GitHubResult<GitHubCLI::Account> runGhFetch(const GitHubCLI::Options& options)
{
    QObject context;
    std::optional<GitHubResult<GitHubCLI::Account>> outcome;
    GitHubCLI::fetch(&context, [&](GitHubResult<GitHubCLI::Account> result) { outcome = std::move(result); }, options);
    EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 15000));
    return outcome.value_or(GitHubResult<GitHubCLI::Account>{std::nullopt, GitHubFailure::withMessage(QStringLiteral("none"))});
}

struct GhScriptCase {
    const char* name;
    QByteArray reply; // printed with cat
    QString tail;     // shell text after printing
    std::optional<GitHubError> error;
    std::optional<GitHubCLIFailure> cli;
    bool readerError; // the JSON reader's own failure
    // Above 0 also marks the case as one that must succeed; 0 sends it to the failure checks.
    qsizetype days;
};

TEST(GitHubCLITest, fakeGhOutcomes)
{
    const QByteArray calendar = gitHubCalendarJson(10, 77);
    // The exit status comes before the output: a perfect reply followed by exit 1 or a kill counts
    // as an authentication failure. Output that isn't JSON, or none at all, gives the reader's
    // error. JSON that parses but can't be used, such as a login with an underscore or 372 days,
    // is an invalid response. For errorsBesideData, mid(1) drops the reply's opening brace so that
    // its data joins the object that starts with the errors.
    const GhScriptCase cases[] = {
        {"viewerReply", gitHubViewerReply("octo-cat", calendar), QString(), std::nullopt, std::nullopt, false, 10},
        {"exitOneWithReply", gitHubViewerReply("octo-cat", calendar), QStringLiteral("exit 1"), std::nullopt,
         GitHubCLIFailure::authentication, false, 0},
        {"garbage", "not json at all", QString(), std::nullopt, std::nullopt, true, 0},
        {"emptyOutput", "", QString(), std::nullopt, std::nullopt, true, 0},
        {"errorsBesideData", "{\"errors\":[{\"message\":\"x\"}]," + gitHubViewerReply("octo", calendar).mid(1),
         QString(), GitHubError::invalidResponse(), std::nullopt, false, 0},
        {"badLogin", gitHubViewerReply("octo_cat", calendar), QString(), GitHubError::invalidResponse(), std::nullopt,
         false, 0},
        {"tooManyDays", gitHubViewerReply("octo", gitHubCalendarJson(372)), QString(), GitHubError::invalidResponse(),
         std::nullopt, false, 0},
        {"emptyObject", "{}", QString(), GitHubError::invalidResponse(), std::nullopt, false, 0},
        {"killedBySignal", gitHubViewerReply("octo", calendar), QStringLiteral("kill -9 $$"), std::nullopt,
         GitHubCLIFailure::authentication, false, 0},
    };
    for (const GhScriptCase& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString reply = writeGhReplyFile(dir.path(), c.reply);
        writeFakeProgram(dir.path(), QStringLiteral("gh"), QStringLiteral("cat '%1'\n%2").arg(reply, c.tail));
        GitHubCLI::Options options;
        options.searchPath = {dir.path()};
        const GitHubResult<GitHubCLI::Account> result = runGhFetch(options);
        if (c.days > 0) {
            ASSERT_TRUE(result.succeeded()) << c.name << ": " << result.failure.description().toStdString();
            EXPECT_EQ(result.value->login, QStringLiteral("octo-cat"));
            EXPECT_EQ(result.value->calendar.days().size(), c.days);
            EXPECT_EQ(result.value->calendar.totalContributions, 77);
            continue;
        }
        ASSERT_FALSE(result.succeeded()) << c.name;
        // Both fields are compared even where the table leaves them empty, so a failure can't be
        // reported in two ways at once.
        EXPECT_EQ(result.failure.error, c.error) << c.name;
        EXPECT_EQ(result.failure.cli, c.cli) << c.name;
        EXPECT_EQ(!result.failure.message.isEmpty(), c.readerError) << c.name;
        EXPECT_FALSE(result.failure.description().isEmpty()) << c.name;
    }
}

TEST(GitHubCLITest, runsGhWithTheFixedArgumentsAndEnvironment)
{
    QTemporaryDir dir;
    const QString reply = writeGhReplyFile(dir.path(), gitHubViewerReply("octo", gitHubCalendarJson(1)));
    const QString seen = dir.path() + QStringLiteral("/seen");
    // Quoting "$@" keeps an argument with spaces on one line, so the lines of the file match the
    // argument list. The script appends, because the loop and the last printf write to the same
    // file.
    writeFakeProgram(dir.path(), QStringLiteral("gh"),
                     QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                                    "printf 'prompt=%s pager=%s\\n' \"$GH_PROMPT_DISABLED\" \"$GH_PAGER\" >> '%1'\n"
                                    "cat '%2'")
                         .arg(seen, reply));
    GitHubCLI::Options options;
    options.searchPath = {dir.path()};
    ASSERT_TRUE(runGhFetch(options).succeeded());
    QStringList expected = GitHubCLI::arguments();
    expected.append(QStringLiteral("prompt=1 pager=cat"));
    EXPECT_EQ(readText(seen).trimmed().split(QLatin1Char('\n')), expected);
    // Pins the length of the last argument, so any edit that makes it longer or shorter must be
    // matched here.
    EXPECT_EQ(GitHubCLI::arguments().last().size(), 140);
}

TEST(GitHubCLITest, searchPathOrderAndMissingGh)
{
    QTemporaryDir empty;
    QTemporaryDir first;
    QTemporaryDir second;
    writeFakeProgram(first.path(), QStringLiteral("gh"), QStringLiteral("exit 0"));
    writeFakeProgram(second.path(), QStringLiteral("gh"), QStringLiteral("exit 0"));
    // A non-executable file and a folder named gh do not count.
    touch(empty.path() + QStringLiteral("/gh"));
    // The folder listed first among those with a usable gh wins: second stands before first here,
    // and the file in empty is passed over.
    EXPECT_EQ(GitHubCLI::findExecutable({empty.path(), second.path(), first.path()}),
              QFileInfo(second.path() + QStringLiteral("/gh")).absoluteFilePath());
    // A relative entry doesn't end the search; the next folder is still looked at.
    EXPECT_EQ(GitHubCLI::findExecutable({QStringLiteral("relative"), first.path()}),
              QFileInfo(first.path() + QStringLiteral("/gh")).absoluteFilePath());
    EXPECT_FALSE(GitHubCLI::findExecutable({empty.path()}).has_value());

    GitHubCLI::Options options;
    options.searchPath = {empty.path()};
    const GitHubResult<GitHubCLI::Account> result = runGhFetch(options);
    // The missing program is reported through the same callback as other failures, not by a fetch
    // that never answers.
    EXPECT_EQ(result.failure.cli, GitHubCLIFailure::missing);
    EXPECT_EQ(result.failure.description(),
              QStringLiteral("GitHub CLI was not found. Install gh or connect with a token."));
}

TEST(GitHubCLITest, hangingGhIsKilledAtTheDeadline)
{
    QTemporaryDir dir;
    const QString pidFile = dir.path() + QStringLiteral("/pid");
    writeFakeProgram(dir.path(), QStringLiteral("gh"), QStringLiteral("echo $$ > '%1'\nexec sleep 30").arg(pidFile));
    GitHubCLI::Options options;
    options.searchPath = {dir.path()};
    // Far shorter than the script's sleep of 30 seconds, so only the deadline can end this run in
    // time.
    options.timeout = 0.3;
    const GitHubResult<GitHubCLI::Account> result = runGhFetch(options);
    // A run stopped at the deadline is reported just like a gh that exits with an error.
    EXPECT_EQ(result.failure.cli, GitHubCLIFailure::authentication);
    const pid_t pid = readText(pidFile).trimmed().toInt();
    // Text that isn't a number converts to 0, so this makes sure the script really started before
    // its end is checked.
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }));
}

TEST(GitHubCLITest, cancellingKillsGhAndDeliversNothing)
{
    QTemporaryDir dir;
    const QString pidFile = dir.path() + QStringLiteral("/pid");
    writeFakeProgram(dir.path(), QStringLiteral("gh"), QStringLiteral("echo $$ > '%1'\nexec sleep 30").arg(pidFile));
    GitHubCLI::Options options;
    options.searchPath = {dir.path()};
    QObject context;
    bool delivered = false;
    auto task = GitHubCLI::fetch(&context, [&](GitHubResult<GitHubCLI::Account>) { delivered = true; }, options);
    // Cancelling waits for the pid, so that a running gh is killed and not one that is still
    // starting. The file exists for a moment before its text does, hence the test for a number
    // above 0.
    ASSERT_TRUE(waitUntil([&] { return readText(pidFile).trimmed().toInt() > 0; }));
    const pid_t pid = readText(pidFile).trimmed().toInt();
    task->cancel();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }));
    // Keeps the event loop running a little longer, so a result that was already queued would
    // still arrive and be noticed.
    spinFor(100);
    EXPECT_FALSE(delivered);
}

} // namespace
