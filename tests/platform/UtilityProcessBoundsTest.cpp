// What the runner leaves to its child and behind it: the sanitised
// environment, the descriptors, the process group, and the registry that
// cancels runs together. Every case runs a real child.
#include "platform/HelperEnvironment.h"
#include "platform/UtilityProcess.h"

#include "support/TestEnvironment.h"
#include "widgets/utility/FakeProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Whether a process is gone for good: no entry, or only a zombie that its
// new parent has not collected yet.
bool boundsProcessGone(qint64 pid)
{
    // Procfs keeps an entry for a process until its parent has collected it, so a failed open here
    // is read as "gone".
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // search runs from the end. For "42 (a) b) Z 1" the last parenthesis is the one after b, and
    // two characters further on stands the state, Z. An empty read, as when the process vanishes
    // between open and read, gives close = -1 and also counts as gone.
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// Sets a variable for the life of one test and restores it afterwards.
struct BoundsScopedVariable {
    QByteArray name;
    QByteArray old;
    // qgetenv returns an empty array both for an unset variable and for one set to nothing. This
    // flag tells them apart, so the destructor can unset the first and put the second back as
    // empty.
    bool had;
    BoundsScopedVariable(const char* variable, const QByteArray& value)
        : name(variable)
        , old(qgetenv(variable))
        , had(qEnvironmentVariableIsSet(variable))
    {
        // The old value and the flag are taken in the initialiser list, which runs before this
        // body; reading them after this call would save the new value instead.
        qputenv(variable, value);
    }
    ~BoundsScopedVariable()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

} // namespace

TEST(HelperEnvironmentTest, removesEveryBlockedVariableAndKeepsTheRest)
{
    struct Case {
        const char* name;
        bool passes;
    };
    // The passing names are near misses of blocked ones: PYTHON not at the start, the wrong case,
    // or a longer word that begins with ENV or GIT_CONFIG. They fail if matching ignores case or
    // treats those two names as bare prefixes. The numbered GIT_CONFIG_KEY_0 and the function name
    // with its %% suffix stand for names that cannot be listed one by one.
    const std::vector<Case> cases = {
        {"PATH", true},           {"HOME", true},          {"LANG", true},
        {"MY_PYTHON", true},      {"dyld_insert", true},   {"ld_preload", true},
        {"GIT_CONFIGURE", true},  {"ENVIRONMENT", true},
        {"ENV", false},           {"BASH_ENV", false},     {"ZDOTDIR", false},
        {"CDPATH", false},        {"IFS", false},          {"SHELLOPTS", false},
        {"BASHOPTS", false},      {"GIT_CONFIG", false},   {"GIT_CONFIG_GLOBAL", false},
        {"GIT_CONFIG_SYSTEM", false}, {"GIT_CONFIG_COUNT", false}, {"GIT_SSH", false},
        {"GIT_SSH_COMMAND", false}, {"GIT_ASKPASS", false}, {"SSH_ASKPASS", false},
        {"RUBYOPT", false},       {"RUBYLIB", false},      {"NODE_OPTIONS", false},
        {"NODE_PATH", false},     {"SSLKEYLOGFILE", false},
        {"DYLD_INSERT_LIBRARIES", false}, {"LD_PRELOAD", false}, {"LD_LIBRARY_PATH", false},
        {"PYTHONPATH", false},    {"PYTHONHOME", false},   {"PERL5LIB", false},
        {"PERL5OPT", false},      {"PERLLIB", false},      {"BASH_FUNC_greet%%", false},
        {"GIT_CONFIG_KEY_0", false}, {"GIT_CONFIG_VALUE_0", false},
    };
    QHash<QString, QString> environment;
    // Each variable gets the same harmless value, so the name alone can decide what stays.
    for (const Case& c : cases)
        environment.insert(QString::fromLatin1(c.name), QStringLiteral("value"));
    const QHash<QString, QString> result = HelperEnvironment::sanitized(environment);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(result.contains(QString::fromLatin1(c.name)), c.passes);
        if (c.passes) {
            EXPECT_EQ(result.value(QString::fromLatin1(c.name)), QStringLiteral("value"));
        }
    }
}

