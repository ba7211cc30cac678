/*
 * Drives SystemDockManager in two ways: over scripted operations whose completions the test fires
 * by hand, and over the real runtime with its watchdog process and files. In the scripted part a
 * call on the manager is noted in `calls` and its callback is parked; finish() or finishStale()
 * runs the callback, and the manager may start its next operation before that returns. The runtime
 * part polls with waitUntil and compares the dock preferences and the recovery file instead. Most
 * of the interest lies in requests made while an operation is still running, which must not start
 * a second one beside it.
 */
#include "SystemDockTestSupport.h"

#include "dock/visibility/SystemDockManager.h"
#include "platform/Processes.h"

#include <QSignalSpy>

#include <deque>
#include <thread>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;
using Kind = SystemDockError::Kind;

namespace {

// A runtime whose operations wait until the test finishes them, in order.
class ScriptedRuntime : public SystemDockOperations {
public:
    // Noted in the order of starting, so comparing the whole vector shows which operations ran and
    // that no extra one did.
    enum class Call { enable, restore, recoverStale };

    // Nothing completes here: the manager stays in its changing state until finish() runs the
    // stored callback. The helper's notice is kept apart from `done` because it can come long
    // after the enable has completed.
    void enable(std::function<void()> helperStopped, Done done) override
    {
        calls.push_back(Call::enable);
        // The parameter hides the member of the same name, hence `this->`. A later enable replaces
        // the notice of the earlier one.
        this->helperStopped = std::move(helperStopped);
        pending.push_back(std::move(done));
    }
    // Shares `pending` with enable(), so finish() completes whichever of the two started first.
    void restore(Done done) override
    {
        calls.push_back(Call::restore);
        pending.push_back(std::move(done));
    }
    // Needs a queue of its own because its callback takes a StaleRecoveryResult, not an optional
    // error.
    void recoverStale(StaleDone done) override
    {
        calls.push_back(Call::recoverStale);
        pendingStale.push_back(std::move(done));
    }

    // Completes the oldest enable or restore.
    void finish(std::optional<QString> failure = std::nullopt)
    {
        // Keeps front() off an empty deque. The assertion leaves only this helper: the test itself
        // goes on, with the failure recorded.
        ASSERT_FALSE(pending.empty());
        // Taken out of the queue before it is called, because the callback can start the next
        // operation, which pushes to the same deque. After on-then-off, finishing the enable
        // returns with the restore already pending.
        Done done = std::move(pending.front());
        pending.pop_front();
        if (failure)
            done(SystemDockError(Kind::fileWriteUnknown, *failure));
        else
            done(std::nullopt);
    }
    void finishStale(StaleRecoveryResult result)
    {
        ASSERT_FALSE(pendingStale.empty());
        StaleDone done = std::move(pendingStale.front());
        pendingStale.pop_front();
        done(std::move(result));
    }
    // The watchdog's end, reported from another thread as the real one is.
    void stopHelper()
    {
        // Needs an enable first, since calling an empty function would throw inside the thread and
        // end the process. The join means the notice was delivered, not that the manager has acted
        // on it, so callers wait or spin afterwards.
        std::thread([notice = helperStopped] { notice(); }).join();
    }

    std::vector<Call> calls;
    std::deque<Done> pending;
    std::deque<StaleDone> pendingStale;
    std::function<void()> helperStopped;
};

using Call = ScriptedRuntime::Call;

// A fresh manager with its operations and signal spies. The order of the members counts: `runtime`
// must exist before `manager` takes it, and the spies need a living manager both when they are
// built and when they go.
struct Scripted {
    // Owned by the manager through the unique_ptr below; this pointer only lets the test reach the
    // operations.
    ScriptedRuntime* runtime = new ScriptedRuntime;
    SystemDockManager manager{std::unique_ptr<SystemDockOperations>(runtime)};
    QSignalSpy changing{&manager, &SystemDockManager::changingChanged};
    QSignalSpy enabled{&manager, &SystemDockManager::enabledChanged};

    // The values changingChanged carried, in order. {true, false} is one unbroken busy period; a
    // gap between two operations would read true, false, true, false.
    std::vector<bool> changingHistory() const
    {
        std::vector<bool> history;
        for (const QList<QVariant>& arguments : changing)
            history.push_back(arguments.at(0).toBool());
        return history;
    }
};

QString message(const SystemDockManager& manager) { return manager.message().value_or(QStringLiteral("<none>")); }

} // namespace

