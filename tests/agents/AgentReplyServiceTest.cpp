/*
 * Checks a reply service against an in-memory connector: what each send reports, which state it
 * leaves behind and which signals come out. Most tests build a Replies fixture, send a text for a
 * session and then call answer() on the connector, so the time between those two calls is where
 * the running state can be seen. Fixture and service share the connector, whose list of sends
 * shows which texts got past the service's own checks. Drafts and last results are looked up by
 * the destination derived from a session. The restore tests also need the event loop to turn
 * before their effect can be seen.
 */
#include "agents/AgentReplyService.h"

#include "AgentReplyTestTransport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <memory>
#include <optional>
#include <vector>

using namespace pierlane;
using namespace pierlane::test;
using Result = AgentReplyService::Result;

namespace {

// Pairs a service with the connector behind it. The tests act on both sides: they send through the
// service and play the host through the connector.
struct Replies {
    explicit Replies(bool connected = true)
        : connector(std::make_shared<MemoryReplyConnector>())
    {
        // Comes before the service is built, so the stateChanged signal of this call reaches no
        // service and cannot count as a revision.
        if (connected)
            connector->setConnected(true);
        // The false asks for no restore at creation, so no restore is waiting for the event loop
        // when a test starts.
        service = std::make_unique<AgentReplyService>(connector, false);
    }

    // Sends and returns the result once it is known; absent while the send waits.
    std::shared_ptr<std::optional<Result>> send(const QString& text, const AgentActivitySession& session)
    {
        // The result lives on the heap because the callback may run inside send() or only at a
        // later answer(). The callback holds its own share, so a test may drop the returned
        // pointer while the send still waits.
        auto result = std::make_shared<std::optional<Result>>();
        service->send(text, session, [result](Result r) {
            // Without this check a second call would overwrite the first result unseen, and every
            // test using the fixture would miss a send that ends twice.
            EXPECT_FALSE(result->has_value()) << "answered twice";
            *result = r;
        });
        return result;
    }

    // Declared before the service, so it is destroyed after it. A test can also reset the service
    // alone and still answer a send that was left waiting here.
    std::shared_ptr<MemoryReplyConnector> connector;
    std::unique_ptr<AgentReplyService> service;
};

// Gives text so that a failed comparison prints words instead of enum numbers. An absent result
// becomes "none", which lets a send that still waits be compared in the same way as one that
// ended.
const char* name(std::optional<Result> result)
{
    if (!result)
        return "none";
    switch (*result) {
    case Result::accepted: return "accepted";
    case Result::unavailable: return "unavailable";
    case Result::rejected: return "rejected";
    case Result::unconfirmed: return "unconfirmed";
    case Result::busy: return "busy";
    case Result::invalid: return "invalid";
    }
    // Reached only by a value that has no case above. Leaving out a default lets a compiler with
    // switch warnings on point at a newly added enumerator.
    return "?";
}

} // namespace