TEST(HelperEnvironmentTest, overridesReplaceValuesButCannotBringBlockedNamesBack)
{
    const QHash<QString, QString> environment = {{QStringLiteral("LANG"), QStringLiteral("C")},
                                                 {QStringLiteral("PATH"), QStringLiteral("/bin")}};
    // One override replaces a value, one adds a name and two carry blocked names. The last two
    // must be dropped although the base environment never held them, so filtering the base alone
    // and then merging would fail.
    const QHash<QString, QString> overrides = {{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")},
                                               {QStringLiteral("NODE_OPTIONS"), QStringLiteral("--require x")},
                                               {QStringLiteral("GIT_SSH_COMMAND"), QStringLiteral("evil")},
                                               {QStringLiteral("EXTRA"), QStringLiteral("1")}};
    const QHash<QString, QString> expected = {{QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8")},
                                              {QStringLiteral("PATH"), QStringLiteral("/bin")},
                                              {QStringLiteral("EXTRA"), QStringLiteral("1")}};
    // Comparing whole hashes also catches surplus entries and a lost PATH, which no override
    // touches.
    EXPECT_EQ(HelperEnvironment::sanitized(environment, overrides), expected);
}

TEST(UtilityProcessBoundsTest, theChildSeesTheSanitisedEnvironment)
{
    // These are set in the test's own process, since that is the environment the child would
    // inherit. The blocked ones carry "secret" in their values, which lets one search of the
    // output find a leak under whatever name it appears.
    const BoundsScopedVariable secret("BASH_ENV", "/nonexistent/secret-bash-env");
    const BoundsScopedVariable python("PYTHONSTARTUP", "/nonexistent/secret-python");
    const BoundsScopedVariable plain("PIERLANE_BOUNDS_PLAIN", "kept");
    UtilityProcessCancellation token;
    UtilityProcess::Options options;
    options.environment = {{QStringLiteral("PIERLANE_BOUNDS_OVERRIDE"), QStringLiteral("given")},
                           {QStringLiteral("NODE_OPTIONS"), QStringLiteral("--secret")}};
    // Run without arguments, env prints its own environment as NAME=value lines, so the output
    // shows what really crossed into the child.
    const UtilityProcessResult result = UtilityProcess::run(QStringLiteral("/usr/bin/env"), {}, options, token);
    ASSERT_TRUE(result.succeeded());
    const QStringList lines = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("PIERLANE_BOUNDS_PLAIN=kept")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PIERLANE_BOUNDS_OVERRIDE=given")));
    EXPECT_FALSE(result.output.contains(QStringLiteral("secret")));
    // The search for "secret" would miss a blocked name passed on with an empty value, so the
    // names are checked as well.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("BASH_ENV=")));
        EXPECT_FALSE(line.startsWith(QStringLiteral("PYTHONSTARTUP=")));
        EXPECT_FALSE(line.startsWith(QStringLiteral("NODE_OPTIONS=")));
    }
}

TEST(UtilityProcessBoundsTest, aWholeEnvironmentRunPassesEveryVariableOn)
{
    const BoundsScopedVariable shell("BASH_ENV", "/nonexistent/users-own-bash-env");
    const BoundsScopedVariable replaced("PIERLANE_BOUNDS_REPLACED", "old");
    UtilityProcessCancellation token;
    UtilityProcess::Options options;
    // With this flag the same kinds of names that the previous test expects to be dropped must
    // arrive, both the inherited BASH_ENV and the NODE_OPTIONS given as an override.
    options.wholeEnvironment = true;
    options.environment = {{QStringLiteral("PIERLANE_BOUNDS_REPLACED"), QStringLiteral("new")},
                           {QStringLiteral("NODE_OPTIONS"), QStringLiteral("--given")}};
    const UtilityProcessResult result = UtilityProcess::run(QStringLiteral("/usr/bin/env"), {}, options, token);
    ASSERT_TRUE(result.succeeded());
    const QStringList lines = result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("BASH_ENV=/nonexistent/users-own-bash-env")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PIERLANE_BOUNDS_REPLACED=new")));
    // An environment block can hold the same name twice, so finding the new value does not prove
    // that the old one is gone.
    EXPECT_FALSE(lines.contains(QStringLiteral("PIERLANE_BOUNDS_REPLACED=old")));
    EXPECT_TRUE(lines.contains(QStringLiteral("NODE_OPTIONS=--given")));
}

TEST(UtilityProcessBoundsTest, anOverrunningChildIsAskedToEndBeforeItIsKilled)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString body; // %1: the marker the child writes when asked to end, %2: the pid file
        double timeout;
        int outputLimit;
        int graceMs;
        UtilityProcessOutcome outcome;
        bool asked; // whether the child got to write its marker
    };
    // The pid is written first, so that it is on disk before a short deadline strikes. A shell
    // runs a trap only once its foreground command has ended, but `wait` is interrupted by the
    // signal; that is why the bodies put sleep in the background and wait for it. A plain `sleep
    // 100` would hold the marker back past the grace period.
    const QString obeys = QStringLiteral("echo $$ > '%2'\ntrap 'echo asked > \"%1\"; exit 0' TERM\n");
    const std::vector<Case> cases = {
        {"deadline, obeys the request", obeys + QStringLiteral("sleep 100 & wait"), 0.3, 65536, 5000,
         UtilityProcessOutcome::timedOut, true},
        {"deadline, killed at once without a grace", obeys + QStringLiteral("sleep 100 & wait"), 0.3, 65536, 0,
         UtilityProcessOutcome::timedOut, false},
        {"output limit, obeys the request", obeys + QStringLiteral("while :; do echo yyyyyyyyyyyyyyyy; done"), 10, 4096,
         5000, UtilityProcessOutcome::outputLimit, true},
        // Ignored requests are inherited, so the sleep ignores it too.
        {"deadline, ignores the request", QStringLiteral("echo $$ > '%2'\ntrap '' TERM\nsleep 100"), 0.3, 65536, 300,
         UtilityProcessOutcome::timedOut, false},
        // The child ends when asked; a program it started ignores the
        // request and keeps the pipe open.
        {"deadline, a grandchild holds the pipe",
         obeys + QStringLiteral("(trap '' TERM; sleep 100) &\nwait"), 0.3, 65536, 300,
         UtilityProcessOutcome::timedOut, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString marker = dir.filePath(QStringLiteral("asked%1").arg(index));
        const QString pidFile = dir.filePath(QStringLiteral("pid%1").arg(index));
        // The index is advanced here, after the marker and pid file names were built from it, so
        // the three files of a case share one number.
        const QString program = writeFakeProgram(dir.path(), QStringLiteral("overrun%1").arg(index++),
                                                 QString(c.body).replace(QStringLiteral("%1"), marker)
                                                     .replace(QStringLiteral("%2"), pidFile));
        // Each case needs its own token, because a cancelled one stays cancelled.
        UtilityProcessCancellation token;
        UtilityProcess::Options options;
        options.timeout = c.timeout;
        options.outputLimit = c.outputLimit;
        options.terminationGraceMilliseconds = c.graceMs;
        const UtilityProcessResult result = UtilityProcess::run(program, {}, options, token);
        // The outcome names why the runner stepped in, not how the child ended: a child that obeys
        // exits with 0 and is still reported as timed out or over the limit.
        EXPECT_EQ(result.outcome, c.outcome);
        // Output collected before the cut is dropped, even in the case that wrote more than 4096
        // bytes.
        EXPECT_TRUE(result.output.isEmpty());
        EXPECT_EQ(QFileInfo::exists(marker), c.asked);
        const qint64 child = readText(pidFile).trimmed().toLongLong();
        // An absent or empty pid file converts to 0, and neither 0 nor 1 can be the child's id, so
        // the checks below would look at the wrong process.
        ASSERT_GT(child, 1);
        // There is no waiting here: the child must already be gone when run() returns. The group
        // check below does wait, since orphaned grandchildren are collected by another process in
        // its own time.
        EXPECT_TRUE(boundsProcessGone(child));
        // Nothing of the child's group is left (the child led it).
        EXPECT_TRUE(waitUntil([&] { return !processGroupAlive(child); }));
    }
}

