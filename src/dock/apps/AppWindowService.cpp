/*
 * Lists the windows of one application and acts on them without blocking the caller, publishing
 * items, loading, pending, message and permission state through change signals. Work for the
 * worker goes through one queue, and its results come back as queued calls on this object, which
 * alone change the state. A refresh has to come first, because it stores the pid that actions use,
 * and a listing and an action exclude each other. Stopping raises the cancel flag and the
 * generation, so a late result is dropped.
 */
#include "dock/apps/AppWindowService.h"

#include "platform/memory/MemoryAppWindowAccess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace pierlane {

// A null access falls back to the in-memory one. The worker is built from the member, since the
// parameter has been moved from by then.
AppWindowService::AppWindowService(std::shared_ptr<AppWindowAccess> access, QObject* parent)
    : QObject(parent)
    , m_access(access ? std::move(access) : std::make_shared<MemoryAppWindowAccess>())
    , m_worker(std::make_shared<AppWindowWorker>(m_access))
{
}

AppWindowService::~AppWindowService()
{
    // A listing stops between windows; the queue then waits for it.
    if (m_task)
        m_task->store(true);
}

// The flag is shared with the running job, so a job keeps its own flag after m_task is reset or
// replaced.
AppWindowService::Task AppWindowService::startTask()
{
    m_task = std::make_shared<std::atomic_bool>(false);
    return m_task;
}

void AppWindowService::refresh(qint32 pid)
{
    // A refresh during a listing or an action is dropped, not queued.
    if (m_loading || m_pending)
        return;
    m_pid = pid;
    // Results carry this number: if a listing starts as 5 and stop() makes it 6, the answer for 5
    // no longer matches.
    const int generation = ++m_generation;
    setLoading(true);
    setMessage(std::nullopt);
    const Task task = startTask();
    m_queue.run([this, worker = m_worker, task, pid, generation] {
        const AppWindowListing listing = worker->list(pid, [task] { return task->load(); });
        QMetaObject::invokeMethod(
            this, [this, task, generation, listing] { finishListing(task, generation, listing); },
            Qt::QueuedConnection);
    });
}

void AppWindowService::finishListing(const Task& task, int generation, const AppWindowListing& listing)
{
    // Checked again here because stop() may run after the worker finished but while this call was
    // still queued.
    if (task->load() || listing.cancelled)
        return;
    if (!listing.error) {
        if (m_generation != generation)
            return;
        setItems(listing.items);
        setPermissionRequired(false);
        if (listing.items.isEmpty())
            setMessage(noWindowsMessage);
        setLoading(false);
        m_task.reset();
        return;
    }
    if (m_generation == generation) {
        setItems({});
        setMessage(pierlane::message(*listing.error));
    }
    // Whatever failed, ask again whether access is missing; the listing ends
    // with that answer.
    checkTrust(generation);
}

void AppWindowService::checkTrust(int generation)
{
    // Neither on the main thread nor behind the worker's queue.
    QPointer<AppWindowService> self(this);
    // The job holds its own reference to the access and only a guarded pointer to the service,
    // which may be destroyed while the check runs. The answer is therefore posted to the
    // application object, and the pointer is tested there.
    QThreadPool::globalInstance()->start([self, access = m_access, generation] {
        const bool trusted = access->isTrusted();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, trusted, generation] {
                if (!self)
                    return;
                // Applied even for an old generation, since the answer concerns access as a whole
                // and not one listing; only the loading state belongs to the generation.
                self->setPermissionRequired(!trusted);
                if (self->m_generation == generation) {
                    self->setLoading(false);
                    self->m_task.reset();
                }
            },
            Qt::QueuedConnection);
    });
}

void AppWindowService::perform(AppWindowAction action, const AppWindowItem& item, std::function<void(bool)> completion)
{
    // Returns without calling the completion, as does an action that is stopped before its result
    // arrives.
    if (!m_pid || m_loading || m_pending)
        return;
    // An action keeps the generation: it does not make the listing stale.
    const int generation = m_generation;
    const qint32 pid = *m_pid;
    setPending(item.id);
    setMessage(std::nullopt);
    const Task task = startTask();
    m_queue.run([this, worker = m_worker, task, generation, action, id = item.id, pid,
                 completion = std::move(completion)] {
        const AppWindowOutcome outcome = worker->perform(action, id, pid, [task] { return task->load(); });
        QMetaObject::invokeMethod(
            this,
            [this, task, generation, action, pid, outcome, completion] {
                finishAction(task, generation, action, pid, outcome, completion);
            },
            Qt::QueuedConnection);
    });
}

void AppWindowService::finishAction(const Task& task, int generation, AppWindowAction action, qint32 pid,
                                    const AppWindowOutcome& outcome, const std::function<void(bool)>& completion)
{
    if (task->load() || outcome.cancelled || m_generation != generation)
        return;
    // Pending and the task are cleared before the completion runs, so the completion can start a
    // refresh or another action itself.
    QPointer<AppWindowService> self(this);
    if (!outcome.error) {
        // Focusing raised the window through the window manager, which
        // activates its application with it: nothing more to ask for.
        setPending(std::nullopt);
        m_task.reset();
        if (completion)
            completion(true);
        // The completion may have closed the popover that owns us.
        if (self && action != AppWindowAction::focus)
            refresh(pid);
        return;
    }
    setMessage(pierlane::message(*outcome.error));
    setPending(std::nullopt);
    m_task.reset();
    if (*outcome.error == AppWindowError::permission) {
        setItems({});
        setPermissionRequired(true);
    }
    if (completion)
        completion(false);
}

void AppWindowService::stop()
{
    ++m_generation;
    if (m_task) {
        m_task->store(true);
        m_task.reset();
    }
    setLoading(false);
    setPending(std::nullopt);
    setItems({});
    m_pid.reset();
    // Queued like the other worker calls, so the worker forgets only after the job ahead of it has
    // ended.
    m_queue.run([worker = m_worker] { worker->forget(); });
}

// Like the setters below, stores first and then signals, and stays silent when the value is
// unchanged, so a slot reads the new value.
void AppWindowService::setItems(const QList<AppWindowItem>& items)
{
    if (m_items == items)
        return;
    m_items = items;
    emit itemsChanged();
}

void AppWindowService::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void AppWindowService::setPermissionRequired(bool required)
{
    if (m_permissionRequired == required)
        return;
    m_permissionRequired = required;
    emit permissionRequiredChanged();
}

void AppWindowService::setMessage(const std::optional<QString>& message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

void AppWindowService::setPending(const std::optional<QUuid>& pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit pendingChanged();
}

} // namespace pierlane