// The second request comes while the enable is pending and starts nothing by itself. The manager
// looks at it when the enable completes, and only then issues the restore.
TEST(SystemDockManager, QuickOnThenOffRunsOneTaskThatConverges)
{
    Scripted s;
    s.manager.setEnabled(true);
    s.manager.setEnabled(false);
    EXPECT_EQ(s.runtime->calls, std::vector<Call>{Call::enable});
    EXPECT_TRUE(s.manager.changing());

    // Completes the enable and, within the same call, starts the restore. So `enabled` is true for
    // a while although off was asked for, and `changing` does not drop in between.
    s.runtime->finish();
    EXPECT_TRUE(s.manager.enabled());
    EXPECT_EQ(message(s.manager), "The system dock is hidden for this session.");
    EXPECT_EQ(s.runtime->calls, (std::vector<Call>{Call::enable, Call::restore}));
    EXPECT_TRUE(s.manager.changing());

    s.runtime->finish();
    EXPECT_FALSE(s.manager.enabled());
    EXPECT_EQ(message(s.manager), "Your system dock settings have been restored.");
    EXPECT_FALSE(s.manager.changing());
    EXPECT_EQ(s.changingHistory(), (std::vector<bool>{true, false})) << "changing stays true throughout";
    // One change to true after the enable, one to false after the restore.
    EXPECT_EQ(s.enabled.count(), 2);

    // Asking for what already is starts nothing.
    s.manager.setEnabled(false);
    EXPECT_EQ(s.runtime->calls.size(), 2u);
    EXPECT_FALSE(s.manager.changing());
}

// A failure ends the task and sets the request back to the actual state. The blocks differ in what
// was running and in whether the request changed before the failure came.
TEST(SystemDockManager, FailedChangesAreDroppedNotRetried)
{
    {
        SCOPED_TRACE("hiding fails");
        Scripted s;
        s.manager.setEnabled(true);
        s.runtime->finish(QStringLiteral("boom"));
        EXPECT_FALSE(s.manager.enabled());
        EXPECT_FALSE(s.manager.changing());
        EXPECT_EQ(message(s.manager), "Could not update the system dock: boom");
        EXPECT_EQ(s.runtime->calls.size(), 1u);
        // The request fell back to the current state: asking to restore
        // does nothing, asking to hide again tries again.
        s.manager.setEnabled(false);
        EXPECT_EQ(s.runtime->calls.size(), 1u);
        s.manager.setEnabled(true);
        EXPECT_EQ(s.runtime->calls, (std::vector<Call>{Call::enable, Call::enable}));
    }
    {
        SCOPED_TRACE("restoring fails");
        Scripted s;
        s.manager.setEnabled(true);
        s.runtime->finish();
        s.manager.setEnabled(false);
        s.runtime->finish(QStringLiteral("locked"));
        // The restore failed, so the dock is still hidden and the state must keep saying so.
        EXPECT_TRUE(s.manager.enabled());
        EXPECT_FALSE(s.manager.changing());
        EXPECT_EQ(message(s.manager), "Could not update the system dock: locked");
        s.manager.setEnabled(true);
        EXPECT_EQ(s.runtime->calls.size(), 2u) << "already hidden";
    }
    {
        SCOPED_TRACE("hiding fails after the request changed");
        Scripted s;
        s.manager.setEnabled(true);
        s.manager.setEnabled(false);
        // Off was asked for while the hide was pending. As the hide failed, the dock is already in
        // the state asked for.
        s.runtime->finish(QStringLiteral("boom"));
        EXPECT_FALSE(s.manager.enabled());
        EXPECT_FALSE(s.manager.changing());
        EXPECT_EQ(s.runtime->calls, std::vector<Call>{Call::enable}) << "nothing to restore";
    }
    {
        SCOPED_TRACE("hiding fails, then the request flips back");
        Scripted s;
        s.manager.setEnabled(true);
        s.manager.setEnabled(false);
        s.manager.setEnabled(true);
        // The last request is on again, the very thing that just failed. Comparing only the
        // request with the actual state would start a second enable here; the count of 1 rules
        // that out.
        s.runtime->finish(QStringLiteral("boom"));
        EXPECT_FALSE(s.manager.enabled());
        EXPECT_FALSE(s.manager.changing());
        EXPECT_EQ(s.runtime->calls.size(), 1u);
    }
}

