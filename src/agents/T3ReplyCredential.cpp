/*
 * Converts a credential to compact JSON and back, and its expiry between a QDateTime and seconds
 * counted from 2001. Both ways of building a moment from a number end in one range check, so a
 * relative lifetime and a stored expiry obey the same limits. Encoding makes no such check;
 * decoding does, and throws.
 */
#include "agents/T3ReplyCredential.h"

#include "foundation/Json.h"

#include <QDate>
#include <QJsonDocument>
#include <QTime>

#include <cmath>

namespace pierlane {

namespace {

// 2001-01-01T00:00:00Z in milliseconds since the Unix epoch: the reference
// date of stored expiry times.
constexpr qint64 referenceDateMs = 978'307'200'000;

// Shared by toJson() and fromJson(): renaming one makes credentials already stored fail to decode,
// since all four are required.
const QString endpointKey = QStringLiteral("endpoint");
const QString environmentKey = QStringLiteral("environmentID");
const QString tokenKey = QStringLiteral("token");
const QString expiresKey = QStringLiteral("expiresAt");

// A moment from milliseconds since the Unix epoch given as a double, or
// nothing outside the expiry range. The comparison runs on the double, before
// any conversion to an integer could overflow.
std::optional<QDateTime> momentFromUnixMs(double ms)
{
    // NaN compares false with both bounds, so it would slip through the range test below and reach
    // the integer cast.
    if (!std::isfinite(ms))
        return std::nullopt;
    // The cast below drops fractions, so a product just under a whole millisecond would otherwise
    // land one early.
    const double rounded = std::round(ms);
    if (rounded < double(T3ReplyCredential::earliestExpiry().toMSecsSinceEpoch())
        || rounded > double(T3ReplyCredential::latestExpiry().toMSecsSinceEpoch()))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(rounded), Qt::UTC);
}

} // namespace

QDateTime T3ReplyCredential::earliestExpiry()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

QDateTime T3ReplyCredential::latestExpiry()
{
    return QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
}

std::optional<QDateTime> T3ReplyCredential::expiry(const QDateTime& now, double seconds)
{
    if (!now.isValid() || !std::isfinite(seconds))
        return std::nullopt;
    // A huge finite `seconds` can still overflow to infinity here; momentFromUnixMs() turns that
    // into nothing.
    return momentFromUnixMs(double(now.toMSecsSinceEpoch()) + seconds * 1000.0);
}

std::optional<QDateTime> T3ReplyCredential::moment(double referenceSeconds)
{
    if (!std::isfinite(referenceSeconds))
        return std::nullopt;
    return momentFromUnixMs(referenceSeconds * 1000.0 + double(referenceDateMs));
}

double T3ReplyCredential::referenceSeconds(const QDateTime& moment)
{
    // Inverse of moment(): 978,307,201,500 ms gives 1.5. Subtracting as integers keeps the
    // difference exact until the division.
    return double(moment.toMSecsSinceEpoch() - referenceDateMs) / 1000.0;
}

QJsonObject T3ReplyCredential::toJson() const
{
    QJsonObject object;
    object.insert(endpointKey, endpoint.toJson());
    object.insert(environmentKey, environmentID);
    object.insert(tokenKey, token);
    object.insert(expiresKey, referenceSeconds(expiresAt));
    return object;
}

QByteArray T3ReplyCredential::encoded() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

T3ReplyCredential T3ReplyCredential::fromJson(const QJsonObject& object)
{
    // Read first, so an unacceptable endpoint is reported ahead of a missing token or a bad
    // expiry.
    T3ReplyEndpoint endpoint = T3ReplyEndpoint::fromJson(json::requiredValue(object, endpointKey));
    QString environmentID = json::requiredString(object, environmentKey);
    QString token = json::requiredString(object, tokenKey);
    const double seconds = json::requiredDouble(object, expiresKey);
    std::optional<QDateTime> expiresAt = moment(seconds);
    if (!expiresAt)
        throw JsonDecodeError(QStringLiteral("%1: expected a moment from year 1 to 9999").arg(expiresKey));
    // Positional: the two strings must stay in the struct's order, as swapping them would still
    // compile.
    return T3ReplyCredential{std::move(endpoint), std::move(environmentID), std::move(token), *std::move(expiresAt)};
}

T3ReplyCredential T3ReplyCredential::decode(const QByteArray& bytes)
{
    return fromJson(json::parseObject(bytes));
}

} // namespace pierlane
