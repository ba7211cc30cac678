#include "dock/model/PermissionMonitor.h"

#include "platform/ScreenCapturePermission.h"
#include "foundation/OneOffThreads.h"
#include "foundation/SerialWorker.h"
#include "platform/AppNotifications.h"
#include "platform/Workspace.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemoryScreenCapture.h"

#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

namespace pierlane {

struct PermissionMonitor::Reading {
    // The checker's preflight asked along, when it let the read ask, and
    // the checker's revision it answers.
    std::optional<bool> screenPreflight;
    std::optional<qint64> screenRevision;
    bool accessibility = false;
    AccessState microphone = AccessState::notRequested;
    AccessState calendar = AccessState::notRequested;
    AccessState reminders = AccessState::notRequested;
    AccessState notifications = AccessState::notRequested;
    friend bool operator==(const Reading&, const Reading&) = default;
};

// What the read in flight and its worker share. `word` holds the read's
// number and its phase (the low two bits): idle, quiet (its result may be
// dropped when it equals the last one handed over) or wanted (it is handed
// over whatever it is). The last reading handed over is the worker's alone.
struct PermissionMonitor::ReadState {
    static constexpr quint64 idle = 0;
    static constexpr quint64 quiet = 1;
    static constexpr quint64 wanted = 2;
    static constexpr quint64 phases = 3;
    std::atomic<quint64> word{0};
    // Reads run on the worker and on the poll's thread, one owning the
    // word at a time; a read dropped by a stop may still be finishing.
    std::mutex handedOverMutex;
    std::optional<Reading> handedOver;
};

// What one poll's ticks share with the monitor. Once the poll has ended its
// ticks claim no read and send the main thread nothing; a tick claims a read
// under the lock, so a claim either came before the end or does not happen.
struct PermissionMonitor::PollLink {
    bool isEnded()
    {
        const std::lock_guard lock(mutex);
        return ended;
    }
    std::mutex mutex;
    bool ended = false;
};

PermissionMonitor::PermissionMonitor(PermissionSettingsHandoff& handoff, AppNotifications& notifications, bool preview,
                                     std::shared_ptr<PermissionProvider> provider,
                                     std::shared_ptr<ScreenCapturePermission> screenCapture, Workspace* workspace,
                                     QObject* parent)
    : QObject(parent)
    , m_handoff(handoff)
    , m_preview(preview)
    , m_notifications(notifications)
    , m_provider(provider ? std::move(provider) : std::make_shared<MemoryPermissionProvider>())
    , m_screenCapture(std::move(screenCapture))
    , m_workspace(workspace)
    , m_readState(std::make_shared<ReadState>())
{
}

PermissionMonitor::~PermissionMonitor()
{
    // No tick may start a read once the monitor is going, and nothing a poll
    // runs outlives it: a read an ended poll's thread is still finishing
    // (the provider and the worker it reports to are the monitor's) is
    // waited for here, at the monitor's end, never when the poll ends.
    endPoll();
    for (const std::unique_ptr<QThread>& thread : m_endedPolls)
        thread->wait();
    m_endedPolls.clear();
    // Results still on their way belong to a generation nobody waits for.
    ++m_generation;
}

AccessState PermissionMonitor::deviceAccess(PermissionProvider::Status status)
{
    switch (status) {
    case PermissionProvider::Status::restricted: return AccessState::restricted;
    case PermissionProvider::Status::denied: return AccessState::denied;
    case PermissionProvider::Status::authorized: return AccessState::allowed;
    default: return AccessState::notRequested;
    }
}

AccessState PermissionMonitor::eventAccess(PermissionProvider::Status status)
{
    switch (status) {
    case PermissionProvider::Status::restricted: return AccessState::restricted;
    case PermissionProvider::Status::denied: return AccessState::denied;
    case PermissionProvider::Status::authorized: return AccessState::allowed;
    case PermissionProvider::Status::writeOnly: return AccessState::limited;
    default: return AccessState::notRequested;
    }
}

AccessState PermissionMonitor::notificationAccess(PermissionProvider::Status status)
{
    switch (status) {
    case PermissionProvider::Status::authorized:
    case PermissionProvider::Status::provisional: return AccessState::allowed;
    case PermissionProvider::Status::denied: return AccessState::denied;
    default: return AccessState::notRequested;
    }
}

ScreenCapturePermission* PermissionMonitor::screenCapture()
{
    if (!m_screenCapture) {
        // No display was given: there is none to capture, which is what the
        // display probes answer (on the checker's worker) without one.
        auto none = std::make_shared<MemoryScreenCapture>();
        none->setPreflight(false);
        none->setGrabError(ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode});
        m_screenCapture = std::make_shared<ScreenCapturePermission>(m_handoff, m_notifications, std::move(none));
    }
    return m_screenCapture.get();
}

