/*
 * Runs SystemDockRuntime through enabling, restoring and stale recovery, and judges it by what is
 * left behind: the Dock preferences, the recovery file, the watchdog process and the reported
 * error. Most tests put known preferences in place with setDock(), drive the runtime through the
 * blocking wrappers, then compare file bytes or single keys with the state from before. Enabling
 * has to come first wherever a snapshot is restored, because that call records the user's values
 * before it overwrites them. The stale recovery tests write the recovery file by hand instead, as
 * if an earlier run had left it.
 */
#include "SystemDockTestSupport.h"

#include "platform/Processes.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;
using Kind = SystemDockError::Kind;

namespace {

class SystemDockRuntimeTest : public SystemDockFixture {};

// A system Dock whose hidden delay cannot be written: hiding fails half way.
class RefusesHiddenDelay : public MemorySystemDock {
public:
    // Just this one key and value pair is refused. Setting autohide still works, and so does
    // writing any other delay, so the runtime is able to undo what it did before the refusal.
    FileStatus setPreference(const QString& key, const QVariant& value) override
    {
        if (key == delayKey && value == QVariant(SystemDockRecovery::hiddenDelay))
            return FileStatus::failure(QStringLiteral("read-only preferences"));
        return MemorySystemDock::setPreference(key, value);
    }
};

} // namespace

TEST_F(SystemDockRuntimeTest, EnableHidesBehindAWatchdogAndRestoreBringsItBack)
{
    setDock(false, 0.5);
    // Taken before hiding, so the restore is held to the whole file byte for byte and not just to
    // the two keys.
    const QByteArray userFile = fileBytes(dockPath);
    SystemDockRuntime runtime(runtimeOptions());
    std::atomic<int> stopped{0};
    ASSERT_FALSE(enableNow(runtime, [&stopped] { ++stopped; }).has_value());

    EXPECT_EQ(dock().preference(autohideKey), QVariant(true));
    EXPECT_EQ(dock().preference(delayKey), QVariant(SystemDockRecovery::hiddenDelay));
    // The file names its owner by process id, start time and token, next to the values to put
    // back.
    const QVariantMap file = readRecovery();
    const qint64 self = QCoreApplication::applicationPid();
    EXPECT_EQ(file.value(QStringLiteral("pid")), QVariant(self));
    EXPECT_EQ(file.value(QStringLiteral("startTime")), QVariant(Processes::startTime(self).value_or(-1)));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(file.value(QStringLiteral("token")).toString())
                    .hasMatch());
    // The snapshot holds false and 0.5, the values from before hiding, not the true and
    // hiddenDelay now in the Dock domain.
    EXPECT_EQ(file.value(QStringLiteral("snapshot")), QVariant(snapshotOf(false, 0.5)));
    EXPECT_FALSE(file.contains(QStringLiteral("domain")));
    EXPECT_EQ(permissionsOf(recoveryPath), ownerReadWrite());
    EXPECT_EQ(permissionsOf(SystemDockRecovery::lockFilePath(recoveryPath)), ownerReadWrite());
    // Copied here because the runtime no longer gives the id after a restore, while the wait below
    // still needs it.
    const std::optional<qint64> watchdog = runtime.watchdogProcessId();
    ASSERT_TRUE(watchdog.has_value());
    EXPECT_TRUE(Processes::exists(*watchdog));
    EXPECT_TRUE(Processes::runsExecutable(*watchdog, pierlane::testsupport::buildPath("pierlane")));

    // Already hidden: nothing changes, the snapshot stays the user's.
    const QByteArray hiddenFile = fileBytes(recoveryPath);
    // A second snapshot taken now would record the hidden values, and a later restore would then
    // leave the Dock hidden.
    ASSERT_FALSE(enableNow(runtime).has_value());
    EXPECT_EQ(fileBytes(recoveryPath), hiddenFile);
    EXPECT_EQ(runtime.watchdogProcessId(), watchdog);

    ASSERT_FALSE(restoreNow(runtime).has_value());
    EXPECT_EQ(fileBytes(dockPath), userFile);
    EXPECT_FALSE(QFile::exists(recoveryPath));
    EXPECT_FALSE(runtime.watchdogProcessId().has_value());
    // The process may still be ending when restore reports success, so its end is waited for.
    EXPECT_TRUE(waitUntil([&] { return !Processes::exists(*watchdog); }));
    // Leaves time for a late helperStopped call; checking the counter at once could pass before
    // such a call arrived.
    spinFor(50);
    EXPECT_EQ(stopped, 0) << "a watchdog stopped on purpose is no failure";

    // Restoring with nothing hidden does nothing and succeeds.
    EXPECT_FALSE(restoreNow(runtime).has_value());
    EXPECT_EQ(fileBytes(dockPath), userFile);
}

