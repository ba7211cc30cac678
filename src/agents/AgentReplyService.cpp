#include "agents/AgentReplyService.h"

#include <QPointer>

namespace pierlane {

AgentReplyService::AgentReplyService(bool restoreT3, std::function<void()> restoreConnection, QObject* parent)
    : QObject(parent)
    , m_restoreT3(restoreT3)
    , m_restoreConnection(std::move(restoreConnection))
{
    if (m_restoreT3)
        restoreConnectionIfNeeded();
}

AgentReplyService::AgentReplyService(std::shared_ptr<AgentReplyConnector> t3, bool restoreT3, QObject* parent)
    : QObject(parent)
    , m_restoreT3(restoreT3)
    , m_t3(std::move(t3))
{
    if (m_t3) {
        // Only later changes count: the state current now is what the views
        // first draw.
        connect(m_t3.get(), &AgentReplyConnector::stateChanged, this, &AgentReplyService::bumpRevision);
        std::weak_ptr<AgentReplyConnector> weak = m_t3;
        m_restoreConnection = [weak] {
            if (auto connector = weak.lock())
                connector->restore();
        };
    }
    if (m_restoreT3)
        restoreConnectionIfNeeded();
}

AgentReplyService::~AgentReplyService()
{
    if (m_t3)
        disconnect(m_t3.get(), nullptr, this, nullptr);
}

bool AgentReplyService::isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool AgentReplyService::isTooLong(const QString& text)
{
    // Counting UTF-16 units first keeps an ordinary reply from being encoded
    // on every keystroke: a UTF-16 unit never becomes fewer than one byte.
    if (text.size() > maximumReplyBytes)
        return true;
    if (text.size() * 3 <= maximumReplyBytes)
        return false;
    return text.toUtf8().size() > maximumReplyBytes;
}

std::shared_ptr<AgentReplyTransport> AgentReplyService::transport(const AgentReplyDestination& destination) const
{
    if (auto kept = m_transports.constFind(destination); kept != m_transports.constEnd())
        return *kept;
    if (m_t3 && m_t3->isConnected())
        return m_t3->transport(destination);
    return nullptr;
}

bool AgentReplyService::isAvailable(const AgentActivitySession& session) const
{
    if (session.sourceUnavailable || session.catchingUp)
        return false;
    const AgentReplyDestination destination = AgentReplyDestination::of(session);
    const std::shared_ptr<AgentReplyTransport> found = transport(destination);
    return found && found->canSend(destination);
}

void AgentReplyService::send(const QString& text, const AgentActivitySession& session,
                             std::function<void(Result)> done)
{
    const AgentReplyDestination destination = AgentReplyDestination::of(session);
    if (m_sending) {
        // The running send's own outcome is still to come for its
        // destination; only other destinations keep the refusal.
        if (*m_sending == destination) {
            if (done)
                done(Result::busy);
            return;
        }
        return finish(destination, text, Result::busy, done);
    }
    if (isBlank(text) || isTooLong(text))
        return finish(destination, text, Result::invalid, done);
    if (!isAvailable(session))
        return finish(destination, text, Result::unavailable, done);
    const std::shared_ptr<AgentReplyTransport> carrier = transport(destination);
    if (!carrier)
        return finish(destination, text, Result::unavailable, done);
    if (!m_transports.contains(destination)) {
        m_transports.insert(destination, carrier);
        bumpRevision();
    }

    if (m_results.remove(destination))
        emit resultChanged(destination);
    m_sending = destination;
    emit sendingChanged();

    QPointer<AgentReplyService> weak(this);
    auto answered = std::make_shared<bool>(false);
    carrier->send(text, destination, [weak, answered, destination, text, done](AgentReplyDelivery delivery) {
        if (*answered || !weak)
            return;
        *answered = true;
        weak->m_sending.reset();
        emit weak->sendingChanged();
        switch (delivery) {
        case AgentReplyDelivery::accepted: return weak->finish(destination, text, Result::accepted, done);
        case AgentReplyDelivery::refused: return weak->finish(destination, text, Result::rejected, done);
        case AgentReplyDelivery::failed: return weak->finish(destination, text, Result::unconfirmed, done);
        }
    });
}

void AgentReplyService::finish(const AgentReplyDestination& destination, const QString& text, Result result,
                               const std::function<void(Result)>& done)
{
    // A reply the session took is gone from its draft, unless the user has
    // typed on since it left; every other outcome leaves the draft for
    // another attempt.
    if (result == Result::accepted && m_drafts.value(destination) == text)
        setDraft(destination, QString());
    m_results.insert(destination, result);
    emit resultChanged(destination);
    if (done)
        done(result);
}

std::optional<AgentReplyService::Result> AgentReplyService::lastResult(const AgentReplyDestination& destination) const
{
    if (auto found = m_results.constFind(destination); found != m_results.constEnd())
        return *found;
    return std::nullopt;
}

QString AgentReplyService::draft(const AgentReplyDestination& destination) const
{
    return m_drafts.value(destination);
}

void AgentReplyService::setDraft(const AgentReplyDestination& destination, const QString& text)
{
    if (m_drafts.value(destination) == text)
        return;
    if (text.isEmpty())
        m_drafts.remove(destination);
    else
        m_drafts.insert(destination, text);
    emit draftChanged(destination);
}

void AgentReplyService::bumpRevision()
{
    ++m_revision;
    emit revisionChanged();
}

void AgentReplyService::restoreConnectionIfNeeded()
{
    if (m_restoreTried)
        return;
    m_restoreTried = true;
    // Never from inside the caller (the activation of a service): the
    // connector may take its time and publish on its own.
    QPointer<AgentReplyService> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak] {
            if (weak && weak->m_restoreConnection)
                weak->m_restoreConnection();
        },
        Qt::QueuedConnection);
}

} // namespace pierlane
