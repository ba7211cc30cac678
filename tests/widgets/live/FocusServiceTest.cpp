// The focus timer's session rules and its service, on a clock the test moves,
// in-memory defaults and in-memory notifications.
#include "widgets/live/FocusService.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryUserNotifications.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace pierlane;

namespace {

// 2026-09-26 10:00:00 UTC.
const QDateTime focusTestStart = QDateTime::fromSecsSinceEpoch(1790416800, Qt::UTC);

QDateTime focusAt(double seconds)
{
    // Rounding keeps a product that lands just under a whole millisecond from losing one: 9.8 s
    // must become 9800 ms, not 9799.
    return focusTestStart.addMSecs(qint64(std::llround(seconds * 1000)));
}

// Gives a deadline on the scale FocusSession itself uses, by passing the test's moment through its
// own conversion. The tests therefore never depend on where that scale starts.
double focusReference(double seconds)
{
    return FocusSession::referenceSeconds(focusAt(seconds));
}

// Holds what outlives one service: defaults, notifications and the clock. Services made here keep
// pointers into the rig, so it must be declared before them and must not move while they live.
// Calling make() twice on one rig acts out a relaunch over the same stored data.
struct FocusRig {
    MemoryUserDefaults defaults;
    MemoryUserNotifications notifications;
    // Read by the services for calls that are given no moment, such as completeIfDue() and
    // resume(). Passing focusAt(...) to toggle() or text() does not move it.
    double clock = 0; // seconds after focusTestStart

    std::unique_ptr<FocusService> make(bool preview = false, bool installed = true)
    {
        FocusService::Environment environment;
        environment.notifications = &notifications;
        environment.installed = installed;
        // Captures the rig, not the current value, so a later change of clock reaches a service
        // that already exists.
        environment.now = [this] { return focusAt(clock); };
        return std::make_unique<FocusService>(preview, &defaults, environment);
    }

    void store(const QByteArray& json) { defaults.setValue(FocusService::sessionKey, json); }
    // Reads the session back as it was saved. Decoding is given no moment, so a session whose
    // deadline has passed still counts as running here, and the relaunch checks rely on that.
    // Empty when nothing is stored or the data does not decode.
    std::optional<FocusSession> stored() const
    {
        const auto data = defaults.dataValue(FocusService::sessionKey);
        return data ? FocusSession::decode(*data) : std::nullopt;
    }
};

} // namespace

// Stores raw JSON, lets a new service load it at clock 0 and compares the session it ends up with.
// Limits are applied to the duration before the remaining time: 30 s with 45 left becomes 60 s
// with 45 left, while the other order would have cut the 45 to 30.
TEST(FocusSession, LoadingNormalizesStoredValues)
{
    struct Case {
        const char* name;
        QByteArray json;
        qint64 duration;
        qint64 remaining;
        bool running;
        bool completed;
    };
    // Ten minutes ahead, which a 1500 s session can reach, so this deadline has to survive
    // loading.
    const double future = focusReference(600);
    // Fixed notation with three decimals writes the deadline in full. The default format of arg()
    // keeps six significant digits, which could shift a large value by many seconds.
    const QByteArray running = QStringLiteral(R"({"duration":1500,"remaining":1500,"completed":false,"deadline":%1,"notificationID":"PierLane.focus.X"})")
                                   .arg(future, 0, 'f', 3)
                                   .toUtf8();
    // While a session runs, its remaining field keeps the stored 1500 although 600 s are left; the
    // countdown comes from the deadline. A deadline of 0 is a real moment in the past, so that
    // session completes with 0 left. At -1e300 there is no such moment, so the deadline is dropped
    // and the session stays paused at 700.
    const Case cases[] = {
        {"short duration", R"({"duration":30,"remaining":45,"completed":false})", 60, 45, false, false},
        {"long duration", R"({"duration":9000,"remaining":100,"completed":false})", 7200, 100, false, false},
        {"negative remaining", R"({"duration":1500,"remaining":-5,"completed":false})", 1500, 0, false, false},
        {"remaining above duration", R"({"duration":600,"remaining":900,"completed":false})", 600, 600, false, false},
        {"running within reach", running, 1500, 1500, true, false},
        // A deadline farther ahead than a whole session can reach.
        {"deadline too far", R"({"duration":1500,"remaining":700,"completed":false,"deadline":1e12,"notificationID":"a"})",
         1500, 700, false, false},
        // Not representable as a moment at all.
        {"deadline beyond dates", R"({"duration":1500,"remaining":700,"completed":false,"deadline":1e300})", 1500, 700,
         false, false},
        {"deadline long past", R"({"duration":1500,"remaining":700,"completed":false,"deadline":-1e300})", 1500, 700,
         false, false},
        {"deadline passed", R"({"duration":1500,"remaining":700,"completed":false,"deadline":0})", 1500, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusRig rig;
        rig.store(c.json);
        auto focus = rig.make();
        EXPECT_EQ(focus->session().duration, c.duration);
        EXPECT_EQ(focus->session().remaining, c.remaining);
        EXPECT_EQ(focus->running(), c.running);
        EXPECT_EQ(focus->session().completed, c.completed);
        // An identifier belongs to a running session. The row with the deadline too far ahead
        // stores "a" and must lose it together with the deadline.
        if (!c.running) {
            EXPECT_FALSE(focus->session().notificationID);
        }
        // Loading writes nothing.
        EXPECT_EQ(rig.defaults.value(FocusService::sessionKey).toByteArray(), c.json);
    }
}

// JSON has no spelling for infinity or NaN, so these values are set on the session directly and
// normalize() is called without a service.
TEST(FocusSession, NonFiniteDeadlinesAreDropped)
{
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
        FocusSession session;
        session.deadline = bad;
        session.notificationID = QStringLiteral("x");
        session.normalize(focusTestStart);
        EXPECT_FALSE(session.deadline);
        EXPECT_FALSE(session.notificationID);
    }
}

