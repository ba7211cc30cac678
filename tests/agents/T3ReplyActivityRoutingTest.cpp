/*
 * Checks when a reply destination still leads to a thread, by feeding invented activity snapshots
 * to T3ReplyActivityRouting. A ScriptedActivityReader holds the snapshots or failures; verify
 * polls it and hands the outcome to a callback, and routedVerifyNow turns that callback into a
 * return value. Tests about timing hold the reader instead, then cancel the check or destroy the
 * routing before they release the answer. The last test replaces the scripted reader with
 * T3AgentActivityReader over an empty home folder, so its answer has to be waited for.
 */
#include "agents/T3ReplyActivityRouting.h"

#include "agents/T3AgentActivityReader.h"
#include "platform/memory/MemoryReadOnlyDatabases.h"

#include "AgentActivityTestReader.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace pierlane;
using pierlane::agentActivityTest::ScriptedActivityReader;

namespace {

// The defaults agree with routedDestination field by field, so a case spells out just the field it
// wants to differ. routedRow("t3:thread-1") therefore matches routedDestination() as it stands.
AgentActivitySession routedRow(const QString& id, TokenUsageProvider provider = TokenUsageProvider::codex,
                               std::optional<QString> sessionID = QStringLiteral("provider-session"),
                               std::optional<QString> agentID = std::nullopt, bool sourceUnavailable = false)
{
    AgentActivitySession session;
    session.id = id;
    session.provider = provider;
    session.sessionID = std::move(sessionID);
    session.agentID = std::move(agentID);
    session.projectName = QStringLiteral("pierlane");
    session.appName = QStringLiteral("T3 Code");
    session.status = AgentActivityStatus::waiting;
    session.sourceUnavailable = sourceUnavailable;
    return session;
}

// The id is the one parameter here. Cases that need another provider, session or agent copy the
// result and change that field, which keeps the remaining fields equal to those of routedRow.
AgentReplyDestination routedDestination(const QString& id = QStringLiteral("t3:thread-1"))
{
    return AgentReplyDestination{id, TokenUsageProvider::codex, QStringLiteral("provider-session"), std::nullopt};
}

// Zero unavailable sources stands for a complete read. With 1, even a snapshot holding the one
// matching row is refused, because a second row with the same id could be in the part that was not
// read.
AgentActivitySnapshot routedSnapshot(std::vector<AgentActivitySession> sessions, qint64 unavailableSources = 0)
{
    AgentActivitySnapshot snapshot;
    snapshot.sessions = std::move(sessions);
    snapshot.unavailableSources = unavailableSources;
    return snapshot;
}

const T3ReplyRoutingResult routedChanged = T3ReplyError::targetChanged;
// The expected text is the thread id without the "t3:" that the destination and the row carry:
// "t3:thread-1" gives "thread-1".
const T3ReplyRoutingResult routedThread1 = QStringLiteral("thread-1");

// One verify whose reader answers at once; nothing when no answer came.
std::optional<T3ReplyRoutingResult> routedVerifyNow(T3ReplyRouting& routing, const AgentReplyDestination& destination,
                                              TokenUsageCancelFlag cancel = makeTokenUsageCancelFlag())
{
    std::optional<T3ReplyRoutingResult> answer;
    int answers = 0;
    // The callback writes to locals of this function by reference, so the reader has to answer
    // before verify returns. Tests that hold the reader must not use this helper; they keep their
    // answers in a vector that lives long enough.
    routing.verify(destination, std::move(cancel), [&](T3ReplyRoutingResult result) {
        ++answers;
        answer = std::move(result);
    });
    // No answer is let through here on purpose: the caller gets an empty optional, and its
    // comparison with the expected result fails there.
    EXPECT_LE(answers, 1);
    return answer;
}

} // namespace