TEST(UtilityProcessBoundsTest, aRefusedStartSaysWhy)
{
    QTemporaryDir dir;
    // Executable, but neither a script with an interpreter line nor a program.
    const QString path = dir.filePath(QStringLiteral("garbage"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x01\x02\x03 not a program\n"));
    // Closing flushes the bytes and also matters for the start: Linux refuses to execute a file
    // that is still open for writing, which would be a different failure from the one tested.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    UtilityProcessCancellation token;
    const UtilityProcessResult result = UtilityProcess::run(path, {}, {}, token);
    // A runner that hands an unrecognised file to the shell, as execvp does, would get a started
    // child and an exit status here instead.
    EXPECT_EQ(result.outcome, UtilityProcessOutcome::launchFailed);
    EXPECT_FALSE(result.launchError.isEmpty());
}

TEST(UtilityProcessBoundsTest, theChildGetsNoOtherDescriptorAndEmptyInput)
{
    QTemporaryDir dir;
    // A descriptor of this process that is not close-on-exec.
    const int open = ::open("/dev/null", O_RDONLY);
    // This rejects a failed open (-1) and also numbers 0 to 2, which the child has for its own
    // standard streams, so finding them there would prove nothing.
    ASSERT_GE(open, 3);
    const QString program = writeFakeProgram(
        dir.path(), QStringLiteral("fds"),
        QStringLiteral("if [ -e /proc/$$/fd/$1 ]; then echo leaked; else echo closed; fi\n"
                       "cat\n"
                       "echo to-error >&2"));
    UtilityProcessCancellation token;
    const UtilityProcessResult result = UtilityProcess::run(program, {QString::number(open)}, {}, token);
    ::close(open);
    // The descriptor is closed before this check because a failing ASSERT leaves the test at once.
    ASSERT_TRUE(result.succeeded());
    // `cat` met end of file at once and standard error went nowhere.
    EXPECT_EQ(result.output, QStringLiteral("closed\n"));
}

TEST(UtilityProcessBoundsTest, onlyAnAbsoluteExistingProgramStarts)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString program;
    };
    // The bare name would be found by a search of PATH, so it shows that no such search takes
    // place. The folder is absolute and exists, and folders usually carry execute permission, so
    // testing for those properties alone would let it through.
    const std::vector<Case> cases = {
        {"bare name", QStringLiteral("sh")},
        {"relative path", QStringLiteral("bin/sh")},
        {"empty", QString()},
        {"missing program", dir.filePath(QStringLiteral("absent"))},
        {"a folder", dir.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityProcessCancellation token;
        // The arguments would make a shell print "hi", so the empty output below also shows that
        // none was started.
        const UtilityProcessResult result = UtilityProcess::run(c.program, {QStringLiteral("-c"), QStringLiteral("echo hi")}, {}, token);
        EXPECT_EQ(result.outcome, UtilityProcessOutcome::launchFailed);
        EXPECT_TRUE(result.output.isEmpty());
    }
}

TEST(UtilityProcessBoundsTest, everyWayOutKillsTheWholeGroup)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString tail; // what the child does after starting its grandchild
        double timeout;
        int outputLimit;
        UtilityProcessOutcome outcome;
    };
    // In the normal end the result must be "exited" although the pipe never reaches end of file by
    // itself; a runner that waited for that would hit the 10 second deadline and report a timeout.
    // `exec` in the last case turns the shell itself into yes, so the flood comes from the group's
    // leader.
    const std::vector<Case> cases = {
        // The child ends at once while the grandchild still holds the pipe.
        {"normal end", QStringLiteral("exit 0"), 10, 65536, UtilityProcessOutcome::exited},
        {"deadline", QStringLiteral("sleep 100"), 0.3, 65536, UtilityProcessOutcome::timedOut},
        {"output limit", QStringLiteral("exec /usr/bin/yes"), 10, 4096, UtilityProcessOutcome::outputLimit},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pidFile = dir.filePath(QStringLiteral("grandchild%1").arg(index));
        // Both places are filled in one call, so text inserted for the first is not searched for
        // further place markers.
        const QString program = writeFakeProgram(dir.path(), QStringLiteral("group%1").arg(index++),
                                                 QStringLiteral("sleep 100 &\necho $! > '%1'\n%2").arg(pidFile, c.tail));
        UtilityProcessCancellation token;
        UtilityProcess::Options options;
        options.timeout = c.timeout;
        options.outputLimit = c.outputLimit;
        const UtilityProcessResult result = UtilityProcess::run(program, {}, options, token);
        EXPECT_EQ(result.outcome, c.outcome);
        const qint64 grandchild = readText(pidFile).trimmed().toLongLong();
        ASSERT_GT(grandchild, 1);
        // The grandchild would sleep for 100 seconds, so finding it gone within the wait means
        // that it was killed. The wait is needed because the kernel ends a killed process a moment
        // after the signal is sent.
        EXPECT_TRUE(waitUntil([&] { return boundsProcessGone(grandchild); }));
    }
}