// Part of a second counts as a whole one: a deadline of 10 read at 9.8 leaves 0.2 s and shows 1.
// Zero appears once the deadline is reached, and past it the result stays 0 instead of turning
// negative.
TEST(FocusSession, SecondsRoundUpAndNeverOverflow)
{
    struct Case {
        double deadline; // seconds after the start
        double at;
        qint64 expected;
    };
    const Case cases[] = {
        {10, 9.8, 1}, {10, 10, 0}, {10, 11, 0}, {10, 0, 10}, {60, 0.5, 60},
    };
    for (const Case& c : cases) {
        FocusSession session;
        session.deadline = focusReference(c.deadline);
        EXPECT_EQ(session.seconds(focusAt(c.at)), c.expected) << c.deadline << " at " << c.at;
    }
    FocusSession far;
    far.deadline = 1e300;
    // 1e300 does not fit in qint64, and converting such a double directly is undefined in C++, so
    // the result has to stop at the largest value.
    EXPECT_EQ(far.seconds(focusTestStart), std::numeric_limits<qint64>::max());
    far.deadline = std::numeric_limits<double>::quiet_NaN();
    // NaN compares false with everything, so it needs an answer of its own: no time left.
    EXPECT_EQ(far.seconds(focusTestStart), 0);
    FocusSession paused;
    paused.remaining = 42;
    // Without a deadline the stored remaining time is the answer, whatever moment is passed.
    EXPECT_EQ(paused.seconds(focusTestStart), 42);
}

// Data that cannot be decoded leads to a default session in memory, with the stored bytes left in
// place until something is saved. The second and third rows show that a missing or mistyped field
// rejects the whole object instead of being filled in.
TEST(FocusSession, UnreadableStoredSessionsGiveTheDefault)
{
    const QByteArray cases[] = {
        "not json",
        R"({"duration":1500,"remaining":1500})",              // no "completed"
        R"({"duration":"1500","remaining":1500,"completed":false})", // wrong type
        R"({"duration":1500,"remaining":1500,"completed":false,"deadline":"soon"})",
        R"([1,2,3])",
    };
    for (const QByteArray& json : cases) {
        SCOPED_TRACE(json.toStdString());
        FocusRig rig;
        rig.store(json);
        auto focus = rig.make();
        EXPECT_EQ(focus->session(), FocusSession{});
        EXPECT_EQ(focus->text(focusTestStart), QStringLiteral("25:00"));
        // Loading alone must not create the side key; the copy is made by the save that would
        // otherwise destroy the old bytes.
        EXPECT_FALSE(rig.defaults.contains(FocusService::unreadableSessionKey));

        // The first save keeps what was there under a side key.
        focus->reset(10);
        EXPECT_EQ(rig.defaults.dataValue(FocusService::unreadableSessionKey).value_or(QByteArray()), json);
        ASSERT_TRUE(rig.stored());
        // reset() takes minutes and the session stores seconds: 10 becomes 600.
        EXPECT_EQ(rig.stored()->duration, 600);
        // Later saves leave the side key alone.
        rig.defaults.setValue(FocusService::unreadableSessionKey, QByteArray("kept"));
        // The main key now holds the readable session from the first reset. Copying it again would
        // replace "kept", and after real use the user's original data.
        focus->reset(5);
        EXPECT_EQ(rig.defaults.dataValue(FocusService::unreadableSessionKey).value_or(QByteArray()), "kept");
    }
}

