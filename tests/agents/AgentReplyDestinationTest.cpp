/*
 * Checks that a reply destination is a stable key for one row. It is taken from a session by of(),
 * compared over its four fields, hashed in a fixed order and used in both Qt's and the standard
 * library's hash containers. The difference between an absent and an empty identifier runs through
 * all of this, because the two must never lead to the same destination.
 */
#include "agents/AgentReplyDestination.h"

#include <gtest/gtest.h>

#include <QHash>

#include <optional>
#include <unordered_set>
#include <vector>

using namespace pierlane;

namespace {

// Fills in project, app and status too, so the sessions carry data that a destination has to leave
// out.
AgentActivitySession row(const QString& id, TokenUsageProvider provider, std::optional<QString> sessionID,
                         std::optional<QString> agentID)
{
    AgentActivitySession session;
    session.id = id;
    session.provider = provider;
    session.sessionID = std::move(sessionID);
    session.agentID = std::move(agentID);
    session.projectName = QStringLiteral("pierlane");
    session.appName = QStringLiteral("T3 Code");
    session.status = AgentActivityStatus::waiting;
    return session;
}

// The documented hash: row id, provider raw value, then per optional field a
// presence marker and the text when present.
size_t documentedHash(const QString& activityID, const char* providerRaw, std::optional<QString> sessionID,
                      std::optional<QString> agentID, size_t seed)
{
    // Each step's result is the seed of the next, so the order of the fields is part of the hash.
    // For row t3:a of codex with session s and no agent, the values fed in are t3:a, codex, 1, s,
    // 0; with an empty agent they are t3:a, codex, 1, s, 1 and the empty text.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, activityID);
    // The provider goes in as its text and not as the enum's number, so reordering the enum leaves
    // the hash alone.
    seed = combine(seed, QString::fromLatin1(providerRaw));
    seed = combine(seed, sessionID ? 1 : 0);
    if (sessionID)
        seed = combine(seed, *sessionID);
    seed = combine(seed, agentID ? 1 : 0);
    if (agentID)
        seed = combine(seed, *agentID);
    return seed;
}

} // namespace

