// Ending the media helper processes: gently with a grace period, at once,
// on replacement and on destruction, always through the process handle.
#include "music/MediaProcessLifetime.h"

#include "platform/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace pierlane;
using namespace std::chrono_literals;

namespace {

// A shell that ignores the termination request (and passes that on to what
// it runs), or one that ends on it.
// It answers once its trap is set, so no request can arrive before.
std::shared_ptr<ChildProcess> lifetimeShell(bool ignoreTerm, const QString& script = QStringLiteral("exec sleep 60"))
{
    // The order matters: the trap comes before the echo, so whoever reads "ready" knows the signal
    // is already ignored. An ignored signal stays ignored across exec, so the sleep that replaces
    // the shell ignores it too, under the same process id.
    const QString body
        = (ignoreTerm ? QStringLiteral("trap '' TERM; ") : QString()) + QStringLiteral("echo ready; ") + script;
    // Shared ownership lets a test keep its own handle and query the process after
    // MediaProcessLifetime has let go of it.
    std::shared_ptr<ChildProcess> shell(
        ChildProcess::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), body}).release());
    if (!shell)
        return nullptr;
    // Output may arrive in pieces, so the search runs over all that has been read so far, not over
    // the last chunk.
    QByteArray said;
    if (!testsupport::waitUntil([&] {
            said += shell->readOutput(20);
            return said.contains("ready\n");
        })) {
        // A shell that never answered would otherwise outlive the failed test by up to a minute.
        shell->killGroupAndReap(150);
        return nullptr;
    }
    return shell;
}

// Tells whether a process that is not our direct child has ended. Such a process cannot be waited
// for from here, so its state is read from /proc.
bool lifetimeProcessGone(qint64 pid)
{
    // Gone, or a zombie waiting for whoever inherited it.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = status.readAll();
    // The process name stands in parentheses and may itself contain spaces or ')', so the search
    // is for the last one. In "123 (sleep) Z 1" it is at index 10 and the state letter at index
    // 12.
    const qsizetype close = line.lastIndexOf(')');
    // An empty read gives close = -1 and counts as not gone, so a polling caller simply tries
    // again.
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

TEST(MediaProcessLifetime, CancelWithoutAProcessDoesNothing)
{
    MediaProcessLifetime lifetime;
    lifetime.cancel(false);
    lifetime.cancel(true);
    EXPECT_FALSE(lifetime.process());
    EXPECT_EQ(lifetime.terminatingCount(), 0u);
}

// Covers the escalation: the request is ignored, the 20 ms grace period runs out, and the kill
// follows.
TEST(MediaProcessLifetime, GentleCancelKillsAProcessThatIgnoresTheRequest)
{
    MediaProcessLifetime lifetime(20ms);
    const std::shared_ptr<ChildProcess> stubborn = lifetimeShell(true);
    ASSERT_TRUE(stubborn);
    lifetime.adopt(stubborn);
    EXPECT_EQ(lifetime.process(), stubborn);
    lifetime.cancel(false);
    // The process stops being the current one at once, while it is still alive. Until it is pruned
    // it is counted as terminating.
    EXPECT_FALSE(lifetime.process());
    EXPECT_EQ(lifetime.terminatingCount(), 1u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !stubborn->isRunning(); }));
    // Death by a signal is reported as 128 plus its number, here 128 + 9 = 137.
    EXPECT_EQ(stubborn->exitStatus(), 128 + SIGKILL);
    // The next cancel prunes what has ended.
    lifetime.cancel(false);
    // This cancel has no current process to end, yet it still clears out the finished one.
    EXPECT_EQ(lifetime.terminatingCount(), 0u);
}