TEST(FocusService, StoredFormRoundTrips)
{
    FocusSession session;
    session.duration = 900;
    session.remaining = 300;
    // A fraction of .25 is exact in binary, so the comparison after the round trip can demand
    // equality.
    session.deadline = 123456.25;
    session.notificationID = QStringLiteral("PierLane.focus.ABC");
    session.completed = false;
    const QJsonObject object = QJsonDocument::fromJson(session.encoded()).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of the fields.
    EXPECT_EQ(object.keys(), (QStringList{"completed", "deadline", "duration", "notificationID", "remaining"}));
    EXPECT_EQ(FocusSession::decode(session.encoded()), session);
    FocusSession plain;
    const QJsonObject plainObject = QJsonDocument::fromJson(plain.encoded()).object();
    // Unset optional values are left out altogether, not written as null.
    EXPECT_FALSE(plainObject.contains(QStringLiteral("deadline")));
    EXPECT_FALSE(plainObject.contains(QStringLiteral("notificationID")));
}

// Lengths are held between 60 and 7200 s: 0 and -3 minutes both give 60, and 500 minutes, which
// would be 30000 s, gives 7200.
TEST(FocusService, ResetClampsTheLength)
{
    struct Case {
        std::optional<int> minutes;
        qint64 duration;
    };
    const Case cases[] = {{0, 60}, {500, 7200}, {25, 1500}, {-3, 60}, {std::nullopt, 900}};
    for (const Case& c : cases) {
        FocusRig rig;
        auto focus = rig.make();
        // Sets the length the row without minutes falls back to, 15 * 60 = 900. Starting the
        // session afterwards makes the reset below prove that it also stops a running one and
        // disarms its timer.
        focus->reset(15);
        focus->toggle(focusAt(0));
        focus->reset(c.minutes);
        EXPECT_EQ(focus->session().duration, c.duration);
        EXPECT_EQ(focus->session().remaining, c.duration);
        EXPECT_FALSE(focus->running());
        EXPECT_FALSE(focus->session().completed);
        EXPECT_FALSE(focus->completionArmed());
    }
}

// Takes one service through a whole life, so every step starts from the state the previous one
// left. Moments are passed in and must not go backwards.
TEST(FocusService, StartPauseAndComplete)
{
    FocusRig rig;
    auto focus = rig.make();
    EXPECT_EQ(focus->progress(focusAt(0)), 0);
    focus->toggle(focusAt(0));
    ASSERT_TRUE(focus->running());
    EXPECT_TRUE(focus->completionArmed());
    EXPECT_TRUE(focus->session().notificationID->startsWith(FocusSession::identifierPrefix));
    EXPECT_EQ(focus->session().notificationID->size(), FocusSession::identifierPrefix.size() + 36);
    // Uppercases the whole identifier and then restores the prefix, so the two sides match only if
    // everything after the prefix was uppercase already.
    EXPECT_EQ(*focus->session().notificationID, focus->session().notificationID->toUpper().replace("PIERLANE.FOCUS.", "PierLane.focus."));
    EXPECT_EQ(focus->text(focusAt(1)), QStringLiteral("24:59"));
    // 1500 - 1441 = 59 s left; the minutes keep two digits even at zero.
    EXPECT_EQ(focus->text(focusAt(1441)), QStringLiteral("00:59"));

    // Pausing within the last second keeps one second.
    focus->toggle(focusAt(1499.5));
    EXPECT_FALSE(focus->running());
    // Half a second is left at 1499.5 and rounds up to 1. Rounding down would leave a paused
    // session with nothing to resume.
    EXPECT_EQ(focus->session().remaining, 1);
    EXPECT_FALSE(focus->session().completed);
    ASSERT_TRUE(rig.stored());
    EXPECT_EQ(*rig.stored(), focus->session());

    // Pausing at the deadline completes it.
    focus->toggle(focusAt(1500));
    // The start at 1500 had one second left, which puts the deadline at 1501. This toggle arrives
    // exactly on it and must count as completion, not as a pause with 0 s left.
    focus->toggle(focusAt(1501));
    EXPECT_TRUE(focus->session().completed);
    EXPECT_EQ(focus->session().remaining, 0);
    EXPECT_EQ(focus->text(focusAt(1600)), QStringLiteral("00:00"));
    EXPECT_EQ(focus->progress(focusAt(1600)), 1);

    // A completed session starts a full length again.
    focus->toggle(focusAt(2000));
    // The remaining time was 0 here, so starting from it would complete again at once; the full
    // duration is used instead.
    EXPECT_EQ(focus->session().seconds(focusAt(2000)), 1500);
    EXPECT_FALSE(focus->session().completed);

    FocusRig longRig;
    auto longest = longRig.make();
    longest->reset(120);
    // Minutes are not folded into hours, so the longest session needs three digits.
    EXPECT_EQ(longest->text(focusAt(0)), QStringLiteral("120:00"));
}

