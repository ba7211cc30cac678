/*
 * Hides the system Dock by changing its preferences and brings the user's values back later. The
 * public calls queue jobs on one worker; the private methods do the work there and report failure
 * by throwing SystemDockError, which is turned into a value before it reaches the callback. Hiding
 * keeps a fixed order of snapshot file, watchdog, preferences, so that the old values are on disk
 * and guarded before anything changes. The token, written to the file and kept in the session,
 * ties a snapshot to the run that made it.
 */
#include "dock/visibility/SystemDockRuntime.h"

#include "foundation/Json.h"
#include "foundation/OneOffThreads.h"
#include "platform/ChildProcess.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUuid>

namespace pierlane {

namespace {

using Kind = SystemDockError::Kind;

// Goes by the stored type, not by whether a conversion would work: a string "42" is refused
// although toLongLong() would turn it into 42.
bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Turns a thrown SystemDockError into a return value that a job can hand to its callback; nullopt
// means the body ran to its end. Exceptions of other types pass through.
template <typename Body>
std::optional<SystemDockError> caught(Body body)
{
    try {
        body();
        return std::nullopt;
    } catch (const SystemDockError& error) {
        return error;
    }
}

} // namespace

SystemDockRuntime::Options SystemDockRuntime::Options::defaults()
{
    Options options;
    options.recoveryFile = SystemDockRecovery::recoveryFilePath();
    const QString executable = QCoreApplication::applicationFilePath();
    // An empty path leaves the option unset; enableNow() then refuses to hide, and ownerRuns()
    // takes no process for the owner.
    if (!executable.isEmpty())
        options.executable = executable;
    options.domains = SystemDockRecovery::defaultDomains();
    return options;
}

SystemDockRuntime::SystemDockRuntime(QObject* parent)
    : SystemDockRuntime(Options::defaults(), parent)
{
}

SystemDockRuntime::SystemDockRuntime(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    // Its jobs are single moments (the launch's recovery, enabling, the
    // restore as the dock quits): the launch's thread ends soon after, not
    // half a minute into the dock's rest.
    m_worker.setThreadExpiry(oneOffThreadExpiryMilliseconds);
    m_worker.begin();
}

// Defined here, where ChildProcess is a complete type: the unique_ptr to it could not be destroyed
// with the header's forward declaration alone.
SystemDockRuntime::~SystemDockRuntime() = default;

void SystemDockRuntime::enable(std::function<void()> helperStopped, Done done)
{
    m_worker.submit(
        [this, helperStopped = std::move(helperStopped)] { return caught([&] { enableNow(helperStopped); }); },
        std::move(done));
}

void SystemDockRuntime::restore(Done done)
{
    m_worker.submit([this] { return caught([&] { restoreNow(); }); }, std::move(done));
}

void SystemDockRuntime::recoverStale(StaleDone done)
{
    m_worker.submit(
        [this] {
            try {
                return recoverStaleNow();
            } catch (const SystemDockError& error) {
                // The callback takes a whole result, so the error travels in a fresh one whose
                // `restored` is still false.
                StaleRecoveryResult result;
                result.error = error;
                return result;
            }
        },
        std::move(done));
}

std::optional<qint64> SystemDockRuntime::watchdogProcessId() const
{
    // Read once, so that the test and the answer use the same value even if the worker changes it
    // in between; 0 stands for no watchdog.
    const qint64 pid = m_watchdogPid;
    if (pid == 0)
        return std::nullopt;
    return pid;
}

// Needs recoveryFile to be set. enableNow() and recoverStaleNow() check that first; restoreNow()
// asks only with a session, which exists only after enableNow() made its check.
const QString& SystemDockRuntime::path() const { return *m_options.recoveryFile; }

void SystemDockRuntime::enableNow(const std::function<void()>& helperStopped)
{
    if (m_watchdog)
        return; // already hidden
    // These two checks come before anything is written or started, so their errors leave nothing
    // to undo.
    if (!m_options.executable || m_options.executable->isEmpty())
        throw SystemDockError(Kind::fileNoSuchFile, QStringLiteral("The location of PierLane’s executable is not known."));
    if (!m_options.recoveryFile)
        throw SystemDockError(Kind::fileNoSuchFile,
                              QStringLiteral("There is no data folder for the Dock recovery snapshot."));

    const QString token = json::uuidText(QUuid::createUuid());
    const qint64 pid = Processes::currentId();
    QVariantMap snapshot;
    SystemDockRecovery::locked(path(), [&] {
        // Never overwrite a snapshot: it may hold the user's real values.
        const QFileInfo existing(path());
        // exists() follows a link and is false when its target is missing, so the link itself is
        // tested too.
        if (existing.exists() || existing.isSymLink())
            throw SystemDockError(Kind::fileLocking,
                                  QStringLiteral("A Dock recovery snapshot of another PierLane process is still "
                                                 "waiting to be restored."));
        snapshot = SystemDockRecovery::snapshot(SystemDockRecovery::dockDomain, m_options.domains);
        QVariantMap file{{QStringLiteral("pid"), pid},
                         {QStringLiteral("token"), token},
                         {QStringLiteral("snapshot"), snapshot}};
        // When the start time cannot be read the entry is left out, and ownerRuns() then decides
        // by process id and executable alone.
        if (const std::optional<qint64> started = Processes::startTime(pid))
            file.insert(QStringLiteral("startTime"), *started);
        SystemDockRecovery::write(file, path());
    });
    // Set before the watchdog starts: without a session restoreNow(), called from the catch below,
    // would leave the file and the preferences as they are.
    m_session = Session{token, snapshot};

    try {
        QString error;
        m_watchdog = ChildProcess::start(
            *m_options.executable, {QStringLiteral("--dock-watchdog"), path(), token, QString::number(pid)}, &error);
        if (!m_watchdog)
            throw SystemDockError(Kind::fileSystem,
                                  QStringLiteral("The Dock recovery helper could not be started: %1.").arg(error));
        m_watchdogPid = m_watchdog->pid();
        const QByteArray output = m_watchdog->readOutput(m_options.readyTimeoutMs);
        // A helper that printed READY and then ended guards nothing, so it must also still be
        // running before the preferences are touched.
        if (!output.startsWith("READY") || !m_watchdog->isRunning())
            throw SystemDockError(Kind::executableRuntimeMismatch,
                                  QStringLiteral("The Dock recovery helper did not start."));
        // Installed only after READY: a helper that fails earlier is reported by the throw above,
        // not through the handler.
        m_watchdog->setTerminationHandler(helperStopped);

        SystemDockRecovery::locked(path(), [&] {
            const std::shared_ptr<SystemDock> dock =
                m_options.domains ? m_options.domains(SystemDockRecovery::dockDomain) : nullptr;
            if (!dock)
                throw SystemDockError(Kind::fileWriteUnknown,
                                      QStringLiteral("The Dock preferences are not available."));
            FileStatus status = dock->setPreference(QStringLiteral("autohide"), true);
            // The delay is written only if the first write succeeded, so `status` holds the error
            // of whichever write failed.
            if (status)
                status = dock->setPreference(QStringLiteral("autohide-delay"), SystemDockRecovery::hiddenDelay);
            if (!status)
                throw SystemDockError(Kind::fileWriteUnknown,
                                      QStringLiteral("The Dock preferences could not be saved: %1.").arg(status.error));
            SystemDockRecovery::restartDock(m_options.domains);
        });
    } catch (const SystemDockError&) {
        // An error of the undo itself is dropped, so that the caller learns why the hiding failed.
        caught([&] { restoreNow(); });
        throw;
    }
}

void SystemDockRuntime::restoreNow()
{
    if (m_session) {
        const Session& session = *m_session;
        SystemDockRecovery::locked(path(), [&] {
            const SystemDockRecovery::RestoreOutcome outcome =
                SystemDockRecovery::restore(path(), session.token, true, m_options.domains);
            // The file is gone or belongs to someone else: this process's own
            // values still have to come back, from the copy kept in memory.
            if (outcome != SystemDockRecovery::RestoreOutcome::restored) {
                SystemDockRecovery::apply(session.snapshot, SystemDockRecovery::dockDomain, m_options.domains);
                SystemDockRecovery::restartDock(m_options.domains);
            }
        });
    }
    // Reached only when nothing above threw; otherwise the session and the watchdog stay, and a
    // later call can try again with the same token.
    m_session.reset();
    // Moving it out empties m_watchdog, which enableNow() reads as "already hidden"; the Dock can
    // then be hidden again.
    std::unique_ptr<ChildProcess> watchdog = std::move(m_watchdog);
    m_watchdogPid = 0;
    if (watchdog) {
        // Its end is expected now, not a failure to report.
        watchdog->clearTerminationHandler();
        if (watchdog->isRunning())
            watchdog->terminate();
    }
}

StaleRecoveryResult SystemDockRuntime::recoverStaleNow()
{
    StaleRecoveryResult result;
    if (!m_options.recoveryFile)
        return result;
    // Read without the lock: only to see whose it is. A damaged file has no
    // owner to tell: the restore under the lock sets it aside and reports
    // it, and the launch goes on.
    std::optional<QVariantMap> file;
    bool damaged = false;
    try {
        file = SystemDockRecovery::read(path());
    } catch (const SystemDockError& error) {
        // Other errors go on to recoverStale(), which puts them into the result.
        if (error.kind() != Kind::propertyListDamaged)
            throw;
        damaged = true;
    }
    // ownerRuns() keeps the snapshot of a live process from being restored under it.
    if (!damaged && (!file || ownerRuns(*file)))
        return result;
    SystemDockRecovery::locked(path(), [&] {
        // No token is passed, since the snapshot comes from another run; restoreNow() passes its
        // own.
        const auto outcome = SystemDockRecovery::restore(path(), std::nullopt, true, m_options.domains);
        result.restored = outcome == SystemDockRecovery::RestoreOutcome::restored;
        if (result.restored)
            result.helperFailure = SystemDockRecovery::takeFailure(path());
    });
    return result;
}

// Answers true only when every check passes. With pid 4211 and startTime 1700 in the file, a
// process 4211 that started at 1900 is a later one, so the answer is false and the snapshot counts
// as stale.
bool SystemDockRuntime::ownerRuns(const QVariantMap& file) const
{
    const QVariant pidValue = file.value(QStringLiteral("pid"));
    // A floating-point pid is accepted as well, so 4211.0 is read as 4211; text or a missing entry
    // means no owner.
    if (!isInteger(pidValue) && pidValue.typeId() != QMetaType::Double)
        return false;
    const qint64 pid = pidValue.toLongLong();
    if (pid < 1 || !Processes::exists(pid))
        return false;
    // The same program...
    if (!m_options.executable || !Processes::runsExecutable(pid, *m_options.executable))
        return false;
    // ...and the same process, not a later one that got its id.
    if (file.contains(QStringLiteral("startTime"))) {
        const QVariant recorded = file.value(QStringLiteral("startTime"));
        const std::optional<qint64> started = Processes::startTime(pid);
        if (!isInteger(recorded) || !started || recorded.toLongLong() != *started)
            return false;
    }
    return true;
}

} // namespace pierlane
