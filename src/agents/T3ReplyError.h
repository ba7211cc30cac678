#pragma once

// The eight ways a conversation with the local agent host (T3 Code) can go
// wrong, each with the one sentence the user sees for it, unchanged wherever
// it is shown.

#include "foundation/RawValue.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace pierlane {

// In declaration order.
enum class T3ReplyError {
    invalidEndpoint,       // an address that is not a plain loopback http URL with a port
    incompatibleHost,      // the host does not speak the reply protocol, or answered out of bounds
    pairingFailed,         // the host's command-line tool gave no pairing token
    authorizationFailed,   // the token was refused, is expired or will expire too soon
    credentialUnavailable, // the keychain could not be read or written
    targetChanged,         // the chosen thread is gone or no longer unique
    rejected,              // the host refused the dispatched command
    unconfirmed,           // the host's verdict never arrived or was a defect
};

QString rawValue(T3ReplyError error);
template <> std::optional<T3ReplyError> fromRawValue<T3ReplyError>(const QString& raw);
template <> const std::vector<T3ReplyError>& allCases<T3ReplyError>();

// The user-facing sentence of each failure (its error description).
QString message(T3ReplyError error);

inline size_t qHash(T3ReplyError error, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(error), seed);
}

// The thrown form, for the operations that fail with a T3ReplyError.
class T3ReplyException : public std::exception {
public:
    explicit T3ReplyException(T3ReplyError error);

    T3ReplyError error() const { return m_error; }
    QString errorDescription() const { return message(m_error); }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    T3ReplyError m_error;
    QByteArray m_what;
};

} // namespace pierlane