TEST(UtilityProcessBoundsTest, cancellingFromAnotherThreadKillsTheGroup)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("grandchild"));
    const QString program = writeFakeProgram(dir.path(), QStringLiteral("loop"),
                                             QStringLiteral("sleep 100 &\necho $! > '%1'\nwhile :; do :; done").arg(pidFile));
    UtilityProcessCancellation token;
    UtilityProcess::Options options;
    // This is a backstop: the script loops forever, and should cancelling fail, the run ends as
    // timed out and the outcome check reports it.
    options.timeout = 15;
    std::thread canceller([&] {
        // The shell creates the file before echo writes to it, so existence alone could mean an
        // empty file. The wait is bounded and cancel() follows in either case, so the thread ends
        // even if no pid ever appears.
        waitUntil([&] { return QFileInfo::exists(pidFile) && !readText(pidFile).trimmed().isEmpty(); }, 10000);
        token.cancel();
    });
    const UtilityProcessResult result = UtilityProcess::run(program, {}, options, token);
    // The join comes before any check, because destroying a thread that is still joinable, as an
    // early return from a failed ASSERT would do, terminates the whole program.
    canceller.join();
    EXPECT_EQ(result.outcome, UtilityProcessOutcome::cancelled);
    const qint64 grandchild = readText(pidFile).trimmed().toLongLong();
    ASSERT_GT(grandchild, 1);
    EXPECT_TRUE(waitUntil([&] { return boundsProcessGone(grandchild); }));
    // Once cancelled a token stays cancelled: a later run starts nothing.
    EXPECT_EQ(UtilityProcess::run(QStringLiteral("/bin/true"), {}, {}, token).outcome, UtilityProcessOutcome::cancelled);
}