// After a completed hide, the helper's notice alone starts a restore. The final text names the
// helper as the cause, unlike that of a restore the user asked for.
TEST(SystemDockManager, StoppedHelperRestores)
{
    struct Case {
        const char* name;
        std::optional<QString> failure;
        // A failed restore leaves the dock hidden, so this is true just where `failure` is set.
        bool enabledAfter;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"restored", std::nullopt, false, "Restored the system dock because its recovery helper stopped."},
        {"restore fails", QStringLiteral("no lock"), true, "Dock recovery is pending: no lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted s;
        s.manager.setEnabled(true);
        s.runtime->finish();
        s.runtime->stopHelper();
        ASSERT_TRUE(waitUntil([&] { return s.runtime->calls.size() == 2; }));
        EXPECT_EQ(s.runtime->calls.back(), Call::restore);
        EXPECT_TRUE(s.manager.changing());
        s.runtime->finish(c.failure);
        EXPECT_EQ(s.manager.enabled(), c.enabledAfter);
        EXPECT_FALSE(s.manager.changing());
        EXPECT_EQ(message(s.manager), QString::fromUtf8(c.message));
    }

    // While a change runs, the notice only turns the request around.
    Scripted s;
    s.manager.setEnabled(true);
    s.runtime->stopHelper();
    // Gives the notice time to take effect; without it the count could be right merely because
    // nothing had been processed yet.
    spinFor(20);
    EXPECT_EQ(s.runtime->calls.size(), 1u);
    s.runtime->finish();
    EXPECT_EQ(s.runtime->calls, (std::vector<Call>{Call::enable, Call::restore}));
    s.runtime->finish();
    EXPECT_FALSE(s.manager.enabled());
    EXPECT_FALSE(s.manager.changing());
}

// Whatever the recovery ends with, an error included, the waiting enable must still start. That
// enable is left unfinished, so the message compared is the one the recovery set.
TEST(SystemDockManager, StaleRecoveryRunsOnceAndChangesWaitForIt)
{
    struct Case {
        const char* name;
        StaleRecoveryResult result;
        std::optional<QString> message;
    };
    StaleRecoveryResult failed;
    failed.error = SystemDockError(Kind::propertyListReadCorrupt, QStringLiteral("bad file"));
    StaleRecoveryResult restored;
    restored.restored = true;
    // Differs from `restored` only in the helper's text: the settings came back, but the watchdog
    // had failed at it earlier.
    StaleRecoveryResult afterHelper = restored;
    afterHelper.helperFailure = QStringLiteral("2024-01-01T00:00:00Z Dock restoration failed; ...");
    const std::vector<Case> cases = {
        {"nothing to do", StaleRecoveryResult{}, std::nullopt},
        {"restored", restored, QStringLiteral("Recovered your system dock settings.")},
        {"restored after the helper failed", afterHelper, SystemDockManager::recoveredAfterHelperFailureMessage},
        {"failed", failed, QStringLiteral("Recovery is pending: bad file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted s;
        s.manager.recoverStale();
        s.manager.setEnabled(true);
        EXPECT_EQ(s.runtime->calls, std::vector<Call>{Call::recoverStale}) << "the hide waits for the recovery";
        EXPECT_TRUE(s.manager.changing());
        s.runtime->finishStale(c.result);
        EXPECT_EQ(s.manager.message(), c.message);
        EXPECT_EQ(s.runtime->calls, (std::vector<Call>{Call::recoverStale, Call::enable}));
        s.manager.recoverStale();
        EXPECT_EQ(s.runtime->calls.size(), 2u) << "at most once per process";
    }
    // Ties the longer text to the plain one, so rewording only one of them fails here.
    EXPECT_TRUE(SystemDockManager::recoveredAfterHelperFailureMessage.startsWith(
        QStringLiteral("Recovered your system dock settings.")));
}

// A shutdown during a pending enable lets it finish, restores, and calls back once whether or not
// the restore worked. Unlike an ordinary restore, the final one runs with `changing` already
// false.
TEST(SystemDockManager, ShutdownWaitsThenRestoresAndIgnoresEverythingAfter)
{
    struct Case {
        const char* name;
        std::optional<QString> failure;
    };
    for (const Case& c : {Case{"restored", std::nullopt}, Case{"restore fails", QStringLiteral("x")}}) {
        SCOPED_TRACE(c.name);
        Scripted s;
        s.manager.setEnabled(true);
        int done = 0;
        s.manager.shutdown([&done] { ++done; });
        EXPECT_EQ(s.runtime->calls, std::vector<Call>{Call::enable});
        s.runtime->finish();
        EXPECT_TRUE(s.manager.enabled());
        EXPECT_FALSE(s.manager.changing());
        EXPECT_EQ(s.runtime->calls, (std::vector<Call>{Call::enable, Call::restore}));
        // The restore has started but not ended. A caller that quits on the callback would
        // otherwise leave while the dock is still hidden.
        EXPECT_EQ(done, 0);
        s.runtime->finish(c.failure);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(s.manager.enabled(), c.failure.has_value());
        // A final restore that works leaves the earlier message standing; a failure replaces it.
        EXPECT_EQ(message(s.manager), c.failure ? "Dock recovery snapshot retained for the helper."
                                                : "The system dock is hidden for this session.");

        // After the shutdown neither a request nor the helper's notice may start anything, so the
        // count stays at the enable and the one restore.
        s.manager.setEnabled(true);
        s.runtime->stopHelper();
        spinFor(20);
        EXPECT_EQ(s.runtime->calls.size(), 2u);
        EXPECT_FALSE(s.manager.changing());
    }
}

// Over the real runtime and the built watchdog.

class SystemDockManagerRuntimeTest : public SystemDockFixture {
protected:
    // Handed to the manager on the next line and kept here to ask for the watchdog's process id.
    SystemDockRuntime* runtime = new SystemDockRuntime(runtimeOptions());
    SystemDockManager manager{std::unique_ptr<SystemDockOperations>(runtime)};
};

TEST_F(SystemDockManagerRuntimeTest, KilledWatchdogMakesTheManagerRestore)
{
    setDock(false, 0.5);
    // Raw bytes, not parsed values, so that the restore has to bring back the file exactly.
    const QByteArray userFile = fileBytes(dockPath);
    manager.setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return manager.enabled() && !manager.changing(); }, 15000)) << message(manager).toStdString();
    EXPECT_EQ(dock().preference(autohideKey), QVariant(true));

    // No request is made here; the end of the watchdog has to set off the restore by itself.
    killProcess(runtime->watchdogProcessId().value_or(0));
    ASSERT_TRUE(waitUntil([&] { return !manager.enabled() && !manager.changing(); }, 15000));
    EXPECT_EQ(message(manager), "Restored the system dock because its recovery helper stopped.");
    EXPECT_EQ(fileBytes(dockPath), userFile);
    EXPECT_FALSE(QFile::exists(recoveryPath));
}

