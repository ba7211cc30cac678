/*
 * Checks how the user's dock settings are saved, kept in a recovery file and put back, from single
 * functions up to the built executable running as watchdog. Snapshot, apply, write, read and the
 * lock come first; later tests go through restore(), and the last ones start the watchdog on the
 * same kind of file. Tests and code meet through files: a test lays out the recovery file and the
 * dock's settings, runs the code, then compares bytes, permissions and preferences. The recovery
 * file is removed after a restore that worked, left untouched when it has another owner or the
 * lock is held, and renamed when its property list is damaged by a NUL character.
 */
#include "SystemDockTestSupport.h"

#include "platform/FileLock.h"

#include <QRegularExpression>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;
using Kind = SystemDockError::Kind;

namespace {

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class SystemDockRecoveryTest : public SystemDockFixture {};

// Runs `body` and answers the kind of SystemDockError it threw.
template <typename Body>
std::optional<Kind> thrownKind(Body body, QString* description = nullptr)
{
    // Other exception types pass through, so nullopt means that the body returned normally.
    // `description` is written only when a SystemDockError was caught.
    try {
        body();
    } catch (const SystemDockError& error) {
        if (description)
            *description = error.localizedDescription();
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

// One round trip per case: the user's settings, a snapshot, the hidden settings on top, then
// apply. An invalid QVariant stands for a key that is not set, which is not the same as false.
TEST_F(SystemDockRecoveryTest, SnapshotAndApplyBringBackWhatTheUserHad)
{
    struct Case {
        const char* name;
        QVariant autohide;
        QVariant delay;
    };
    const std::vector<Case> cases = {
        {"neither key set", {}, {}},
        {"autohide off, a short delay", false, 0.5},
        {"autohide on, no delay", true, {}},
        {"integer delay", {}, qlonglong(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDock(c.autohide, c.delay);
        const QVariantMap saved = SystemDockRecovery::snapshot(SystemDockRecovery::dockDomain);
        EXPECT_EQ(saved, snapshotOf(c.autohide, c.delay));

        // Both keys are overwritten first. Where the user had no autohide key, apply then has to
        // remove a value that is really there, and not just leave a gap alone.
        setDock(true, SystemDockRecovery::hiddenDelay);
        SystemDockRecovery::apply(saved, SystemDockRecovery::dockDomain);
        EXPECT_EQ(dock().preference(autohideKey), c.autohide);
        EXPECT_EQ(dock().preference(delayKey), c.delay);
        // An absent key is removed, not written as false.
        if (!c.autohide.isValid()) {
            // Looks at the raw file, where a leftover line would show even if the reader answered
            // the key as unset.
            EXPECT_FALSE(fileBytes(dockPath).contains("autohide=")) << fileBytes(dockPath).toStdString();
        }
    }
    // Pins the full list of keys. Since apply refuses a snapshot that lacks one of them, a key
    // added here would make snapshots written without it unusable.
    EXPECT_EQ(SystemDockRecovery::keys(), QStringList({autohideKey, delayKey}));
}

TEST_F(SystemDockRecoveryTest, ApplyChecksEveryEntryBeforeWritingAndReportsWriteFailures)
{
    // In each of these the autohide entry is valid and the fault lies with the delay entry. An
    // apply that wrote as it went would have turned autohide from true to false before it met the
    // fault.
    const std::vector<std::pair<const char*, QVariantMap>> corrupt = {
        {"a key missing", {{autohideKey, entry(false)}}},
        {"an entry that is not a dictionary", {{autohideKey, entry(false)}, {delayKey, 3}}},
        {"present is not a Boolean",
         {{autohideKey, entry(false)}, {delayKey, QVariantMap{{QStringLiteral("present"), QStringLiteral("yes")}}}}},
    };
    // One set of docks for all the cases: as none of them may write, the value true set below has
    // to last through the whole loop.
    MemoryDomains domains;
    domains[SystemDockRecovery::dockDomain]->setPreference(autohideKey, true);
    for (const auto& [name, snapshot] : corrupt) {
        SCOPED_TRACE(name);
        EXPECT_EQ(thrownKind([&] { SystemDockRecovery::apply(snapshot, SystemDockRecovery::dockDomain, domains.factory()); }),
                  Kind::fileReadCorruptFile);
        EXPECT_EQ(domains[SystemDockRecovery::dockDomain]->preference(autohideKey), QVariant(true))
            << "the first, valid entry was not written either";
    }

    // Set only now, and met with a valid snapshot, so the error comes from the writing step and
    // has a kind other than that of a corrupt snapshot.
    domains[SystemDockRecovery::dockDomain]->setWriteFailure(QStringLiteral("disk full"));
    QString description;
    EXPECT_EQ(thrownKind([&] {
                  SystemDockRecovery::apply(snapshotOf(false, {}), SystemDockRecovery::dockDomain, domains.factory());
              },
                         &description),
              Kind::fileWriteUnknown);
    EXPECT_TRUE(description.contains(QStringLiteral("disk full"))) << description.toStdString();
}

TEST_F(SystemDockRecoveryTest, WrittenFileIsABinaryPropertyListOnlyTheOwnerReads)
{
    const QVariantMap file{{QStringLiteral("pid"), qlonglong(4242)},
                           {QStringLiteral("token"), QStringLiteral("T")},
                           {QStringLiteral("snapshot"), snapshotOf(false, {})}};
    // The folders on the way are missing, so write() has to create them.
    const QString nested = data + QStringLiteral("/deeper/folder/SystemDockRecovery.plist");
    for (const QString& path : {recoveryPath, nested}) {
        SCOPED_TRACE(path.toStdString());
        SystemDockRecovery::write(file, path);
        // A binary property list begins with this signature; the XML form would not.
        EXPECT_TRUE(fileBytes(path).startsWith("bplist00"));
        EXPECT_EQ(permissionsOf(path), ownerReadWrite());
        EXPECT_EQ(SystemDockRecovery::read(path), file);
    }
    QDir(data + QStringLiteral("/deeper")).removeRecursively();
    // A missing file gives an empty answer, while a file that is there but cannot be parsed
    // throws.
    EXPECT_FALSE(SystemDockRecovery::read(recoveryPath + QStringLiteral(".missing")).has_value());
}

TEST_F(SystemDockRecoveryTest, LockIsExclusiveNeverWaitedForAndReleasedOnError)
{
    int ran = 0;
    std::optional<Kind> inner;
    // The second attempt runs inside the first one's action. It has to fail at once and without
    // running its own action, so `ran` stays at 1; waiting would hang, because the outer action
    // cannot end before the inner call does.
    SystemDockRecovery::locked(recoveryPath, [&] {
        ++ran;
        inner = thrownKind([&] { SystemDockRecovery::locked(recoveryPath, [&] { ++ran; }); });
    });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(inner, Kind::fileLocking);
    // Checked after the lock was released: the lock file stays on disk, open to its owner only.
    EXPECT_EQ(permissionsOf(SystemDockRecovery::lockFilePath(recoveryPath)), ownerReadWrite());
    EXPECT_EQ(SystemDockRecovery::lockFilePath(recoveryPath), recoveryPath + QStringLiteral(".lock"));

    // The action's own error comes through, and the lock is free afterwards.
    EXPECT_EQ(thrownKind([&] {
                  SystemDockRecovery::locked(recoveryPath,
                                             [] { throw SystemDockError(Kind::fileWriteUnknown, QStringLiteral("x")); });
              }),
              Kind::fileWriteUnknown);
    // Works only if the throwing action above gave the lock back on its way out; `ran` then goes
    // from 1 to 2.
    EXPECT_FALSE(thrownKind([&] { SystemDockRecovery::locked(recoveryPath, [&] { ++ran; }); }).has_value());
    EXPECT_EQ(ran, 2);

    // A lock file that cannot be opened.
    const QString blocked = data + QStringLiteral("/blocked.plist");
    // A folder in the lock file's place makes opening it fail for whichever user runs the tests,
    // where taking away permissions would not stop root. The kind differs from that of a lock
    // somebody else holds.
    QDir().mkpath(SystemDockRecovery::lockFilePath(blocked));
    EXPECT_EQ(thrownKind([&] { SystemDockRecovery::locked(blocked, [] {}); }), Kind::fileWriteNoPermission);
    QDir(SystemDockRecovery::lockFilePath(blocked)).removeRecursively();
}

TEST_F(SystemDockRecoveryTest, RestoreHonoursTokenAndDomain)
{
    // The token decides whether the file may be used at all, the domain which dock is written. A
    // domain that is not acceptable does not fail the restore: it goes to the real dock.
    struct Case {
        const char* name;
        QVariant fileToken; // invalid: no token in the file
        // Empty means that no owner is asked for, and a file with any token is taken.
        std::optional<QString> token;
        QVariant domain; // invalid: no domain in the file
        SystemDockRecovery::RestoreOutcome outcome;
        QString restoredDomain; // empty: nothing restored
        // Counted on the real dock, so restoring a test domain has to leave it at 0.
        int restarts;
    };
    const QString real = SystemDockRecovery::dockDomain;
    const QString test = QStringLiteral("local.pierlane.test.run-1");
    using Outcome = SystemDockRecovery::RestoreOutcome;
    // The number 7 in the file does not match the text "7": the token is not converted before it
    // is compared. From the domain with `..` on, each name fails as a test domain and ends at the
    // real dock, with one restart.
    const std::vector<Case> cases = {
        {"matching token", QStringLiteral("T"), QStringLiteral("T"), {}, Outcome::restored, real, 1},
        {"another token", QStringLiteral("T"), QStringLiteral("U"), {}, Outcome::otherOwner, {}, 0},
        {"no token in the file", {}, QStringLiteral("T"), {}, Outcome::otherOwner, {}, 0},
        {"a token that is not a string", 7, QStringLiteral("7"), {}, Outcome::otherOwner, {}, 0},
        {"any file without a token asked", QStringLiteral("T"), std::nullopt, {}, Outcome::restored, real, 1},
        {"a test domain, no restart", QStringLiteral("T"), QStringLiteral("T"), test, Outcome::restored, test, 0},
        {"a domain with ..", QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("local.pierlane.test.a..b"),
         Outcome::restored, real, 1},
        {"a domain climbing out", QStringLiteral("T"), QStringLiteral("T"),
         QStringLiteral("local.pierlane.test./../../x"), Outcome::restored, real, 1},
        {"a domain with a slash", QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("local.pierlane.test.a/b"),
         Outcome::restored, real, 1},
        {"the prefix alone", QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("local.pierlane.test."),
         Outcome::restored, real, 1},
        {"another domain", QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("com.example.dock"),
         Outcome::restored, real, 1},
        {"a domain that is not a string", QStringLiteral("T"), QStringLiteral("T"), 5, Outcome::restored, real, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New docks for each case, both holding the hidden settings, so a write to the wrong one
        // shows.
        MemoryDomains domains;
        for (const QString& name : {real, test})
            domains[name]->setLayout(QVariantMap{{autohideKey, true}, {delayKey, qlonglong(10000)}});
        // The user had no autohide key and a delay of 0.5. A restore therefore has to remove one
        // key and rewrite the other: autohide true with delay 10000 becomes delay 0.5 alone.
        QVariantMap file{{QStringLiteral("pid"), qlonglong(1)}, {QStringLiteral("snapshot"), snapshotOf({}, 0.5)}};
        if (c.fileToken.isValid())
            file.insert(QStringLiteral("token"), c.fileToken);
        if (c.domain.isValid())
            file.insert(QStringLiteral("domain"), c.domain);
        writeRecovery(file);
        const QByteArray before = fileBytes(recoveryPath);

        const Outcome outcome = SystemDockRecovery::restore(recoveryPath, c.token, true, domains.factory());
        EXPECT_EQ(outcome, c.outcome);
        // The file goes just when something was restored; otherwise its owner still needs it.
        EXPECT_EQ(QFile::exists(recoveryPath), c.restoredDomain.isEmpty());
        if (c.restoredDomain.isEmpty()) {
            EXPECT_EQ(fileBytes(recoveryPath), before) << "another owner's file is left untouched";
        }
        const QVariantMap hidden{{autohideKey, true}, {delayKey, qlonglong(10000)}};
        const QVariantMap restored{{delayKey, 0.5}};
        // Both docks are compared each time: the chosen one must hold the restored settings, the
        // other the hidden ones. With an empty restoredDomain neither name matches, so both must
        // still be hidden.
        for (const QString& name : {real, test})
            EXPECT_EQ(domains[name]->domain(), name == c.restoredDomain ? restored : hidden) << name.toStdString();
        EXPECT_EQ(domains[real]->restartCount(), c.restarts);
        EXPECT_EQ(domains.docks.size(), 2u) << "no other domain was opened";
        // Cases that restored nothing leave their file behind; removing it keeps one case from
        // leaning on another.
        QFile::remove(recoveryPath);
    }
    EXPECT_EQ(SystemDockRecovery::restore(recoveryPath, QStringLiteral("T"), true), Outcome::noFile);
}

// These files stay in place byte for byte. The kind of damage in the next test is treated
// differently: there the file is renamed.
TEST_F(SystemDockRecoveryTest, DamagedFilesAreReportedAndKept)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        Kind kind;
    };
    // Makes well-formed property lists of the wrong shape, so that the checks of the content are
    // reached and not just the parser's error.
    const auto plist = [](const QVariant& value) { return PropertyList::toBinary(value).value_or(QByteArray()); };
    const std::vector<Case> cases = {
        {"not a property list", "these bytes are no property list", Kind::propertyListReadCorrupt},
        {"top level not a dictionary", plist(QVariantList{1, 2}), Kind::fileReadCorruptFile},
        {"snapshot not a dictionary",
         plist(QVariantMap{{QStringLiteral("token"), QStringLiteral("T")}, {QStringLiteral("snapshot"), 3}}),
         Kind::fileReadCorruptFile},
        {"an entry without present",
         plist(QVariantMap{{QStringLiteral("token"), QStringLiteral("T")},
                           {QStringLiteral("snapshot"), QVariantMap{{autohideKey, QVariantMap{}}, {delayKey, entry({})}}}}),
         Kind::fileReadCorruptFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(recoveryPath, c.bytes);
        // The last two files carry the token asked for here. With another one the restore could
        // end as otherOwner, without a word about the broken snapshot.
        EXPECT_EQ(thrownKind([&] { SystemDockRecovery::restore(recoveryPath, QStringLiteral("T"), true); }), c.kind);
        EXPECT_EQ(fileBytes(recoveryPath), c.bytes);
    }
}

// A NUL character in a key has an error kind of its own. read() only reports it; restore() also
// moves the file aside, with or without a token, so its bytes are kept while the path becomes
// free.
TEST_F(SystemDockRecoveryTest, DamagedPropertyListIsSetAsideNeverDeleted)
{
    const QByteArray damaged = recoveryFileWithNulKey();
    // Eight digits for the date, six for the time, and an optional number that keeps names apart
    // when two files are set aside within one second.
    const QRegularExpression setAsideName(
        QStringLiteral("^SystemDockRecovery\\.plist\\.damaged-\\d{8}-\\d{6}(-\\d+)?$"));
    struct Case {
        const char* name;
        std::optional<QString> token;
    };
    // Twice, within a second or not: each file gets a name of its own.
    const std::vector<Case> cases = {{"the watchdog's restore, with a token", QStringLiteral("T")},
                                     {"the launch's restore, without one", std::nullopt}};
    // The dock starts out hidden, so autohide still being true after each round shows that nothing
    // was applied.
    setDock(true, SystemDockRecovery::hiddenDelay);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        writeBytes(recoveryPath, damaged);
        EXPECT_EQ(thrownKind([&] { SystemDockRecovery::read(recoveryPath); }), Kind::propertyListDamaged);
        EXPECT_TRUE(QFile::exists(recoveryPath)) << "reading alone moves nothing";

        // Taken before the restore, so that the one new name can be picked out afterwards; the
        // error text has to quote that name and not an earlier one.
        const QStringList before = setAsideRecoveryFiles();
        QString description;
        EXPECT_EQ(thrownKind([&] { SystemDockRecovery::restore(recoveryPath, c.token, true); }, &description),
                  Kind::propertyListDamaged);
        EXPECT_FALSE(QFile::exists(recoveryPath));
        const QStringList aside = setAsideRecoveryFiles();
        // Round i ends with i + 1 files, 1 and then 2: the second must not replace the first.
        ASSERT_EQ(aside.size(), qsizetype(i + 1));
        QString added;
        for (const QString& name : aside) {
            EXPECT_TRUE(setAsideName.match(name).hasMatch()) << name.toStdString();
            EXPECT_EQ(fileBytes(data + QLatin1Char('/') + name), damaged) << name.toStdString();
            if (!before.contains(name))
                added = name;
        }
        EXPECT_TRUE(description.contains(QStringLiteral("“SystemDockRecovery.plist” is damaged")))
            << description.toStdString();
        EXPECT_TRUE(description.contains(QStringLiteral("U+0000"))) << description.toStdString();
        EXPECT_TRUE(description.contains(QStringLiteral("set aside as “%1”").arg(added))) << description.toStdString();
        // Nothing was restored from it.
        EXPECT_EQ(dock().preference(autohideKey), QVariant(true));
    }
    // With the damaged file out of the way, the next restore finds none and does not report the
    // same damage again.
    EXPECT_EQ(SystemDockRecovery::restore(recoveryPath, std::nullopt, true),
              SystemDockRecovery::RestoreOutcome::noFile);
}

TEST_F(SystemDockRecoveryTest, WatchdogGivenADamagedFileLogsItAndEnds)
{
    setDock(true, SystemDockRecovery::hiddenDelay);
    const QByteArray damaged = recoveryFileWithNulKey();
    writeBytes(recoveryPath, damaged);

    QProcess watchdog;
    // The parent id is that of a process that has already ended, so the watchdog turns to the
    // restore without waiting for anyone.
    watchdog.start(pierlane::testsupport::buildPath("pierlane"), {QStringLiteral("--dock-watchdog"), recoveryPath,
                                                         QStringLiteral("T"), QString::number(endedProcessId())});
    ASSERT_TRUE(watchdog.waitForFinished(15000));
    EXPECT_EQ(watchdog.exitStatus(), QProcess::NormalExit) << "it must not abort";
    EXPECT_EQ(watchdog.exitCode(), 1);
    // Printed although the restore fails: it says that the helper is up, not how the restore
    // ended.
    EXPECT_EQ(watchdog.readAllStandardOutput(), "READY\n");
    EXPECT_EQ(watchdog.readAllStandardError(), "Dock restoration failed; recovery snapshot retained.\n");

    EXPECT_FALSE(QFile::exists(recoveryPath));
    const QStringList aside = setAsideRecoveryFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(data + QLatin1Char('/') + aside.first()), damaged);
    // Standard error carries only the general line. The reason, with the name the file was given,
    // is found in the log.
    const QString log = QString::fromUtf8(fileBytes(SystemDockRecovery::failureLogPath(recoveryPath)));
    EXPECT_TRUE(log.contains(QStringLiteral("“SystemDockRecovery.plist” is damaged"))) << log.toStdString();
    EXPECT_TRUE(log.contains(aside.first())) << log.toStdString();
    EXPECT_EQ(dock().preference(autohideKey), QVariant(true));
}

TEST_F(SystemDockRecoveryTest, DefaultDomainsAreFilesInTheDataFolder)
{
    // Looks up the dock for a domain name and answers null for a name it does not accept, so
    // callers have to check the result.
    const auto& domains = SystemDockRecovery::defaultDomains();
    const std::shared_ptr<SystemDock> real = domains(SystemDockRecovery::dockDomain);
    ASSERT_TRUE(real);
    EXPECT_EQ(real->preferencesFilePath(), dockPath);
    const std::shared_ptr<SystemDock> test = domains(QStringLiteral("local.pierlane.test.run-2"));
    ASSERT_TRUE(test);
    EXPECT_EQ(test->preferencesFilePath(), data + QStringLiteral("/TestDomains/local.pierlane.test.run-2.ini"));
    // Each name breaks one rule: no prefix, two dots in a row, a slash, a space, nothing after the
    // prefix, a letter outside ASCII, an underscore. An accepted name becomes part of a file path,
    // so a slash or `..` let through could lead out of the TestDomains folder.
    for (const char* name : {"com.example", "local.pierlane.test.a..b", "local.pierlane.test.a/b",
                             "local.pierlane.test.a b", "local.pierlane.test.", "local.pierlane.test.caf\u00e9",
                             "local.pierlane.test.a_b"})
        EXPECT_FALSE(domains(QString::fromUtf8(name))) << name;
    // Capitals, digits, a hyphen and single dots are allowed after the prefix.
    EXPECT_TRUE(SystemDockRecovery::isTestDomain(QStringLiteral("local.pierlane.test.A-1.b")));
    // The length is limited as well: 200 letters after the prefix are refused although each of
    // them is allowed.
    EXPECT_FALSE(SystemDockRecovery::isTestDomain(QStringLiteral("local.pierlane.test.") + QString(200, QLatin1Char('a'))));
    EXPECT_EQ(SystemDockRecovery::recoveryFilePath(), recoveryPath);
}

TEST_F(SystemDockRecoveryTest, FailureLogKeepsDatedLinesUntilTaken)
{
    EXPECT_FALSE(SystemDockRecovery::takeFailure(recoveryPath).has_value());
    // The line break has to become a space, because a record is one line. Kept as it is, it would
    // make three lines of the two records and break the reading of the last one.
    SystemDockRecovery::recordFailure(recoveryPath, QStringLiteral("first\nreason"));
    SystemDockRecovery::recordFailure(recoveryPath, QStringLiteral("second reason"));
    const QString log = SystemDockRecovery::failureLogPath(recoveryPath);
    EXPECT_EQ(log, data + QStringLiteral("/SystemDockRecovery.log"));
    EXPECT_EQ(permissionsOf(log), ownerReadWrite());
    // The log ends with a line break, which would otherwise count as an empty third line.
    const QStringList lines = QString::fromUtf8(fileBytes(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ Dock restoration failed; recovery snapshot retained\\. (.*)$"));
    EXPECT_EQ(shape.match(lines[0]).captured(1), "first reason");
    // Answers the latest line only and deletes the log, so a failure is told once and the older
    // ones go with it.
    const std::optional<QString> taken = SystemDockRecovery::takeFailure(recoveryPath);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(shape.match(*taken).captured(1), "second reason");
    EXPECT_FALSE(QFile::exists(log));
}

// The watchdog process: the built executable in its helper mode.

TEST_F(SystemDockRecoveryTest, WatchdogWithAGoneParentRestoresAtOnce)
{
    struct Case {
        const char* name;
        // Goes into the recovery file and onto the watchdog's command line, so both name the same
        // parent.
        qint64 pid;
        QVariant domain;
        bool restores; // false: another token, nothing touched
    };
    const QString test = QStringLiteral("local.pierlane.test.watchdog");
    // To kill() a negative id means a process group, so -7 passed on as it is would ask about
    // group 7. It has to count as a parent that is gone.
    const std::vector<Case> cases = {
        {"a reaped process", endedProcessId(), {}, true},
        {"a negative id (never a process group)", -7, {}, true},
        {"into a test domain", endedProcessId(), test, true},
        {"another token", endedProcessId(), {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDock(true, SystemDockRecovery::hiddenDelay);
        // A dock in memory could not be seen by the watchdog, which is another process. This file
        // lies where the default domains look for the test domain.
        FileSystemDock testDock(data + QStringLiteral("/TestDomains/") + test + QStringLiteral(".ini"));
        testDock.setPreference(autohideKey, true);
        QVariantMap file{{QStringLiteral("pid"), c.pid},
                         {QStringLiteral("token"), QStringLiteral("OWNER")},
                         {QStringLiteral("snapshot"), snapshotOf({}, 0.5)}};
        if (c.domain.isValid())
            file.insert(QStringLiteral("domain"), c.domain);
        writeRecovery(file);
        const QByteArray before = fileBytes(recoveryPath);

        QProcess watchdog;
        // STRANGER does not match the OWNER in the file, so there is nothing for this watchdog to
        // restore. That is no failure: it ends with 0 and an empty standard error, just as after a
        // real restore.
        watchdog.start(pierlane::testsupport::buildPath("pierlane"),
                       {QStringLiteral("--dock-watchdog"), recoveryPath,
                        c.restores ? QStringLiteral("OWNER") : QStringLiteral("STRANGER"), QString::number(c.pid)});
        ASSERT_TRUE(watchdog.waitForFinished(15000));
        EXPECT_EQ(watchdog.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(watchdog.exitCode(), 0);
        EXPECT_EQ(watchdog.readAllStandardOutput(), "READY\n");
        EXPECT_EQ(watchdog.readAllStandardError(), "");

        const bool intoTest = c.domain.isValid();
        // A restoring case changes one of the two docks, the stranger's case neither. Restored
        // means that autohide is absent, because the snapshot has no value for it.
        const bool realRestored = c.restores && !intoTest;
        EXPECT_EQ(dock().preference(autohideKey), realRestored ? QVariant() : QVariant(true));
        EXPECT_EQ(dock().preference(delayKey), realRestored ? QVariant(0.5) : QVariant(SystemDockRecovery::hiddenDelay));
        EXPECT_EQ(testDock.preference(autohideKey), intoTest ? QVariant() : QVariant(true));
        EXPECT_EQ(QFile::exists(recoveryPath), !c.restores);
        if (!c.restores) {
            EXPECT_EQ(fileBytes(recoveryPath), before);
        }
        QFile::remove(recoveryPath);
    }
}

TEST_F(SystemDockRecoveryTest, WatchdogRestoresWhenItsParentIsKilled)
{
    // The opposite of the snapshot's autohide, so the value shows at each point whether the
    // watchdog has acted yet.
    setDock(false, SystemDockRecovery::hiddenDelay);
    QProcess parent;
    // A process started only to be watched; its 60 seconds are meant to outlast the checks made
    // before it is killed.
    parent.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(parent.waitForStarted());
    writeRecovery({{QStringLiteral("pid"), parent.processId()},
                   {QStringLiteral("token"), QStringLiteral("T")},
                   {QStringLiteral("snapshot"), snapshotOf(true, qlonglong(1))}});

    QProcess watchdog;
    watchdog.start(pierlane::testsupport::buildPath("pierlane"),
                   {QStringLiteral("--dock-watchdog"), recoveryPath, QStringLiteral("T"),
                    QString::number(parent.processId())});
    // Until READY arrives the watchdog may not have started its work, and finding the file
    // untouched would prove nothing.
    ASSERT_TRUE(watchdog.waitForReadyRead(15000));
    EXPECT_EQ(watchdog.readAllStandardOutput(), "READY\n");
    EXPECT_EQ(watchdog.state(), QProcess::Running) << "it waits while the parent lives";
    EXPECT_TRUE(QFile::exists(recoveryPath));
    EXPECT_EQ(dock().preference(autohideKey), QVariant(false));

    killProcess(parent.processId());
    ASSERT_TRUE(watchdog.waitForFinished(15000));
    EXPECT_EQ(watchdog.exitCode(), 0);
    EXPECT_EQ(dock().preference(autohideKey), QVariant(true));
    EXPECT_EQ(dock().preference(delayKey), QVariant(qlonglong(1)));
    EXPECT_FALSE(QFile::exists(recoveryPath));
    // Lets QProcess collect the killed child before its destructor runs.
    parent.waitForFinished();
}

TEST_F(SystemDockRecoveryTest, WatchdogThatCannotRestoreSaysSoLogsAndFails)
{
    setDock(true, SystemDockRecovery::hiddenDelay);
    // The id in the file is that of an ended process, so the launch at the end of the test meets
    // an abandoned file, not one still in use.
    writeRecovery({{QStringLiteral("pid"), endedProcessId()},
                   {QStringLiteral("token"), QStringLiteral("T")},
                   {QStringLiteral("snapshot"), snapshotOf(false, {})}});
    const QByteArray before = fileBytes(recoveryPath);
    {
        // Someone else holds the lock while the watchdog tries.
        const FileLock held = FileLock::tryExclusive(SystemDockRecovery::lockFilePath(recoveryPath));
        // The lock is held only to the end of this block. If it lasted longer, the recovery at the
        // end would fail on it just as the watchdog does.
        ASSERT_TRUE(held.isLocked());
        QProcess watchdog;
        // With -1 as the parent there is nobody to wait for, so the restore is tried while the
        // lock is held.
        watchdog.start(pierlane::testsupport::buildPath("pierlane"),
                       {QStringLiteral("--dock-watchdog"), recoveryPath, QStringLiteral("T"), QStringLiteral("-1")});
        ASSERT_TRUE(watchdog.waitForFinished(15000));
        EXPECT_NE(watchdog.exitCode(), 0);
        EXPECT_EQ(watchdog.readAllStandardOutput(), "READY\n");
        EXPECT_EQ(watchdog.readAllStandardError(), "Dock restoration failed; recovery snapshot retained.\n");
    }
    // A lock that is taken is not damage: the file is neither moved nor changed, and a later
    // attempt finds all it needs.
    EXPECT_EQ(fileBytes(recoveryPath), before);
    EXPECT_EQ(dock().preference(autohideKey), QVariant(true));
    const QByteArray log = fileBytes(SystemDockRecovery::failureLogPath(recoveryPath));
    // Some reason has to follow the fixed text, and the whole log is a single line, so one attempt
    // leaves one record.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT[0-9:]+Z Dock restoration failed; recovery "
                                                  "snapshot retained\\. .+\n$"))
                    .match(QString::fromUtf8(log))
                    .hasMatch())
        << log.toStdString();

    // The next launch restores and tells what happened.
    SystemDockRuntime runtime(runtimeOptions());
    // The lock is free by now, so this succeeds where the watchdog failed. The result carries both
    // facts: the settings are back, and the helper had failed before.
    const StaleRecoveryResult result = recoverStaleNow(runtime);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_TRUE(result.restored);
    ASSERT_TRUE(result.helperFailure.has_value());
    // The reported text is the log's line without its line break, so one is added for the
    // comparison.
    EXPECT_EQ(result.helperFailure->toUtf8() + '\n', log);
    EXPECT_EQ(dock().preference(autohideKey), QVariant(false));
    // Reporting the failure uses up the log, so a later launch does not tell of it again.
    EXPECT_FALSE(QFile::exists(SystemDockRecovery::failureLogPath(recoveryPath)));
}