TEST(UtilityProcessBoundsTest, limitsAndTimeoutsBelowTheirFloorsUseTheFloor)
{
    struct Case {
        const char* name;
        QString script;
        int outputLimit;
        UtilityProcessOutcome outcome;
    };
    // Limits 0 and -5 both behave as 1: "a" fits and "ab" overflows by one byte. The scripts use
    // printf because echo would add a newline and push the one-byte cases over the limit.
    const std::vector<Case> cases = {
        {"one byte under limit 0", QStringLiteral("printf a"), 0, UtilityProcessOutcome::exited},
        {"two bytes under limit 0", QStringLiteral("printf ab"), 0, UtilityProcessOutcome::outputLimit},
        {"one byte under a negative limit", QStringLiteral("printf a"), -5, UtilityProcessOutcome::exited},
        {"two bytes under a negative limit", QStringLiteral("printf ab"), -5, UtilityProcessOutcome::outputLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityProcessCancellation token;
        UtilityProcess::Options options;
        options.outputLimit = c.outputLimit;
        options.timeout = 10;
        EXPECT_EQ(UtilityProcess::run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), c.script}, options, token).outcome,
                  c.outcome);
    }
    UtilityProcessCancellation token;
    UtilityProcess::Options options;
    // A negative timeout must neither mean "wait forever" nor prevent the start; the sleep is
    // launched and ends as timed out.
    options.timeout = -1;
    EXPECT_EQ(UtilityProcess::run(QStringLiteral("/bin/sleep"), {QStringLiteral("100")}, options, token).outcome,
              UtilityProcessOutcome::timedOut);
}

