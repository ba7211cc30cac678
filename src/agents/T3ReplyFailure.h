#pragma once

// How an operation with the local agent host failed, as the connector needs
// to know it: one of the reply errors, whose sentence the user sees, or any
// other fault (a transport fault, a cancellation), which the user sees as
// "Could not connect to T3 Code. Try again.".

#include "agents/T3ReplyError.h"

#include <QString>

#include <optional>
#include <variant>

namespace pierlane {

struct T3ReplyFailure {
    std::optional<T3ReplyError> error;
    // What went wrong, for the developer only; never shown or logged with a token.
    QString detail;

    // The sentence the user sees for this failure.
    QString message() const;

    friend bool operator==(const T3ReplyFailure&, const T3ReplyFailure&) = default;
};

// A value or the failure that took its place.
template <typename T> using T3ReplyAnswer = std::variant<T, T3ReplyFailure>;

} // namespace pierlane
