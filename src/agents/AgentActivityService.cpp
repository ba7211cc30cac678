/*
 * Runs a polling loop that keeps one snapshot of agent sessions current. Activation and timer
 * ticks lead to a read, whose answer is queued back to the event loop and folded into the snapshot
 * there. A read record, its id and a generation decide whether an answer still counts, so stopping
 * need not wait for the reader.
 */
#include "agents/AgentActivityService.h"

#include "agents/AgentActivityPresentation.h"
#include "agents/AgentBotAvatarCache.h"
#include "agents/AgentReplyService.h"

#include <QPointer>

#include <algorithm>

namespace pierlane {

namespace {

// A cancellation, or a failure without a read error, gets the general "unavailable" sentence,
// since an empty optional equals no error value.
QString failureText(const AgentActivityPollFailure& failure)
{
    if (failure.error == AgentActivityReadError::invalidSource)
        return message(AgentActivityReadError::invalidSource);
    return message(AgentActivityReadError::unavailable);
}

} // namespace

AgentActivityService::AgentActivityService(std::shared_ptr<AgentActivityReading> reader,
                                           AgentBotAvatarCache& avatars, double pollingInterval,
                                           std::unique_ptr<AgentReplyService> replies,
                                           std::shared_ptr<TokenUsageClock> clock, QObject* parent)
    : QObject(parent)
    , m_reader(std::move(reader))
    , m_pollingInterval(std::max(pollingInterval, minimumPollingInterval))
    , m_replies(replies ? std::move(replies) : std::make_unique<AgentReplyService>(false))
    , m_avatars(&avatars)
    , m_clock(clock ? std::move(clock) : std::make_shared<BootTokenUsageClock>())
{
}

AgentActivityService::~AgentActivityService()
{
    // The read in flight is told to stop; should it answer all the same, it
    // finds the service gone.
    stop();
}

void AgentActivityService::setSelectedSessionID(const std::optional<QString>& id)
{
    if (id == m_selectedSessionID)
        return;
    m_selectedSessionID = id;
    emit selectedSessionIDChanged();
}

void AgentActivityService::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        stop();
        emit isActiveChanged();
        return;
    }
    // Listeners run inside this emit and may call setActive(false), so the state is tested again
    // before anything starts.
    emit isActiveChanged();
    if (!m_active)
        return; // switched off again by a listener
    m_replies->restoreConnectionIfNeeded();
    refresh();
    if (!m_polling)
        m_polling = repeatEvery(m_clock, m_pollingInterval, this, [this] {
            // A loadingChanged listener can deactivate the service during the first refresh,
            // before the timer exists; the next tick then ends the loop here.
            if (!m_active) {
                m_polling.reset();
                return;
            }
            refresh();
        });
}

void AgentActivityService::stop()
{
    // A new generation disowns answers already queued, and clearing the read record lets a
    // reactivation read at once. If read 1 is cancelled and read 2 starts, a late answer with id 1
    // matches nothing and is dropped.
    m_generation = QUuid::createUuid();
    m_polling.reset();
    if (m_work) {
        m_work->cancel->store(true);
        m_work.reset();
    }
    if (m_loading) {
        m_loading = false;
        emit loadingChanged();
    }
}

void AgentActivityService::refresh()
{
    // The read record is filled before poll() is called, so a refresh made from within poll()
    // stops here.
    if (!m_active || m_work)
        return;
    const quint64 id = m_nextReadId++;
    m_work = Read{id, m_generation, makeTokenUsageCancelFlag()};
    const TokenUsageCancelFlag cancel = m_work->cancel;
    QPointer<AgentActivityService> weak(this);
    m_reader->poll(cancel, [weak, id](AgentActivitySnapshotResult result) {
        if (!weak)
            return;
        // Handled on a later turn of the event loop, outside the reader's own
        // delivery (which may come before poll() returns).
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, id, result = std::move(result)]() mutable {
                if (weak)
                    weak->finished(id, std::move(result));
            },
            Qt::QueuedConnection);
    });
    // Raised after poll() returns, yet never too late: even an immediate answer is queued, so
    // finished() cannot have cleared it first.
    if (!m_loading) {
        m_loading = true;
        emit loadingChanged();
    }
}

void AgentActivityService::finished(quint64 id, AgentActivitySnapshotResult result)
{
    // Must come first: an answer that fails any of these tests leaves the snapshot, the error and
    // the newer read untouched.
    if (!m_work || m_work->id != id || m_work->generation != m_generation || !m_active || m_work->cancel->load())
        return;
    AgentActivitySnapshot snapshot;
    std::optional<QString> errorMessage;
    if (auto* read = std::get_if<AgentActivitySnapshot>(&result)) {
        snapshot = AgentActivityPresentation::reconcile(*read, m_snapshot);
    } else {
        errorMessage = failureText(std::get<AgentActivityPollFailure>(result));
        // The sessions stay listed, each marked as no longer read.
        snapshot = m_snapshot;
        for (AgentActivitySession& session : snapshot.sessions)
            session.sourceUnavailable = true;
    }
    // Every field is set before anyone hears of it, so that a listener that
    // asks for a read finds none in flight.
    const bool snapshotChanges = !(snapshot == m_snapshot);
    const bool errorChanges = errorMessage != m_errorMessage;
    m_snapshot = std::move(snapshot);
    m_errorMessage = std::move(errorMessage);
    m_loading = false;
    m_work.reset();
    if (snapshotChanges)
        emit snapshotChanged();
    if (errorChanges)
        emit errorMessageChanged();
    emit loadingChanged();
}

} // namespace pierlane
