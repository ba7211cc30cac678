/*
 * Serializes asynchronous hide and restore operations on the system Dock and publishes their
 * outcome. A request records the wanted state and starts a task if none runs; the task waits for
 * stale recovery, then steps until the wanted and the published state agree. Completions come back
 * through callbacks that check the manager still exists. Shutdown queues behind the task and the
 * recovery, using the two lists of waiting callbacks, and ends with a restore of its own.
 */
#include "dock/visibility/SystemDockManager.h"

#include "dock/visibility/SystemDockRuntime.h"

#include <QCoreApplication>
#include <QPointer>

namespace pierlane {

const QString SystemDockManager::hiddenMessage = QStringLiteral("The system dock is hidden for this session.");
const QString SystemDockManager::restoredMessage = QStringLiteral("Your system dock settings have been restored.");
const QString SystemDockManager::updateFailedPrefix = QStringLiteral("Could not update the system dock: ");
const QString SystemDockManager::helperStoppedMessage =
    QStringLiteral("Restored the system dock because its recovery helper stopped.");
const QString SystemDockManager::helperPendingPrefix = QStringLiteral("Dock recovery is pending: ");
const QString SystemDockManager::recoveredMessage = QStringLiteral("Recovered your system dock settings.");
const QString SystemDockManager::recoveredAfterHelperFailureMessage =
    QStringLiteral("Recovered your system dock settings. The recovery helper could not restore them when PierLane "
                   "last stopped.");
const QString SystemDockManager::recoveryPendingPrefix = QStringLiteral("Recovery is pending: ");
const QString SystemDockManager::shutdownRetainedMessage =
    QStringLiteral("Dock recovery snapshot retained for the helper.");

SystemDockManager::SystemDockManager(QObject* parent)
    : SystemDockManager(std::make_unique<SystemDockRuntime>(), parent)
{
}

SystemDockManager::SystemDockManager(std::unique_ptr<SystemDockOperations> runtime, QObject* parent)
    : QObject(parent)
    , m_runtime(std::move(runtime))
{
}

// Defined here because the header only forward-declares the runtime's type, which `unique_ptr`
// must see complete to delete it.
SystemDockManager::~SystemDockManager() = default;

void SystemDockManager::setEnabled(bool on)
{
    if (m_stopping)
        return;
    m_desired = on;
    if (m_taskRunning)
        return; // the running change picks up the new request
    if (m_enabled == m_desired)
        return;
    // The task counts as running even while it waits for recovery, so later requests cannot start
    // a second one. Hide followed by restore during that wait ends in `changeStep` with nothing to
    // do.
    beginTask();
    // An old snapshot is restored before a new one is taken.
    afterRecovery([this] { changeStep(); });
}

void SystemDockManager::beginTask()
{
    m_taskRunning = true;
    publishChanging(true);
}

void SystemDockManager::changeStep()
{
    if (m_stopping || m_enabled == m_desired) {
        endTask();
        return;
    }
    // The target is fixed for this operation, since `m_desired` may change before the runtime
    // answers.
    const bool target = m_desired;
    auto done = [self = QPointer<SystemDockManager>(this), target](std::optional<SystemDockError> error) {
        if (self)
            self->changeFinished(target, error);
    };
    if (target)
        m_runtime->enable(helperStoppedNotice(), std::move(done));
    else
        m_runtime->restore(std::move(done));
}

void SystemDockManager::changeFinished(bool target, const std::optional<SystemDockError>& error)
{
    if (!error) {
        // Slots of these signals may call `setEnabled` again; the task still counts as running, so
        // this only moves `m_desired`, which the next step reads.
        publishEnabled(target);
        publishMessage(target ? hiddenMessage : restoredMessage);
    } else {
        publishMessage(updateFailedPrefix + error->localizedDescription());
        // If the request changed while the failed operation ran, the newer one still gets its
        // turn: a failed hide with restore now wanted goes on to `changeStep`, which finds the
        // Dock already counted as shown and ends.
        if (m_desired == target) {
            // The request is dropped, not retried.
            m_desired = m_enabled;
            endTask();
            return;
        }
    }
    changeStep();
}

void SystemDockManager::endTask()
{
    m_taskRunning = false;
    publishChanging(false);
    // The list is emptied before the callbacks run, so one that queues another does not alter the
    // vector being walked.
    std::vector<std::function<void()>> waiting;
    waiting.swap(m_afterTask);
    for (const auto& next : waiting)
        next();
}

void SystemDockManager::afterTask(std::function<void()> next)
{
    if (m_taskRunning)
        m_afterTask.push_back(std::move(next));
    else
        next();
}

void SystemDockManager::afterRecovery(std::function<void()> next)
{
    if (m_recovery == Recovery::running)
        m_afterRecovery.push_back(std::move(next));
    else
        next();
}

std::function<void()> SystemDockManager::helperStoppedNotice()
{
    // Called on a thread of the runtime: the notice goes to the main thread.
    return [self = QPointer<SystemDockManager>(this)] {
        // Queued on the application object, so the manager is looked at only when the main thread
        // runs the call; a notice arriving after its destruction does nothing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->helperStopped();
            },
            Qt::QueuedConnection);
    };
}