TEST(T3ReplyActivityRoutingTest, DestinationMustBeExactlyOneReadableRowOfACompleteRead)
{
    // The Claude destination is routed when its row has the same provider. The other two are
    // refused even though their rows agree with them, so equal fields alone are not enough: a
    // provider session must be present and an agent id absent.
    AgentReplyDestination claude = routedDestination();
    claude.provider = TokenUsageProvider::claude;
    AgentReplyDestination noSession = routedDestination();
    noSession.sessionID.reset();
    AgentReplyDestination subAgent = routedDestination();
    subAgent.agentID = QStringLiteral("helper");

    struct Case {
        const char* name;
        AgentReplyDestination destination;
        AgentActivitySnapshot snapshot;
        T3ReplyRoutingResult result;
    };
    // Unreadable rows are left out before the count. Two readable rows with the same id are
    // ambiguous and refused, while one readable and one unreadable row leave a single candidate,
    // which is routed. A lone unreadable row leaves none.
    const std::vector<Case> cases{
        {"the thread, once", routedDestination(), routedSnapshot({routedRow(QStringLiteral("t3:thread-1"))}),
         routedThread1},
        {"among other sessions", routedDestination(),
         routedSnapshot({routedRow(QStringLiteral("codex:abc")), routedRow(QStringLiteral("t3:thread-1")),
                         routedRow(QStringLiteral("t3:thread-2"))}),
         routedThread1},
        {"a Claude thread", claude,
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1"), TokenUsageProvider::claude)}), routedThread1},
        {"thread gone", routedDestination(), routedSnapshot({routedRow(QStringLiteral("t3:thread-2"))}), routedChanged},
        {"no database", routedDestination(), routedSnapshot({}), routedChanged},
        {"listed twice", routedDestination(),
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1")), routedRow(QStringLiteral("t3:thread-1"))}),
         routedChanged},
        {"listed twice, one unreadable", routedDestination(),
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1")),
                         routedRow(QStringLiteral("t3:thread-1"), TokenUsageProvider::codex,
                                   QStringLiteral("provider-session"), std::nullopt, true)}),
         routedThread1},
        {"unreadable", routedDestination(),
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1"), TokenUsageProvider::codex,
                                   QStringLiteral("provider-session"), std::nullopt, true)}),
         routedChanged},
        {"read in part", routedDestination(), routedSnapshot({routedRow(QStringLiteral("t3:thread-1"))}, 1),
         routedChanged},
        {"provider changed", routedDestination(),
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1"), TokenUsageProvider::claude)}), routedChanged},
        {"provider session changed", routedDestination(),
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1"), TokenUsageProvider::codex, QStringLiteral("other"))}),
         routedChanged},
        {"provider session ended", routedDestination(),
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1"), TokenUsageProvider::codex, std::nullopt)}),
         routedChanged},
        {"row became a sub-agent", routedDestination(),
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1"), TokenUsageProvider::codex,
                                   QStringLiteral("provider-session"), QStringLiteral("helper"))}),
         routedChanged},
        {"id differs in case", routedDestination(), routedSnapshot({routedRow(QStringLiteral("t3:Thread-1"))}),
         routedChanged},
        {"no provider session", noSession,
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1"), TokenUsageProvider::codex, std::nullopt)}),
         routedChanged},
        {"a sub-agent", subAgent,
         routedSnapshot({routedRow(QStringLiteral("t3:thread-1"), TokenUsageProvider::codex,
                                   QStringLiteral("provider-session"), QStringLiteral("helper"))}),
         routedChanged},
        {"a log session", routedDestination(QStringLiteral("codex:abc")),
         routedSnapshot({routedRow(QStringLiteral("codex:abc"))}), routedChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case goes through the plain function and through verify, so the asynchronous way
        // cannot drift from the rule that route applies.
        EXPECT_EQ(T3ReplyActivityRouting::route(c.destination, c.snapshot), c.result);
        // A new reader and routing for each case keep the scripted answer and the poll count of
        // one case out of the next.
        auto reader = std::make_shared<ScriptedActivityReader>();
        reader->answer({c.snapshot});
        T3ReplyActivityRouting routing(reader);
        EXPECT_EQ(routedVerifyNow(routing, c.destination), c.result);
    }
}

TEST(T3ReplyActivityRoutingTest, EachCheckReadsTheDatabaseAfresh)
{
    auto reader = std::make_shared<ScriptedActivityReader>();
    // The two snapshots are handed out in order, one for each poll: first the thread is there,
    // then the list is empty.
    reader->answer({routedSnapshot({routedRow(QStringLiteral("t3:thread-1"))}), routedSnapshot({})});
    T3ReplyActivityRouting routing(reader);

    // Selected while the thread existed; gone by the second send.
    EXPECT_EQ(routedVerifyNow(routing, routedDestination()), routedThread1);
    EXPECT_EQ(reader->polls(), 1);
    EXPECT_EQ(routedVerifyNow(routing, routedDestination()), routedChanged);
    // The second poll is what makes the refusal possible. A routing that kept its first result
    // would still answer "thread-1" with the count at 1.
    EXPECT_EQ(reader->polls(), 2);
}

