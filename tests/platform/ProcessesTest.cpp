#include "platform/ChildProcess.h"
#include "platform/FileLock.h"
#include "platform/Processes.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

// The id of a process that has ended and been reaped.
qint64 endedProcessId()
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    child.waitForStarted();
    const qint64 pid = child.processId();
    child.waitForFinished();
    return pid;
}

QByteArray shellOutput(const char* script)
{
    std::unique_ptr<ChildProcess> child =
        ChildProcess::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(script)});
    if (!child)
        return "<not started>";
    QByteArray output;
    // The wait ends as soon as output or its end arrives; it is long only so
    // that a child started on a saturated machine still counts.
    while (child->isRunning() || output.isEmpty()) {
        const QByteArray part = child->readOutput(15000);
        if (part.isEmpty())
            break;
        output += part;
    }
    return output;
}

} // namespace

TEST(Processes, ExistenceStartTimeAndExecutable)
{
    const qint64 self = QCoreApplication::applicationPid();
    EXPECT_EQ(Processes::currentId(), self);
    EXPECT_TRUE(Processes::exists(self));
    for (qint64 pid : {qint64(0), qint64(-1), endedProcessId()}) {
        SCOPED_TRACE(pid);
        EXPECT_FALSE(Processes::exists(pid));
        EXPECT_FALSE(Processes::startTime(pid).has_value());
        EXPECT_FALSE(Processes::runsExecutable(pid, QCoreApplication::applicationFilePath()));
    }

    const std::optional<qint64> started = Processes::startTime(self);
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(Processes::startTime(self), started) << "the start time is fixed for the life of a process";

    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    const qint64 other = sleeper.processId();
    const std::optional<qint64> otherStarted = Processes::startTime(other);
    ASSERT_TRUE(otherStarted.has_value());
    EXPECT_GE(*otherStarted, *started);
    EXPECT_TRUE(Processes::runsExecutable(self, QCoreApplication::applicationFilePath()));
    EXPECT_FALSE(Processes::runsExecutable(self, QStringLiteral("/bin/sleep")));
    EXPECT_TRUE(Processes::runsExecutable(other, QStringLiteral("/bin/sleep")));
    EXPECT_FALSE(Processes::runsExecutable(other, QCoreApplication::applicationFilePath()));
    EXPECT_FALSE(Processes::runsExecutable(self, QStringLiteral("/nonexistent/program")));
    sleeper.kill();
    sleeper.waitForFinished();
}

TEST(Processes, ExitWatchSeesTheEndWithEitherMethod)
{
    for (const auto method : {Processes::ExitWatch::Method::automatic, Processes::ExitWatch::Method::polling}) {
        SCOPED_TRACE(static_cast<int>(method));
        QProcess sleeper;
        sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(sleeper.waitForStarted());
        const Processes::ExitWatch watch(sleeper.processId(), method);
        EXPECT_EQ(watch.usesProcessDescriptor(), method == Processes::ExitWatch::Method::automatic);
        EXPECT_TRUE(watch.running());
        // Killed but not reaped yet: a zombie has ended all the same.
        QProcess::execute(QStringLiteral("/bin/kill"), {QStringLiteral("-KILL"), QString::number(sleeper.processId())});
        watch.wait();
        EXPECT_FALSE(watch.running());
        sleeper.waitForFinished();
    }
    for (qint64 pid : {qint64(0), qint64(-7), endedProcessId()}) {
        const Processes::ExitWatch watch(pid);
        EXPECT_FALSE(watch.running()) << pid;
        watch.wait(); // returns at once
    }
}

TEST(ChildProcess, OutputPipeNullStreamsOwnSessionAndNoInheritedDescriptors)
{
    // Standard input is empty, standard error goes nowhere, output arrives.
    EXPECT_EQ(shellOutput("cat; echo hidden >&2; echo out"), "out\n");
    // A session of its own: the session id is the child's own id.
    EXPECT_EQ(shellOutput("set -- $(cat /proc/$$/stat); [ \"$6\" = \"$$\" ] && echo own-session"), "own-session\n");
    // Only 0, 1 and 2 are open in the child. The shell looks with builtins
    // alone: a pipeline would hold its pipe open in the shell while the
    // listing runs, and a listing program would see its own directory.
    EXPECT_EQ(shellOutput("i=0; while [ $i -lt 1024 ]; do [ -e /proc/$$/fd/$i ] && printf '%s ' $i; i=$((i+1)); done"),
              "0 1 2 ");
}

