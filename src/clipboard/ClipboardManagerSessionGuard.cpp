/*
 * Turns session and presentation-mode signals into queued changes of two pieces of state, the set
 * of reasons and the presentation flag. A change goes through schedule(), which applies it in a
 * later event-loop turn and calls report() in that same turn. report() derives the verdict from
 * both pieces and calls back when it differs from the last one handed out.
 */
#include "clipboard/ClipboardManagerSessionGuard.h"

#include "platform/SessionState.h"

namespace pierlane {

ClipboardManagerSessionGuard::ClipboardManagerSessionGuard(SessionState& session, PresentationMode presentation,
                                                           Changed changed, QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_changed(std::move(changed))
{
    if (presentation.subscribe) {
        m_presentationSubscription = presentation.subscribe(this, [this](bool on) {
            schedule([this, on] { m_presentation = on; });
        });
    }
    connect(&session, &SessionState::conditionsChanged, this, [this] { schedule([this] { takeConditions(); }); });

    // The first verdict: the values now, once the session's states are known.
    const auto first = [this, current = std::move(presentation.current)] {
        schedule([this, current] {
            if (current)
                m_presentation = current();
            takeConditions();
        });
    };
    if (session.ready())
        first();
    else
        connect(&session, &SessionState::readyChanged, this, first, Qt::SingleShotConnection);
}

QSet<QString> ClipboardManagerSessionGuard::reasonsOf(const SessionConditions& conditions)
{
    QSet<QString> reasons;
    if (conditions.sleeping)
        reasons.insert(sleepReason);
    if (conditions.displayAsleep)
        reasons.insert(displayReason);
    if (!conditions.sessionActive)
        reasons.insert(sessionReason);
    if (conditions.locked)
        reasons.insert(lockReason);
    return reasons;
}

void ClipboardManagerSessionGuard::schedule(std::function<void()> change)
{
    // A task of its own on the main thread; dropped when the guard is gone
    // by the time it runs.
    QMetaObject::invokeMethod(
        this,
        [this, change = std::move(change)] {
            change();
            report();
        },
        Qt::QueuedConnection);
}

// Reads the conditions when the queued task runs, not when the signal came. Of several signals
// queued together, the first task already takes the newest state and the later ones usually find
// nothing new to report.
void ClipboardManagerSessionGuard::takeConditions()
{
    if (m_session)
        m_inactiveReasons = reasonsOf(m_session->conditions());
}

void ClipboardManagerSessionGuard::report()
{
    // Nothing is reported before the session's states are known.
    if (!m_session || (!m_reported && !m_session->ready()))
        return;
    const bool pause = verdict();
    // An empty optional equals neither bool, so the first verdict goes out even when it is false.
    if (m_reported == pause)
        return;
    // Stored before the callback: if that spins an event loop, a queued change running inside it
    // compares against this verdict.
    m_reported = pause;
    if (m_changed)
        m_changed(pause);
}

} // namespace pierlane
