// The productivity service's stopwatch, habit days and water reminder, with
// an injected clock, in-memory defaults and in-memory notifications.
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryUserNotifications.h"
#include "widgets/personal/ProductivityService.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;

namespace {

// A fixed moment in UTC keeps the expected deadlines independent of the day and the time zone in
// which the tests run.
const QDateTime productivityBase(QDate(2026, 3, 7), QTime(10, 0, 0), Qt::UTC);

// The service is declared last and so destroyed first, before the defaults, notifications and
// clock that it uses. Those outlive each service that make() builds, which is how a test plays a
// relaunch over the same stored values.
struct ProductivityRig {
    MemoryUserDefaults defaults;
    MemoryUserNotifications notices;
    QDateTime clock = productivityBase;
    std::unique_ptr<ProductivityService> service;

    explicit ProductivityRig(bool preview = false, bool withNotices = true) { make(preview, withNotices); }

    void make(bool preview = false, bool withNotices = true)
    {
        // The old service has to go before the new one is constructed. Otherwise both would exist
        // for a moment over the same defaults and notifications, which no real relaunch does.
        service.reset();
        ProductivityService::Environment environment;
        // A null pointer stands for a system without notifications. The rig's own object still
        // exists then, but the service never hears of it.
        environment.notifications = withNotices ? &notices : nullptr;
        // The clock is read anew at each call, so advance() moves the time of a running service
        // without rebuilding it.
        environment.now = [this] { return clock; };
        service = std::make_unique<ProductivityService>(preview, &defaults, environment);
    }
    // The step is cut to whole milliseconds: 12.5 becomes 12500.
    void advance(double seconds) { clock = clock.addMSecs(qint64(seconds * 1000)); }
    // Reads the defaults and not the service, so it shows what a relaunch would find. Nullopt
    // means that no deadline is stored.
    std::optional<double> storedDeadlineSeconds() const { return defaults.doubleValue("waterDeadline"); }
};

// Local time, because habit days follow the local calendar. The default hour of noon keeps the
// moment well inside its day.
QDateTime localMoment(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::LocalTime);
}

} // namespace

TEST(ProductivityStopwatch, AccumulatesAcrossStartAndStop)
{
    ProductivityRig rig;
    ProductivityService& tools = *rig.service;
    QSignalSpy changed(&tools, &ProductivityService::stopwatchChanged);
    EXPECT_FALSE(tools.stopwatchRunning());
    EXPECT_EQ(tools.elapsed(rig.clock), 0);

    tools.toggleStopwatch(); // 10:00:00 start
    EXPECT_EQ(tools.stopwatchStart(), rig.clock);
    rig.advance(30);
    // Stopping adds the segment just ended to the stored total. The 30 seconds that pass before
    // the next start must not count.
    tools.toggleStopwatch(); // 10:00:30 stop, 30 s accumulated
    EXPECT_FALSE(tools.stopwatchRunning());
    EXPECT_DOUBLE_EQ(tools.stopwatchElapsed(), 30);
    rig.advance(30);
    tools.toggleStopwatch(); // 10:01:00 start again
    // 30 seconds from the first segment and 10 from the running one.
    EXPECT_DOUBLE_EQ(tools.elapsed(rig.clock.addSecs(10)), 40);
    // A moment before the running segment's start is not clamped.
    EXPECT_DOUBLE_EQ(tools.elapsed(rig.clock.addSecs(-5)), 25);
    // One signal for each of the three toggles. Asking for elapsed() changes nothing and emits
    // nothing.
    EXPECT_EQ(changed.count(), 3);
}