TEST_F(SystemDockRuntimeTest, SecondCopyIsRefusedAndTheFirstSnapshotStays)
{
    // Both keys are absent, so restoring must remove them again instead of writing some default
    // value.
    setDock({}, {});
    SystemDockRuntime first(runtimeOptions());
    ASSERT_FALSE(enableNow(first).has_value());
    // Read after the first runtime has hidden the Dock. If the second one got past the lock, it
    // would replace these bytes with its own id, token and a snapshot of the hidden values.
    const QByteArray snapshot = fileBytes(recoveryPath);

    SystemDockRuntime second(runtimeOptions());
    const std::optional<SystemDockError> error = enableNow(second);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), Kind::fileLocking);
    EXPECT_FALSE(error->localizedDescription().isEmpty());
    EXPECT_EQ(fileBytes(recoveryPath), snapshot);
    EXPECT_FALSE(second.watchdogProcessId().has_value());
    EXPECT_EQ(dock().preference(autohideKey), QVariant(true));

    // Restoring through the first runtime shows that the refused attempt left its file and
    // snapshot usable.
    ASSERT_FALSE(restoreNow(first).has_value());
    EXPECT_FALSE(dock().preference(autohideKey).isValid()) << "the first copy's snapshot had no autohide";
    EXPECT_FALSE(dock().preference(delayKey).isValid());
}

TEST_F(SystemDockRuntimeTest, KilledWatchdogIsReportedAndTheSnapshotStillRestores)
{
    // Autohide is true both before and during hiding, so the delay is the telling value: it must
    // go from hiddenDelay back to 0.25.
    setDock(true, 0.25);
    SystemDockRuntime runtime(runtimeOptions());
    std::atomic<int> stopped{0};
    ASSERT_FALSE(enableNow(runtime, [&stopped] { ++stopped; }).has_value());
    killProcess(runtime.watchdogProcessId().value_or(0));
    // An unexpected end is reported once, unlike the deliberate stop during a restore, which
    // leaves the counter at 0.
    EXPECT_TRUE(waitUntil([&] { return stopped == 1; }));
    EXPECT_TRUE(QFile::exists(recoveryPath)) << "a killed watchdog restores nothing";

    ASSERT_FALSE(restoreNow(runtime).has_value());
    EXPECT_EQ(dock().preference(autohideKey), QVariant(true));
    EXPECT_EQ(dock().preference(delayKey), QVariant(0.25));
    EXPECT_FALSE(QFile::exists(recoveryPath));
}

