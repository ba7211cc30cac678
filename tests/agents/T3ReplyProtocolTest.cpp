#include "agents/T3ReplyError.h"
#include "agents/T3ReplyProtocol.h"
#include "foundation/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>
#include <variant>
#include <vector>

using namespace pierlane;

namespace {

AgentReplyDestination t3Destination(const QString& activityID, std::optional<QString> sessionID = QStringLiteral("s-1"),
                                    std::optional<QString> agentID = std::nullopt)
{
    return AgentReplyDestination{activityID, TokenUsageProvider::codex, std::move(sessionID), std::move(agentID)};
}

// How acknowledged() ended: its answer, or the reply error it threw, or a
// decoding failure.
struct Verdict {
    std::optional<bool> answer;
    std::optional<T3ReplyError> error;
    bool notJson = false;

    friend bool operator==(const Verdict&, const Verdict&) = default;
};

Verdict accepted() { return {true, std::nullopt, false}; }
Verdict undecided() { return {false, std::nullopt, false}; }
Verdict refused(T3ReplyError error) { return {std::nullopt, error, false}; }
Verdict notJson() { return {std::nullopt, std::nullopt, true}; }

Verdict t3VerdictOf(const QByteArray& message, const QString& requestID = QStringLiteral("1"))
{
    try {
        return {T3ReplyProtocol::acknowledged(message, requestID), std::nullopt, false};
    } catch (const T3ReplyException& e) {
        return refused(e.error());
    } catch (const JsonDecodeError&) {
        return notJson();
    }
}

void PrintTo(const Verdict& verdict, std::ostream* os)
{
    if (verdict.answer)
        *os << (*verdict.answer ? "true" : "false");
    else if (verdict.error)
        *os << rawValue(*verdict.error).toStdString();
    else
        *os << "not JSON";
}

} // namespace

