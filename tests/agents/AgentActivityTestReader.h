#pragma once

// An agent activity reader the tests script: each poll takes the next answer
// of a queue (the last one repeats) and gives it at once, or holds it until
// the test lets it go; it counts what it was asked. Main thread only.

#include "agents/AgentActivityReading.h"
#include "agents/AgentActivityService.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <utility>

namespace pierlane::agentActivityTest {

class ScriptedActivityReader final : public AgentActivityReading {
public:
    void poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done) override
    {
        ++m_polls;
        AgentActivitySnapshotResult answer = m_answers.empty() ? AgentActivitySnapshotResult(AgentActivitySnapshot{})
                                                               : m_answers.front();
        if (m_answers.size() > 1)
            m_answers.pop_front();
        if (!m_holding) {
            done(std::move(answer));
            return;
        }
        m_held.push_back({std::move(cancel), std::move(done), std::move(answer)});
        m_mostHeld = std::max(m_mostHeld, int(m_held.size()));
    }

    void answer(std::deque<AgentActivitySnapshotResult> answers) { m_answers = std::move(answers); }
    // Polls from now on wait for release().
    void hold() { m_holding = true; }
    // Answers the oldest `count` held polls, even those told to stop: the
    // worst a reader may do.
    void release(int count = 1)
    {
        for (int i = 0; i < count && !m_held.empty(); ++i) {
            Held held = std::move(m_held.front());
            m_held.pop_front();
            if (held.cancel && held.cancel->load())
                ++m_answeredAfterCancel;
            held.done(std::move(held.answer));
        }
    }
    // Answers every held poll and holds no more.
    void stopHolding()
    {
        m_holding = false;
        release(int(m_held.size()));
    }

    int polls() const { return m_polls; }
    // The most polls waiting for an answer at once.
    int mostHeld() const { return m_mostHeld; }
    // Held polls answered although their caller had told them to stop.
    int answeredAfterCancel() const { return m_answeredAfterCancel; }

private:
    struct Held {
        TokenUsageCancelFlag cancel;
        std::function<void(AgentActivitySnapshotResult)> done;
        AgentActivitySnapshotResult answer;
    };

    std::deque<AgentActivitySnapshotResult> m_answers;
    std::deque<Held> m_held;
    bool m_holding = false;
    int m_polls = 0;
    int m_mostHeld = 0;
    int m_answeredAfterCancel = 0;
};

// Has `service` read `snapshot` through `reader` now, switching the service
// on when it is off, and waits (at most 5 seconds) until the read is over.
inline void publishThrough(AgentActivityService& service, ScriptedActivityReader& reader,
                           AgentActivitySnapshot snapshot)
{
    reader.answer({AgentActivitySnapshotResult(std::move(snapshot))});
    if (!service.isActive())
        service.setActive(true);
    else
        service.refresh();
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (service.loading() && timer.elapsed() < 5000);
}

} // namespace pierlane::agentActivityTest
