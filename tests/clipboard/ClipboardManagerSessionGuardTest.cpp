// The capture session guard over an in-memory session and a presentation-mode
// switch shaped like the capture-privacy registry's: which reasons the session's conditions give, and
// which verdicts reach the callback for a sequence of changes (the first one
// once the session's states are known, then only changes, each in a task of
// its own and none after the guard is gone).

#include "clipboard/ClipboardManagerSessionGuard.h"

#include "platform/memory/MemorySessionState.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace pierlane;

namespace {

using Guard = ClipboardManagerSessionGuard;

// The registry's presentation-mode switch as the guard reads it (the same
// getter and change signal, a change published only when the value changes).
// The registry itself keeps the application's windows and sits above this
// library; the shell's wiring of the two is tested with the registry.
class PresentationSwitch : public QObject {
    Q_OBJECT

public:
    bool presentationMode() const { return m_on; }
    void setPresentationMode(bool on)
    {
        if (m_on == on)
            return;
        m_on = on;
        emit presentationModeChanged(on);
    }

signals:
    void presentationModeChanged(bool on);

private:
    bool m_on = false;
};

// Runs the tasks the guard scheduled (and those they schedule in turn).
void runScheduledTasks()
{
    for (int round = 0; round < 4; ++round)
        QCoreApplication::processEvents();
}

// Compared as a standard vector: Qt's list comparison hands a null pointer
// to memcmp for two empty lists of bool.
std::vector<bool> verdicts(const QList<bool>& reports)
{
    return std::vector<bool>(reports.begin(), reports.end());
}

std::string reportsText(const QList<bool>& reports)
{
    std::string text;
    for (bool pause : reports)
        text += pause ? "pause " : "capture ";
    return text.empty() ? "(none)" : text;
}

// A session, the registry and a guard reporting into `reports`.
struct GuardRig {
    explicit GuardRig(const SessionConditions& initial = {}, bool ready = true, bool presentation = false)
        : session(initial, ready)
    {
        privacy.setPresentationMode(presentation);
    }

    void makeGuard()
    {
        guard = std::make_unique<Guard>(session, Guard::PresentationMode::of(privacy),
                                        [this](bool pause) { reports.append(pause); });
    }

    PresentationSwitch privacy;
    MemorySessionState session;
    QList<bool> reports;
    std::unique_ptr<Guard> guard;
};

SessionConditions locked()
{
    SessionConditions conditions;
    conditions.locked = true;
    return conditions;
}

} // namespace