TEST(AgentReplyDestination, IsBuiltFromTheSessionsIdentifiersOnly)
{
    struct Case {
        const char* label;
        AgentActivitySession session;
        AgentReplyDestination expected;
    };
    // Qt treats a null and an empty QString as equal, so the optional alone can carry the
    // difference that the last two rows rely on.
    const std::vector<Case> cases{
        {"host thread, main agent", row("t3:thread-1", TokenUsageProvider::codex, QStringLiteral("s-1"), {}),
         {"t3:thread-1", TokenUsageProvider::codex, QStringLiteral("s-1"), std::nullopt}},
        {"sub-agent row keeps its agent id",
         row("claude:s-2:sub", TokenUsageProvider::claude, QStringLiteral("s-2"), QStringLiteral("sub-7")),
         {"claude:s-2:sub", TokenUsageProvider::claude, QStringLiteral("s-2"), QStringLiteral("sub-7")}},
        {"log row without session id", row("codex:/logs/a.jsonl", TokenUsageProvider::codex, {}, {}),
         {"codex:/logs/a.jsonl", TokenUsageProvider::codex, std::nullopt, std::nullopt}},
        {"empty identifiers stay empty, not absent",
         row("t3:x", TokenUsageProvider::claude, QStringLiteral(""), QStringLiteral("")),
         {"t3:x", TokenUsageProvider::claude, QStringLiteral(""), QStringLiteral("")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const AgentReplyDestination destination = AgentReplyDestination::of(c.session);
        // Compared field by field, so that a failure names the field that went wrong and does not
        // depend on the equality operator tested further down.
        EXPECT_EQ(destination.activityID, c.expected.activityID);
        EXPECT_EQ(destination.provider, c.expected.provider);
        EXPECT_EQ(destination.sessionID, c.expected.sessionID);
        EXPECT_EQ(destination.agentID, c.expected.agentID);
    }
}

TEST(AgentReplyDestination, ADifferentStatusOrNameGivesTheSameDestination)
{
    AgentActivitySession first = row("t3:thread-1", TokenUsageProvider::codex, QStringLiteral("s-1"), {});
    AgentActivitySession later = first;
    // All three changes fall outside the four identifying fields, so a destination kept from
    // earlier still matches the row after its session has moved on.
    later.status = AgentActivityStatus::running;
    later.projectName = QStringLiteral("renamed");
    later.completedTurns = 4;
    EXPECT_EQ(AgentReplyDestination::of(first), AgentReplyDestination::of(later));
}

TEST(AgentReplyDestination, EqualOnlyWhenAllFourFieldsAreEqual)
{
    const AgentReplyDestination base{"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), std::nullopt};
    struct Case {
        const char* label;
        AgentReplyDestination other;
        bool equal;
    };
    // Each unequal row changes a single field of base, so a comparison that forgot that field
    // would fail on its own row. The session S against s also shows that case counts.
    const std::vector<Case> cases{
        {"same", {"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), std::nullopt}, true},
        {"other row id", {"t3:b", TokenUsageProvider::codex, QStringLiteral("s"), std::nullopt}, false},
        {"other provider", {"t3:a", TokenUsageProvider::claude, QStringLiteral("s"), std::nullopt}, false},
        {"other session", {"t3:a", TokenUsageProvider::codex, QStringLiteral("S"), std::nullopt}, false},
        {"session absent", {"t3:a", TokenUsageProvider::codex, std::nullopt, std::nullopt}, false},
        {"session empty", {"t3:a", TokenUsageProvider::codex, QStringLiteral(""), std::nullopt}, false},
        {"agent empty, not absent", {"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), QStringLiteral("")},
         false},
        {"agent present", {"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), QStringLiteral("sub")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(base == c.other, c.equal);
        // Checked in both directions, as equality has to be symmetric.
        EXPECT_EQ(c.other == base, c.equal);
    }
}

TEST(AgentReplyDestination, HashesRowIdProviderThenAPresenceMarkerAndTextPerIdentifier)
{
    struct Case {
        const char* label;
        AgentReplyDestination destination;
        // Written out by hand and not asked of the provider, so that a changed raw value shows up
        // here.
        const char* providerRaw;
    };
    const std::vector<Case> cases{
        {"both absent", {"t3:a", TokenUsageProvider::codex, std::nullopt, std::nullopt}, "codex"},
        {"session only", {"t3:a", TokenUsageProvider::claude, QStringLiteral("s"), std::nullopt}, "claude"},
        {"empty agent", {"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), QStringLiteral("")}, "codex"},
        {"both present", {"c:x", TokenUsageProvider::claude, QStringLiteral("s"), QStringLiteral("sub")}, "claude"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Several seeds show that the caller's seed really enters the hash; with 0 alone, a
        // function that ignored it would pass.
        for (size_t seed : {size_t(0), size_t(1), size_t(0x9e3779b9)}) {
            EXPECT_EQ(qHash(c.destination, seed), documentedHash(c.destination.activityID, c.providerRaw,
                                                                 c.destination.sessionID, c.destination.agentID, seed));
        }
    }
}

TEST(AgentReplyDestination, AnAbsentAndAnEmptyAgentIdAreUnequalAndHashApart)
{
    const AgentReplyDestination absent{"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), std::nullopt};
    const AgentReplyDestination empty{"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), QStringLiteral("")};
    EXPECT_NE(absent, empty);
    // Unequal values may in general share a hash, so this asks for more than a hash container
    // needs. It holds the presence marker in place: the absent agent adds only a 0, the empty one
    // a 1 and then its text. The fixed seeds make the outcome repeatable.
    for (size_t seed : {size_t(0), size_t(7), size_t(12345)})
        EXPECT_NE(qHash(absent, seed), qHash(empty, seed));
}

TEST(AgentReplyDestination, ServesAsAKeyOfBothHashContainers)
{
    // QHash relies on the qHash overload and the unordered set on std::hash, so each container
    // exercises its own way in, and both rely on the equality operator.
    QHash<AgentReplyDestination, int> byQt;
    std::unordered_set<AgentReplyDestination> byStd;
    const std::vector<AgentReplyDestination> keys{
        {"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), std::nullopt},
        {"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), QStringLiteral("")},
        {"t3:a", TokenUsageProvider::claude, QStringLiteral("s"), std::nullopt},
        {"t3:a", TokenUsageProvider::codex, std::nullopt, std::nullopt},
    };
    for (int i = 0; i < int(keys.size()); ++i) {
        // The index serves as the value, which later tells which key an entry belongs to.
        byQt.insert(keys[i], i);
        byStd.insert(keys[i]);
    }
    // A key built anew but equal to keys[0]: QHash replaces that entry's value, 0 becoming 9, and
    // the size stays at 4. The neighbour with an empty agent keeps its 1, so the two were never
    // mixed up.
    byQt.insert({"t3:a", TokenUsageProvider::codex, QStringLiteral("s"), std::nullopt}, 9);
    EXPECT_EQ(byQt.size(), 4);
    EXPECT_EQ(byStd.size(), 4u);
    EXPECT_EQ(byQt.value(keys[0]), 9);
    EXPECT_EQ(byQt.value(keys[1]), 1);
}