TEST(UtilityProcessLifetimeTest, closingCancelsEveryTokenAndRefusesNewOnes)
{
    UtilityProcessLifetime lifetime;
    auto first = std::make_shared<UtilityProcessCancellation>();
    auto second = std::make_shared<UtilityProcessCancellation>();
    auto removed = std::make_shared<UtilityProcessCancellation>();
    EXPECT_TRUE(lifetime.insert(first));
    EXPECT_TRUE(lifetime.insert(second));
    EXPECT_TRUE(lifetime.insert(removed));
    // Removing a token takes it out of the registry without cancelling it, as a finished run would
    // need; the check after cancelAll() confirms that it was left alone.
    lifetime.remove(removed);
    EXPECT_EQ(lifetime.count(), 2);

    // With false the registry cancels and forgets its tokens but goes on accepting new ones; with
    // true, further down, it also closes until reopen() is called.
    lifetime.cancelAll(false);
    EXPECT_TRUE(first->isCancelled());
    EXPECT_TRUE(second->isCancelled());
    EXPECT_FALSE(removed->isCancelled());
    EXPECT_EQ(lifetime.count(), 0);
    EXPECT_TRUE(lifetime.isAccepting());

    lifetime.cancelAll(true);
    auto late = std::make_shared<UtilityProcessCancellation>();
    EXPECT_FALSE(lifetime.insert(late));
    // A refused token is cancelled as well, so a caller that overlooks the false from insert() and
    // runs with it still starts nothing.
    EXPECT_TRUE(late->isCancelled());
    EXPECT_EQ(lifetime.count(), 0);

    lifetime.reopen();
    auto again = std::make_shared<UtilityProcessCancellation>();
    EXPECT_TRUE(lifetime.insert(again));
    EXPECT_FALSE(again->isCancelled());
}

TEST(UtilityProcessLifetimeTest, snapshotCapturesAnswerOnlySuccessAndNothingWhileClosed)
{
    UtilityProcessLifetime snapshots;
    // The answer is the output as written, with its blanks and final newline: echo ' hi ' gives "
    // hi " plus the newline, and nothing is trimmed.
    EXPECT_EQ(UtilityProcessSnapshot::output(snapshots, QStringLiteral("/bin/sh"),
                                             {QStringLiteral("-c"), QStringLiteral("echo ' hi '")}, 5),
              std::optional<QString>(QStringLiteral(" hi \n")));
    // The child did print "no", but its exit status of 1 turns the answer into nullopt, so callers
    // never see the text of a failed command.
    EXPECT_EQ(UtilityProcessSnapshot::output(snapshots, QStringLiteral("/bin/sh"),
                                             {QStringLiteral("-c"), QStringLiteral("echo no; exit 1")}, 5),
              std::nullopt);

    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ran"));
    snapshots.cancelAll(true);
    // A nullopt could also come from a run that started and failed. The file that touch would
    // create tells the two apart.
    EXPECT_EQ(UtilityProcessSnapshot::output(snapshots, QStringLiteral("/usr/bin/touch"), {marker}, 5), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(marker));
    snapshots.reopen();
    // Captures that succeeded, failed or were refused must all have left the registry; an entry
    // left behind would keep this count above 0.
    EXPECT_EQ(snapshots.count(), 0);
}

