// The media helper's one-shot runs with real child processes (small scripts
// written by the test): a read answers only a clean, short, timely reply and
// leaves nothing of the run behind; a command run reports its exit status;
// the now-playing service ends a command helper that outlives its time-out
// through the process handle.
#include "music/MediaHelperRun.h"
#include "music/NowPlayingService.h"
#include "platform/UtilityProcess.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// Writes an executable shell script into `dir`; its path.
QString helperRunScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    // Opening for writing only truncates the file, so a later case that uses the same name
    // replaces the earlier script.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body + "\n");
    // Closing writes out the buffered text and must come before the run: Linux refuses to execute
    // a file that is still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Gone, or a zombie that no one of ours holds.
bool helperRunProcessGone(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = status.readAll();
    // The stat line has the form "pid (name) state", and the name may itself hold parentheses or
    // spaces, so the search is for the last one. In "42 (sh) Z 1" it is at index 6 and the state
    // letter at 8.
    const qsizetype close = line.lastIndexOf(')');
    // If the process vanishes between the open and the read, the line may be empty and the answer
    // is false. Callers that poll then find the file missing on the next try.
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

// Gives 0 while there is no pid to read: the file is missing, still empty or holds no number. This
// lets a caller poll before the script has written it.
qint64 helperRunPidFrom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

} // namespace