TEST(ProductivityStopwatch, StoppedReadingIgnoresTheMomentAndResetWritesBothValues)
{
    ProductivityRig rig;
    ProductivityService& tools = *rig.service;
    tools.toggleStopwatch();
    rig.advance(12.5);
    tools.toggleStopwatch();
    // With no segment running, the total is the whole answer, whether the moment lies an hour
    // before the stop or a day after it.
    for (int offset : {-3600, 0, 86400})
        EXPECT_DOUBLE_EQ(tools.elapsed(rig.clock.addSecs(offset)), 12.5);

    tools.toggleStopwatch();
    // A reset takes both writes. Clearing the start ends the running segment without adding it,
    // and zeroing the total removes the 12.5 seconds from before. With only one of them, the
    // reading would stay at 12.5 or go on counting.
    tools.setStopwatchStart(std::nullopt);
    tools.setStopwatchElapsed(0);
    EXPECT_FALSE(tools.stopwatchRunning());
    EXPECT_EQ(tools.elapsed(rig.clock.addSecs(100)), 0);
    // The stopwatch never persists.
    EXPECT_TRUE(rig.defaults.keys().isEmpty());
}

TEST(ProductivityHabits, DayKeysHaveNoLeadingZerosAcrossMonthAndYearEnds)
{
    struct Case {
        QDate day;
        const char* key;
    };
    // Besides the ends of months and years, the table has a leap day and a year of three digits,
    // which must not be padded either.
    const Case cases[] = {
        {{2026, 3, 7}, "2026-3-7"},     {{2026, 12, 25}, "2026-12-25"}, {{2026, 12, 31}, "2026-12-31"},
        {{2027, 1, 1}, "2027-1-1"},     {{2027, 1, 10}, "2027-1-10"},   {{2028, 2, 29}, "2028-2-29"},
        {{2026, 1, 31}, "2026-1-31"},   {{2026, 2, 1}, "2026-2-1"},     {{999, 9, 9}, "999-9-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // dayKey() takes a plain date here and a moment in the loop below. Both must give the same
        // text, since marking uses a moment and asking uses a date.
        EXPECT_EQ(ProductivityService::dayKey(c.day), QString::fromLatin1(c.key));
        // The moment's day is taken in the local calendar, whatever its hour.
        for (int hour : {0, 12, 23})
            EXPECT_EQ(ProductivityService::dayKey(QDateTime(c.day, QTime(hour, 59), Qt::LocalTime)),
                      QString::fromLatin1(c.key));
    }
}

TEST(ProductivityHabits, ToggleMarksAndClearsAndTheStoredArrayFollows)
{
    ProductivityRig rig;
    ProductivityService& tools = *rig.service;
    QSignalSpy changed(&tools, &ProductivityService::habitDaysChanged);

    tools.toggleHabit(localMoment(2027, 1, 1, 8));
    tools.toggleHabit(localMoment(2027, 1, 10, 8));
    EXPECT_EQ(tools.habitDays(), (QSet<QString>{"2027-1-1", "2027-1-10"}));
    EXPECT_TRUE(tools.isHabitDone(QDate(2027, 1, 1)));
    QStringList stored = rig.defaults.stringListValue("habitDays").value_or(QStringList{});
    // The days are kept in a set, which has no order, so the stored list is sorted before it is
    // compared.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{"2027-1-1", "2027-1-10"}));

    // Two moments of the same day: the second clears the first.
    tools.toggleHabit(localMoment(2027, 1, 10, 22));
    EXPECT_EQ(tools.habitDays(), QSet<QString>{"2027-1-1"});
    EXPECT_EQ(rig.defaults.stringListValue("habitDays"), QStringList{"2027-1-1"});
    // Marking and clearing each emit once, which makes three for the three toggles.
    EXPECT_EQ(changed.count(), 3);
}

TEST(ProductivityHabits, RestoresStoredDaysAndNeverMatchesAnotherKeyForm)
{
    ProductivityRig rig;
    rig.defaults.setStringList("habitDays", {"2027-01-01", "2027-1-2"});
    // The rig's first service was built before the list was stored. Stored days are read at
    // construction, so a new one is needed.
    rig.make();
    // Days match by their exact text. The zero-padded "2027-01-01" names the same day to a reader
    // but is a different key.
    EXPECT_FALSE(rig.service->isHabitDone(QDate(2027, 1, 1)));
    EXPECT_TRUE(rig.service->isHabitDone(QDate(2027, 1, 2)));
    // Marking 1 January adds its own key beside the foreign one.
    rig.service->toggleHabit(localMoment(2027, 1, 1));
    // The restored entries are kept as they were found: the padded key is neither rewritten nor
    // dropped.
    EXPECT_EQ(rig.service->habitDays(), (QSet<QString>{"2027-01-01", "2027-1-2", "2027-1-1"}));
}

TEST(ProductivityPreview, NeverReadsOrWritesTheStoredKeys)
{
    ProductivityRig rig;
    rig.defaults.setStringList("habitDays", {"2026-3-7"});
    rig.defaults.setValue("waterDeadline", 800000000.0);
    rig.make(true);
    EXPECT_TRUE(rig.service->habitDays().isEmpty());
    EXPECT_FALSE(rig.service->waterDeadline());

    // Not the stored day, so a preview that wrote its habits would leave a visibly different list
    // in the defaults.
    rig.service->toggleHabit(localMoment(2026, 3, 8));
    rig.service->remindWater();
    EXPECT_EQ(rig.defaults.stringListValue("habitDays"), QStringList{"2026-3-7"});
    EXPECT_EQ(rig.storedDeadlineSeconds(), 800000000.0);
    EXPECT_TRUE(rig.notices.added().isEmpty());
    // The reminder in a preview stops short of the notifications altogether: no question to the
    // user and no notice.
    EXPECT_EQ(rig.notices.authorizationRequests(), 0);
}

TEST(ProductivityWater, ReminderReachesTheNotificationsWithItsTexts)
{
    ProductivityRig rig;
    ProductivityService& tools = *rig.service;
    tools.remindWater();
    ASSERT_TRUE(tools.waterDeadline());
    // A reminder runs for 1800 seconds, half an hour from the moment of the call.
    EXPECT_EQ(*tools.waterDeadline(), productivityBase.addSecs(1800));
    // Stored as seconds since 1 January 2001 UTC.
    EXPECT_EQ(rig.storedDeadlineSeconds(),
              double(productivityBase.addSecs(1800).toSecsSinceEpoch() - 978307200LL));
    EXPECT_EQ(rig.notices.authorizationRequests(), 1);
    // The notice is filed under the fixed identifier "water", by which it is later replaced or
    // removed.
    const auto pending = rig.notices.pending("water");
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->title, QStringLiteral("Time for water"));
    EXPECT_EQ(pending->body, QStringLiteral("Take a moment to hydrate."));
    EXPECT_TRUE(pending->defaultSound);
    EXPECT_DOUBLE_EQ(pending->interval, 1800);
    // Success is silent; the status is kept for failures.
    EXPECT_FALSE(tools.status());
}