TEST(FocusService, TheCompletionTimerAndResumeComplete)
{
    FocusRig rig;
    auto focus = rig.make();
    focus->toggle(focusAt(0));
    rig.clock = 1499;
    // completeIfDue() checks the clock again instead of trusting that it was called on time. With
    // 1 s left it must change nothing.
    focus->completeIfDue(); // early (a clock moved back): stays running
    EXPECT_TRUE(focus->running());
    rig.clock = 1500;
    focus->completeIfDue();
    EXPECT_TRUE(focus->session().completed);
    ASSERT_TRUE(rig.stored());
    EXPECT_TRUE(rig.stored()->completed);

    // A running session found due at resume completes and is saved.
    FocusRig relaunch;
    auto first = relaunch.make();
    first->toggle(focusAt(0));
    first->suspend();
    // Suspending disarms the timer but leaves the session running, since its deadline is a moment
    // and not a count of ticks.
    EXPECT_FALSE(first->completionArmed());
    relaunch.clock = 2000;
    // Loads the session saved with deadline 1500 at clock 2000, so it completes while the service
    // is being built.
    auto second = relaunch.make();
    EXPECT_TRUE(second->session().completed);
    EXPECT_TRUE(relaunch.stored()->running()); // loading saves nothing
    // Loading already completed it in memory, so resume finds nothing due
    // and saves nothing either; the next save (a stop) writes it.
    second->resume();
    EXPECT_FALSE(second->completionArmed());
    EXPECT_TRUE(relaunch.stored()->running());
    second->suspend();
    EXPECT_FALSE(relaunch.stored()->running());
    EXPECT_TRUE(relaunch.stored()->completed);

    // One that falls due while the services are stopped completes at resume
    // and is saved at once.
    FocusRig paused;
    auto third = paused.make();
    third->toggle(focusAt(0));
    third->suspend();
    paused.clock = 1600;
    third->resume();
    // The same service slept past its deadline: 1600 is beyond 1500. Here resume() itself finds
    // the session due, which is why it saves, unlike the relaunch above.
    EXPECT_TRUE(third->session().completed);
    EXPECT_TRUE(paused.stored()->completed);
}

TEST(FocusService, RunningSessionSurvivesARelaunch)
{
    FocusRig rig;
    auto first = rig.make();
    first->toggle(focusAt(0));
    first->suspend();
    // Destroys the first service, as quitting would; this is the pointer's reset(), not the one
    // that resets a session.
    first.reset();
    rig.clock = 600;
    auto second = rig.make();
    EXPECT_TRUE(second->running());
    // The deadline kept counting while no service existed: 1500 - 600 = 900 s.
    EXPECT_EQ(second->text(focusAt(600)), QStringLiteral("15:00"));
    second->resume();
    EXPECT_TRUE(second->completionArmed());
}