void SystemDockManager::helperStopped()
{
    if (m_stopping)
        return;
    // During a hide in progress this makes `changeFinished` step again: the hide completes, the
    // states differ, and a restore follows.
    m_desired = false;
    if (m_taskRunning)
        return; // the running change restores
    beginTask();
    m_runtime->restore([self = QPointer<SystemDockManager>(this)](std::optional<SystemDockError> error) {
        if (!self)
            return;
        if (!error) {
            self->publishEnabled(false);
            self->publishMessage(helperStoppedMessage);
        } else {
            self->publishMessage(helperPendingPrefix + error->localizedDescription());
        }
        self->endTask();
    });
}

void SystemDockManager::recoverStale()
{
    if (m_recovery != Recovery::none)
        return; // at most once per process
    m_recovery = Recovery::running;
    m_runtime->recoverStale([self = QPointer<SystemDockManager>(this)](StaleRecoveryResult result) {
        if (!self)
            return;
        // Set before the waiting callbacks run, so an `afterRecovery` called from one of them
        // proceeds at once.
        self->m_recovery = Recovery::finished;
        if (result.error)
            self->publishMessage(recoveryPendingPrefix + result.error->localizedDescription());
        else if (result.restored)
            self->publishMessage(result.helperFailure ? recoveredAfterHelperFailureMessage : recoveredMessage);
        std::vector<std::function<void()>> waiting;
        waiting.swap(self->m_afterRecovery);
        for (const auto& next : waiting)
            next();
    });
}

void SystemDockManager::shutdown(std::function<void()> done)
{
    // Set before waiting, so a running task stops at its next step instead of beginning another
    // operation, and no request can start a new one.
    m_stopping = true;
    m_desired = false;
    // The order matters: a task may itself be waiting for recovery. Recovery then releases the
    // task, the task ends and runs this callback, and the inner wait passes straight through.
    afterTask([this, done = std::move(done)]() mutable {
        afterRecovery([this, done = std::move(done)]() mutable {
            m_runtime->restore([self = QPointer<SystemDockManager>(this),
                                done = std::move(done)](std::optional<SystemDockError> error) {
                if (self) {
                    if (!error)
                        self->publishEnabled(false);
                    else
                        self->publishMessage(shutdownRetainedMessage);
                }
                // Called on failure too, and even if the manager is gone by then, so a quit
                // waiting for it is not held up by a failed restore.
                if (done)
                    done();
            });
        });
    });
}

void SystemDockManager::publishEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged(m_enabled);
}

void SystemDockManager::publishChanging(bool changing)
{
    if (m_changing == changing)
        return;
    m_changing = changing;
    emit changingChanged(m_changing);
}

void SystemDockManager::publishMessage(const QString& message)
{
    // An unset message equals no string, so the first one is always announced; repeating the same
    // outcome emits nothing.
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

} // namespace pierlane