TEST(ChildProcess, TerminationHandlerRunsOnceWhenTheChildEnds)
{
    std::atomic<int> calls{0};
    std::unique_ptr<ChildProcess> child = ChildProcess::start(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo READY; exec sleep 30")});
    ASSERT_TRUE(child);
    EXPECT_TRUE(child->readOutput(5000).startsWith("READY"));
    EXPECT_TRUE(child->isRunning());
    child->setTerminationHandler([&calls] { ++calls; });
    child->terminate();
    EXPECT_FALSE(child->isRunning());
    EXPECT_TRUE(waitUntil([&] { return calls == 1; }));

    // A child that ends by itself; a handler set afterwards runs at once.
    std::unique_ptr<ChildProcess> quick =
        ChildProcess::start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    ASSERT_TRUE(quick);
    EXPECT_TRUE(waitUntil([&] { return !quick->isRunning(); }));
    spinFor(50);
    int late = 0;
    quick->setTerminationHandler([&late] { ++late; });
    EXPECT_TRUE(waitUntil([&] { return late == 1; }));
}

TEST(ChildProcess, ClearedHandlerIsNotCalledAndStartFailuresAreReported)
{
    std::atomic<int> calls{0};
    std::unique_ptr<ChildProcess> child =
        ChildProcess::start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child);
    child->setTerminationHandler([&calls] { ++calls; });
    child->clearTerminationHandler();
    child->terminate();
    EXPECT_FALSE(child->isRunning());
    child.reset(); // joins the follower
    EXPECT_EQ(calls, 0);

    QString error;
    EXPECT_FALSE(ChildProcess::start(QStringLiteral("/nonexistent/program"), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/program"))) << error.toStdString();

    // Nothing within the wait: empty output, the child still runs.
    std::unique_ptr<ChildProcess> quiet = ChildProcess::start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(quiet);
    EXPECT_TRUE(quiet->readOutput(50).isEmpty());
    EXPECT_TRUE(quiet->isRunning());
    quiet->terminate();
}

TEST(ChildProcess, AnArgumentHoldingANulIsRefusedInsteadOfCut)
{
    // The program would read the argument only up to the NUL: "echo" would
    // print "a" and the call would look as if it succeeded.
    QString error;
    EXPECT_FALSE(ChildProcess::start(QStringLiteral("/bin/echo"),
                                     {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("NUL"))) << error.toStdString();
}

TEST(FileLock, ExclusiveNeverWaitedForAndPrivate)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.lock"));
    {
        FileLock first = FileLock::tryExclusive(path);
        ASSERT_EQ(first.status(), FileLock::Status::locked) << first.error().toStdString();
        EXPECT_EQ(QFileInfo(path).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ReadUser | QFileDevice::WriteUser);
        const FileLock second = FileLock::tryExclusive(path);
        EXPECT_EQ(second.status(), FileLock::Status::busy);
        EXPECT_FALSE(second.error().isEmpty());

        // Moving keeps the one lock.
        FileLock moved = std::move(first);
        EXPECT_TRUE(moved.isLocked());
        EXPECT_EQ(FileLock::tryExclusive(path).status(), FileLock::Status::busy);
    }
    EXPECT_TRUE(FileLock::tryExclusive(path).isLocked()) << "released with its object";

    // Another process sees the lock as well.
    {
        const FileLock held = FileLock::tryExclusive(path);
        ASSERT_TRUE(held.isLocked());
        EXPECT_NE(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), path, QStringLiteral("true")}), 0);
    }
    EXPECT_EQ(QProcess::execute(QStringLiteral("flock"), {QStringLiteral("-n"), path, QStringLiteral("true")}), 0);

    // No folder, or a link in the way: not available.
    EXPECT_EQ(FileLock::tryExclusive(dir.filePath(QStringLiteral("missing/x.lock"))).status(),
              FileLock::Status::unavailable);
    const QString link = dir.filePath(QStringLiteral("link.lock"));
    ASSERT_TRUE(QFile::link(path, link));
    const FileLock throughLink = FileLock::tryExclusive(link);
    EXPECT_EQ(throughLink.status(), FileLock::Status::unavailable);
    EXPECT_FALSE(throughLink.error().isEmpty());
}