TEST(MediaProcessLifetime, GentleCancelEndsAWillingProcessByTheRequest)
{
    // With a grace period of a minute, an early end can only come from the request itself. The
    // status confirms it: 128 + 15 = 143, where a kill would give 137.
    MediaProcessLifetime lifetime(60s);
    const std::shared_ptr<ChildProcess> willing = lifetimeShell(false);
    ASSERT_TRUE(willing);
    lifetime.adopt(willing);
    lifetime.cancel(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !willing->isRunning(); }));
    EXPECT_EQ(willing->exitStatus(), 128 + SIGTERM);
}

TEST(MediaProcessLifetime, CancelAtOnceKillsWhatIsStillEnding)
{
    MediaProcessLifetime lifetime(60s); // the gentle path would wait a minute
    const std::shared_ptr<ChildProcess> first = lifetimeShell(true);
    const std::shared_ptr<ChildProcess> second = lifetimeShell(true);
    ASSERT_TRUE(first && second);
    lifetime.adopt(first);
    // Adopting a second process puts the first through the gentle path, so one is current and one
    // is terminating.
    lifetime.adopt(second); // the first is asked to end and ignores it
    EXPECT_EQ(lifetime.process(), second);
    EXPECT_EQ(lifetime.terminatingCount(), 1u);
    EXPECT_TRUE(first->isRunning());
    // Reaches both the current process and the one still in its grace period. The count drops to 0
    // immediately, while the deaths themselves are waited for below.
    lifetime.cancel(true);
    EXPECT_EQ(lifetime.terminatingCount(), 0u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first->isRunning() && !second->isRunning(); }));
    EXPECT_EQ(first->exitStatus(), 128 + SIGKILL);
    EXPECT_EQ(second->exitStatus(), 128 + SIGKILL);
}

TEST(MediaProcessLifetime, KillingAtOnceReachesTheWholeGroup)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString pidFile = folder.filePath(QStringLiteral("grandchild"));
    // Without exec the shell stays alive as the parent. It starts a sleep in the background,
    // writes that process's id ($!) to the file and waits. A non-interactive shell has no job
    // control, so the sleep stays in the shell's process group.
    const std::shared_ptr<ChildProcess> parent
        = lifetimeShell(true, QStringLiteral("sleep 60 & echo $! > '%1'; wait").arg(pidFile));
    ASSERT_TRUE(parent);
    qint64 grandchild = 0;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        QFile file(pidFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = file.readAll();
        grandchild = text.trimmed().toLongLong();
        // The redirection creates the file before echo writes to it, so it can be seen empty. The
        // trailing line feed shows that the number is complete, and text that is no number
        // converts to 0.
        return text.endsWith('\n') && grandchild > 0;
    }));
    {
        MediaProcessLifetime lifetime(60s);
        lifetime.adopt(parent);
        // Destroying the lifetime ends everything at once.
    }
    // Killing the shell alone would leave the sleep running, so this check is what proves the
    // group was hit.
    EXPECT_TRUE(testsupport::waitUntil([&] { return lifetimeProcessGone(grandchild); }));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !parent->isRunning(); }));
}

// One released process is in the terminating list and the other is the current one; dropping the
// first must leave the second in place.
TEST(MediaProcessLifetime, ReleasedForgetsOnlyThatProcess)
{
    MediaProcessLifetime lifetime(60s);
    const std::shared_ptr<ChildProcess> ending = lifetimeShell(true);
    const std::shared_ptr<ChildProcess> owned = lifetimeShell(false);
    ASSERT_TRUE(ending && owned);
    lifetime.adopt(ending);
    lifetime.adopt(owned);
    ASSERT_EQ(lifetime.terminatingCount(), 1u);
    lifetime.released(ending.get());
    EXPECT_EQ(lifetime.terminatingCount(), 0u);
    EXPECT_EQ(lifetime.process(), owned);
    lifetime.released(owned.get());
    EXPECT_FALSE(lifetime.process());
    // The lifetime no longer tracks either process, so its destructor will not end them and the
    // test has to.
    ending->killGroupAndReap(150);
    owned->killGroupAndReap(150);
}