TEST(T3ReplyProtocolTest, ThreadIdentifierOfADestination)
{
    const QString id256(256, u'a');
    // 85 three-byte letters and a one-byte letter: 256 bytes in 86 characters.
    const QString wide256 = QString(85, QChar(0x4e2d)) + u'x';
    struct Case {
        const char* name;
        AgentReplyDestination destination;
        std::optional<QString> thread;
    };
    const std::vector<Case> cases{
        {"plain", t3Destination(QStringLiteral("t3:thread-1")), QStringLiteral("thread-1")},
        {"256 bytes", t3Destination(QStringLiteral("t3:") + id256), id256},
        {"257 bytes", t3Destination(QStringLiteral("t3:") + id256 + u'a'), std::nullopt},
        {"256 bytes of wide letters", t3Destination(QStringLiteral("t3:") + wide256), wide256},
        {"257 bytes of wide letters", t3Destination(QStringLiteral("t3:") + wide256 + u'y'), std::nullopt},
        {"empty remainder", t3Destination(QStringLiteral("t3:")), std::nullopt},
        {"tab", t3Destination(QStringLiteral("t3:thread\t1")), std::nullopt},
        {"line break", t3Destination(QStringLiteral("t3:thread\n")), std::nullopt},
        {"nul", t3Destination(QStringLiteral("t3:a") + QChar(0) + u'b'), std::nullopt},
        {"delete", t3Destination(QStringLiteral("t3:a") + QChar(0x7f)), std::nullopt},
        {"C1 control", t3Destination(QStringLiteral("t3:a") + QChar(0x85)), std::nullopt},
        {"zero-width joiner", t3Destination(QStringLiteral("t3:a\u200Db")), std::nullopt},
        {"soft hyphen", t3Destination(QStringLiteral("t3:a\u00ADb")), std::nullopt},
        {"byte order mark", t3Destination(QStringLiteral("t3:\uFEFFa")), std::nullopt},
        {"format character beyond the basic plane",
         t3Destination(QStringLiteral("t3:a") + QString::fromUcs4(U"\U000E0001")), std::nullopt},
        {"letter beyond the basic plane", t3Destination(QStringLiteral("t3:a") + QString::fromUcs4(U"\U0001F600")),
         QStringLiteral("a") + QString::fromUcs4(U"\U0001F600")},
        {"unpaired high surrogate", t3Destination(QStringLiteral("t3:a") + QChar(0xD83D)), std::nullopt},
        {"unpaired low surrogate", t3Destination(QStringLiteral("t3:") + QChar(0xDE00) + u'a'), std::nullopt},
        {"blank inside", t3Destination(QStringLiteral("t3:a b")), QStringLiteral("a b")},
        {"sub-agent", t3Destination(QStringLiteral("t3:thread-1"), QStringLiteral("s-1"), QStringLiteral("agent")),
         std::nullopt},
        {"empty sub-agent", t3Destination(QStringLiteral("t3:thread-1"), QStringLiteral("s-1"), QString()),
         std::nullopt},
        {"no session", t3Destination(QStringLiteral("t3:thread-1"), std::nullopt), std::nullopt},
        {"empty session", t3Destination(QStringLiteral("t3:thread-1"), QString()), std::nullopt},
        {"capital prefix", t3Destination(QStringLiteral("T3:thread-1")), std::nullopt},
        {"log session", t3Destination(QStringLiteral("codex:thread-1")), std::nullopt},
        {"prefix later in the id", t3Destination(QStringLiteral("x-t3:thread-1")), std::nullopt},
        {"nothing", t3Destination(QString()), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(T3ReplyProtocol::threadID(c.destination), c.thread);
    }
}

TEST(T3ReplyProtocolTest, ClaudeThreadsMapLikeCodexThreads)
{
    AgentReplyDestination destination = t3Destination(QStringLiteral("t3:thread-9"));
    destination.provider = TokenUsageProvider::claude;
    EXPECT_EQ(T3ReplyProtocol::threadID(destination), QStringLiteral("thread-9"));
}

TEST(T3ReplyProtocolTest, DispatchCommandCarriesTheTextAndIdentifiers)
{
    const QString text = QStringLiteral("  \"Quoted\"\nline two\r\n\tGr\u00fc\u00dfe, \u65e5\u672c \\ end  ");
    const QByteArray bytes = T3ReplyProtocol::dispatch(text, QStringLiteral("thread-1"), QStringLiteral("1"),
                                                       QStringLiteral("command:pierlane:A"),
                                                       QStringLiteral("message:pierlane:B"));
    EXPECT_FALSE(bytes.contains('\n')) << "compact: one line";
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    ASSERT_TRUE(document.isObject());
    const QJsonObject expectedPayload{
        {QStringLiteral("type"), QStringLiteral("message.dispatch")},
        {QStringLiteral("commandId"), QStringLiteral("command:pierlane:A")},
        {QStringLiteral("threadId"), QStringLiteral("thread-1")},
        {QStringLiteral("messageId"), QStringLiteral("message:pierlane:B")},
        {QStringLiteral("text"), text},
        {QStringLiteral("attachments"), QJsonArray()},
        {QStringLiteral("createdBy"), QStringLiteral("user")},
        {QStringLiteral("creationSource"), QStringLiteral("web")},
        {QStringLiteral("deliveryIntent"), QStringLiteral("auto")},
        {QStringLiteral("dispatchMode"), QJsonObject{{QStringLiteral("type"), QStringLiteral("start_immediately")}}},
    };
    const QJsonObject expected{
        {QStringLiteral("_tag"), QStringLiteral("Request")},
        {QStringLiteral("id"), QStringLiteral("1")},
        {QStringLiteral("tag"), QStringLiteral("orchestration.dispatchCommand")},
        {QStringLiteral("headers"), QJsonArray()},
        {QStringLiteral("payload"), expectedPayload},
    };
    EXPECT_EQ(document.object(), expected);
    EXPECT_EQ(document.object().value(QStringLiteral("payload")).toObject().value(QStringLiteral("text")).toString(),
              text);
}

TEST(T3ReplyProtocolTest, DispatchKeepsAnEmptyTextAndTheIdentifiersAsGiven)
{
    const QJsonObject object = QJsonDocument::fromJson(T3ReplyProtocol::dispatch(QString(), QStringLiteral("t"),
                                                                                  QStringLiteral("7"),
                                                                                  QStringLiteral("c"),
                                                                                  QStringLiteral("m")))
                                   .object();
    const QJsonObject payload = object.value(QStringLiteral("payload")).toObject();
    EXPECT_EQ(object.value(QStringLiteral("id")), QJsonValue(QStringLiteral("7")));
    EXPECT_EQ(payload.value(QStringLiteral("text")), QJsonValue(QString()));
    EXPECT_EQ(payload.value(QStringLiteral("threadId")), QJsonValue(QStringLiteral("t")));
    EXPECT_EQ(payload.value(QStringLiteral("commandId")), QJsonValue(QStringLiteral("c")));
    EXPECT_EQ(payload.value(QStringLiteral("messageId")), QJsonValue(QStringLiteral("m")));
    EXPECT_EQ(payload.size(), 10);
    EXPECT_EQ(object.size(), 5);
}

TEST(T3ReplyProtocolTest, VerdictOfTheHostsMessages)
{
    struct Case {
        const char* name;
        const char* message;
        Verdict verdict;
    };
    const std::vector<Case> cases{
        {"success", R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":42}}})", accepted()},
        {"sequence 0", R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":0}}})",
         accepted()},
        {"sequence written with a fraction of zero",
         R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":42.0}}})", accepted()},
        {"sequence in exponent form",
         R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":4.2e1}}})", accepted()},
        {"large whole sequence",
         R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":1e15}}})", accepted()},
        {"value with more keys",
         R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":3,"x":[]}}})", accepted()},
        {"fractional sequence",
         R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":42.5}}})",
         refused(T3ReplyError::rejected)},
        {"negative sequence", R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":-1}}})",
         refused(T3ReplyError::rejected)},
        {"boolean sequence",
         R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":true}}})",
         refused(T3ReplyError::rejected)},
        {"sequence as text", R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":"42"}}})",
         refused(T3ReplyError::rejected)},
        {"null sequence", R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":null}}})",
         refused(T3ReplyError::rejected)},
        {"no sequence", R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{}}})",
         refused(T3ReplyError::rejected)},
        {"no value", R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success"}})", refused(T3ReplyError::rejected)},
        {"value not an object", R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":42}})",
         refused(T3ReplyError::rejected)},
        {"failure exit", R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"Failure","cause":{}}})",
         refused(T3ReplyError::rejected)},
        {"success in lower case",
         R"({"_tag":"Exit","requestId":"1","exit":{"_tag":"success","value":{"sequence":1}}})",
         refused(T3ReplyError::rejected)},
        {"no exit", R"({"_tag":"Exit","requestId":"1"})", refused(T3ReplyError::rejected)},
        {"exit not an object", R"({"_tag":"Exit","requestId":"1","exit":"Success"})", refused(T3ReplyError::rejected)},
        {"other request", R"({"_tag":"Exit","requestId":"2","exit":{"_tag":"Success","value":{"sequence":1}}})",
         undecided()},
        {"request id as a number", R"({"_tag":"Exit","requestId":1,"exit":{"_tag":"Success","value":{"sequence":1}}})",
         undecided()},
        {"request id with a blank",
         R"({"_tag":"Exit","requestId":"1 ","exit":{"_tag":"Success","value":{"sequence":1}}})", undecided()},
        {"no request id", R"({"_tag":"Exit","exit":{"_tag":"Success","value":{"sequence":1}}})", undecided()},
        {"failure of another request", R"({"_tag":"Exit","requestId":"2","exit":{"_tag":"Failure"}})", undecided()},
        {"defect", R"({"_tag":"Defect"})", refused(T3ReplyError::unconfirmed)},
        {"defect with other keys", R"({"_tag":"Defect","requestId":"2","defect":"boom","exit":{"_tag":"Success"}})",
         refused(T3ReplyError::unconfirmed)},
        {"progress", R"({"_tag":"Chunk","requestId":"1","values":[]})", undecided()},
        {"tag in lower case", R"({"_tag":"exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":1}}})",
         undecided()},
        {"tag not text", R"({"_tag":7,"requestId":"1"})", undecided()},
        {"no tag", R"({"requestId":"1","exit":{"_tag":"Success","value":{"sequence":1}}})", undecided()},
        {"empty object", R"({})", undecided()},
        {"progress then success",
         R"([{"_tag":"Chunk","requestId":"1"},{"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":5}}}])",
         accepted()},
        {"other request then success",
         R"([{"_tag":"Exit","requestId":"9","exit":{"_tag":"Failure"}},{"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":5}}}])",
         accepted()},
        {"defect before the exit",
         R"([{"_tag":"Defect"},{"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":5}}}])",
         refused(T3ReplyError::unconfirmed)},
        {"exit before a defect",
         R"([{"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":5}}},{"_tag":"Defect"}])",
         accepted()},
        {"refusal before a defect", R"([{"_tag":"Exit","requestId":"1","exit":{"_tag":"Failure"}},{"_tag":"Defect"}])",
         refused(T3ReplyError::rejected)},
        {"empty array", R"([])", undecided()},
        {"array of one number", R"([1])", undecided()},
        {"success beside a number",
         R"([{"_tag":"Exit","requestId":"1","exit":{"_tag":"Success","value":{"sequence":5}}},1])", undecided()},
        {"defect beside text", R"([{"_tag":"Defect"},"x"])", undecided()},
        {"nested array", R"([[{"_tag":"Defect"}]])", undecided()},
        {"not JSON", "Exit", notJson()},
        {"truncated", R"({"_tag":"Exit","requestId":"1")", notJson()},
        {"empty", "", notJson()},
        {"trailing bytes", R"({"_tag":"Defect"} x)", notJson()},
        {"bare number", "42", notJson()},
        {"bare text", R"("Exit")", notJson()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t3VerdictOf(QByteArray(c.message)), c.verdict);
    }
}

TEST(T3ReplyProtocolTest, VerdictBelongsToTheAwaitedRequestOnly)
{
    const QByteArray success =
        R"({"_tag":"Exit","requestId":"req-7","exit":{"_tag":"Success","value":{"sequence":1}}})";
    EXPECT_EQ(t3VerdictOf(success, QStringLiteral("req-7")), accepted());
    EXPECT_EQ(t3VerdictOf(success, QStringLiteral("1")), undecided());
    EXPECT_EQ(t3VerdictOf(success, QStringLiteral("REQ-7")), undecided());
    EXPECT_EQ(t3VerdictOf(success, QString()), undecided());
}

TEST(T3ReplyProtocolTest, DeeplyNestedMessageIsNoVerdict)
{
    // A hostile host nesting far deeper than any message: refused by the
    // parser or deciding nothing, never a crash or an acceptance.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    const Verdict verdict = t3VerdictOf(deep);
    EXPECT_TRUE(verdict == notJson() || verdict == undecided());
}
