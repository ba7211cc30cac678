/*
 * Holds the countdown as plain values and changes it only by the moment passed in, never by
 * reading a clock. A deadline marks a running session and remaining counts only without one, so
 * toggle and expireIfDue convert between the two. The JSON half checks types but not ranges, which
 * is why a decoded session needs normalize before use.
 */
#include "widgets/live/FocusSession.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane {

namespace {

constexpr double focusReferenceEpoch = 978307200.0; // 2001-01-01 in seconds since 1970
// Beyond this many seconds from 1970 a moment no longer fits a date's
// millisecond count.
constexpr double focusLargestMoment = 9.0e15;

// JSON numbers arrive as doubles, so 1500 passes and 1500.5 is refused. The bound lies below 2^53,
// where doubles still represent each whole number exactly. A missing key is not a double and gives
// nothing.
std::optional<qint64> focusIntegerField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

} // namespace

double FocusSession::referenceSeconds(const QDateTime& moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0 - focusReferenceEpoch;
}

QDateTime FocusSession::moment(double referenceSeconds)
{
    // An unrepresentable value yields an invalid QDateTime; the check also keeps llround within
    // the range of qint64, since 9.0e15 seconds are 9.0e18 milliseconds.
    if (!representable(referenceSeconds))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround((referenceSeconds + focusReferenceEpoch) * 1000.0)),
                                          Qt::UTC);
}

bool FocusSession::representable(double referenceSeconds)
{
    return std::isfinite(referenceSeconds) && std::fabs(referenceSeconds + focusReferenceEpoch) < focusLargestMoment;
}

void FocusSession::normalize(const QDateTime& now)
{
    // The duration is settled first because it bounds the remaining time: a stored 30 and 90
    // become 60 and 60.
    duration = std::clamp(duration, shortestDuration, longestDuration);
    remaining = std::clamp(remaining, qint64(0), duration);
    if (deadline) {
        const double ahead = *deadline - referenceSeconds(now);
        // Writing the comparison negated also rejects a result that is not a number. Deadlines
        // already past are kept, for expireIfDue to complete.
        if (!representable(*deadline) || !(ahead <= double(duration))) {
            deadline.reset();
            notificationID.reset();
        }
    }
}

qint64 FocusSession::seconds(const QDateTime& at) const
{
    if (!deadline)
        return std::max(remaining, qint64(0));
    // Rounding up means 0.2 seconds left still count as 1, so zero appears only once the deadline
    // is reached.
    const double left = std::ceil(*deadline - referenceSeconds(at));
    if (!(left > 0))
        return 0; // also a distance that is not a number
    // Converting a double beyond the range of qint64 is undefined, so large distances are caught
    // before the cast.
    if (left >= 9.0e18)
        return std::numeric_limits<qint64>::max();
    return qint64(left);
}

void FocusSession::toggle(const QDateTime& at)
{
    if (!deadline) {
        // Starting after completion begins a full new countdown, while a paused session continues
        // with what it had left.
        if (remaining <= 0)
            remaining = duration;
        deadline = referenceSeconds(at) + double(remaining);
        notificationID = newIdentifier();
        completed = false;
        return;
    }
    // seconds() must run while the deadline is still set, otherwise it would return the old
    // remaining value. Pausing with 1499.3 seconds left stores 1500; pausing at or after the
    // deadline stores 0 and counts as completed.
    remaining = seconds(at);
    deadline.reset();
    notificationID.reset();
    completed = remaining == 0;
}

bool FocusSession::expireIfDue(const QDateTime& at)
{
    // A deadline exactly at the given moment is due. One that is not a number never compares as
    // due.
    if (!deadline || !(*deadline <= referenceSeconds(at)))
        return false;
    remaining = 0;
    deadline.reset();
    notificationID.reset();
    completed = true;
    return true;
}

QString FocusSession::newIdentifier()
{
    return identifierPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject FocusSession::toJson() const
{
    QJsonObject object{{QStringLiteral("duration"), double(duration)},
                       {QStringLiteral("remaining"), double(remaining)},
                       {QStringLiteral("completed"), completed}};
    // Optional fields are left out when empty, and fromJson reads an absent key and an explicit
    // null alike.
    if (deadline)
        object.insert(QStringLiteral("deadline"), *deadline);
    if (notificationID)
        object.insert(QStringLiteral("notificationID"), *notificationID);
    return object;
}

std::optional<FocusSession> FocusSession::fromJson(const QJsonObject& object)
{
    const auto duration = focusIntegerField(object, QStringLiteral("duration"));
    const auto remaining = focusIntegerField(object, QStringLiteral("remaining"));
    const QJsonValue completed = object.value(QStringLiteral("completed"));
    if (!duration || !remaining || !completed.isBool())
        return std::nullopt;
    FocusSession session;
    session.duration = *duration;
    session.remaining = *remaining;
    session.completed = completed.toBool();
    const QJsonValue deadline = object.value(QStringLiteral("deadline"));
    if (!deadline.isUndefined() && !deadline.isNull()) {
        if (!deadline.isDouble())
            return std::nullopt;
        session.deadline = deadline.toDouble();
    }
    const QJsonValue identifier = object.value(QStringLiteral("notificationID"));
    if (!identifier.isUndefined() && !identifier.isNull()) {
        if (!identifier.isString())
            return std::nullopt;
        session.notificationID = identifier.toString();
    }
    return session;
}

QByteArray FocusSession::encoded() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<FocusSession> FocusSession::decode(const QByteArray& data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace pierlane
