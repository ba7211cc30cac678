// The bounded runner: outcomes, output, limits, cancellation and the working
// directory, each against a real child process.
#include "platform/UtilityProcess.h"

#include "widgets/utility/FakeProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace pierlane;
using namespace pierlane::testsupport;

// Each row's body becomes a script of its own and runs as a real child. The output is compared for
// every row, so the rows that end at the deadline, at the limit or on unreadable text also pin
// that what the child wrote before is dropped.
TEST(UtilityProcessTest, outcomesFollowHowTheChildEnds)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString body;
        double timeout;
        int outputLimit;
        UtilityProcessOutcome outcome;
        int status;
        QString output;
    };
    // The limit is inclusive: with a limit of 10, the format %010d prints exactly 10 characters
    // and the run counts as exited, while %0100d prints 100 and ends as outputLimit. A child
    // killed by signal 9 reports 128 + 9 = 137, as a shell would. The bytes 0xFF and 0xFE cannot
    // occur in UTF-8, so that row fails in reading although the child itself succeeds.
    const std::vector<Case> cases = {
        {"exit status and output", QStringLiteral("echo hello; exit 3"), 5, 65536, UtilityProcessOutcome::exited, 3,
         QStringLiteral("hello\n")},
        {"success", QStringLiteral("printf 'a\\nb'"), 5, 65536, UtilityProcessOutcome::exited, 0, QStringLiteral("a\nb")},
        {"ended by a signal", QStringLiteral("kill -9 $$"), 5, 65536, UtilityProcessOutcome::exited, 128 + 9, QString()},
        {"deadline", QStringLiteral("echo early; sleep 20"), 0.3, 65536, UtilityProcessOutcome::timedOut, 0, QString()},
        {"output limit", QStringLiteral("printf '%0100d' 0"), 5, 10, UtilityProcessOutcome::outputLimit, 0, QString()},
        {"output at the limit", QStringLiteral("printf '%010d' 0"), 5, 10, UtilityProcessOutcome::exited, 0,
         QStringLiteral("0000000000")},
        {"not UTF-8", QStringLiteral("printf '\\377\\376'"), 5, 65536, UtilityProcessOutcome::readFailed, 0, QString()},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running index gives each row its own script name, so no row overwrites the script of
        // an earlier one.
        const QString program = writeFakeProgram(dir.path(), QStringLiteral("case%1").arg(index++), c.body);
        UtilityProcessCancellation token;
        UtilityProcess::Options options;
        options.timeout = c.timeout;
        options.outputLimit = c.outputLimit;
        const UtilityProcessResult result = UtilityProcess::run(program, {}, options, token);
        EXPECT_EQ(result.outcome, c.outcome);
        // The status is compared only for children that ended by themselves; the 0 in the other
        // rows is a filler.
        if (c.outcome == UtilityProcessOutcome::exited) {
            EXPECT_EQ(result.status, c.status);
        }
        EXPECT_EQ(result.output, c.output);
    }
}

TEST(UtilityProcessTest, argumentsArriveUnchangedAndNothingStartsForAMissingProgram)
{
    QTemporaryDir dir;
    // The script prints each argument in brackets on its own line, so an argument that was split,
    // joined or expanded on the way shows in the output.
    const QString program = writeFakeProgram(dir.path(), QStringLiteral("args"), QStringLiteral("for a in \"$@\"; do echo \"[$a]\"; done"));
    UtilityProcessCancellation token;
    // Passing these through a shell command line would split the first argument at its space and
    // run the command in the second.
    const UtilityProcessResult result
        = UtilityProcess::run(program, {QStringLiteral("a b"), QStringLiteral("$(id)"), QStringLiteral("-x")}, {}, token);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.output, QStringLiteral("[a b]\n[$(id)]\n[-x]\n"));

    // The token is shared with the run above but was not cancelled, so the expected outcome is
    // launchFailed and not cancelled.
    const UtilityProcessResult missing = UtilityProcess::run(dir.path() + QStringLiteral("/absent"), {}, {}, token);
    EXPECT_EQ(missing.outcome, UtilityProcessOutcome::launchFailed);
}