bool PermissionMonitor::checkScreenCaptureOn(std::shared_ptr<ScreenCapture> display)
{
    if (m_screenCapture || !display)
        return false;
    m_screenCapture = std::make_shared<ScreenCapturePermission>(m_handoff, m_notifications, std::move(display));
    return true;
}

void PermissionMonitor::followScreenCapture()
{
    ScreenCapturePermission* checker = screenCapture();
    // The checker's answer is taken as it arrives, not only at the next read:
    // its current value at once, then each change.
    m_subscriptions.append(connect(checker, &ScreenCapturePermission::allowedChanged, this,
                                   [this](bool allowed) { takeScreenRecording(allowed); }));
    takeScreenRecording(checker->allowed());
}

void PermissionMonitor::takeScreenRecording(bool allowed)
{
    if (allowed == m_snapshot.screenRecording)
        return;
    PermissionSnapshot next = m_snapshot;
    next.screenRecording = allowed;
    publish(next);
}

void PermissionMonitor::start()
{
    if (m_preview || m_started)
        return;
    m_started = true;
    const auto automatic = [this] { refresh(false); };
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_subscriptions.append(connect(application, &QGuiApplication::applicationStateChanged, this,
                                       [automatic](Qt::ApplicationState state) {
                                           if (state == Qt::ApplicationActive)
                                               automatic();
                                       }));
        m_subscriptions.append(connect(application, &QGuiApplication::focusWindowChanged, this,
                                       [automatic](QWindow* window) {
                                           if (window)
                                               automatic();
                                       }));
    }
    if (Workspace* workspace = m_workspace.data())
        m_subscriptions.append(connect(workspace, &Workspace::didWake, this, automatic));
    followScreenCapture();
    refresh(false);
}