// Each text gets its own fixture, so no running send or stored result passes from one case to the
// next. A bad text has to be answered inside send(); a good one has to wait for the transport.
TEST(AgentReplyService, ChecksTheTextAndSendsItAsTyped)
{
    struct Case {
        const char* label;
        QString text;
        std::optional<Result> immediate; // absent: handed to the transport
    };
    // The limit is 16,384 bytes of UTF-8, not characters. U+00E9 takes two bytes, so 8192 of them
    // fill it exactly and one more "a" is over. U+20AC takes three: 5461 make 16,383 and pass,
    // 5462 make 16,386 and fail. Trailing spaces count as well: 2 + 16,382 fits, 2 + 16,383 does
    // not.
    const std::vector<Case> cases{
        {"plain", QStringLiteral("Please continue."), std::nullopt},
        {"leading spaces kept", QStringLiteral("   indented"), std::nullopt},
        {"empty", QString(), Result::invalid},
        {"spaces and line breaks only", QStringLiteral("  \n\t \r\n "), Result::invalid},
        {"exactly 16,384 bytes", QString(16384, QLatin1Char('a')), std::nullopt},
        {"16,385 bytes", QString(16385, QLatin1Char('a')), Result::invalid},
        {"16,384 bytes of two-byte characters", QString(8192, QChar(0x00e9)), std::nullopt},
        {"one byte over in two-byte characters", QString(8192, QChar(0x00e9)) + QLatin1Char('a'), Result::invalid},
        {"5,462 three-byte characters", QString(5462, QChar(0x20ac)), Result::invalid},
        {"5,461 three-byte characters", QString(5461, QChar(0x20ac)), std::nullopt},
        {"over only by trailing spaces", QStringLiteral("hi") + QString(16383, QLatin1Char(' ')), Result::invalid},
        {"at the limit with trailing spaces", QStringLiteral("hi") + QString(16382, QLatin1Char(' ')),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Replies replies;
        const AgentActivitySession session = hostThread("thread-1", "s-1");
        auto result = replies.send(c.text, session);
        if (c.immediate) {
            // The result is read straight after send(), with no answer() in between, so it has to
            // come from the service itself. Nothing may reach the transport, and no destination
            // may be left marked as sending.
            EXPECT_STREQ(name(*result), name(c.immediate));
            EXPECT_TRUE(replies.connector->sends.empty());
            EXPECT_FALSE(replies.service->sending().has_value());
            continue;
        }
        EXPECT_STREQ(name(*result), "none");
        // An assertion rather than an expectation, because the lines below index the first send
        // and would read past the end of an empty list.
        ASSERT_EQ(replies.connector->sends.size(), 1u);
        // Compares with the text as given, so a service that trimmed the leading or trailing
        // spaces before handing it over would fail here.
        EXPECT_EQ(replies.connector->sends[0].text, c.text);
        EXPECT_EQ(replies.connector->sends[0].destination, AgentReplyDestination::of(session));
        replies.connector->answer(AgentReplyDelivery::accepted);
        EXPECT_STREQ(name(*result), "accepted");
    }
}

// Asks isAvailable() and then really sends for the same session, so that the two cannot drift
// apart: whatever is reported as unavailable must also be refused, and the other way round.
TEST(AgentReplyService, OnlyHostThreadsWithAConnectionUpCanTakeReplies)
{
    // Each of these four starts as a usable host thread and changes one property, so a refusal can
    // be put down to that property. The in-memory transport looks at neither catchingUp nor
    // sourceUnavailable.
    AgentActivitySession catchingUp = hostThread("thread-2", "s-2");
    catchingUp.catchingUp = true;
    AgentActivitySession unreadable = hostThread("thread-3", "s-3");
    unreadable.sourceUnavailable = true;
    AgentActivitySession subAgent = hostThread("thread-4", "s-4");
    subAgent.agentID = QStringLiteral("sub-1");
    AgentActivitySession noSession = hostThread("thread-5", "");
    // Makes the session id absent, which is a different state from the empty string given on the
    // line above.
    noSession.sessionID.reset();

    struct Case {
        const char* label;
        AgentActivitySession session;
        bool connected;
        bool available;
    };
    const std::vector<Case> cases{
        {"host thread, connected", hostThread("thread-1", "s-1"), true, true},
        {"host thread, not connected", hostThread("thread-1", "s-1"), false, false},
        {"session from the logs", logSession("codex:/logs/a.jsonl", TokenUsageProvider::codex), true, false},
        {"session from the logs, claude", logSession("claude:/p/x.jsonl", TokenUsageProvider::claude), true, false},
        {"catching up", catchingUp, true, false},
        {"log no longer readable", unreadable, true, false},
        {"sub-agent row of a host thread", subAgent, true, false},
        {"host thread without session id", noSession, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Replies replies(c.connected);
        EXPECT_EQ(replies.service->isAvailable(c.session), c.available);
        auto result = replies.send(QStringLiteral("hello"), c.session);
        if (c.available) {
            EXPECT_STREQ(name(*result), "none");
            // The send has been handed over and waits, which is why the result still reads "none".
            // The test ends without answering it.
            EXPECT_EQ(replies.connector->pending(), 1);
        } else {
            EXPECT_STREQ(name(*result), "unavailable");
            EXPECT_TRUE(replies.connector->sends.empty());
        }
    }
}

// A service built without a connector has to refuse on its own, even for a host thread that would
// be accepted with a connection up.
TEST(AgentReplyService, WithoutAConnectorNoSessionCanTakeAReply)
{
    AgentReplyService replies(false);
    EXPECT_EQ(replies.t3(), nullptr);
    std::optional<Result> result;
    for (const AgentActivitySession& session :
         {hostThread("thread-1", "s-1"), logSession("codex:/logs/a.jsonl", TokenUsageProvider::codex)}) {
        EXPECT_FALSE(replies.isAvailable(session));
        // The callback writes to a local variable that is read on the next line, so the refusal
        // has to arrive before send() returns.
        replies.send(QStringLiteral("hello"), session, [&](Result r) { result = r; });
        EXPECT_STREQ(name(result), "unavailable");
        EXPECT_FALSE(replies.sending().has_value());
    }
    // Refused sends leave the revision alone, as there is neither a transport nor a connection
    // that could change.
    EXPECT_EQ(replies.revision(), 0);
}

// Follows one send through its whole life for each answer of the transport. A refused delivery is
// reported as rejected, while a failed one is only unconfirmed. The draft is emptied for an
// accepted reply alone, so the user's text is still there after the other two.
TEST(AgentReplyService, TurnsTheTransportsAnswerIntoTheResult)
{
    struct Case {
        AgentReplyDelivery delivery;
        Result result;
        bool draftEmptied;
    };
    const std::vector<Case> cases{
        {AgentReplyDelivery::accepted, Result::accepted, true},
        {AgentReplyDelivery::refused, Result::rejected, false},
        {AgentReplyDelivery::failed, Result::unconfirmed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.result));
        Replies replies;
        const AgentActivitySession session = hostThread("thread-1", "s-1");
        const AgentReplyDestination destination = AgentReplyDestination::of(session);
        replies.service->setDraft(destination, QStringLiteral("Run the tests"));
        auto result = replies.send(QStringLiteral("Run the tests"), session);
        // Between send() and answer() the destination is marked as sending and has no last result
        // yet; after the answer both are the other way round.
        EXPECT_EQ(replies.service->sending(), destination);
        EXPECT_FALSE(replies.service->lastResult(destination).has_value());
        replies.connector->answer(c.delivery);
        EXPECT_STREQ(name(*result), name(c.result));
        EXPECT_FALSE(replies.service->sending().has_value());
        EXPECT_STREQ(name(replies.service->lastResult(destination)), name(c.result));
        EXPECT_EQ(replies.service->draft(destination), c.draftEmptied ? QString() : QStringLiteral("Run the tests"));
    }
}

// The draft is emptied on acceptance only while it still holds the text that was sent. Here
// "first" is sent and the draft has grown by the time the answer comes, so emptying it would lose
// what was typed since.
TEST(AgentReplyService, AnAcceptedReplyKeepsADraftEditedWhileItWasSent)
{
    Replies replies;
    const AgentActivitySession session = hostThread("thread-1", "s-1");
    const AgentReplyDestination destination = AgentReplyDestination::of(session);
    replies.service->setDraft(destination, QStringLiteral("first"));
    auto result = replies.send(QStringLiteral("first"), session);
    // Has to stand between the send and the answer. Before the send it would be an ordinary draft,
    // and after the answer there would be nothing left to protect.
    replies.service->setDraft(destination, QStringLiteral("first, then more"));
    replies.connector->answer(AgentReplyDelivery::accepted);
    EXPECT_STREQ(name(*result), "accepted");
    EXPECT_EQ(replies.service->draft(destination), QStringLiteral("first, then more"));
}

// One send runs at a time for the whole service, not one for each destination. The running send is
// looked at before the text and the session, so even blank text or a log session is told "busy"
// rather than "invalid" or "unavailable".
TEST(AgentReplyService, RefusesASecondSendWhileOneRunsForAnySession)
{
    Replies replies;
    const AgentActivitySession first = hostThread("thread-1", "s-1");
    const AgentActivitySession second = hostThread("thread-2", "s-2", TokenUsageProvider::claude);
    auto running = replies.send(QStringLiteral("one"), first);
    // Created after the first send has started, so that send's own signal is not counted and the
    // expected count for the refusals is zero.
    QSignalSpy sendingChanges(replies.service.get(), &AgentReplyService::sendingChanged);

    struct Case {
        const char* label;
        AgentActivitySession session;
        QString text;
    };
    const std::vector<Case> cases{
        {"the same session", first, QStringLiteral("again")},
        {"another session", second, QStringLiteral("two")},
        {"an invalid text still meets the running send first", second, QStringLiteral("   ")},
        {"a session that cannot take replies", logSession("codex:/a", TokenUsageProvider::codex),
         QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = replies.send(c.text, c.session);
        EXPECT_STREQ(name(*result), "busy");
    }
    EXPECT_EQ(replies.connector->sends.size(), 1u);
    EXPECT_EQ(sendingChanges.count(), 0);
    // The running send's own outcome is not displaced by the refusals.
    EXPECT_FALSE(replies.service->lastResult(AgentReplyDestination::of(first)).has_value());
    // A refusal is recorded for a destination other than the running one. The last send to this
    // session had blank text, and "busy" rather than "invalid" shows which check came first.
    EXPECT_STREQ(name(replies.service->lastResult(AgentReplyDestination::of(second))), "busy");

    replies.connector->answer(AgentReplyDelivery::accepted);
    EXPECT_STREQ(name(*running), "accepted");
    // The same session and text as in one of the refused cases now go through, so it was only the
    // running send that held them back.
    auto next = replies.send(QStringLiteral("two"), second);
    EXPECT_STREQ(name(*next), "none");
    EXPECT_EQ(replies.service->sending(), AgentReplyDestination::of(second));
}

// Results are kept per destination: a new outcome for one must not touch the others, and a
// destination that was never sent to has none.
TEST(AgentReplyService, KeepsEachDestinationsOutcomeApart)
{
    Replies replies;
    const AgentActivitySession a = hostThread("thread-a", "s-a");
    const AgentActivitySession b = hostThread("thread-b", "s-b");
    const AgentActivitySession c = hostThread("thread-c", "s-c");
    QSignalSpy changes(replies.service.get(), &AgentReplyService::resultChanged);

    replies.send(QStringLiteral("to a"), a);
    replies.connector->answer(AgentReplyDelivery::failed);
    replies.send(QStringLiteral("to b"), b);
    replies.connector->answer(AgentReplyDelivery::accepted);

    struct Case {
        AgentActivitySession session;
        const char* result;
    };
    for (const Case& k : std::vector<Case>{{a, "unconfirmed"}, {b, "accepted"}, {c, "none"}}) {
        SCOPED_TRACE(k.session.id.toStdString());
        EXPECT_STREQ(name(replies.service->lastResult(AgentReplyDestination::of(k.session))), k.result);
    }
    // Two finished sends give exactly two signals, so starting a first send to a destination adds
    // none. The count is asserted because the lines below index into the recorded signals.
    ASSERT_EQ(changes.count(), 2);
    // The spy stores signal arguments as QVariant, so the destination has to be converted back to
    // its type before it can be compared.
    EXPECT_EQ(changes.at(0).at(0).value<AgentReplyDestination>(), AgentReplyDestination::of(a));
    EXPECT_EQ(changes.at(1).at(0).value<AgentReplyDestination>(), AgentReplyDestination::of(b));

    // A new send to a clears its earlier outcome while it runs; b keeps its own.
    replies.send(QStringLiteral("to a again"), a);
    EXPECT_FALSE(replies.service->lastResult(AgentReplyDestination::of(a)).has_value());
    EXPECT_STREQ(name(replies.service->lastResult(AgentReplyDestination::of(b))), "accepted");
    replies.connector->answer(AgentReplyDelivery::refused);
    EXPECT_STREQ(name(replies.service->lastResult(AgentReplyDestination::of(a))), "rejected");
}

// Uses a service without a connector, which shows that drafts need no connection and no transport.
TEST(AgentReplyService, KeepsEachDestinationsDraftApart)
{
    AgentReplyService replies(false);
    const AgentReplyDestination a = AgentReplyDestination::of(hostThread("thread-a", "s-a"));
    const AgentReplyDestination b = AgentReplyDestination::of(hostThread("thread-b", "s-b"));
    QSignalSpy changes(&replies, &AgentReplyService::draftChanged);
    replies.setDraft(a, QStringLiteral("for a"));
    replies.setDraft(b, QStringLiteral("for b"));
    // Sets the text that is already there. The count below stays at two for three calls, so an
    // unchanged draft emits no signal.
    replies.setDraft(b, QStringLiteral("for b"));
    EXPECT_EQ(replies.draft(a), QStringLiteral("for a"));
    EXPECT_EQ(replies.draft(b), QStringLiteral("for b"));
    EXPECT_EQ(changes.count(), 2);
    replies.setDraft(a, QString());
    EXPECT_EQ(replies.draft(a), QString());
    EXPECT_EQ(replies.draft(b), QStringLiteral("for b"));
}

// Runs one series of steps on a single service and follows its revision counter. The steps build
// on each other, so their order matters and none can be moved or left out alone.
TEST(AgentReplyService, CountsARevisionForTheFirstTransportOfADestinationAndEachConnectionChange)
{
    auto connector = std::make_shared<MemoryReplyConnector>();
    connector->setConnected(true);
    AgentReplyService replies(connector, false);
    EXPECT_EQ(replies.revision(), 0);
    QSignalSpy revisions(&replies, &AgentReplyService::revisionChanged);

    const AgentActivitySession a = hostThread("thread-a", "s-a");
    const AgentActivitySession b = hostThread("thread-b", "s-b");
    struct Step {
        const char* label;
        std::function<void()> act;
        // The total after the step, not the increase. The same number serves for the signal count,
        // since the spy starts while the revision is still 0.
        int revision;
    };
    // The first send to a gives 1, and the second reuses its transport. Blank text to b stops
    // before a transport is needed, so b counts only at its first valid send, giving 2. Losing the
    // connection gives 3, the refused send adds nothing and reconnecting gives 4. How a delivery
    // ends makes no difference.
    const std::vector<Step> steps{
        {"first send to a", [&] { replies.send(QStringLiteral("1"), a); connector->answer(AgentReplyDelivery::accepted); }, 1},
        {"second send to a", [&] { replies.send(QStringLiteral("2"), a); connector->answer(AgentReplyDelivery::failed); }, 1},
        {"an invalid send to b", [&] { replies.send(QStringLiteral(" "), b); }, 1},
        {"first send to b", [&] { replies.send(QStringLiteral("3"), b); connector->answer(AgentReplyDelivery::refused); }, 2},
        {"connection fails", [&] { connector->setConnected(false); }, 3},
        {"an unavailable send", [&] { replies.send(QStringLiteral("4"), a); }, 3},
        {"connection back", [&] { connector->setConnected(true); }, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.act();
        EXPECT_EQ(replies.revision(), step.revision);
        EXPECT_EQ(revisions.count(), step.revision);
    }
}

// The service keeps a transport for a destination it has sent to. That transport must not outlast
// the connection in effect: availability has to follow the connector's present state, not the
// state when the transport was made.
TEST(AgentReplyService, AKeptTransportStopsServingWhenTheConnectionGoesDown)
{
    Replies replies;
    const AgentActivitySession session = hostThread("thread-1", "s-1");
    replies.send(QStringLiteral("one"), session);
    replies.connector->answer(AgentReplyDelivery::accepted);
    // Remembers the count instead of a fixed number, because the connector counts each request and
    // the test only needs it not to grow.
    const int made = replies.connector->transportsMade;

    replies.connector->setConnected(false);
    EXPECT_FALSE(replies.service->isAvailable(session));
    auto result = replies.send(QStringLiteral("two"), session);
    EXPECT_STREQ(name(*result), "unavailable");
    // The first send stays in the list after its answer, so a size of one means that the second
    // was not handed over.
    EXPECT_EQ(replies.connector->sends.size(), 1u);

    replies.connector->setConnected(true);
    EXPECT_TRUE(replies.service->isAvailable(session));
    // The kept transport serves again; no new one is asked for.
    EXPECT_EQ(replies.connector->transportsMade, made);
}

// The fixture's connector still holds the callback of the waiting send when the service is
// destroyed. Running it then must neither reach into the destroyed service nor call the sender's
// own callback.
TEST(AgentReplyService, ALateAnswerAfterTheServiceIsGoneChangesNothing)
{
    Replies replies;
    std::optional<Result> result;
    replies.service->send(QStringLiteral("hello"), hostThread("thread-1", "s-1"), [&](Result r) { result = r; });
    replies.service.reset();
    replies.connector->answer(AgentReplyDelivery::accepted);
    EXPECT_FALSE(result.has_value());
}

// Asking for a restore only schedules it for a later turn of the event loop, and a service does it
// at most once, whether the request comes from the constructor or from a call.
TEST(AgentReplyService, RestoresThroughTheConnectorOnceAndOnlyOnALaterTurn)
{
    struct Case {
        const char* label;
        bool restoreT3;
        int calls;
        int restores;
    };
    // In the last case the constructor's request and three calls make four requests, yet one
    // restore is expected.
    const std::vector<Case> cases{
        {"not at creation, never called", false, 0, 0},
        {"not at creation, called once", false, 1, 1},
        {"not at creation, called twice", false, 2, 1},
        {"at creation", true, 0, 1},
        {"at creation, then called again", true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto connector = std::make_shared<MemoryReplyConnector>();
        AgentReplyService replies(connector, c.restoreT3);
        for (int i = 0; i < c.calls; ++i)
            replies.restoreConnectionIfNeeded();
        // Checked before the event loop turns: even a request made by the constructor must not
        // have run yet.
        EXPECT_EQ(connector->restores, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(connector->restores, c.restores);
        if (c.restores == 1) {
            // Whatever became of the first restore, later calls do nothing.
            connector->setConnected(false);
            replies.restoreConnectionIfNeeded();
            QCoreApplication::processEvents();
            EXPECT_EQ(connector->restores, 1);
        }
    }
}

// The scheduled restore belongs to the service. Destroying it before the event loop turns has to
// drop the request, although the connector is still there to take it.
TEST(AgentReplyService, ARestoreAskedForByAServiceGoneBeforeItsTurnDoesNotHappen)
{
    auto connector = std::make_shared<MemoryReplyConnector>();
    auto replies = std::make_unique<AgentReplyService>(connector, true);
    replies.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(connector->restores, 0);
}

// Here the callback comes back while the service is still inside its call to the transport. The
// service has to have its running state in place before that call, and must not mark the send as
// running again afterwards.
TEST(AgentReplyService, ATransportAnsweringInsideItsSendEndsTheSendAtOnce)
{
    struct Case {
        AgentReplyDelivery delivery;
        const char* result;
    };
    for (const Case& c : std::vector<Case>{{AgentReplyDelivery::accepted, "accepted"},
                                           {AgentReplyDelivery::refused, "rejected"},
                                           {AgentReplyDelivery::failed, "unconfirmed"}}) {
        SCOPED_TRACE(c.result);
        Replies replies;
        // Has to be set before the first send, because the connector copies the value into each
        // transport when it makes it.
        replies.connector->answerAtOnce = c.delivery;
        const AgentActivitySession session = hostThread("thread-1", "s-1");
        QSignalSpy sendingChanges(replies.service.get(), &AgentReplyService::sendingChanged);
        auto result = replies.send(QStringLiteral("quick"), session);
        EXPECT_STREQ(name(*result), c.result);
        EXPECT_FALSE(replies.service->sending().has_value());
        // One signal for the start and one for the end, even though both happen within a single
        // call.
        EXPECT_EQ(sendingChanges.count(), 2);
        EXPECT_STREQ(name(replies.service->lastResult(AgentReplyDestination::of(session))), c.result);
        // Nothing is left running: the next send goes through.
        auto next = replies.send(QStringLiteral("again"), session);
        EXPECT_STREQ(name(*next), c.result);
    }
}