// A preview works on a session of its own in memory. The rig holds a stored session and enabled
// alerts, so reading either would show up as a difference from the defaults.
TEST(FocusService, PreviewTouchesNothing)
{
    FocusRig rig;
    rig.store(R"({"duration":600,"remaining":600,"completed":false})");
    rig.defaults.setValue(FocusService::alertsKey, true);
    auto focus = rig.make(true);
    EXPECT_EQ(focus->session(), FocusSession{});
    EXPECT_FALSE(focus->alerts());
    // Alerts are on before the start, so a preview that did reach the notifications would add a
    // request here.
    focus->setAlerts(true);
    focus->toggle(focusAt(0));
    EXPECT_TRUE(focus->running());
    EXPECT_FALSE(focus->completionArmed());
    EXPECT_TRUE(rig.notifications.added().isEmpty());
    // The preview ran a 1500 s session; the 600 still stored shows that neither the switch nor the
    // start was saved.
    EXPECT_EQ(rig.stored()->duration, 600);
}

TEST(FocusService, AlertsFollowTheSession)
{
    FocusRig rig;
    auto focus = rig.make();
    focus->setAlerts(true);
    EXPECT_TRUE(rig.defaults.boolValue(FocusService::alertsKey).value_or(false));
    EXPECT_TRUE(rig.notifications.pendingIdentifiers().isEmpty()); // nothing runs
    focus->toggle(focusAt(0));
    const QString id = *focus->session().notificationID;
    // Stops the test if the request is absent, because its fields are read through pending(id)
    // right below.
    ASSERT_EQ(rig.notifications.pendingIdentifiers(), QStringList{id});
    const auto request = rig.notifications.pending(id);
    EXPECT_EQ(request->title, QStringLiteral("Focus complete"));
    EXPECT_EQ(request->body, QStringLiteral("Take a moment to recharge."));
    EXPECT_DOUBLE_EQ(request->interval, 1500);
    EXPECT_FALSE(focus->status());

    // Every resume replaces the request with a new identifier, same deadline.
    const double deadline = *focus->session().deadline;
    rig.clock = 100;
    focus->resume();
    const QString renewed = *focus->session().notificationID;
    EXPECT_NE(renewed, id);
    EXPECT_EQ(*focus->session().deadline, deadline);
    EXPECT_EQ(rig.notifications.pendingIdentifiers(), QStringList{renewed});
    // The interval is relative, so it is worked out anew from the fixed deadline: 1500 - 100 =
    // 1400. Reusing 1500 would announce the end 100 s late.
    EXPECT_DOUBLE_EQ(rig.notifications.pending(renewed)->interval, 1400);

    // Pausing removes it; so does turning alerts off.
    focus->toggle(focusAt(200));
    EXPECT_TRUE(rig.notifications.pendingIdentifiers().isEmpty());
    focus->toggle(focusAt(300));
    EXPECT_EQ(rig.notifications.pendingIdentifiers().size(), 1);
    focus->setAlerts(false);
    EXPECT_TRUE(rig.notifications.pendingIdentifiers().isEmpty());
    // The session is still running at this point. Without the reset the next toggle would pause
    // it, and an empty list would say nothing about starting with alerts off.
    focus->reset();
    focus->toggle(focusAt(400));
    EXPECT_TRUE(rig.notifications.pendingIdentifiers().isEmpty());
}