TEST(UtilityProcessTest, rawOutputKeepsEveryByteUnderTheSameLimit)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString body;
        int outputLimit;
        UtilityProcessOutcome outcome;
        QByteArray bytes;
    };
    // The sizes sit on both sides of the limit: one byte and nine digits make 10 and pass, one
    // byte and ten digits make 11 and fail. The first row needs the explicit length 3, because a
    // QByteArray made from a plain C string would stop at the zero byte in the middle.
    const std::vector<Case> cases = {
        {"bytes that are not UTF-8", QStringLiteral("printf '\\377\\000\\376'"), 16, UtilityProcessOutcome::exited,
         QByteArray("\xff\x00\xfe", 3)},
        {"at the limit", QStringLiteral("printf '\\377%09d' 0"), 10, UtilityProcessOutcome::exited,
         QByteArray("\xff") + QByteArray(9, '0')},
        {"over the limit", QStringLiteral("printf '\\377%010d' 0"), 10, UtilityProcessOutcome::outputLimit,
         QByteArray()},
        {"deadline", QStringLiteral("printf '\\377'; sleep 20"), 16, UtilityProcessOutcome::timedOut, QByteArray()},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = writeFakeProgram(dir.path(), QStringLiteral("raw%1").arg(index++), c.body);
        UtilityProcessCancellation token;
        UtilityProcess::Options options;
        // Every row shares this half second; only the row that sleeps for 20 seconds is meant to
        // reach it.
        options.timeout = 0.5;
        options.outputLimit = c.outputLimit;
        options.rawOutput = true;
        const UtilityProcessResult result = UtilityProcess::run(program, {}, options, token);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.bytes, c.bytes);
        // In raw mode the text field stays empty for each outcome, so callers must read bytes.
        EXPECT_TRUE(result.output.isEmpty());
    }
}

TEST(UtilityProcessTest, runsInTheGivenWorkingDirectory)
{
    QTemporaryDir dir;
    // The name holds a space, both kinds of quote and a dollar sign, so a folder pasted into shell
    // text without full quoting would not be entered.
    const QString folder = dir.path() + QStringLiteral("/it's \"here\" $HOME");
    ASSERT_TRUE(QDir().mkpath(folder));
    // With -P the shell prints the physical path. It is compared with the canonical path below, so
    // the test also holds where the temporary folder is reached through a symbolic link.
    const QString program = writeFakeProgram(dir.path(), QStringLiteral("where"), QStringLiteral("pwd -P"));
    UtilityProcessCancellation token;
    UtilityProcess::Options options;
    options.workingDirectory = folder;
    const UtilityProcessResult result = UtilityProcess::run(program, {}, options, token);
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.output.trimmed(), QFileInfo(folder).canonicalFilePath());
}

TEST(UtilityProcessTest, cancellationStopsARunAndAnEarlierOneStartsNothing)
{
    QTemporaryDir dir;
    // The script creates this file before it sleeps, so its presence tells whether the child
    // really started.
    const QString marker = dir.filePath(QStringLiteral("started"));
    const QString program = writeFakeProgram(dir.path(), QStringLiteral("long"),
                                             QStringLiteral("touch '%1'; sleep 20").arg(marker));

    UtilityProcessCancellation early;
    // Cancelling before the run must leave no trace: the outcome is cancelled and the marker is
    // absent.
    early.cancel();
    EXPECT_EQ(UtilityProcess::run(program, {}, {}, early).outcome, UtilityProcessOutcome::cancelled);
    EXPECT_FALSE(QFileInfo::exists(marker));

    UtilityProcessCancellation token;
    UtilityProcess::Options options;
    // The deadline is shorter than the child's 20 seconds of sleep and longer than the canceller's
    // wait of at most about 4 seconds (400 times 10 ms). A cancellation that had no effect would
    // therefore show as timedOut.
    options.timeout = 15;
    // The run blocks this thread, so the cancellation has to come from another. It waits for the
    // marker so that it hits a child already running, and gives up waiting after 400 tries so that
    // the test cannot hang here.
    std::thread canceller([&] {
        for (int i = 0; i < 400 && !QFileInfo::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        token.cancel();
    });
    const UtilityProcessResult result = UtilityProcess::run(program, {}, options, token);
    // The thread must be joined before it leaves scope, as destroying a joinable std::thread ends
    // the process. It also uses the token and the marker by reference.
    canceller.join();
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_EQ(result.outcome, UtilityProcessOutcome::cancelled);
    EXPECT_TRUE(result.output.isEmpty());
}