TEST(ProductivityWater, FailuresKeepTheDeadlineAndSayWhy)
{
    struct Case {
        const char* name;
        // Three outcomes: true grants, false is the user's refusal, and nullopt means that the
        // request itself failed. Only the refusal leads to the advice to enable notifications.
        std::optional<bool> grant;
        bool addSucceeds;
        bool withNotices;
        const char* status;
    };
    const Case cases[] = {
        {"refused", false, true, true, "Water timer started; enable notifications for alerts."},
        {"request failed", std::nullopt, true, true, "Could not schedule water reminder"},
        {"add failed", true, false, true, "Could not schedule water reminder"},
        {"no notifications", true, true, false, "Could not schedule water reminder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductivityRig rig(false, c.withNotices);
        rig.notices.grant = c.grant;
        rig.notices.addSucceeds = c.addSucceeds;
        rig.service->remindWater();
        // The deadline is set and stored whatever becomes of the notice, so the countdown still
        // works on a system that cannot alert.
        EXPECT_EQ(rig.service->waterDeadline(), productivityBase.addSecs(1800));
        EXPECT_TRUE(rig.storedDeadlineSeconds());
        EXPECT_EQ(rig.service->status(), QString::fromUtf8(c.status));
        EXPECT_TRUE(rig.notices.pendingIdentifiers().isEmpty());
    }
}

TEST(ProductivityWater, SecondReminderRestartsTheCycleWithOnePendingNotice)
{
    ProductivityRig rig;
    rig.service->remindWater();
    rig.advance(600);
    rig.service->remindWater();
    // Counted from the second call: 600 + 1800 = 2400 seconds after the base. The time left from
    // the first reminder is dropped.
    EXPECT_EQ(rig.service->waterDeadline(), productivityBase.addSecs(600 + 1800));
    EXPECT_EQ(rig.notices.pendingIdentifiers(), QStringList{"water"});
    // Both calls reached the notifications, but the second notice took the place of the first
    // because they share an identifier.
    EXPECT_EQ(rig.notices.added().size(), 2);
}

TEST(ProductivityWater, CancelClearsEverythingAndIsHarmlessWithoutADeadline)
{
    ProductivityRig rig;
    rig.service->cancelWater();
    EXPECT_FALSE(rig.service->waterDeadline());
    // Even without a deadline the notice is withdrawn, which also clears one that might be left
    // from an earlier run.
    EXPECT_EQ(rig.notices.removed(), QStringList{"water"});

    rig.service->remindWater();
    rig.service->cancelWater();
    EXPECT_FALSE(rig.service->waterDeadline());
    // The key is removed and not set to zero, so that a relaunch finds no deadline instead of one
    // long past.
    EXPECT_FALSE(rig.defaults.contains("waterDeadline"));
    EXPECT_TRUE(rig.notices.pendingIdentifiers().isEmpty());
}

TEST(ProductivityWater, CancelWhileTheNoticeIsOnItsWayLeavesNothingPending)
{
    ProductivityRig rig;
    // With answers held back, the permission is still undecided when the reminder is cancelled.
    // release() then delivers the late answer, which must neither add a notice nor set a message.
    rig.notices.holdAnswers = true;
    rig.service->remindWater();
    rig.service->cancelWater();
    rig.notices.release();
    EXPECT_TRUE(rig.notices.pendingIdentifiers().isEmpty());
    EXPECT_FALSE(rig.service->status());

    // The answer to an add already under way when reminders stop.
    rig.notices.holdAnswers = false;
    // Now the permission is answered at once and only the add is held, so the cancel falls into
    // the later of the two waits.
    rig.notices.holdAdds = true;
    rig.service->remindWater();
    rig.service->cancelWater();
    rig.notices.release();
    EXPECT_TRUE(rig.notices.pendingIdentifiers().isEmpty());
}

TEST(ProductivityWater, NoticeIntervalFollowsTheDeadlinesCycle)
{
    struct Case {
        double deadlineFromNow; // seconds
        double interval;
    };
    // A deadline ahead gives its own distance, at least 1 second, so 0.4 becomes 1 and 3600 is not
    // cut to one cycle. A deadline that is due or past gives the time to the next multiple of 1800
    // after it: at -2700 one cycle and 900 seconds have gone, which leaves 900. At -7200 exactly
    // four cycles have gone, so a full 1800 remains.
    const Case cases[] = {
        {1800, 1800}, {600, 600}, {0.4, 1}, {0, 1800}, {-0.5, 1799.5}, {-2700, 900},
        {-7200, 1800}, {-1799, 1}, {3600, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deadlineFromNow);
        const QDateTime deadline = productivityBase.addMSecs(qint64(c.deadlineFromNow * 1000));
        EXPECT_DOUBLE_EQ(ProductivityService::waterNoticeInterval(deadline, productivityBase), c.interval);
    }
}

TEST(ProductivityWater, RelaunchRestoresTheDeadlineAndArmsTheNextNotice)
{
    struct Case {
        const char* name;
        // A QVariant, because the stored value may be a number, text or nothing at all.
        QVariant stored;
        std::optional<double> deadlineFromNow;
        std::optional<double> interval;
    };
    const double nowSeconds = double(productivityBase.toSecsSinceEpoch() - 978307200LL);
    const Case cases[] = {
        {"future", nowSeconds + 600, 600, 600},
        {"past by 45 minutes", nowSeconds - 2700, -2700, 900},
        {"past by two hours", nowSeconds - 7200, -7200, 1800},
        {"as text", QString::number(nowSeconds + 60, 'f', 0), 60, 60},
        {"garbage", QStringLiteral("soon"), std::nullopt, std::nullopt},
        {"not finite", QStringLiteral("nan"), std::nullopt, std::nullopt},
        {"absent", QVariant(), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductivityRig rig;
        // Replaces what the defaults held before make() builds the service that reads it.
        rig.defaults.setValue("waterDeadline", c.stored);
        rig.make();
        if (c.deadlineFromNow) {
            ASSERT_TRUE(rig.service->waterDeadline());
            EXPECT_EQ(*rig.service->waterDeadline(), productivityBase.addSecs(qint64(*c.deadlineFromNow)));
        } else {
            EXPECT_FALSE(rig.service->waterDeadline());
        }
        // Launch never asks for permission.
        EXPECT_EQ(rig.notices.authorizationRequests(), 0);
        const auto pending = rig.notices.pending("water");
        // Compares only whether a notice exists. Ending here on a mismatch keeps the interval
        // below from being read out of an empty optional.
        ASSERT_EQ(pending.has_value(), c.interval.has_value());
        if (pending) {
            EXPECT_DOUBLE_EQ(pending->interval, *c.interval);
        }
    }
}

TEST(ProductivityWater, LaunchWithoutPermissionArmsNothingAndLateNotificationsArmTheStoredDeadline)
{
    ProductivityRig rig;
    rig.service->remindWater();
    rig.notices.authorization = UserNotifications::Authorization::denied;
    // The relaunch restores the deadline but finds the permission denied, so the count of added
    // notices stays at 1.
    rig.make();
    EXPECT_TRUE(rig.service->waterDeadline());
    EXPECT_EQ(rig.notices.added().size(), 1); // only the first launch's reminder

    // Notifications handed in after construction arm the stored deadline.
    rig.notices.authorization = UserNotifications::Authorization::authorized;
    rig.make(false, false);
    MemoryUserNotifications later;
    rig.service->setNotifications(&later);
    ASSERT_TRUE(later.pending("water"));
    // The clock has not moved since the reminder, so the whole 1800 seconds remain.
    EXPECT_DOUBLE_EQ(later.pending("water")->interval, 1800);
    // The local notifications object is destroyed before the rig, so the service has to let go of
    // it first.
    rig.service->setNotifications(nullptr);
}

TEST(ProductivityWater, EachShownNoticeArmsTheNextOfTheCycle)
{
    ProductivityRig rig;
    rig.service->remindWater();
    // The desktop shows the notice a little early, then a little late.
    rig.advance(1800 - 0.01);
    emit rig.notices.delivered("water", 7);
    ASSERT_EQ(rig.notices.added().size(), 2);
    // The notice came 0.01 seconds before its deadline. The next one must aim at the following
    // deadline, 1800 + 0.01 seconds away, and not at the one just announced.
    EXPECT_NEAR(rig.notices.added().last().interval, 1800.01, 1e-6);
    rig.advance(1800.01 + 2);
    emit rig.notices.deliveryFailed("water", "no daemon");
    ASSERT_EQ(rig.notices.added().size(), 3);
    // The clock now stands 3602 seconds after the reminder, 2 past the second deadline. The third
    // is at 5400, so 1798 remain. Aiming at deadlines keeps delays from adding up, and a failed
    // delivery continues the cycle like a shown one.
    EXPECT_NEAR(rig.notices.added().last().interval, 1798, 1e-6);

    // Another identifier, or a stopped reminder, arms nothing.
    emit rig.notices.delivered("focus", 8);
    rig.service->cancelWater();
    // A notice already shown when the reminder was cancelled can still report back. Without a
    // deadline there is no next one to arm.
    emit rig.notices.delivered("water", 9);
    EXPECT_EQ(rig.notices.added().size(), 3);
}
