/*
 * Tests the repeating poll timer and the clock beneath it. The loop tests drive repeatEvery with a
 * hand-advanced clock: advancing makes a sleep end, but the tick itself runs once the Qt event
 * loop is processed, so each test controls both stages. The last two tests use BootTokenUsageClock
 * with real time and check that its sleeps share one timer.
 */
#include "agents/TokenUsageClock.h"

#include "agents/TokenUsageTestClock.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::tokenUsageTest;
using pierlane::testsupport::waitUntil;

TEST(TokenUsagePollLoop, TicksOnceEveryIntervalOnALaterTurnOfTheEventLoop)
{
    const auto clock = std::make_shared<ManualClock>();
    QObject context;
    int ticks = 0;
    const auto loop = repeatEvery(clock, 3, &context, [&] { ++ticks; });

    // Checks the count twice per step, because a tick that ran inside advance() would call back
    // into code that isn't prepared for it. The steps end at 2.9, 3, 5, 6 and 9 seconds.
    struct Step {
        double advance;
        int ticksBeforeEvents;
        int ticksAfterEvents;
    };
    const Step steps[] = {
        {2.9, 0, 0}, // not yet due
        {0.1, 0, 1}, // due at 3 s, delivered by the event loop
        {2.0, 1, 1},
        {1.0, 1, 2}, // the next sleep began once the first tick returned
        {3.0, 2, 3},
    };
    for (const Step& step : steps) {
        clock->advance(step.advance);
        EXPECT_EQ(ticks, step.ticksBeforeEvents);
        QCoreApplication::processEvents();
        EXPECT_EQ(ticks, step.ticksAfterEvents);
    }
    // One sleep is pending after each tick, so ticks don't pile up further sleeps.
    EXPECT_EQ(clock->pendingSleeps(), 1u);
}

TEST(TokenUsagePollLoop, EndsWhenItsTimerGoesEvenFromInsideATick)
{
    const auto clock = std::make_shared<ManualClock>();
    QObject context;
    int ticks = 0;
    std::unique_ptr<TokenUsageTimer> loop;
    // The callback holds `loop` by reference and destroys the timer that is calling it. The loop
    // must therefore not touch the timer or start another sleep once the callback returns.
    loop = repeatEvery(clock, 1, &context, [&] {
        ++ticks;
        loop.reset();
    });
    clock->advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(clock->pendingSleeps(), 0u);
    clock->advance(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 1);
}

TEST(TokenUsagePollLoop, ATickAlreadyQueuedIsDroppedOnceTheTimerWent)
{
    const auto clock = std::make_shared<ManualClock>();
    QObject context;
    int ticks = 0;
    auto loop = repeatEvery(clock, 1, &context, [&] { ++ticks; });
    clock->advance(1); // fired; its tick waits for the event loop
    // Reset comes between firing and event processing, the gap in which a tick is queued but not
    // yet run.
    loop.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);
}

TEST(TokenUsagePollLoop, EndsWithItsContext)
{
    const auto clock = std::make_shared<ManualClock>();
    auto context = std::make_unique<QObject>();
    int ticks = 0;
    const auto loop = repeatEvery(clock, 1, context.get(), [&] { ++ticks; });
    clock->advance(1);
    // The context goes in that same gap while `loop` still exists, so its end alone must stop the
    // ticks.
    context.reset();
    QCoreApplication::processEvents();
    clock->advance(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 0);
}

TEST(BootTokenUsageClock, EverySleepOfTheThreadSharesOneTimer)
{
    int opened = 0;
    // Counts how often a timer is opened and otherwise hands out the real one.
    const auto clock = std::make_shared<BootTokenUsageClock>([&opened] {
        ++opened;
        return BootTokenUsageClock::openBootTimer();
    });
    QObject context;
    int ticks = 0;
    // A poll loop sleeps anew after every tick.
    auto loop = repeatEvery(clock, 0.01, &context, [&] { ++ticks; });
    EXPECT_TRUE(waitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Five ticks need five sleeps in turn, so a timer opened per sleep would push `opened`
            // above 1.
            return ticks >= 5;
        },
        10000));
    loop.reset();
    EXPECT_EQ(opened, 1);
}

TEST(BootTokenUsageClock, SleepsOnTheSharedTimerEndInTheirOrderAndACancelledOneNever)
{
    BootTokenUsageClock clock;
    QStringList fired;
    // Started out of order, so the result shows that the due time decides. The handles are kept
    // because dropping one cancels its sleep.
    auto late = clock.after(0.06, [&] { fired << QStringLiteral("late"); });
    auto cancelled = clock.after(0.02, [&] { fired << QStringLiteral("cancelled"); });
    auto early = clock.after(0.01, [&] { fired << QStringLiteral("early"); });
    cancelled.reset();
    EXPECT_TRUE(waitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // The cancelled sleep was due at 0.02 s, well before the late one, so it would be in
            // the list by now.
            return fired.size() >= 2;
        },
        10000));
    EXPECT_EQ(fired, (QStringList{QStringLiteral("early"), QStringLiteral("late")}));
}
