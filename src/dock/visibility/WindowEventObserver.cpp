#include "dock/visibility/WindowEventObserver.h"

#include "platform/AppNotifications.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>

#include <chrono>

namespace pierlane {

namespace {

double windowEventSteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// One registration in progress. The pool thread fills `result`; the main
// thread takes it when the task's delivery arrives.
struct WindowEventObserver::Task {
    std::atomic<bool> cancelled = false;
    int generation = 0;
    QMutex mutex;
    std::unique_ptr<WindowEventRegistration> result;
    // Read and cleared on the main thread only.
    QPointer<WindowEventObserver> owner;
};

WindowEventObserver::WindowEventObserver(std::shared_ptr<WindowEvents> backend, AppNotifications& notifications,
                                         std::function<double()> now, QObject* parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_notifications(notifications)
    , m_now(now ? std::move(now) : std::function<double()>(windowEventSteadySeconds))
{
}

WindowEventObserver::~WindowEventObserver()
{
    stop();
}

void WindowEventObserver::watch(std::optional<qint64> pid, bool missionControl, bool force)
{
    if (!force && pid == m_pid && m_observing)
        return;
    // Any earlier registration, or one still being made, is dropped first.
    stop();
    m_pid = pid;
    if (!pid)
        return;
    // The registration is made on a pool thread, since each request may wait on
    // the application; the result comes back to the main thread and is kept
    // only if no later watch or stop has come since.
    auto task = std::make_shared<Task>();
    task->generation = m_generation;
    task->owner = this;
    m_task = task;
    std::shared_ptr<WindowEvents> backend = m_backend;
    const std::function<double()> now = m_now;
    const qint64 process = *pid;
    QThreadPool::globalInstance()->start([task, backend, now, process, missionControl] {
        std::unique_ptr<WindowEventRegistration> result;
        if (backend)
            result = build(*backend, process, missionControl, task->cancelled, now);
        {
            QMutexLocker lock(&task->mutex);
            task->result = std::move(result);
        }
        // The application object outlives every pool thread (it waits for
        // them as it goes); the owner is looked at on the main thread only.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [task] {
                if (WindowEventObserver* owner = task->owner.data())
                    owner->finish(task);
            },
            Qt::QueuedConnection);
    });
}

void WindowEventObserver::finish(const std::shared_ptr<Task>& task)
{
    std::unique_ptr<WindowEventRegistration> result;
    {
        QMutexLocker lock(&task->mutex);
        result = std::move(task->result);
    }
    if (task->cancelled || task->generation != m_generation || m_task != task)
        return; // dropped: `result` goes with it
    m_registration = std::move(result);
    m_observing = m_registration != nullptr;
    m_task.reset();
    if (m_registration)
        m_registration->install(
            [notifications = &m_notifications](WindowEventKind kind) { post(*notifications, kind); });
    if (changed)
        changed();
}

void WindowEventObserver::stop()
{
    ++m_generation;
    if (m_task) {
        m_task->cancelled = true;
        m_task.reset();
    }
    m_pid.reset();
    if (m_registration) {
        m_registration->remove();
        m_registration.reset();
    }
    m_observing = false;
}

std::unique_ptr<WindowEventRegistration> WindowEventObserver::build(WindowEvents& backend, qint64 pid,
                                                                    bool missionControl,
                                                                    const std::atomic<bool>& cancelled,
                                                                    const std::function<double()>& now)
{
    if (cancelled || !backend.trusted())
        return nullptr;
    // The whole registration has one deadline; each request has its own short
    // timeout.
    const double deadline = now() + registrationDeadline;
    std::unique_ptr<WindowEventRegistration> registration = backend.createObserver(pid, requestTimeout);
    if (!registration)
        return nullptr;
    static constexpr WindowEventKind missionKinds[] = {
        WindowEventKind::exposeShowAllWindows, WindowEventKind::exposeShowFrontWindows,
        WindowEventKind::exposeShowDesktop, WindowEventKind::exposeExit};
    static constexpr WindowEventKind applicationKinds[] = {WindowEventKind::focusedWindowChanged,
                                                           WindowEventKind::windowCreated};
    int added = 0;
    int asked = 0;
    const auto addAll = [&](const auto& kinds) {
        for (const WindowEventKind kind : kinds) {
            if (cancelled || now() > deadline)
                return false;
            ++asked;
            if (registration->addApplicationEvent(kind))
                ++added;
        }
        return true;
    };
    // The overview counts only when every one of its events was added; for an
    // application a refused event ends nothing, running out of time does.
    if (missionControl) {
        if (!addAll(missionKinds) || added != asked)
            return nullptr;
        return registration;
    }
    if (!addAll(applicationKinds))
        return nullptr;
    // Window-level events for the first few windows, as far as the deadline
    // allows; a registration that added nothing at all is dropped.
    static constexpr WindowEventKind windowKinds[] = {WindowEventKind::windowResized, WindowEventKind::windowMoved,
                                                      WindowEventKind::windowMiniaturized,
                                                      WindowEventKind::windowDeminiaturized};
    const std::optional<QList<quint64>> windows = registration->windows();
    const qsizetype count = windows ? std::min<qsizetype>(windows->size(), windowLimit) : 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (cancelled)
            return nullptr;
        if (now() > deadline)
            break;
        for (const WindowEventKind kind : windowKinds) {
            if (registration->addWindowEvent(windows->at(i), kind))
                ++added;
        }
    }
    if (added == 0)
        return nullptr;
    return registration;
}

void WindowEventObserver::post(AppNotifications& notifications, WindowEventKind kind)
{
    notifications.post(isExposeEvent(kind) ? NotificationName::missionControlChanged
                                           : NotificationName::windowGeometryChanged,
                       windowEventName(kind));
}

} // namespace pierlane