TEST(MediaHelperRun, ReadAnswersOnlyACleanShortTimelyReply)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray body;
        double timeout;
        std::optional<QByteArray> expected;
    };
    // An empty reply with status 0 is an answer, distinct from std::nullopt. The limit falls
    // between 63,999 bytes, still returned whole, and 64,000, refused. printf repeats its format
    // for each argument, so "a b" between two bars shows that it arrived as one word. The input
    // case prints "none" because the shell's read fails at once at the end of input; an input left
    // open would hold the script until the time-out.
    const Case cases[] = {
        {"reply", R"(printf '{"title":"A"}\n')", 5, QByteArray("{\"title\":\"A\"}\n")},
        {"arguments pass unchanged", R"(printf '%s|' "$@")", 5, QByteArray("get|--no-artwork|a b|")},
        {"empty reply", "exit 0", 5, QByteArray("")},
        {"another status", "echo '{}'; exit 3", 5, std::nullopt},
        {"killed by a signal", "kill -9 $$", 5, std::nullopt},
        {"too slow", "sleep 30; echo late", 0.3, std::nullopt},
        {"63,999 bytes", "head -c 63999 /dev/zero | tr '\\000' a", 5, QByteArray(63999, 'a')},
        {"64,000 bytes", "head -c 64000 /dev/zero | tr '\\000' a", 5, std::nullopt},
        {"endless output", "while :; do echo aaaaaaaaaaaaaaaa; done", 5, std::nullopt},
        {"not UTF-8", "printf '\\377\\376'", 5, std::nullopt},
        {"reads no input", "if read line; then echo got; else echo none; fi", 5, QByteArray("none\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = helperRunScript(dir, QStringLiteral("helper.sh"), c.body);
        ASSERT_FALSE(script.isEmpty());
        EXPECT_EQ(MediaHelperRun::read(script, {QStringLiteral("get"), QStringLiteral("--no-artwork"), QStringLiteral("a b")},
                                       c.timeout),
                  c.expected);
    }
}

TEST(MediaHelperRun, ReadRefusesACancelledRegistry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString script = helperRunScript(dir, QStringLiteral("helper.sh"), "touch \"$1\"; echo ok");
    ASSERT_FALSE(script.isEmpty());

    auto lifetime = std::make_shared<UtilityProcessLifetime>();
    const MediaHelperRun::Reader read = MediaHelperRun::reader(lifetime);
    // This first run shows that the script and the reader work, so the refusal below can be put
    // down to the cancelled registry.
    EXPECT_EQ(read(script, {marker}, 5), QByteArray("ok\n"));
    EXPECT_TRUE(QFile::remove(marker));
    // A run that has ended is no longer counted in the registry.
    EXPECT_EQ(lifetime->count(), 0);
    lifetime->cancelAll(true);
    EXPECT_EQ(read(script, {marker}, 5), std::nullopt);
    // An empty result alone could also come from a script that was started and then killed. The
    // absent marker shows that it never got as far as its first command.
    EXPECT_FALSE(QFile::exists(marker));
}

TEST(MediaHelperRun, ReadLeavesNoProcessOfTheRunBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    struct Case {
        const char* name;
        QByteArray body;
        double timeout;
    };
    // In both scripts $! is the pid of the background sleep and $1 the pid file. The sleep
    // inherits the script's output, so in the first case the pipe stays open after the script
    // itself has exited.
    const Case cases[] = {
        // The helper answers but leaves a child of its group running.
        {"answer with a child left", R"(sleep 60 & echo $! > "$1"; echo ok)", 5},
        // The helper runs past its limit with a child of its own.
        {"time-out with a child", R"(sleep 60 & echo $! > "$1"; wait)", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pid left from the previous case would otherwise be taken for this case's child.
        QFile::remove(pidFile);
        const QString script = helperRunScript(dir, QStringLiteral("helper.sh"), c.body);
        // The reply doesn't matter here; the call is made for what it leaves running. Both scripts
        // write the pid before they answer or wait, so the file can be read right after it.
        MediaHelperRun::read(script, {pidFile}, c.timeout);
        const qint64 child = helperRunPidFrom(pidFile);
        ASSERT_GT(child, 0);
        // Polled because a killed process takes a moment to disappear, even after the signal has
        // been sent.
        EXPECT_TRUE(waitUntil([&] { return helperRunProcessGone(child); }));
    }
}

TEST(MediaHelperRun, CommandRunReportsItsExitStatus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray body;
        int status;
    };
    // A run ended by a signal reports 128 plus the signal's number, as a shell does: 137 for
    // SIGKILL.
    const Case cases[] = {
        {"accepted", "exit 0", 0},
        {"refused", "exit 1", 1},
        {"usage", "exit 2", 2},
        {"killed", "kill -9 $$", 128 + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString script = helperRunScript(dir, QStringLiteral("send.sh"), c.body);
        std::unique_ptr<MediaCommandRun> run = MediaCommandProcess::launch(script, {QStringLiteral("send")});
        ASSERT_TRUE(run);
        ASSERT_TRUE(run->process());
        // The spy is attached after the launch, so the end of the run has to be reported later
        // from the event loop; a signal sent inside launch would be missed here.
        QSignalSpy finished(run.get(), &MediaCommandRun::finished);
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.first().first().toInt(), c.status);
        // Leaves time for a second finished signal to show up, since a run must report its end
        // once.
        testsupport::spinFor(20);
        EXPECT_EQ(finished.count(), 1);
    }
    EXPECT_FALSE(MediaCommandProcess::launch(dir.filePath(QStringLiteral("missing")), {}));
    EXPECT_FALSE(MediaCommandProcess::launch(QString(), {}));
}

TEST(MediaHelperRun, AHelperNamedRelativeToTheWorkingDirectoryNeverRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("ran"));
    ASSERT_FALSE(helperRunScript(dir, QStringLiteral("helper.sh"), "touch \"$1\"; echo ok").isEmpty());
    const QString before = QDir::currentPath();
    // With the script's own directory as the working directory, both relative names lead to a real
    // executable. A refusal therefore can't be explained by a missing file.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    struct Case {
        const char* name;
        std::function<bool(const QString& program)> launch; // whether anything started
    };
    const Case cases[] = {
        {"get read", [&](const QString& p) { return MediaHelperRun::read(p, {marker}, 5).has_value(); }},
        {"command run", [&](const QString& p) { return MediaCommandProcess::launch(p, {marker}) != nullptr; }},
        {"stream run", [&](const QString& p) { return NowPlayingProcessStream::launch(p, {marker}) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& relative : {QStringLiteral("helper.sh"), QStringLiteral("./helper.sh")}) {
            EXPECT_FALSE(c.launch(relative)) << relative.toStdString();
            // A process started by mistake would touch the marker slightly later, so the check
            // waits a little.
            testsupport::spinFor(20);
            EXPECT_FALSE(QFile::exists(marker)) << relative.toStdString();
        }
        // The same file by its absolute path runs.
        EXPECT_TRUE(c.launch(dir.filePath(QStringLiteral("helper.sh"))));
        // The command and stream launches return without waiting for the script, so the marker may
        // appear after them.
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }));
        // The next case begins by expecting no marker.
        QFile::remove(marker);
    }
    // Goes back before the temporary directory is removed, so later tests in this process don't
    // run in a deleted one. The checks in the loop are EXPECTs, so a failed one still gets here.
    ASSERT_TRUE(QDir::setCurrent(before));
}

