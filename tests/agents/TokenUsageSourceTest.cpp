/*
 * Checks that a log source survives being stored as JSON, that reading refuses incomplete or
 * unknown values, and that equality and hashing tell sources apart by URL, kind and provider. The
 * reading cases go through both entry points: fromJson() throws where decode() returns an empty
 * optional.
 */
#include "agents/TokenUsageSource.h"

#include "foundation/Json.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(TokenUsageSource, RoundTripsThroughJson)
{
    // The space in the first path and the closing slash of the second are details that a careless
    // URL conversion would lose.
    const std::vector<TokenUsageSource> sources{
        {QUrl::fromLocalFile("/home/u/.codex/sessions/a b.jsonl"), TokenUsageSource::Kind::file,
         TokenUsageProvider::codex},
        {QUrl::fromLocalFile("/home/u/.claude/projects/"), TokenUsageSource::Kind::folder,
         TokenUsageProvider::claude},
    };
    for (const TokenUsageSource& source : sources) {
        const QJsonObject object = source.toJson();
        // QJsonObject lists its keys in sorted order, whatever order they were inserted in.
        EXPECT_EQ(object.keys(), (QStringList{"kind", "provider", "url"}));
        // Stored as bytes and read back, as the user defaults do.
        const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
        EXPECT_EQ(TokenUsageSource::fromJson(QJsonDocument::fromJson(bytes).object()), source);
    }
    const QJsonObject file = sources[0].toJson();
    // The space is stored percent-encoded, as %20.
    EXPECT_EQ(file.value("url").toString(), QStringLiteral("file:///home/u/.codex/sessions/a%20b.jsonl"));
    EXPECT_EQ(file.value("kind").toString(), QStringLiteral("file"));
    EXPECT_EQ(file.value("provider").toString(), QStringLiteral("codex"));
    EXPECT_EQ(sources[1].toJson().value("kind").toString(), QStringLiteral("folder"));
}

TEST(TokenUsageSource, ReadingNeedsAllThreeMembers)
{
    const QJsonObject valid{{"url", "file:///tmp/log.jsonl"}, {"kind", "file"}, {"provider", "claude"}};
    // Copies the valid object and changes one member; an undefined value removes it.
    auto with = [&](const QString& key, const QJsonValue& value) {
        QJsonObject object = valid;
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return object;
    };
    struct Case {
        const char* name;
        QJsonValue value;
    };
    // Apart from the first row, which wraps a valid object in an array, each row spoils one member
    // and leaves the other two valid, so the refusal can be traced to that member. Names must
    // match exactly: "File" fails where "file" is accepted.
    const std::vector<Case> failures{
        {"not an object", QJsonArray{valid}},
        {"url missing", with("url", QJsonValue::Undefined)},
        {"url null", with("url", QJsonValue::Null)},
        {"url a number", with("url", 3)},
        {"url empty", with("url", "")},
        {"url malformed", with("url", "http://[::1")},
        {"kind missing", with("kind", QJsonValue::Undefined)},
        {"kind in other case", with("kind", "File")},
        {"kind unknown", with("kind", "directory")},
        {"provider null", with("provider", QJsonValue::Null)},
        {"provider unknown", with("provider", "openai")},
        {"provider a Boolean", with("provider", true)},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(TokenUsageSource::fromJson(c.value), JsonDecodeError);
        EXPECT_EQ(TokenUsageSource::decode(c.value), std::nullopt);
    }

    // An unknown member is ignored rather than refused.
    const auto decoded = TokenUsageSource::decode(with("extra", "ignored"));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->url, QUrl("file:///tmp/log.jsonl"));
    EXPECT_EQ(decoded->kind, TokenUsageSource::Kind::file);
    EXPECT_EQ(decoded->provider, TokenUsageProvider::claude);
}

TEST(TokenUsageSource, EqualityAndHashTakeEveryField)
{
    const TokenUsageSource base{QUrl("file:///tmp/logs"), TokenUsageSource::Kind::folder, TokenUsageProvider::codex};
    // Differs by the closing slash alone, which is enough to make it another source.
    TokenUsageSource slash = base;
    slash.url = QUrl("file:///tmp/logs/");
    TokenUsageSource kind = base;
    kind.kind = TokenUsageSource::Kind::file;
    TokenUsageSource provider = base;
    provider.provider = TokenUsageProvider::claude;

    // Five entries go in, but base is there twice, so four remain.
    QSet<TokenUsageSource> set{base, slash, kind, provider, base};
    EXPECT_EQ(set.size(), 4);
    for (const TokenUsageSource& other : {slash, kind, provider})
        EXPECT_FALSE(other == base);
}
