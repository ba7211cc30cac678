// The agent host's answers to a dispatched reply: whatever bytes arrive, the
// verdict reader never crashes and ends in one of its four ways (accepted,
// undecided, rejected or unconfirmed, or refused as no JSON), the same way
// whether a lone message comes by itself or wrapped in an array; and a
// reply text of any bytes goes into the dispatch command and comes out of a
// JSON parser unchanged.

#include "FuzzSupport.h"

#include "agents/T3ReplyError.h"
#include "agents/T3ReplyProtocol.h"
#include "foundation/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace pierlane;

namespace {

enum class Outcome { accepted, undecided, rejected, unconfirmed, notJson };

Outcome outcomeOf(const QByteArray& message, const QString& requestID)
{
    try {
        return T3ReplyProtocol::acknowledged(message, requestID) ? Outcome::accepted : Outcome::undecided;
    } catch (const T3ReplyException& e) {
        PIERLANE_FUZZ_CHECK(e.error() == T3ReplyError::rejected || e.error() == T3ReplyError::unconfirmed);
        return e.error() == T3ReplyError::rejected ? Outcome::rejected : Outcome::unconfirmed;
    } catch (const JsonDecodeError&) {
        return Outcome::notJson;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    const QString requestID = QStringLiteral("1");

    const Outcome outcome = outcomeOf(bytes, requestID);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    PIERLANE_FUZZ_CHECK((outcome == Outcome::notJson) == document.isNull());
    const QByteArray wrapped = QByteArrayLiteral("[") + bytes + QByteArrayLiteral("]");
    if (document.isObject() && QJsonDocument::fromJson(wrapped).isArray()) {
        // A lone message decides as an array holding only it.
        PIERLANE_FUZZ_CHECK(outcomeOf(wrapped, requestID) == outcome);
        // A decided message stays decided after a message of another request.
        const QByteArray after = QByteArrayLiteral("[{\"_tag\":\"Exit\",\"requestId\":\"2\"},") + bytes
            + QByteArrayLiteral("]");
        PIERLANE_FUZZ_CHECK(outcomeOf(after, requestID) == outcome);
    }
    if (outcome == Outcome::accepted) {
        // Only an "Exit" of the awaited request can accept it.
        PIERLANE_FUZZ_CHECK(bytes.contains("Exit") || bytes.contains("\\u"));
    }

    // The bytes as a reply text.
    const QString text = QString::fromUtf8(bytes);
    const QByteArray command = T3ReplyProtocol::dispatch(text, QStringLiteral("thread"), requestID,
                                                         QStringLiteral("command:pierlane:1"),
                                                         QStringLiteral("message:pierlane:2"));
    const QJsonDocument parsed = QJsonDocument::fromJson(command);
    PIERLANE_FUZZ_CHECK(parsed.isObject());
    PIERLANE_FUZZ_CHECK(parsed.object().value(QStringLiteral("payload")).toObject().value(QStringLiteral("text"))
                        == QJsonValue(text));
    // The command itself is no verdict on its own request.
    PIERLANE_FUZZ_CHECK(outcomeOf(command, requestID) == Outcome::undecided);

    // The bytes as a row id of the agent list.
    const AgentReplyDestination destination{QStringLiteral("t3:") + text, TokenUsageProvider::codex,
                                            QStringLiteral("session"), std::nullopt};
    if (const std::optional<QString> thread = T3ReplyProtocol::threadID(destination)) {
        const qsizetype length = thread->toUtf8().size();
        PIERLANE_FUZZ_CHECK(length >= 1 && length <= 256 && *thread == text);
        for (char32_t point : thread->toUcs4()) {
            PIERLANE_FUZZ_CHECK(QChar::category(point) != QChar::Other_Control
                                && QChar::category(point) != QChar::Other_Format);
        }
    }
    return 0;
}
