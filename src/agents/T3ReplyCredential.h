#pragma once

// What a completed pairing with the local agent host yields: the host, the
// environment that issued the token, the access token and when the host
// stops accepting it. Kept in the keychain between launches as JSON and
// presented with every request to the host.

#include "agents/T3ReplyEndpoint.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pierlane {

struct T3ReplyCredential {
    T3ReplyEndpoint endpoint;
    QString environmentID;
    QString token;
    QDateTime expiresAt;

    // The moments an expiry may name: 0001-01-01T00:00:00Z to
    // 9999-12-31T23:59:59.999Z. Anything further out is no real expiry, and
    // the time left until it would overflow the durations and timer
    // intervals the connector computes from it.
    static QDateTime earliestExpiry();
    static QDateTime latestExpiry();

    // The moment `seconds` after `now`, or nothing when `seconds` is not
    // finite or the moment lies outside the range above.
    static std::optional<QDateTime> expiry(const QDateTime& now, double seconds);
    // The moment of a stored "expiresAt", seconds since 2001-01-01T00:00:00Z,
    // or nothing when it is not finite or outside the range above.
    static std::optional<QDateTime> moment(double referenceSeconds);
    static double referenceSeconds(const QDateTime& moment);

    // {"endpoint": "http://127.0.0.1:3773", "environmentID": ..., "token": ...,
    //  "expiresAt": seconds since 2001-01-01T00:00:00Z}.
    QJsonObject toJson() const;
    QByteArray encoded() const;

    // All four keys are required; other keys are ignored. Throws
    // T3ReplyException(invalidEndpoint) when the stored endpoint is no longer
    // acceptable, and JsonDecodeError for a missing key, a value of the wrong
    // type or an expiry that names no moment in the range above.
    static T3ReplyCredential fromJson(const QJsonObject& object);
    // The same from bytes; JsonDecodeError when they are no JSON object.
    static T3ReplyCredential decode(const QByteArray& bytes);
};

} // namespace pierlane