TEST_F(SystemDockRuntimeTest, HelperThatIsNotAWatchdogUndoesEverything)
{
    QTemporaryDir scripts;
    const QString silent = scripts.filePath(QStringLiteral("silent"));
    // With exec, sleep takes over the shell's process id, so ending the started process leaves no
    // child behind. Its 30 seconds far outlast the 300 ms allowed for READY.
    writeBytes(silent, "#!/bin/sh\nexec sleep 30\n");
    // The file has been closed by writeBytes() at this point; Linux refuses to execute a file that
    // is still open for writing.
    QFile::setPermissions(silent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    struct Case {
        const char* name;
        std::optional<QString> executable;
        Kind kind;
    };
    // The error kind tells how far the start got: a process that ran but never said READY is a
    // runtime mismatch, a path that cannot be started is a file system error, and a missing path
    // is reported as no such file.
    const std::vector<Case> cases = {
        {"ends without READY", QStringLiteral("/bin/true"), Kind::executableRuntimeMismatch},
        {"says nothing in time", silent, Kind::executableRuntimeMismatch},
        {"cannot be started", QStringLiteral("/nonexistent/pierlane"), Kind::fileSystem},
        {"no executable known", std::nullopt, Kind::fileNoSuchFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The delay key starts out absent, so the byte comparison also catches a delay left behind
        // by an incomplete undo.
        setDock(false, {});
        const QByteArray userFile = fileBytes(dockPath);
        SystemDockRuntime::Options options = runtimeOptions();
        options.executable = c.executable;
        // Keeps the silent helper's case short, as that one has to wait out the whole timeout.
        options.readyTimeoutMs = 300;
        SystemDockRuntime runtime(options);
        const std::optional<SystemDockError> error = enableNow(runtime);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind(), c.kind) << error->localizedDescription().toStdString();
        EXPECT_EQ(fileBytes(dockPath), userFile);
        EXPECT_FALSE(QFile::exists(recoveryPath));
        EXPECT_FALSE(runtime.watchdogProcessId().has_value());
    }
}

TEST_F(SystemDockRuntimeTest, FailedHideIsUndone)
{
    auto refusing = std::make_shared<RefusesHiddenDelay>();
    refusing->setLayout(QVariantMap{{autohideKey, false}});
    SystemDockRuntime::Options options = runtimeOptions();
    // The lambda shares ownership of the refusing domain, so the test can still inspect it after
    // the runtime has used it. Other domain names get null.
    options.domains = [refusing](const QString& domain) -> std::shared_ptr<SystemDock> {
        return domain == SystemDockRecovery::dockDomain ? refusing : nullptr;
    };
    SystemDockRuntime runtime(options);
    const std::optional<SystemDockError> error = enableNow(runtime);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), Kind::fileWriteUnknown);
    // The reason given by the failed write has to reach the user-visible description.
    EXPECT_TRUE(error->localizedDescription().contains(QStringLiteral("read-only preferences")));
    // Autohide must be false again and no delay key may have been added.
    EXPECT_EQ(refusing->domain(), (QVariantMap{{autohideKey, false}}));
    EXPECT_FALSE(QFile::exists(recoveryPath));
    EXPECT_FALSE(runtime.watchdogProcessId().has_value());
}

TEST_F(SystemDockRuntimeTest, RestoreWithoutItsFileUsesTheSnapshotInMemory)
{
    struct Case {
        const char* name;
        bool otherOwner; // false: the file is gone
    };
    for (const Case& c : {Case{"file removed", false}, Case{"file of another owner", true}}) {
        SCOPED_TRACE(c.name);
        setDock({}, qlonglong(3));
        SystemDockRuntime runtime(runtimeOptions());
        ASSERT_FALSE(enableNow(runtime).has_value());
        // Taking the file away while the Dock is hidden leaves the runtime's own copy of the
        // snapshot as the source for restoring.
        QFile::remove(recoveryPath);
        // The foreign snapshot says true and 9, the runtime's own says absent and 3. A restore
        // that trusted the file without comparing owners would show up as a delay of 9.
        if (c.otherOwner)
            writeRecovery({{QStringLiteral("pid"), qlonglong(1)},
                           {QStringLiteral("token"), QStringLiteral("SOMEONE-ELSE")},
                           {QStringLiteral("snapshot"), snapshotOf(true, qlonglong(9))}});
        // Empty when the file is gone, so the same comparison after the restore serves both cases.
        const QByteArray other = fileBytes(recoveryPath);

        ASSERT_FALSE(restoreNow(runtime).has_value());
        EXPECT_FALSE(dock().preference(autohideKey).isValid());
        EXPECT_EQ(dock().preference(delayKey), QVariant(qlonglong(3)));
        // A missing file must not be created again, and another owner's file must be neither
        // deleted nor changed.
        EXPECT_EQ(QFile::exists(recoveryPath), c.otherOwner);
        EXPECT_EQ(fileBytes(recoveryPath), other);
        // SetUp() runs once per test, not per case, so the foreign file is removed here before the
        // next pass.
        QFile::remove(recoveryPath);
    }
}

