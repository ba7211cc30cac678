#include "agents/T3ReplyProtocol.h"

#include "agents/T3ReplyError.h"
#include "foundation/Json.h"

#include <QChar>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <vector>

namespace pierlane::T3ReplyProtocol {

namespace {

const QString threadPrefix = QStringLiteral("t3:");

// Control (Cc) and format (Cf) characters, such as a tab or a zero-width
// joiner, would let two identifiers that look alike name different threads.
// An unpaired surrogate cannot be written as UTF-8, so the thread the
// command named would not be the one checked.
bool isPrintableIdentifier(const QString& id)
{
    for (qsizetype i = 0; i < id.size(); ++i) {
        char32_t point = id[i].unicode();
        if (QChar::isHighSurrogate(point)) {
            if (i + 1 >= id.size() || !id[i + 1].isLowSurrogate())
                return false;
            point = QChar::surrogateToUcs4(id[i], id[i + 1]);
            ++i;
        } else if (QChar::isLowSurrogate(point)) {
            return false;
        }
        const QChar::Category category = QChar::category(point);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return false;
    }
    return true;
}

const QString tagKey = QStringLiteral("_tag");

// Whether the outcome of the awaited request says the command was taken:
// a "Success" exit whose value carries a whole, non-negative sequence
// number (a JSON number, not a boolean or text).
bool isSuccess(const QJsonValue& exit)
{
    if (!exit.isObject())
        return false;
    const QJsonObject outcome = exit.toObject();
    if (outcome.value(tagKey) != QJsonValue(QStringLiteral("Success")))
        return false;
    const QJsonValue value = outcome.value(QStringLiteral("value"));
    if (!value.isObject())
        return false;
    const QJsonValue sequence = value.toObject().value(QStringLiteral("sequence"));
    if (!sequence.isDouble())
        return false;
    const double number = sequence.toDouble();
    return std::isfinite(number) && number >= 0 && std::round(number) == number;
}

} // namespace

std::optional<QString> threadID(const AgentReplyDestination& destination)
{
    if (destination.agentID)
        return std::nullopt;
    if (!destination.activityID.startsWith(threadPrefix, Qt::CaseSensitive))
        return std::nullopt;
    if (!destination.sessionID || destination.sessionID->isEmpty())
        return std::nullopt;
    QString id = destination.activityID.sliced(threadPrefix.size());
    const qsizetype bytes = id.toUtf8().size();
    if (bytes < 1 || bytes > maximumThreadIDBytes)
        return std::nullopt;
    if (!isPrintableIdentifier(id))
        return std::nullopt;
    return id;
}

QByteArray dispatch(const QString& text, const QString& threadID, const QString& requestID, const QString& commandID,
                    const QString& messageID)
{
    const QJsonObject payload{
        {QStringLiteral("type"), QStringLiteral("message.dispatch")},
        {QStringLiteral("commandId"), commandID},
        {QStringLiteral("threadId"), threadID},
        {QStringLiteral("messageId"), messageID},
        {QStringLiteral("text"), text},
        {QStringLiteral("attachments"), QJsonArray()},
        {QStringLiteral("createdBy"), QStringLiteral("user")},
        {QStringLiteral("creationSource"), QStringLiteral("web")},
        {QStringLiteral("deliveryIntent"), QStringLiteral("auto")},
        {QStringLiteral("dispatchMode"), QJsonObject{{QStringLiteral("type"), QStringLiteral("start_immediately")}}},
    };
    const QJsonObject request{
        {tagKey, QStringLiteral("Request")},
        {QStringLiteral("id"), requestID},
        {QStringLiteral("tag"), QStringLiteral("orchestration.dispatchCommand")},
        {QStringLiteral("headers"), QJsonArray()},
        {QStringLiteral("payload"), payload},
    };
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

bool acknowledged(const QByteArray& message, const QString& requestID)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(message, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        throw JsonDecodeError(QStringLiteral("host message: %1 at offset %2")
                                  .arg(error.errorString(), QString::number(error.offset)));

    // The messages: an array of objects as it stands, a lone object as a
    // list of one; an array holding anything but objects decides nothing.
    std::vector<QJsonObject> messages;
    if (document.isArray()) {
        const QJsonArray array = document.array();
        bool allObjects = true;
        for (const QJsonValue& element : array)
            allObjects = allObjects && element.isObject();
        if (allObjects) {
            messages.reserve(size_t(array.size()));
            for (const QJsonValue& element : array)
                messages.push_back(element.toObject());
        }
    } else {
        messages.push_back(document.object());
    }

    for (const QJsonObject& item : messages) {
        const QJsonValue tag = item.value(tagKey);
        if (tag == QJsonValue(QStringLiteral("Defect")))
            throw T3ReplyException(T3ReplyError::unconfirmed);
        if (tag != QJsonValue(QStringLiteral("Exit")))
            continue;
        const QJsonValue request = item.value(QStringLiteral("requestId"));
        if (!request.isString() || request.toString() != requestID)
            continue;
        if (isSuccess(item.value(QStringLiteral("exit"))))
            return true;
        throw T3ReplyException(T3ReplyError::rejected);
    }
    return false;
}

} // namespace pierlane::T3ReplyProtocol