TEST(MediaHelperRun, ServiceEndsAHelperThatOutlivesItsCommand)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("send.pid"));
    // The helper answers its preflight with the shown track and then, asked
    // to send, hangs on without answering or obeying a termination request.
    const QString helper = helperRunScript(
        dir, QStringLiteral("helper.sh"),
        QStringLiteral(R"(if [ "$2" = get ]; then
  printf '{"title":"Blue","artist":"Band","bundleIdentifier":"spotify.desktop","playing":true}'
  exit 0
fi
trap '' TERM
echo $$ > "%1"
while :; do sleep 1; done)")
            .arg(pidFile)
            .toUtf8());
    ASSERT_FALSE(helper.isEmpty());

    class FedStream final : public NowPlayingStreamRun {
    public:
        void feed(const QByteArray& bytes) { emit output(bytes); }
    };
    // The service owns the run; this pointer only watches it, and turns null if the service
    // destroys it.
    QPointer<FedStream> stream;
    NowPlayingService service([helper] { return helper; },
                              [&](const QString&, const QStringList&) -> std::unique_ptr<NowPlayingStreamRun> {
                                  auto run = std::make_unique<FedStream>();
                                  stream = run.get();
                                  return run;
                              });
    std::vector<std::function<void()>> due;
    // Keeps each action instead of timing it, so the confirmation time runs out exactly when the
    // test calls the stored action.
    service.setCommandScheduler([&](std::chrono::milliseconds, std::function<void()> action) {
        due.push_back(std::move(action));
    });
    service.start();
    ASSERT_TRUE(stream);
    // The stream wraps the item in "payload" and ends it with a newline, while the preflight reply
    // is the bare object. Both describe the same track.
    stream->feed(R"({"payload":{"title":"Blue","artist":"Band","bundleIdentifier":"spotify.desktop","playing":true}})"
                 "\n");
    ASSERT_TRUE(service.item());

    service.command(NowPlayingService::pause);
    // Also stops when the command is given up, so a failed preflight shows its status at once
    // instead of using up the ten seconds.
    ASSERT_TRUE(waitUntil([&] { return service.commandRunning() || !service.commandPending(); }, 10000));
    ASSERT_TRUE(service.commandRunning()) << service.status().toStdString();
    // A running helper may not have reached its trap yet; the written pid shows that it has.
    ASSERT_TRUE(waitUntil([&] { return helperRunPidFrom(pidFile) > 0; }, 10000));
    const qint64 pid = helperRunPidFrom(pidFile);
    EXPECT_FALSE(helperRunProcessGone(pid));

    // The confirmation time runs out: the helper is asked to end, then its
    // group is killed after the grace.
    ASSERT_EQ(due.size(), 1u);
    due.front()();
    EXPECT_EQ(service.status(), QStringLiteral("Player did not confirm the change. Try its own controls."));
    // The service lets go of the command at once, while the process may live on through the grace.
    // That is why its end is polled for below.
    EXPECT_FALSE(service.commandRunning());
    EXPECT_TRUE(waitUntil([&] { return helperRunProcessGone(pid); }));
}