void PermissionMonitor::stop()
{
    // The poll ends first: a tick must not claim the read this drops.
    endPoll();
    ++m_generation;
    m_readState->word.store(++m_readNumber << 2);
    // Whatever the dropped read hands over is not taken: the next one is.
    m_handOverNext = true;
    m_userReadQueued = false;
    setChecking(false);
    for (const QMetaObject::Connection& subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    m_pollClients = 0;
    m_started = false;
    if (m_screenCapture)
        m_screenCapture->stop();
}

void PermissionMonitor::refresh(bool userInitiated)
{
    if (m_preview)
        return;
    quint64 word = m_readState->word.load();
    if ((word & ReadState::phases) != ReadState::idle) {
        // An automatic request is dropped; one the user asked for runs once
        // more when the read in flight ends, so the answer they wait for is
        // read after they asked. The read in flight is handed over then,
        // unless its worker has just dropped it as unchanged.
        if (!userInitiated)
            return;
        const quint64 wanted = (word & ~ReadState::phases) | ReadState::wanted;
        if ((word & ReadState::phases) == ReadState::wanted || m_readState->word.compare_exchange_strong(word, wanted)) {
            m_userReadQueued = true;
            setChecking(true);
            return;
        }
    }
    if (userInitiated)
        setChecking(true);
    beginRead(userInitiated);
}

bool PermissionMonitor::isReading() const
{
    return (m_readState->word.load() & ReadState::phases) != ReadState::idle;
}

void PermissionMonitor::ensureWorker()
{
    if (!m_worker) {
        m_worker = std::make_unique<SerialWorker>();
        // Reads come when asked (the launch's, a guide's refresh); a
        // guide's poll reads on a thread of its own. The launch's read then
        // leaves no thread to end half a minute into the dock's rest.
        m_worker->setThreadExpiry(oneOffThreadExpiryMilliseconds);
        m_worker->begin();
    }
}

void PermissionMonitor::beginRead(bool handOver)
{
    // A read nobody waits for that finds what the last one handed over
    // ends on its worker: the guide's poll then wakes the worker alone.
    const bool wanted = handOver || m_handOverNext;
    const quint64 number = m_readNumber + 1;
    quint64 idleWord = m_readNumber << 2;
    if (!m_readState->word.compare_exchange_strong(idleWord,
                                                   (number << 2) | (wanted ? ReadState::wanted : ReadState::quiet))) {
        // The poll began a read at this very moment: it is the read in
        // flight, and this request is taken as any made while one runs.
        refresh(handOver);
        return;
    }
    m_readNumber = number;
    // The checker's preflight runs in this read, on its worker, when the
    // checker lets it; otherwise the checker runs its own. Its answer
    // reaches the snapshot through the subscription, or at the latest when
    // this read ends.
    ScreenCapturePermission* checker = screenCapture();
    std::optional<ScreenCapturePermission::QuietRead> screenRead = checker->beginQuietRead();
    if (!screenRead)
        checker->refresh();
    ensureWorker();
    std::function<bool()> preflight = screenRead ? screenRead->preflight : std::function<bool()>();
    const std::optional<qint64> screenRevision =
        screenRead ? std::optional<qint64>(screenRead->revision) : std::nullopt;
    runRead(m_worker.get(), m_provider, std::move(preflight), screenRevision, m_readState, number,
            QPointer<PermissionMonitor>(this), m_generation);
}

void PermissionMonitor::runRead(SerialWorker* worker, std::shared_ptr<PermissionProvider> provider,
                                std::function<bool()> preflight, std::optional<qint64> screenRevision,
                                std::shared_ptr<ReadState> state, quint64 number, QPointer<PermissionMonitor> self,
                                quint64 generation)
{
    // Results go to the worker's object, which lives on the main thread and
    // outlives the job it runs.
    worker->run([provider = std::move(provider), preflight = std::move(preflight), screenRevision,
                 state = std::move(state), number, worker, self = std::move(self), generation] {
        readNow(worker, *provider, preflight, screenRevision, state, number, self, generation);
    });
}

void PermissionMonitor::readNow(SerialWorker* worker, PermissionProvider& provider,
                                const std::function<bool()>& preflight, std::optional<qint64> screenRevision,
                                const std::shared_ptr<ReadState>& state, quint64 number,
                                const QPointer<PermissionMonitor>& self, quint64 generation)
{
    {
        Reading reading;
        if (preflight) {
            reading.screenPreflight = preflight();
            reading.screenRevision = screenRevision;
        }
        reading.accessibility = provider.windowAccess();
        reading.microphone = deviceAccess(provider.microphone());
        reading.calendar = eventAccess(provider.calendar());
        reading.reminders = eventAccess(provider.reminders());
        reading.notifications = notificationAccess(provider.notifications());
        {
            const std::lock_guard lock(state->handedOverMutex);
            quint64 quiet = (number << 2) | ReadState::quiet;
            if (state->handedOver == reading && state->word.compare_exchange_strong(quiet, number << 2))
                return;
            // A stop dropped this read and numbered the next one: nobody
            // takes this one, so it wakes nobody.
            if ((state->word.load() >> 2) != number)
                return;
            state->handedOver = reading;
        }
        QMetaObject::invokeMethod(
            worker,
            [self, generation, number, reading] {
                if (!self)
                    return;
                if (reading.screenPreflight && self->m_screenCapture) {
                    // The poll's reads ask the preflight without knowing the
                    // checker's revision: theirs is the one current now.
                    std::optional<qint64> revision = reading.screenRevision;
                    if (!revision) {
                        if (std::optional<ScreenCapturePermission::QuietRead> now =
                                self->m_screenCapture->beginQuietRead())
                            revision = now->revision;
                    }
                    if (revision)
                        self->m_screenCapture->finishQuietRead(*revision, *reading.screenPreflight);
                }
                self->finishRead(generation, number, reading);
            },
            Qt::QueuedConnection);
    }
}

void PermissionMonitor::finishRead(quint64 generation, quint64 number, const Reading& reading)
{
    if (generation != m_generation || number != m_readNumber)
        return;
    m_handOverNext = false;
    PermissionSnapshot next;
    next.accessibility = reading.accessibility;
    next.screenRecording = m_screenCapture ? m_screenCapture->allowed() : false;
    next.microphone = reading.microphone;
    next.calendar = reading.calendar;
    next.reminders = reading.reminders;
    next.notifications = reading.notifications;
    if (next != m_snapshot)
        publish(next);
    m_readState->word.store(number << 2);
    if (m_userReadQueued) {
        m_userReadQueued = false;
        beginRead(true);
        return;
    }
    setChecking(false);
}

void PermissionMonitor::publish(const PermissionSnapshot& snapshot)
{
    m_snapshot = snapshot;
    emit snapshotChanged();
    m_notifications.post(NotificationName::permissionsChanged, QVariant::fromValue(snapshot));
}

void PermissionMonitor::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

void PermissionMonitor::setPollInterval(int milliseconds)
{
    m_pollInterval = milliseconds;
    if (m_poll) {
        QTimer* poll = m_poll;
        QMetaObject::invokeMethod(poll, [poll, milliseconds] { poll->setInterval(milliseconds); },
                                  Qt::QueuedConnection);
    }
}

bool PermissionMonitor::isPolling() const
{
    return m_poll != nullptr;
}

QThread* PermissionMonitor::pollThread() const
{
    return m_pollThread.get();
}

void PermissionMonitor::beginActivePolling()
{
    if (m_preview)
        return;
    ++m_pollClients;
    refresh(false);
    if (m_poll)
        return;
    ensureWorker();
    auto thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("PermissionPoll"));
    auto* poll = new QTimer;
    poll->setInterval(m_pollInterval);
    // Qt's coarse timers keep within 5 % of the interval, inside the half
    // second the poll may drift.
    poll->setTimerType(Qt::CoarseTimer);
    poll->moveToThread(thread.get());
    // A tick reads quietly on this thread when no read is in flight,
    // under the number of the last one, so the read stays the monitor's
    // latest; only a reading that differs wakes the main thread. A checker
    // without a preflight of its own to ask there has its check started on
    // the main thread, so each tick goes there.
    std::function<void()> tick;
    const QPointer<PermissionMonitor> self(this);
    auto link = std::make_shared<PollLink>();
    if (std::function<bool()> preflight = screenCapture()->quietPreflight()) {
        tick = [worker = m_worker.get(), provider = m_provider, preflight = std::move(preflight),
                state = m_readState, link, self, generation = m_generation] {
            quint64 word = 0;
            {
                const std::lock_guard lock(link->mutex);
                word = state->word.load();
                if (link->ended || (word & ReadState::phases) != ReadState::idle ||
                    !state->word.compare_exchange_strong(word, word | ReadState::quiet))
                    return;
            }
            // Read right here: a poll then wakes this thread alone.
            readNow(worker, *provider, preflight, std::nullopt, state, word >> 2, self, generation);
        };
    } else {
        tick = [worker = m_worker.get(), link, self] {
            if (link->isEnded())
                return;
            QMetaObject::invokeMethod(
                worker,
                [self, link] {
                    // A tick sent just before the poll ended starts nothing.
                    if (self && !link->isEnded())
                        self->refresh(false);
                },
                Qt::QueuedConnection);
        };
    }
    connect(poll, &QTimer::timeout, poll, std::move(tick));
    connect(thread.get(), &QThread::started, poll, qOverload<>(&QTimer::start));
    // The timer goes on its own thread, where it was started, as the thread
    // ends; the thread goes on the main thread after that.
    connect(thread.get(), &QThread::finished, poll, &QObject::deleteLater, Qt::DirectConnection);
    QThread* ending = thread.get();
    connect(ending, &QThread::finished, this, [this, ending] { dropEndedPoll(ending); }, Qt::QueuedConnection);
    m_poll = poll;
    m_pollLink = std::move(link);
    m_pollThread = std::move(thread);
    m_pollThread->start();
}

void PermissionMonitor::endPoll()
{
    if (!m_poll)
        return;
    {
        const std::lock_guard lock(m_pollLink->mutex);
        m_pollLink->ended = true;
    }
    // The thread's loop ends once a read it may be running returns (a
    // provider may block on the session's services for long): the main
    // thread does not wait for that.
    m_pollThread->quit();
    m_endedPolls.push_back(std::move(m_pollThread));
    m_poll = nullptr;
    m_pollLink.reset();
}

void PermissionMonitor::dropEndedPoll(QThread* thread)
{
    const auto ended = std::find_if(m_endedPolls.begin(), m_endedPolls.end(),
                                    [thread](const std::unique_ptr<QThread>& each) { return each.get() == thread; });
    if (ended == m_endedPolls.end())
        return;
    // It has sent its last signal: only its own clean-up is left to wait for.
    (*ended)->wait();
    m_endedPolls.erase(ended);
}

void PermissionMonitor::endActivePolling()
{
    if (m_preview)
        return;
    m_pollClients = std::max(m_pollClients - 1, 0);
    if (m_pollClients > 0)
        return;
    endPoll();
}

} // namespace pierlane