TEST_F(SystemDockRuntimeTest, StaleRecoveryRestoresOnlyWhenTheOwnerIsGone)
{
    // Provides an id that is in use, but by a program other than the owner's executable.
    QProcess otherProgram;
    otherProgram.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(otherProgram.waitForStarted());
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 started = Processes::startTime(self).value_or(-1);

    struct Case {
        const char* name;
        QVariant pid;
        QVariant startTime; // invalid: not written
        bool restored;
    };
    // A process counts as the owner if its id is live, it runs the same executable and a recorded
    // start time matches. With started + 1 the id matches but the time does not, so the id has
    // been reused and the snapshot is restored. Without a start time the executable decides: this
    // test program is the owner, sleep is not.
    const std::vector<Case> cases = {
        {"owner runs", self, started, false},
        {"owner runs, file without a start time", self, {}, false},
        {"a later process with the owner's id", self, started + 1, true},
        {"a start time that is not a number", self, QStringLiteral("x"), true},
        {"owner gone", endedProcessId(), {}, true},
        {"the id now runs another program", otherProgram.processId(), {}, true},
        {"no usable id", QStringLiteral("12"), {}, true},
        {"id zero", 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Dock starts hidden while the snapshot says false, so autohide alone shows the
        // outcome: false after a restore, still true when the owner runs.
        setDock(true, SystemDockRecovery::hiddenDelay);
        QVariantMap file{{QStringLiteral("pid"), c.pid},
                         {QStringLiteral("token"), QStringLiteral("T")},
                         {QStringLiteral("snapshot"), snapshotOf(false, {})}};
        if (c.startTime.isValid())
            file.insert(QStringLiteral("startTime"), c.startTime);
        writeRecovery(file);

        SystemDockRuntime runtime; // this test program is the executable
        const StaleRecoveryResult result = recoverStaleNow(runtime);
        EXPECT_FALSE(result.error.has_value());
        EXPECT_EQ(result.restored, c.restored);
        EXPECT_FALSE(result.helperFailure.has_value());
        EXPECT_EQ(QFile::exists(recoveryPath), !c.restored);
        EXPECT_EQ(dock().preference(autohideKey), QVariant(!c.restored));
        QFile::remove(recoveryPath);
    }

    // Nothing to recover.
    SystemDockRuntime runtime;
    const StaleRecoveryResult none = recoverStaleNow(runtime);
    EXPECT_FALSE(none.error.has_value());
    EXPECT_FALSE(none.restored);

    // A file that is not a property list: the parse error, the file kept.
    writeBytes(recoveryPath, "garbage");
    // Unparseable bytes stay where they are, whereas the damaged file in the next test is moved
    // out of the way.
    const StaleRecoveryResult corrupt = recoverStaleNow(runtime);
    ASSERT_TRUE(corrupt.error.has_value());
    EXPECT_EQ(corrupt.error->kind(), Kind::propertyListReadCorrupt);
    EXPECT_FALSE(corrupt.restored);
    EXPECT_EQ(fileBytes(recoveryPath), "garbage");

    // Ends and reaps the helper here, since a QProcess destroyed while running warns and kills its
    // process.
    otherProgram.kill();
    otherProgram.waitForFinished();
}

TEST_F(SystemDockRuntimeTest, DamagedRecoveryFileIsReportedSetAsideAndHidingGoesOn)
{
    // The launch's stale recovery meets a recovery file the property-list
    // library would abort on.
    setDock(false, 0.5);
    const QByteArray damaged = recoveryFileWithNulKey();
    writeBytes(recoveryPath, damaged);
    SystemDockRuntime runtime(runtimeOptions());
    const StaleRecoveryResult result = recoverStaleNow(runtime);
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->kind(), Kind::propertyListDamaged);
    EXPECT_TRUE(result.error->localizedDescription().contains(QStringLiteral("set aside")))
        << result.error->localizedDescription().toStdString();
    EXPECT_FALSE(result.restored);
    EXPECT_FALSE(QFile::exists(recoveryPath));
    const QStringList aside = setAsideRecoveryFiles();
    ASSERT_EQ(aside.size(), 1);
    // The same bytes under the new name show that the file was kept whole and not rewritten.
    EXPECT_EQ(fileBytes(data + QLatin1Char('/') + aside.first()), damaged);
    EXPECT_EQ(dock().preference(autohideKey), QVariant(false)) << "nothing was restored from it";

    // The way is clear for this run's own snapshot and watchdog.
    ASSERT_FALSE(enableNow(runtime).has_value());
    EXPECT_EQ(dock().preference(autohideKey), QVariant(true));
    EXPECT_EQ(readRecovery().value(QStringLiteral("snapshot")), QVariant(snapshotOf(false, 0.5)));
    ASSERT_FALSE(restoreNow(runtime).has_value());
    EXPECT_EQ(dock().preference(autohideKey), QVariant(false));
    EXPECT_EQ(dock().preference(delayKey), QVariant(0.5));
    EXPECT_EQ(setAsideRecoveryFiles(), aside) << "the set-aside file is kept";
}
