/*
 * Checks how a session's provider, session identifier and agent become the bot's key, and how hue
 * and variant come with it. The expected inputs and keys are written out in full, so a change to
 * the format or the hash fails here, even one that would still give each session a stable look.
 */
#include "agents/AgentBotIdentity.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// The row id matters only when sessionID is absent; an absent agentID stands for the main agent.
AgentActivitySession botSession(TokenUsageProvider provider, const QString& id, std::optional<QString> sessionID,
                                std::optional<QString> agentID)
{
    AgentActivitySession session;
    session.id = id;
    session.provider = provider;
    session.sessionID = std::move(sessionID);
    session.agentID = std::move(agentID);
    return session;
}

} // namespace

TEST(AgentBotIdentity, HashesTheProviderSessionAndAgentAsLengthPrefixedParts)
{
    struct Case {
        const char* label;
        AgentActivitySession session;
        const char* input;
        const char* key;
        // The value of the key's first two hexadecimal digits, which sets the hue: 0x4f is 79, so
        // the hue is 79 / 255, about 0.31.
        int firstByte;
        int variant;
    };
    // Each part is its length in bytes, a colon and the text, with nothing between parts. The n
    // with a tilde takes two bytes in UTF-8, so that two-character identifier has length 3. Its
    // expected literal is split in two because the hexadecimal escape would otherwise swallow the
    // 4 that follows.
    const std::vector<Case> cases{
        {"claude session abc, main agent", botSession(TokenUsageProvider::claude, "row", QStringLiteral("abc"), {}),
         "6:claude3:abc4:main", "4f917718324bf490c3e171cb771525dc4c9678ef598a9c6f7438e0e062c3ecaf", 0x4f, 1},
        {"codex session abc", botSession(TokenUsageProvider::codex, "row", QStringLiteral("abc"), {}),
         "5:codex3:abc4:main", "ba9644e55099bbf6145e107db3bfc6e880f680768c0ba3baeadf327d97cd58ec", 0xba, 0},
        {"a sub-agent", botSession(TokenUsageProvider::claude, "row", QStringLiteral("abc"), QStringLiteral("sub-1")),
         "6:claude3:abc5:sub-1", "209db51a144dde16c94a1608bd3a2c214f3840cd95aa08ac6e95f2744589974d", 0x20, 1},
        {"an empty session identifier stays empty",
         botSession(TokenUsageProvider::claude, "row-id1", QStringLiteral(""), {}), "6:claude0:4:main",
         "60196057a8fe7a712147d5c365644fc66afb8998daa0fbecacbbab8c6898c1c3", 0x60, 1},
        {"no session identifier: the row's id", botSession(TokenUsageProvider::claude, "row-id1", {}, {}),
         "6:claude7:row-id14:main", "656a9d11acf011e8a918252de9859f2a2f7cb8bfc666a0d49dfae825fa70bc0d", 0x65, 1},
        {"lengths count UTF-8 bytes", botSession(TokenUsageProvider::claude, "row", QStringLiteral("a\u00f1"), {}),
         "6:claude3:a\xc3\xb1" "4:main", "5b8c65e5801671b140408092202401f4dce4149abc6eabd85a94beebe6af6f5e", 0x5b, 2},
        {"codex row id", botSession(TokenUsageProvider::codex, "row-id1", {}, {}), "5:codex7:row-id14:main",
         "29938d4df34cfe4f45cd86d2a5aadcbbba7b2a69e475a423999e7034ca205703", 0x29, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AgentBotIdentity::input(c.session), QByteArray(c.input));
        const AgentBotIdentity identity(c.session);
        EXPECT_EQ(identity.key, QString::fromLatin1(c.key));
        EXPECT_DOUBLE_EQ(identity.hue, c.firstByte / 255.0);
        EXPECT_EQ(identity.variant, c.variant);
    }
}

// The last check needs the lengths: session ab with agent c gives 2:ab1:c, while a with bc gives
// 1:a2:bc. Without them both would read abc.
TEST(AgentBotIdentity, IsTheSameForTheSameSessionAndDiffersByAgent)
{
    AgentActivitySession session = botSession(TokenUsageProvider::claude, "row", QStringLiteral("abc"), {});
    // Fields outside the identity do not move it.
    AgentActivitySession busier = session;
    // These values change while a session runs, and the bot must keep its look when they do.
    busier.projectName = QStringLiteral("PierLane");
    busier.status = AgentActivityStatus::running;
    busier.startedTurns = 7;
    EXPECT_EQ(AgentBotIdentity(session), AgentBotIdentity(busier));

    AgentActivitySession sub = session;
    // Starts with the main agent's name, so a comparison by prefix would wrongly merge the two.
    sub.agentID = QStringLiteral("main-2");
    EXPECT_NE(AgentBotIdentity(session).key, AgentBotIdentity(sub).key);
    // "main" spelt out is the main agent.
    AgentActivitySession spelt = session;
    spelt.agentID = QStringLiteral("main");
    EXPECT_EQ(AgentBotIdentity(session).key, AgentBotIdentity(spelt).key);
    // The length prefix keeps parts from running into each other.
    EXPECT_NE(AgentBotIdentity(botSession(TokenUsageProvider::claude, "r", QStringLiteral("ab"), QStringLiteral("c"))).key,
              AgentBotIdentity(botSession(TokenUsageProvider::claude, "r", QStringLiteral("a"), QStringLiteral("bc"))).key);
}
