/*
 * Keeps the pending sleeps in a map keyed by their timer objects. after() adds an entry and hands
 * the timer to the caller, advance() moves the time and runs what has come due, and dropping a
 * timer cancels its sleep. The clock must outlive its timers, whose destructors reach back into
 * it.
 */
#pragma once

// The clock the agent service tests move by hand.

#include "agents/TokenUsageClock.h"
#include "agents/TokenUsageTestValues.h"

#include <QDateTime>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace pierlane::tokenUsageTest {

// A clock the test moves: sleeps fire when the test advances past them.
class ManualClock final : public TokenUsageClock {
public:
    QDateTime now() const override { return m_now; }
    std::unique_ptr<TokenUsageTimer> after(double seconds, std::function<void()> fire) override
    {
        auto timer = std::make_unique<Sleep>(this);
        m_sleeps[timer.get()] = {m_now.addMSecs(qint64(seconds * 1000)), std::move(fire)};
        return timer;
    }
    void advance(double seconds)
    {
        m_now = m_now.addMSecs(qint64(seconds * 1000));
        // Due callbacks are collected and their entries erased before any runs, because a callback
        // may add or drop sleeps and so change the map.
        std::vector<std::function<void()>> due;
        for (auto it = m_sleeps.begin(); it != m_sleeps.end();) {
            if (it->second.first <= m_now) {
                due.push_back(it->second.second);
                it = m_sleeps.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& fire : due)
            fire();
    }
    size_t pendingSleeps() const { return m_sleeps.size(); }

    QDateTime m_now = utc("2026-03-01T12:00:00Z");

private:
    struct Sleep final : TokenUsageTimer {
        explicit Sleep(ManualClock* clock)
            : clock(clock)
        {
        }
        // Does nothing for a sleep that has already fired.
        ~Sleep() override { clock->m_sleeps.erase(this); }
        ManualClock* clock;
    };
    std::map<const TokenUsageTimer*, std::pair<QDateTime, std::function<void()>>> m_sleeps;
};

} // namespace pierlane::tokenUsageTest