TEST(FocusService, AlertStatusTable)
{
    using Authorization = UserNotifications::Authorization;
    struct Case {
        const char* name;
        Authorization authorization;
        // The answer to the permission question; empty means that asking itself failed. It is true
        // in the denied and ephemeral rows as well, to show that a settled refusal is not
        // overruled by it.
        std::optional<bool> grant;
        bool addSucceeds;
        std::optional<QString> status;
        bool pending;
    };
    const Case cases[] = {
        {"authorized", Authorization::authorized, true, true, std::nullopt, true},
        {"provisional", Authorization::provisional, true, true, std::nullopt, true},
        {"denied", Authorization::denied, true, true, FocusService::deniedMessage, false},
        {"ephemeral", Authorization::ephemeral, true, true, FocusService::deniedMessage, false},
        {"asked and granted", Authorization::notDetermined, true, true, std::nullopt, true},
        {"asked and refused", Authorization::notDetermined, false, true, FocusService::deniedMessage, false},
        {"asking failed", Authorization::notDetermined, std::nullopt, true, FocusService::failedMessage, false},
        {"adding failed", Authorization::authorized, true, false, FocusService::failedMessage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FocusRig rig;
        rig.notifications.authorization = c.authorization;
        rig.notifications.grant = c.grant;
        rig.notifications.addSucceeds = c.addSucceeds;
        auto focus = rig.make();
        focus->toggle(focusAt(0));
        // The session already runs, so turning alerts on has to schedule for it at once and, where
        // nothing is decided yet, ask for permission.
        focus->setAlerts(true);
        EXPECT_EQ(focus->status(), c.status);
        EXPECT_EQ(rig.notifications.pendingIdentifiers().size(), c.pending ? 1 : 0);
        // Reset clears the status.
        focus->reset();
        EXPECT_FALSE(focus->status());
    }
}

TEST(FocusService, DeniedShowsEvenWithoutASession)
{
    FocusRig rig;
    rig.notifications.authorization = UserNotifications::Authorization::denied;
    auto focus = rig.make();
    focus->setAlerts(true);
    EXPECT_EQ(focus->status(), FocusService::deniedMessage);
    // Starting without permission to ask keeps the message and asks nobody.
    FocusRig quiet;
    quiet.notifications.authorization = UserNotifications::Authorization::notDetermined;
    // Switched on through the defaults, because setAlerts(true) is the path that asks for
    // permission.
    quiet.defaults.setValue(FocusService::alertsKey, true);
    auto other = quiet.make();
    other->toggle(focusAt(0));
    EXPECT_EQ(other->status(), FocusService::deniedMessage);
    EXPECT_EQ(quiet.notifications.authorizationRequests(), 0);
}

// Pauses at two points of the same chain, while the authorization answer is still waiting and
// after the request was added. Both must end with no pending request and no message.
TEST(FocusService, QuickTogglesLeaveNothingPending)
{
    // Answers that wait: the first start's task is superseded by the pause.
    for (bool holdUntilAdded : {false, true}) {
        FocusRig rig;
        rig.defaults.setValue(FocusService::alertsKey, true);
        auto focus = rig.make();
        rig.notifications.holdAnswers = true;
        focus->toggle(focusAt(0));
        if (holdUntilAdded) {
            // Lifted before the release, because that answer leads straight to an add whose own
            // answer would otherwise be held too.
            rig.notifications.holdAnswers = false;
            rig.notifications.release(); // the authorization answer reaches add(), which answers at once
            rig.notifications.holdAnswers = true;
            ASSERT_EQ(rig.notifications.pendingIdentifiers().size(), 1);
            focus->toggle(focusAt(1));
            rig.notifications.release();
        } else {
            focus->toggle(focusAt(1));
            rig.notifications.release();
        }
        EXPECT_TRUE(rig.notifications.pendingIdentifiers().isEmpty());
        EXPECT_FALSE(focus->status());
    }
}

TEST(FocusService, StaleAddIsWithdrawn)
{
    FocusRig rig;
    rig.defaults.setValue(FocusService::alertsKey, true);
    auto focus = rig.make();
    focus->toggle(focusAt(0));
    // Authorization answers at once; the add waits, is overtaken by a
    // pause, and lands afterwards: it is withdrawn again.
    rig.notifications.holdAdds = true;
    // Renews the identifier and starts an add that is now held. The request from the first start
    // was made before the hold.
    focus->resume();
    const QString waiting = *focus->session().notificationID;
    // One held answer shows that authorization went through and the add is what waits; otherwise
    // the pause below would overtake a different step.
    ASSERT_EQ(rig.notifications.heldAnswers(), 1);
    focus->toggle(focusAt(5));
    rig.notifications.release();
    EXPECT_TRUE(rig.notifications.removed().contains(waiting));
    EXPECT_FALSE(rig.notifications.pending(waiting));
    // Covers both requests, the one from the first start and the late one.
    EXPECT_TRUE(rig.notifications.pendingIdentifiers().isEmpty());
}

TEST(FocusService, NotInstalledLeavesNotificationsAlone)
{
    FocusRig rig;
    rig.defaults.setValue(FocusService::alertsKey, true);
    auto focus = rig.make(false, false);
    focus->toggle(focusAt(0));
    // Pausing is the step that would withdraw a request, so the start and the pause together try
    // both the adding and the removing side.
    focus->toggle(focusAt(1));
    EXPECT_TRUE(rig.notifications.added().isEmpty());
    EXPECT_TRUE(rig.notifications.removed().isEmpty());
    EXPECT_FALSE(focus->status());
}