TEST(UtilityProcessLifetimeTest, closingTheSnapshotsKillsACaptureInFlight)
{
    UtilityProcessLifetime snapshots;
    // The starting value is neither nullopt nor anything sleep prints, so the nullopt checked at
    // the end must have been assigned by the capture.
    std::optional<QString> answer = QStringLiteral("unset");
    std::thread capture([&] {
        answer = UtilityProcessSnapshot::output(snapshots, QStringLiteral("/bin/sleep"), {QStringLiteral("100")}, 30);
    });
    // Closing before the capture has registered would merely test the refusal covered above. A
    // count of 1 shows that its token is in the registry and can be reached by cancelAll().
    ASSERT_TRUE(waitUntil([&] { return snapshots.count() == 1; }));
    snapshots.cancelAll(true);
    // Joining first makes the thread's write to the answer visible here; reading it earlier would
    // be a data race.
    capture.join();
    EXPECT_EQ(answer, std::nullopt);
    snapshots.reopen();
}

TEST(UtilityProcessBoundsTest, anAddressSpaceLimitHoldsForTheChildAndWhatItStarts)
{
    QTemporaryDir dir;
    // What the child reports: its limit (KiB, as the shell gives it), its
    // grandchild's, whether it leads its own session and group, whether a
    // descriptor of ours reached it, whether standard input is empty; what
    // it writes to standard error goes nowhere.
    const int open = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(open, 3);
    const QString program = writeFakeProgram(
        dir.path(), QStringLiteral("limits"),
        QStringLiteral("fd=$1\nulimit -v\nsh -c 'ulimit -v'\n"
                       "set -- $(cut -d')' -f2 /proc/$$/stat)\n"
                       "[ \"$3\" = $$ ] && [ \"$4\" = $$ ] && echo leader\n"
                       "if [ -e /proc/$$/fd/$fd ]; then echo leaked; else echo closed; fi\n"
                       "[ -z \"$(cat)\" ] && echo empty-input\necho to-error >&2\n"));
    struct Case {
        const char* name;
        qint64 limit;
        QString expected;
    };
    // The limit is given in bytes while the shell reports KiB: 536870912 / 1024 = 524288 and
    // 1073741824 / 1024 = 1048576. A value of 0 sets no limit, and "unlimited" presumes that the
    // test process itself runs without one. The remaining lines are the same in each case, so
    // setting a limit must not change session, descriptors or input.
    const Case cases[] = {
        {"no limit", 0, QStringLiteral("unlimited\nunlimited\nleader\nclosed\nempty-input\n")},
        {"512 MiB", 536'870'912, QStringLiteral("524288\n524288\nleader\nclosed\nempty-input\n")},
        {"1 GiB", 1'073'741'824, QStringLiteral("1048576\n1048576\nleader\nclosed\nempty-input\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UtilityProcessCancellation token;
        UtilityProcess::Options options;
        options.timeout = 10;
        options.addressSpaceLimit = c.limit;
        const UtilityProcessResult result = UtilityProcess::run(program, {QString::number(open)}, options, token);
        ASSERT_EQ(result.outcome, UtilityProcessOutcome::exited);
        EXPECT_EQ(result.status, 0);
        // The full text is compared, so a "leader" or "empty-input" line that was not printed
        // fails the case just as a wrong number does.
        EXPECT_EQ(result.output, c.expected);
    }
    ::close(open);
}

TEST(UtilityProcessBoundsTest, aLimitedChildThatCannotStartSaysWhy)
{
    QTemporaryDir dir;
    UtilityProcessCancellation token;
    UtilityProcess::Options options;
    // The limit must not blur a failed start into an ordinary exit, as would happen with a helper
    // shell that starts, cannot find the program and exits with 127.
    options.addressSpaceLimit = 536'870'912;
    const UtilityProcessResult result = UtilityProcess::run(dir.filePath(QStringLiteral("missing")), {}, options, token);
    EXPECT_EQ(result.outcome, UtilityProcessOutcome::launchFailed);
    EXPECT_FALSE(result.launchError.isEmpty());
}