TEST(ClipboardManagerSessionGuard, ReasonsFollowTheSessionConditions)
{
    struct Case {
        SessionConditions conditions;
        QSet<QString> reasons;
    };
    const Case cases[] = {
        {{false, false, true, false}, {}},
        {{true, false, true, false}, {Guard::sleepReason}},
        {{false, true, true, false}, {Guard::displayReason}},
        {{false, false, false, false}, {Guard::sessionReason}},
        {{false, false, true, true}, {Guard::lockReason}},
        {{true, true, false, true}, {Guard::sleepReason, Guard::displayReason, Guard::sessionReason, Guard::lockReason}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Guard::reasonsOf(c.conditions), c.reasons);
    EXPECT_EQ(Guard::sleepReason, QStringLiteral("sleep"));
    EXPECT_EQ(Guard::displayReason, QStringLiteral("display"));
    EXPECT_EQ(Guard::sessionReason, QStringLiteral("session"));
    EXPECT_EQ(Guard::lockReason, QStringLiteral("lock"));
}

TEST(ClipboardManagerSessionGuard, ReportsTheFirstVerdictAndThenOnlyChanges)
{
    // One step changes the session or the presentation switch; the reports
    // it brings follow.
    struct Step {
        const char* what;
        std::function<void(GuardRig&)> act;
        QList<bool> reports;
    };
    const auto session = [](std::function<void(SessionConditions&)> change) {
        return [change](GuardRig& rig) {
            SessionConditions conditions = rig.session.conditions();
            change(conditions);
            rig.session.set(conditions);
        };
    };
    const auto presentation = [](bool on) { return [on](GuardRig& rig) { rig.privacy.setPresentationMode(on); }; };
    struct Case {
        const char* name;
        SessionConditions initial;
        bool presentation;
        QList<bool> first;
        QList<Step> steps;
    };
    const QList<Case> cases = {
        {"made while presentation mode is on", {}, true, {true}, {}},
        {"made while the screen is locked", locked(), false, {true}, {}},
        {"made awake and unlocked", {}, false, {false}, {}},
        {"lock then unlock", {}, false, {false},
         {{"lock", session([](auto& c) { c.locked = true; }), {true}},
          {"unlock", session([](auto& c) { c.locked = false; }), {false}}}},
        {"lock, display sleep, unlock: paused until the displays wake", {}, false, {false},
         {{"lock", session([](auto& c) { c.locked = true; }), {true}},
          {"display sleeps", session([](auto& c) { c.displayAsleep = true; }), {}},
          {"unlock", session([](auto& c) { c.locked = false; }), {}},
          {"display wakes", session([](auto& c) { c.displayAsleep = false; }), {false}}}},
        {"sleep and display sleep ending in the opposite order", {}, false, {false},
         {{"display sleeps", session([](auto& c) { c.displayAsleep = true; }), {true}},
          {"sleep", session([](auto& c) { c.sleeping = true; }), {}},
          {"display wakes", session([](auto& c) { c.displayAsleep = false; }), {}},
          {"wake", session([](auto& c) { c.sleeping = false; }), {false}}}},
        {"another session becomes the active one", {}, false, {false},
         {{"session resigns", session([](auto& c) { c.sessionActive = false; }), {true}},
          {"session returns", session([](auto& c) { c.sessionActive = true; }), {false}}}},
        {"an unlock without a lock", {}, false, {false},
         {{"unlock", session([](auto& c) { c.locked = false; }), {}}}},
        {"presentation mode set twice, then off while locked", {}, false, {false},
         {{"on", presentation(true), {true}},
          {"on again", presentation(true), {}},
          {"lock", session([](auto& c) { c.locked = true; }), {}},
          {"off", presentation(false), {}},
          {"unlock", session([](auto& c) { c.locked = false; }), {false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuardRig rig(c.initial, true, c.presentation);
        rig.makeGuard();
        EXPECT_TRUE(rig.reports.isEmpty()) << "reported from inside the constructor";
        runScheduledTasks();
        EXPECT_EQ(verdicts(rig.reports), verdicts(c.first)) << reportsText(rig.reports);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.what);
            rig.reports.clear();
            step.act(rig);
            EXPECT_TRUE(rig.reports.isEmpty()) << "reported from inside the change signal";
            runScheduledTasks();
            EXPECT_EQ(verdicts(rig.reports), verdicts(step.reports)) << reportsText(rig.reports);
        }
        // The verdict held is the last one reported.
        bool last = c.first.last();
        for (const Step& step : c.steps)
            last = step.reports.value(0, last);
        EXPECT_EQ(rig.guard->verdict(), last);
    }
}

TEST(ClipboardManagerSessionGuard, WaitsForTheSessionsInitialStates)
{
    // The session's first reads have not answered: nothing is reported, not
    // even an assumed "capture".
    GuardRig rig({}, false);
    rig.makeGuard();
    runScheduledTasks();
    EXPECT_TRUE(rig.reports.isEmpty()) << reportsText(rig.reports);

    // They answer: locked. The first report says so.
    rig.session.set(locked());
    runScheduledTasks();
    EXPECT_TRUE(rig.reports.isEmpty()) << reportsText(rig.reports);
    rig.session.setReady();
    runScheduledTasks();
    EXPECT_EQ(rig.reports, QList<bool>{true});
    EXPECT_EQ(rig.guard->inactiveReasons(), QSet<QString>{Guard::lockReason});
}

TEST(ClipboardManagerSessionGuard, TasksPendingWhenTheGuardGoesReportNothing)
{
    GuardRig rig;
    rig.makeGuard();
    runScheduledTasks();
    ASSERT_EQ(rig.reports, QList<bool>{false});
    rig.reports.clear();

    rig.session.set(locked());
    rig.privacy.setPresentationMode(true);
    rig.guard.reset();
    runScheduledTasks();
    EXPECT_TRUE(rig.reports.isEmpty()) << reportsText(rig.reports);

    // A guard made later starts from the states as they are.
    rig.makeGuard();
    runScheduledTasks();
    EXPECT_EQ(rig.reports, QList<bool>{true});
    EXPECT_TRUE(rig.guard->presentation());
}

#include "ClipboardManagerSessionGuardTest.moc"