TEST_F(SystemDockManagerRuntimeTest, ShutdownWhileHidingWaitsThenRestores)
{
    setDock(true, 0.5);
    const QByteArray userFile = fileBytes(dockPath);
    manager.setEnabled(true);
    bool done = false;
    manager.shutdown([&done] { done = true; });
    // Attached after both requests and still expected to see both changes, so neither may happen
    // inside setEnabled() or shutdown().
    QSignalSpy enabled(&manager, &SystemDockManager::enabledChanged);
    ASSERT_TRUE(waitUntil([&] { return done; }, 15000));
    ASSERT_EQ(enabled.count(), 2) << "hidden first, then restored";
    EXPECT_FALSE(manager.enabled());
    EXPECT_EQ(fileBytes(dockPath), userFile);
    EXPECT_FALSE(QFile::exists(recoveryPath));
    EXPECT_FALSE(runtime->watchdogProcessId().has_value());
}

TEST_F(SystemDockManagerRuntimeTest, FailureTextCarriesTheDescription)
{
    setDock(false, {});
    // The file names this running process as its owner but holds a foreign token, so it counts as
    // another's. The hide must fail and leave both that file and the dock's settings alone.
    writeRecovery({{QStringLiteral("pid"), QCoreApplication::applicationPid()},
                   {QStringLiteral("token"), QStringLiteral("OTHER")},
                   {QStringLiteral("snapshot"), snapshotOf(true, {})}});
    const QByteArray other = fileBytes(recoveryPath);
    manager.setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return manager.message().has_value() && !manager.changing(); }, 15000));
    EXPECT_FALSE(manager.enabled());
    EXPECT_TRUE(message(manager).startsWith(QStringLiteral("Could not update the system dock: ")));
    // Longer than the prefix alone, so a description has to follow it.
    EXPECT_GT(message(manager).size(), QStringLiteral("Could not update the system dock: ").size());
    EXPECT_EQ(fileBytes(recoveryPath), other);
    EXPECT_EQ(dock().preference(autohideKey), QVariant(false));
}

TEST_F(SystemDockManagerRuntimeTest, DamagedRecoveryFileAtLaunchIsReportedAndHidingStillWorks)
{
    setDock(false, {});
    writeBytes(recoveryPath, recoveryFileWithNulKey());
    manager.recoverStale();
    ASSERT_TRUE(waitUntil([&] { return manager.message().has_value(); }, 15000));
    const QString text = message(manager);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Recovery is pending: The Dock recovery file “SystemDockRecovery.plist” "
                                               "is damaged")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("set aside as “SystemDockRecovery.plist.damaged-"))) << text.toStdString();
    // The path is free again, so the hide below is not held up by a leftover file as it is with
    // the foreign token in the test above.
    EXPECT_FALSE(QFile::exists(recoveryPath));

    manager.setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return manager.enabled() && !manager.changing(); }, 15000)) << message(manager).toStdString();
    EXPECT_EQ(dock().preference(autohideKey), QVariant(true));
    bool done = false;
    // Proves that the snapshot taken after the damage can be used: autohide returns to the false
    // set at the start.
    manager.shutdown([&done] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }, 15000));
    EXPECT_EQ(dock().preference(autohideKey), QVariant(false));
}