TEST(T3ReplyActivityRoutingTest, DestinationThatIsNoHostThreadIsRefusedWithoutARead)
{
    auto reader = std::make_shared<ScriptedActivityReader>();
    // The row has the very id that is asked for, so a lookup would find it. The refusal must come
    // from the id itself, where nothing follows "t3:".
    reader->answer({routedSnapshot({routedRow(QStringLiteral("t3:"))})});
    T3ReplyActivityRouting routing(reader);
    EXPECT_EQ(routedVerifyNow(routing, routedDestination(QStringLiteral("t3:"))), routedChanged);
    EXPECT_EQ(routedVerifyNow(routing, routedDestination(QStringLiteral("claude:x"))), routedChanged);
    // Both refusals come before the reader is asked, which the results alone would not show.
    EXPECT_EQ(reader->polls(), 0);
}

TEST(T3ReplyActivityRoutingTest, ReaderFailuresPassUnchanged)
{
    // The last entry is a default-constructed failure. It too must arrive as a failure and not be
    // turned into targetChanged.
    const std::vector<AgentActivityPollFailure> failures{
        AgentActivityPollFailure::cancellation(),
        AgentActivityPollFailure::read(AgentActivityReadError::unavailable),
        AgentActivityPollFailure::read(AgentActivityReadError::invalidSource),
        AgentActivityPollFailure{},
    };
    for (const AgentActivityPollFailure& failure : failures) {
        SCOPED_TRACE(failure.cancelled);
        auto reader = std::make_shared<ScriptedActivityReader>();
        reader->answer({failure});
        T3ReplyActivityRouting routing(reader);
        EXPECT_EQ(routedVerifyNow(routing, routedDestination()), T3ReplyRoutingResult(failure));
    }
}

TEST(T3ReplyActivityRoutingTest, StoppedCheckYieldsNoThreadEvenWhenTheReaderAnswers)
{
    auto reader = std::make_shared<ScriptedActivityReader>();
    reader->answer({routedSnapshot({routedRow(QStringLiteral("t3:thread-1"))})});
    reader->hold();
    T3ReplyActivityRouting routing(reader);
    // verify receives a copy of this shared flag, so the store below reaches the check that is
    // already under way.
    const TokenUsageCancelFlag cancel = makeTokenUsageCancelFlag();
    std::vector<T3ReplyRoutingResult> answers;
    routing.verify(routedDestination(), cancel, [&](T3ReplyRoutingResult result) { answers.push_back(result); });
    EXPECT_TRUE(answers.empty());
    // The flag is set before the release, and the snapshot being held would route to "thread-1".
    // The cancelled answer thus shows that the flag is looked at again after the read.
    cancel->store(true);
    reader->release();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], T3ReplyRoutingResult(AgentActivityPollFailure::cancellation()));
}

TEST(T3ReplyActivityRoutingTest, AnswerAfterTheRoutingIsGoneTouchesNothingOfIt)
{
    auto reader = std::make_shared<ScriptedActivityReader>();
    reader->answer({routedSnapshot({routedRow(QStringLiteral("t3:thread-1"))})});
    reader->hold();
    // Declared outside the block because the callback writes to it after the routing has been
    // destroyed.
    std::vector<T3ReplyRoutingResult> answers;
    {
        T3ReplyActivityRouting routing(reader);
        routing.verify(routedDestination(), makeTokenUsageCancelFlag(),
                       [&](T3ReplyRoutingResult result) { answers.push_back(result); });
    }
    // The routing is gone by now, while the reader lives on through this test's own pointer. The
    // pending check must finish with what it carries itself and still answer once, with the normal
    // result.
    reader->release();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], routedThread1);
}

TEST(T3ReplyActivityRoutingTest, HostNotInstalledRefusesTheReply)
{
    // The host's own reader over a home folder without a host database.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto databases = std::make_shared<MemoryReadOnlyDatabases>();
    T3ReplyActivityRouting routing(
        std::make_shared<T3AgentActivityReader>(databases, T3AgentActivityReader::databasePath(home.path())));
    std::optional<T3ReplyRoutingResult> answer;
    routing.verify(routedDestination(), makeTokenUsageCancelFlag(),
                   [&](T3ReplyRoutingResult result) { answer = std::move(result); });
    // This reader may answer later than the call, so the event loop has to run until the callback
    // has been called. Only then do the result and the list of opened databases mean something.
    ASSERT_TRUE(testsupport::waitUntil([&] { return answer.has_value(); }));
    // A missing host counts as a thread that is gone, not as a failed read; the empty snapshot in
    // the table above gives the same answer.
    EXPECT_EQ(*answer, routedChanged);
    EXPECT_TRUE(databases->opens().isEmpty()) << "no database is opened where there is no file";
}
