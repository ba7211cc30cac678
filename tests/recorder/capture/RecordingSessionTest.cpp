/*
 * Checks the recording session from outside: the text form of its phases, which of them count as
 * busy, and how a shutdown is answered, shared and taken back. No take is recorded here; the tests
 * force a phase through the ForTesting setters and then ask for a shutdown or a resume. Answers
 * arrive later, so a test that needs one turns the event loop with waitUntil before it looks at
 * the result.
 */
#include "recorder/capture/RecordingSession.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pierlane;

namespace {

TEST(RecordingSessionTest, PhasesRoundTripThroughTheirRawValues)
{
    const std::vector<RecordingPhase>& phases = allCases<RecordingPhase>();
    ASSERT_EQ(phases.size(), 8u);
    EXPECT_EQ(rawValue(phases.front()), QStringLiteral("idle"));
    EXPECT_EQ(rawValue(phases.back()), QStringLiteral("failed"));
    for (RecordingPhase phase : phases)
        EXPECT_EQ(fromRawValue<RecordingPhase>(rawValue(phase)), phase);
    EXPECT_EQ(fromRawValue<RecordingPhase>(QStringLiteral("Recording")), std::nullopt);
}

TEST(RecordingSessionTest, OnlyTheRunFromPreparingToStoppingIsBusy)
{
    struct Case {
        const char* raw;
        bool busy;
    };
    const Case cases[] = {
        {"idle", false},     {"preparing", true}, {"countdown", true}, {"starting", true},
        {"recording", true}, {"stopping", true},  {"ready", false},    {"failed", false},
    };
    // Order is compared as well as membership, so a phase added or moved in the enum fails here
    // until the table follows it.
    std::vector<QString> order;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        const std::optional<RecordingPhase> phase = fromRawValue<RecordingPhase>(QString::fromUtf8(c.raw));
        ASSERT_TRUE(phase.has_value());
        EXPECT_EQ(isBusy(*phase), c.busy);
        EXPECT_EQ(RecordingSession::isBusy(*phase), c.busy);
    }
    for (RecordingPhase phase : allCases<RecordingPhase>())
        order.push_back(rawValue(phase));
    std::vector<QString> expected;
    for (const Case& c : cases)
        expected.push_back(QString::fromUtf8(c.raw));
    EXPECT_EQ(order, expected);
    for (const char* raw : {"Recording", "RECORDING", "", " idle", "busy"})
        EXPECT_EQ(fromRawValue<RecordingPhase>(QString::fromUtf8(raw)), std::nullopt) << raw;
}

TEST(RecordingSessionTest, ShutdownAnswersThroughTheEventLoopAndReusesTheShutdownUnderWay)
{
    struct Case {
        const char* name;
        RecordingPhase phase;
        bool takeSaves;
        RecordingPhase after;
        bool mayQuit;
    };
    // The answer is true only when a take under way ends as ready; one that ends as failed answers
    // false. With no take, idle stays idle and the answer is true.
    const std::vector<Case> cases{
        {"no take", RecordingPhase::idle, true, RecordingPhase::idle, true},
        {"a take that saves", RecordingPhase::recording, true, RecordingPhase::ready, true},
        {"a counting-down take that fails", RecordingPhase::countdown, false, RecordingPhase::failed, false},
        {"a stopping take that fails", RecordingPhase::stopping, false, RecordingPhase::failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSession session;
        session.setStateForTesting(c.phase);
        session.setTakeSavesForTesting(c.takeSaves);
        QList<bool> answers;
        session.shutdown([&answers](bool mayQuit) { answers.append(mayQuit); });
        // Both requests are made before the loop turns. The second joins the first, and each
        // callback still gets its own answer with the same value.
        session.shutdown([&answers](bool mayQuit) { answers.append(mayQuit); });
        EXPECT_TRUE(session.isShuttingDown());
        EXPECT_TRUE(answers.isEmpty()); // never inside the call
        ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return answers.size() == 2; }));
        EXPECT_EQ(answers, (QList<bool>{c.mayQuit, c.mayQuit}));
        EXPECT_EQ(session.phase(), c.after);
    }
}

TEST(RecordingSessionTest, ResumeAfterCancelledTerminationOnlyOutsideATake)
{
    const std::vector<RecordingPhase> takes{RecordingPhase::preparing, RecordingPhase::countdown,
                                            RecordingPhase::starting, RecordingPhase::recording,
                                            RecordingPhase::stopping};
    for (RecordingPhase phase : allCases<RecordingPhase>()) {
        SCOPED_TRACE(rawValue(phase).toStdString());
        const bool inTake = std::find(takes.begin(), takes.end(), phase) != takes.end();
        RecordingSession session;
        // The shutdown runs to its answer from idle before the phase is forced, so each round
        // starts from the same finished shutdown.
        session.setStateForTesting(RecordingPhase::idle);
        bool answered = false;
        session.shutdown([&answered](bool) { answered = true; });
        ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return answered; }));
        session.setStateForTesting(phase, QStringLiteral("The disk is full."));

        session.resumeAfterCancelledTermination();

        // In a take the resume is ignored and the shutdown stands; in idle, ready and failed the
        // flag is cleared. Phase and error text stay either way.
        EXPECT_EQ(session.isShuttingDown(), inTake);
        EXPECT_EQ(session.phase(), phase);
        EXPECT_EQ(session.error(), QStringLiteral("The disk is full."));
    }
}

TEST(RecordingSessionTest, TheStartAndTheCancelOfAQuitArePublished)
{
    RecordingSession session;
    session.setShutdownHangsForTesting(true);
    QList<bool> heard;
    // Each entry is the flag as read inside the signal, so a signal sent before the flag changed
    // would record the old value.
    QObject::connect(&session, &RecordingSession::changed, [&] { heard.append(session.isShuttingDown()); });
    // An empty callback is accepted. The next check runs without turning the event loop, so the
    // signal has to come from inside the call.
    session.shutdown({});
    EXPECT_EQ(heard, QList<bool>{true});
    // A second request changes nothing and says nothing.
    session.shutdown({});
    EXPECT_EQ(heard, QList<bool>{true});
    session.resumeAfterCancelledTermination();
    EXPECT_EQ(heard, (QList<bool>{true, false}));
    // Nothing to resume: nothing said.
    session.resumeAfterCancelledTermination();
    EXPECT_EQ(heard, (QList<bool>{true, false}));
}

} // namespace
