#pragma once

// An agent activity reader the tests script: it answers each poll from a
// queue (the last answer repeats), can hold polls until the test lets them
// go, and counts what it was asked.

#include "agents/AgentActivityReading.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace pierlane::agentActivityTest {

class ScriptedActivityReader final : public AgentActivityReading {
public:
    AgentActivityPollResult poll(const std::atomic<bool>* cancelled) override
    {
        std::unique_lock lock(m_mutex);
        ++m_polls;
        ++m_inFlight;
        m_mostInFlight = std::max(m_mostInFlight, m_inFlight);
        m_changed.notify_all();
        bool stopped = false;
        while (m_holding && m_permits == 0) {
            if (m_honourCancel && cancelled && cancelled->load()) {
                stopped = true;
                break;
            }
            m_changed.wait_for(lock, std::chrono::milliseconds(5));
        }
        if (!stopped && m_holding)
            --m_permits;
        if (cancelled && cancelled->load())
            ++m_sawCancel;
        --m_inFlight;
        if (stopped)
            return AgentActivityPollFailure::cancellation();
        AgentActivityPollResult answer = m_answers.empty() ? AgentActivityPollResult(AgentActivitySnapshot{})
                                                           : m_answers.front();
        if (m_answers.size() > 1)
            m_answers.pop_front();
        return answer;
    }

    void answer(std::deque<AgentActivityPollResult> answers)
    {
        std::lock_guard lock(m_mutex);
        m_answers = std::move(answers);
    }
    // Held polls wait until released, one per release. With `honourCancel`
    // a held poll that is told to stop answers with a cancellation.
    void hold(bool honourCancel = false)
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
        m_honourCancel = honourCancel;
    }
    void release(int count = 1)
    {
        std::lock_guard lock(m_mutex);
        m_permits += count;
        m_changed.notify_all();
    }
    void stopHolding()
    {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    // Waits (a bounded while) until `count` polls have begun.
    bool waitForPolls(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_polls >= count; });
    }

    int polls() const
    {
        std::lock_guard lock(m_mutex);
        return m_polls;
    }
    int mostInFlight() const
    {
        std::lock_guard lock(m_mutex);
        return m_mostInFlight;
    }
    int sawCancel() const
    {
        std::lock_guard lock(m_mutex);
        return m_sawCancel;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<AgentActivityPollResult> m_answers;
    bool m_holding = false;
    bool m_honourCancel = false;
    int m_permits = 0;
    int m_polls = 0;
    int m_inFlight = 0;
    int m_mostInFlight = 0;
    int m_sawCancel = 0;
};

} // namespace pierlane::agentActivityTest
