/*
 * Gives each reply error its raw name and its user-facing sentence, and finds the error again from
 * the raw name. Reading back walks the case list and compares raw names, so a new enumerator needs
 * an entry in that list as well as in both switches. The exception form looks its sentence up
 * once, when it is built.
 */
#include "agents/T3ReplyError.h"

namespace pierlane {

QString rawValue(T3ReplyError error)
{
    switch (error) {
    case T3ReplyError::invalidEndpoint: return QStringLiteral("invalidEndpoint");
    case T3ReplyError::incompatibleHost: return QStringLiteral("incompatibleHost");
    case T3ReplyError::pairingFailed: return QStringLiteral("pairingFailed");
    case T3ReplyError::authorizationFailed: return QStringLiteral("authorizationFailed");
    case T3ReplyError::credentialUnavailable: return QStringLiteral("credentialUnavailable");
    case T3ReplyError::targetChanged: return QStringLiteral("targetChanged");
    case T3ReplyError::rejected: return QStringLiteral("rejected");
    case T3ReplyError::unconfirmed: return QStringLiteral("unconfirmed");
    }
    // Only a value cast from outside the enumeration gets here. With no default label, a compiler
    // can warn about an enumerator left out above.
    return {};
}

// The match is exact and case-sensitive: "rejected" gives its error, while "Rejected" or an empty
// text gives nothing.
template <> std::optional<T3ReplyError> fromRawValue<T3ReplyError>(const QString& raw)
{
    for (T3ReplyError error : allCases<T3ReplyError>()) {
        if (rawValue(error) == raw)
            return error;
    }
    return std::nullopt;
}

template <> const std::vector<T3ReplyError>& allCases<T3ReplyError>()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<T3ReplyError> cases{
        T3ReplyError::invalidEndpoint,     T3ReplyError::incompatibleHost,      T3ReplyError::pairingFailed,
        T3ReplyError::authorizationFailed, T3ReplyError::credentialUnavailable, T3ReplyError::targetChanged,
        T3ReplyError::rejected,            T3ReplyError::unconfirmed,
    };
    return cases;
}

QString message(T3ReplyError error)
{
    switch (error) {
    case T3ReplyError::invalidEndpoint: return QStringLiteral("Use http://127.0.0.1:PORT or http://[::1]:PORT.");
    case T3ReplyError::incompatibleHost: return QStringLiteral("This T3 host does not support the reply protocol.");
    case T3ReplyError::pairingFailed: return QStringLiteral("Pairing failed. Open T3 Code and check its local CLI.");
    case T3ReplyError::authorizationFailed:
        return QStringLiteral("T3 authorization expired or was refused. Connect again.");
    case T3ReplyError::credentialUnavailable:
        return QStringLiteral("PierLane could not access its own credential in the keyring.");
    case T3ReplyError::targetChanged: return QStringLiteral("The selected session changed. Refresh before sending.");
    case T3ReplyError::rejected: return QStringLiteral("T3 did not accept the message.");
    case T3ReplyError::unconfirmed:
        return QStringLiteral("Delivery could not be confirmed. Check T3 before retrying.");
    }
    return {};
}

// The UTF-8 bytes are stored because what() returns a pointer into them, which must live as long
// as the exception.
T3ReplyException::T3ReplyException(T3ReplyError error)
    : m_error(error)
    , m_what(message(error).toUtf8())
{
}

} // namespace pierlane
